-- The Levenberg-Marquardt report, and what vovu.fit.LM leaves behind.
--
-- The straight line y = a + b x is fitted to 12 weighted points.  Its
-- least-squares answer, covariance and chi2 follow in closed form from the
-- weighted sums; the script prints them after each report in the report's
-- own formats, so every number of the report stands above its closed form in
-- the expected output.  (Forward differences of a linear residual are exact
-- up to rounding, so the numbers do not depend on the fit's path.)
--
-- The evaluation counts do depend on the path, which follows the rounding of
-- the linear-algebra kernels the CPU runs: the expected output takes them as
-- a range.  With gradient and step tolerances of 1e-17, below the rounding of
-- the sums, a fit with non-zero residuals stops when no step lowers chi2
-- (reason 5).
local n = 12
local x, y, sigma = {}, {}, {}
for i = 1, n do
  x[i] = i - 1
  sigma[i] = 0.2 + 0.05 * i
  y[i] = 1.5 + 0.7 * x[i] + 0.3 * math.sin(3 * i) -- a fixed disturbance
end
dofile("straight_line.lua.in")
local line = StraightLine(x, y, sigma)
local chi2 = line.chi2
-- The report's numbers at (a, b), with errors from (J^T J)^-1 scaled by the
-- reduced chi2 there, in the report's formats.
local function closedForm(a, b, start)
  local c = chi2(a, b)
  local reduced = c / (n - 2)
  print("closed form:")
  print(string.format(" initial ||e||_2: %f", chi2(start[1], start[2])))
  print(string.format(" final   ||e||_2: %f", c))
  print(string.format("  var 0: %f +-%f", a, math.sqrt(line.va * reduced)))
  print(string.format("  var 1: %f +-%f", b, math.sqrt(line.vb * reduced)))
  print(string.format(" chi2: %g", c))
  print(string.format(" reduced chi2: %g (%d residuals, 2 variables)", reduced, n))
end

local START = {0, 2}
local function variables()
  vovu.fit.Clear()
  vovu.fit.AddVariable(START[1], 0.5, -math.huge, math.huge)
  vovu.fit.AddVariable(START[2], 0.1, -math.huge, math.huge)
end
local calls, last = 0, nil
local function residuals(p)
  calls = calls + 1
  last = {p[0], p[1]}
  local r = {}
  for i = 1, n do r[i] = (p[0] + p[1] * x[i] - y[i]) / sigma[i] end
  return r
end

variables()
vovu.fit.SetErrorFunction(residuals)
local result = vovu.fit.LM(100, n)
closedForm(line.a, line.b, START)
-- The error function is called once more at the fitted values, so the model
-- shows the fit; the variables keep their start values.
print("evaluations = calls", result.evaluations == calls)
print("last call at the fitted values", last[1] == result.values[1] and last[2] == result.values[2])
local kept = vovu.fit.Iterate(0).values
print("variables keep their start values", kept[1], kept[2])
-- A following simplex search starts from the start values too.
local first = true
vovu.fit.SetErrorFunction(function(p)
  if first then print("simplex starts at", p[0], p[1]) end
  first = false
  return chi2(p[0], p[1])
end)
vovu.fit.Iterate(1)

-- No iteration: the report at the start values, from the start point and
-- one forward step per variable, on any machine: 3 calls, 1 Jacobian.
variables()
vovu.fit.SetErrorFunction(residuals)
vovu.fit.LM(0, n)
closedForm(START[1], START[2], START)
