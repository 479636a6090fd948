-- Names, options and variables the new fit functions refuse, with the
-- message each gets; none of them calls the error function or changes the
-- variable list.
dofile("../bad_values.lua.in")
local fit = vovu.fit
local calls = 0
fit.SetErrorFunction(function(p)
  calls = calls + 1
  return {p[0] - 1, p[0] + 1}
end)
fit.AddVariable(0.5, 0.1, 0, 1, "x")

check_cases({
  {"name 1x", function() fit.AddVariable(0, 1, 0, 1, "1x") end},
  {"empty name", function() fit.AddVariable(0, 1, 0, 1, "") end},
  {"name end", function() fit.AddVariable(0, 1, 0, 1, "end") end},
  {"name with a blank", function() fit.AddVariable(0, 1, 0, 1, "a b") end},
  {"name with NUL", function() fit.AddVariable(0, 1, 0, 1, "a\0b") end},
  {"name of 65 letters", function() fit.AddVariable(0, 1, 0, 1, string.rep("a", 65)) end},
  {"name a number", function() fit.AddVariable(0, 1, 0, 1, 5) end},
  {"name taken", function() fit.AddVariable(0, 1, 0, 1, "x") end},
  {"LM options not a table", function() fit.LM(5, 2, 5) end},
  {"LM unknown option", function() fit.LM(5, 2, {profil = 1}) end},
  {"LM option by position", function() fit.LM(5, 2, {true}) end},
  {"LM profile 0", function() fit.LM(5, 2, {profile = 0}) end},
  {"LM profile -1", function() fit.LM(5, 2, {profile = -1}) end},
  {"LM profile nan", function() fit.LM(5, 2, {profile = nan}) end},
  {"LM profile text", function() fit.LM(5, 2, {profile = "1"}) end},
  {"LM quiet 1", function() fit.LM(5, 2, {quiet = 1}) end},
  {"DE options not a table", function() fit.DE(5) end},
  {"DE unknown option", function() fit.DE({colour = 1}) end},
  {"DE population 3", function() fit.DE({population = 3}) end},
  {"DE population 2.5", function() fit.DE({population = 2.5}) end},
  {"DE population 1e7", function() fit.DE({population = 1e7}) end},
  {"DE generations -1", function() fit.DE({generations = -1}) end},
  {"DE mutation 0", function() fit.DE({mutation = 0}) end},
  {"DE mutation 2.5", function() fit.DE({mutation = 2.5}) end},
  {"DE crossover 1.5", function() fit.DE({crossover = 1.5}) end},
  {"DE seed -1", function() fit.DE({seed = -1}) end},
  {"DE seed 1.5", function() fit.DE({seed = 1.5}) end},
  {"DE tolerance -1", function() fit.DE({tolerance = -1}) end},
  {"DE absolute_tolerance inf", function() fit.DE({absolute_tolerance = inf}) end},
  {"DE strategy rand2", function() fit.DE({strategy = "rand2"}) end},
  {"DE polish yes", function() fit.DE({polish = "yes"}) end},
  {"DE itmax nan", function() fit.DE({itmax = nan}) end},
  {"DE profile without polish", function() fit.DE({profile = 1, polish = false}) end},
  {"DE quiet no", function() fit.DE({quiet = "no"}) end},
})
print("calls", calls)

-- DE needs two finite bounds with lower < upper for every variable, and a
-- finite distance between them (the population is drawn in between).
for _, bounds in ipairs({{-inf, 1}, {0, inf}, {2, 2}, {3, 1}, {-1e308, 1e308}}) do
  fit.Clear()
  fit.AddVariable(0.5, 0.1, 0, 1, "x")
  fit.AddVariable(0.5, 0.1, bounds[1], bounds[2])
  check_cases({{string.format("DE with bounds %g, %g", bounds[1], bounds[2]),
                function() fit.DE({quiet = true}) end}})
end
print("calls", calls)

-- The error function's results: a string, a switch between a number and a
-- table, another number of residuals.
fit.Clear()
fit.AddVariable(0.5, 0.1, 0, 1, "x")
local results = {
  {"a string", function(k) return "abc" end},
  {"a number, then a table", function(k) if k == 1 then return 1 end return {1} end},
  {"a table, then a number", function(k) if k == 1 then return {1, 2} end return 3 end},
  {"2 residuals, then 3", function(k) if k == 1 then return {1, 2} end return {1, 2, 3} end},
  {"a string as residual 2", function(k) return {1, "x"} end},
  {"a table as residual 1 at the second call", function(k) if k == 1 then return {1, 2} end return {{}, 2} end},
  {"a table of length 2^59", function(k) return huge_border() end},
}
for _, case in ipairs(results) do
  local k = 0
  fit.SetErrorFunction(function(p) k = k + 1 return case[2](k) end)
  check_cases({{"DE, error function returning " .. case[1],
                function() fit.DE({quiet = true, seed = 1}) end}})
end

-- The same for LM (n = 2): the result's kind, its length, its elements.
results = {
  {"a string", function() return "abc" end},
  {"3 residuals", function() return {1, 2, 3} end},
  {"a string as residual 2", function() return {1, "x"} end},
  {"nil as residual 1", function() return {nil, 2} end},
  {"a table of length 2^59", function() return huge_border() end},
}
for _, case in ipairs(results) do
  fit.SetErrorFunction(function(p) return case[2]() end)
  check_cases({{"LM, error function returning " .. case[1],
                function() fit.LM(5, 2, {quiet = true}) end}})
end

-- The variables cannot change and no fit can start while LM or DE runs.
local inside
fit.SetErrorFunction(function(p)
  if inside then
    local f = inside
    inside = nil
    check_cases({{f[1], f[2]}})
  end
  return {p[0] - 0.25, 0}
end)
for _, outer in ipairs({"LM", "DE"}) do
  for _, f in ipairs({
    {outer .. ": AddVariable", function() fit.AddVariable(1, 1, 0, 2) end},
    {outer .. ": Clear", function() fit.Clear() end},
    {outer .. ": DE", function() fit.DE({quiet = true}) end},
    {outer .. ": Iterate", function() fit.Iterate(1) end},
  }) do
    inside = f
    if outer == "LM" then fit.LM(5, 2, {quiet = true}) else fit.DE({quiet = true, generations = 2}) end
  end
end
print("variables", #fit.Iterate(0).values)
