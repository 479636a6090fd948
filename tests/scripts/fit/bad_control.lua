-- Fit control and the sampler: SetFixed's arguments, profile lists, the
-- progress option and MCMC's options, each with the message it gets; none
-- of them calls the error function.
dofile("../bad_values.lua.in")
local fit = vovu.fit
local calls = 0
fit.SetErrorFunction(function(p)
  calls = calls + 1
  return {p.x - 1, p.y + 1}
end)
fit.AddVariable(0.5, 0.1, 0, 1, "x")
fit.AddVariable(0.5, 0.1, -2, 2, "y")
local chain = os.tmpname()
os.remove(chain)

check_cases({
  {"SetFixed unknown name", function() fit.SetFixed("z", true) end},
  {"SetFixed empty name", function() fit.SetFixed("", true) end},
  {"SetFixed index 2", function() fit.SetFixed(2, true) end},
  {"SetFixed index -1", function() fit.SetFixed(-1, true) end},
  {"SetFixed index 0.5", function() fit.SetFixed(0.5, true) end},
  {"SetFixed index nan", function() fit.SetFixed(nan, true) end},
  {"SetFixed a table", function() fit.SetFixed({}, true) end},
  {"SetFixed no flag", function() fit.SetFixed("x") end},
  {"SetFixed flag 1", function() fit.SetFixed("x", 1) end},
  {"LM profile {}", function() fit.LM(5, 2, {profile = {}}) end},
  {"LM profile {'z'}", function() fit.LM(5, 2, {profile = {"z"}}) end},
  {"LM profile {5}", function() fit.LM(5, 2, {profile = {5}}) end},
  {"LM profile {true}", function() fit.LM(5, 2, {profile = {true}}) end},
  {"LM profile {x = 1}", function() fit.LM(5, 2, {profile = {x = 1}}) end},
  {"LM profile rise 0", function() fit.LM(5, 2, {profile = {"x", rise = 0}}) end},
  {"LM profile rise 'a'", function() fit.LM(5, 2, {profile = {"x", rise = "a"}}) end},
  {"LM progress 1", function() fit.LM(5, 2, {progress = 1}) end},
  {"Iterate options 5", function() fit.Iterate(1, 5) end},
  {"Iterate unknown option", function() fit.Iterate(1, {profile = 1}) end},
  {"Iterate progress 'yes'", function() fit.Iterate(1, {progress = "yes"}) end},
  {"DE profile {'z'}", function() fit.DE({profile = {"z"}}) end},
  {"DE progress 0", function() fit.DE({progress = 0}) end},
  {"MCMC options 5", function() fit.MCMC(5) end},
  {"MCMC unknown option", function() fit.MCMC({walker = 8}) end},
  {"MCMC walkers 5", function() fit.MCMC({walkers = 5}) end},
  {"MCMC walkers 4", function() fit.MCMC({walkers = 4}) end},
  {"MCMC walkers 6.5", function() fit.MCMC({walkers = 6.5}) end},
  {"MCMC walkers -2", function() fit.MCMC({walkers = -2}) end},
  {"MCMC walkers 1e6", function() fit.MCMC({walkers = 1e6}) end},
  {"MCMC steps 0", function() fit.MCMC({steps = 0}) end},
  {"MCMC steps nan", function() fit.MCMC({steps = nan}) end},
  {"MCMC steps 1e10", function() fit.MCMC({steps = 1e10}) end},
  {"MCMC burn = steps", function() fit.MCMC({steps = 10, burn = 10}) end},
  {"MCMC burn -1", function() fit.MCMC({burn = -1}) end},
  {"MCMC burn 2.5", function() fit.MCMC({burn = 2.5}) end},
  {"MCMC thin 0", function() fit.MCMC({thin = 0}) end},
  {"MCMC seed -1", function() fit.MCMC({seed = -1}) end},
  {"MCMC seed 2^54", function() fit.MCMC({seed = 2^54}) end},
  {"MCMC chain_file 5", function() fit.MCMC({chain_file = 5}) end},
  {"MCMC chain_file ''", function() fit.MCMC({chain_file = ""}) end},
  {"MCMC chain_file with NUL", function() fit.MCMC({chain_file = "a\0b"}) end},
  {"MCMC chain_file in no folder",
   function() fit.MCMC({chain_file = "/nonexistent-folder/chain.txt"}) end},
  {"MCMC quiet 'no'", function() fit.MCMC({quiet = "no"}) end},
  {"MCMC progress (not an option)", function() fit.MCMC({progress = true}) end},
  {"MCMC chain too long", function() fit.MCMC({walkers = 1000, steps = 10000, burn = 0}) end},
})
print("calls", calls)
print("chain file written", io.open(chain) ~= nil)

-- A fixed variable cannot be profiled; with every variable fixed there is
-- nothing to sample; a free variable's value outside its bounds is refused.
fit.SetFixed("y", true)
check_cases({
  {"LM profile {'y'} with y fixed", function() fit.LM(5, 2, {profile = {"y"}}) end},
})
fit.SetFixed("x", true)
check_cases({
  {"MCMC with every variable fixed", function() fit.MCMC({quiet = true}) end},
})
print("LM with every variable fixed:", fit.LM(5, 2, {quiet = true}).reason)
fit.Clear()
fit.AddVariable(5, 0.1, 0, 1, "x")
check_cases({
  {"MCMC start outside the bounds", function() fit.MCMC({quiet = true}) end},
})
print("calls", calls)

-- Inside the error function SetFixed and MCMC are refused.
local inside
fit.SetErrorFunction(function(p)
  if inside then
    local f = inside
    inside = nil
    check_cases({{f[1], f[2]}})
  end
  return {p.x - 0.25, 0}
end)
fit.Clear()
fit.AddVariable(0.5, 0.1, 0, 1, "x")
for _, f in ipairs({
  {"LM: SetFixed", function() fit.SetFixed("x", true) end},
  {"LM: MCMC", function() fit.MCMC({quiet = true}) end},
}) do
  inside = f
  fit.LM(5, 2, {quiet = true})
end
inside = {"MCMC: SetFixed", function() fit.SetFixed("x", true) end}
fit.MCMC({steps = 2, burn = 0, quiet = true})
inside = {"MCMC: LM", function() fit.LM(5, 2, {quiet = true}) end}
fit.MCMC({steps = 2, burn = 0, quiet = true})
print("x fixed", fit.Iterate(0).fixed.x)
