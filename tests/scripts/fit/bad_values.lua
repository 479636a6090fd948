-- vovu.fit: NaN and infinite values, iteration and residual counts beyond
-- the limits are refused before the fit starts or the list changes.
dofile("../bad_values.lua.in")
local fit = vovu.fit
local calls = 0
fit.SetErrorFunction(function(p)
  calls = calls + 1
  return {p[0] - 1, p[0] + 1}
end)

check_cases({
  {"AddVariable(nan, 0.1, 0, 1)", function() fit.AddVariable(nan, 0.1, 0, 1) end},
  {"AddVariable(inf, 0.1, 0, 1)", function() fit.AddVariable(inf, 0.1, 0, 1) end},
  {"AddVariable(0.5, -inf, 0, 1)", function() fit.AddVariable(0.5, -inf, 0, 1) end},
  {"AddVariable(0.5, 0.1, nan, 1)", function() fit.AddVariable(0.5, 0.1, nan, 1) end},
  {"AddVariable(0.5, 0.1, 0, nan)", function() fit.AddVariable(0.5, 0.1, 0, nan) end},
  {"LM(nan, 2)", function() fit.LM(nan, 2) end},
  {"LM(inf, 2)", function() fit.LM(inf, 2) end},
  {"LM(5, nan)", function() fit.LM(5, nan) end},
  {"LM(5, 2^31)", function() fit.LM(5, 2^31) end},
  {"LM(5, -1)", function() fit.LM(5, -1) end},
  {"Iterate(nan)", function() fit.Iterate(nan) end},
  {"Iterate(inf)", function() fit.Iterate(inf) end},
  {"Iterate(1e10)", function() fit.Iterate(1e10) end},
})
print(calls) -- no call of the error function so far

-- Infinite bounds mean no bound.
check_cases({
  {"AddVariable(0.5, 0.1, -inf, inf)", function() fit.AddVariable(0.5, 0.1, -inf, inf) end},
})
-- The Jacobian limit counts the variables: 11 variables and a million residuals.
for _ = 1, 10 do fit.AddVariable(0, 1, -1, 1) end
check_cases({
  {"LM(5, 1e6) with 11 variables", function() fit.LM(5, 1e6) end},
  {"LM(5, 1000001)", function() fit.LM(5, 1000001) end},
})
print(calls)

-- The variable list grows to its limit and no further.
local ok, message
repeat
  ok, message = pcall(function() fit.AddVariable(0, 1, -1, 1) end)
until not ok
print((message:gsub("^[^:]*:%d+: ", "")))
