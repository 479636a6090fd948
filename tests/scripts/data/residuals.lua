-- vovu.fit.Residuals on data read from files: each kind against the
-- definition written out here, then the argument errors with their messages.
local data = vovu.data.Read("reflectivity.dat")
local model = {}
for i, y in ipairs(data.y) do model[i] = 1.1 * y end

local function check(kind, expected)
  local r = vovu.fit.Residuals(model, data, kind)
  assert(#r == #expected, kind)
  local worst = 0
  for i = 1, #r do worst = math.max(worst, math.abs(r[i] - expected[i])) end
  print(kind, #r, worst < 1e-12)
end

local chi2, log, relative = {}, {}, {}
for i, y in ipairs(data.y) do
  chi2[i] = (model[i] - y) / data.sigma[i]
  log[i] = math.log(model[i], 10) - math.log(y, 10)
  relative[i] = (model[i] - y) / y
end
check("chi2", chi2)
check(nil, chi2)            -- chi2 is the default
check("log", log)
check("relative", relative)

-- Counting data without sigma: sqrt(y), and for a zero count the smallest
-- sqrt(y) measured (here sqrt(1) = 1).
local counts = {y = {100, 0, 1, 25}}
print(table.concat(vovu.fit.Residuals({110, 2, 1, 20}, counts), " "))

local cases = {
  function() vovu.fit.Residuals() end,
  function() vovu.fit.Residuals({1, "a"}, data) end,
  function() vovu.fit.Residuals({1}, 5) end,
  function() vovu.fit.Residuals({1}, {}) end,
  function() vovu.fit.Residuals({1}, {y = 1}) end,
  function() vovu.fit.Residuals({1}, {y = {true}}) end,
  function() vovu.fit.Residuals({1}, {y = {1}, sigma = "s"}) end,
  function() vovu.fit.Residuals({1}, {y = {1}}, "chi") end,
  function() vovu.fit.Residuals({1}, {y = {1}}, {}) end,
  function() vovu.fit.Residuals({1, 2}, data) end,
  function() vovu.fit.Residuals({1}, {y = {1}, sigma = {0}}) end,
  function() vovu.fit.Residuals({1}, {y = {1}, sigma = {1, 2}}) end,
  function() vovu.fit.Residuals({1}, {y = {0}}) end,
  function() vovu.fit.Residuals({1}, {y = {-1}}, "log") end,
  function() vovu.fit.Residuals({1}, {y = {0}}, "relative") end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end

-- Data below what the log floor can hold (5e-324 is a denormal number).
dofile("../bad_values.lua.in")
check_cases({
  {"log of 5e-324", function() vovu.fit.Residuals({1, 1}, {y = {1, 5e-324}}, "log") end},
  {"log of 2e-305", function() vovu.fit.Residuals({1}, {y = {2e-305}}, "log") end},
})
