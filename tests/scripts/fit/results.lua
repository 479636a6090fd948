-- The result tables of vovu.fit.LM and vovu.fit.Iterate against the weighted
-- straight line y = a + b x, whose least-squares answer, covariance and
-- chi2 follow in closed form from the weighted sums.
local n = 12
local x, y, sigma = {}, {}, {}
for i = 1, n do
  x[i] = i - 1
  sigma[i] = 0.2 + 0.05 * i
  y[i] = 1.5 + 0.7 * x[i] + 0.3 * math.sin(3 * i)  -- a fixed "noise"
end
dofile("straight_line.lua.in")
local line = StraightLine(x, y, sigma)
local S, Sx, Sxx, det, a, b = line.S, line.Sx, line.Sxx, line.det, line.a, line.b
local chi2 = line.chi2(a, b)
local reduced = chi2 / (n - 2)
-- errors scaled by the reduced chi2, as the fit reports them
local ea, eb = math.sqrt(Sxx / det * reduced), math.sqrt(S / det * reduced)
local rab = -Sx / math.sqrt(S * Sxx)

local calls = 0
vovu.fit.SetErrorFunction(function(p)
  calls = calls + 1
  local r = {}
  for i = 1, n do r[i] = (p.offset + p.slope * x[i] - y[i]) / sigma[i] end
  return r
end)

local function close(label, got, want, tolerance)
  local ok = math.abs(got - want) <= tolerance * math.max(1, math.abs(want))
  print(string.format("%-28s %s", label, ok and "ok" or ("got " .. got .. " want " .. want)))
end

local function check(result, what)
  print(what)
  close("values[1]", result.values[1], a, 1e-7)
  close("values[2]", result.values[2], b, 1e-7)
  close("values.offset", result.values.offset, a, 1e-7)
  close("values.slope", result.values.slope, b, 1e-7)
  close("errors[1]", result.errors[1], ea, 1e-5)
  close("errors.slope", result.errors.slope, eb, 1e-5)
  close("correlation[1][2]", result.correlation[1][2], rab, 1e-5)
  close("correlation[2][1]", result.correlation[2][1], rab, 1e-5)
  close("correlation[1][1]", result.correlation[1][1], 1, 1e-12)
  close("chi2", result.chi2, chi2, 1e-9)
  close("reduced_chi2", result.reduced_chi2, reduced, 1e-9)
  print("evaluations = calls", result.evaluations == calls)
  print("reason", result.reason)
end

-- Unbounded, then with two-sided bounds around the answer: the same result
-- (the errors of the bounded fit go through the transform's Jacobian).
for _, bounds in ipairs({{-math.huge, math.huge, -math.huge, math.huge}, {-10, 10, 0, 5}}) do
  vovu.fit.Clear()
  vovu.fit.AddVariable(0, 0.1, bounds[1], bounds[2], "offset")
  vovu.fit.AddVariable(2, 0.1, bounds[3], bounds[4], "slope")
  calls = 0
  local result = vovu.fit.LM(100, n, {quiet = true})
  check(result, string.format("LM, bounds %g to %g and %g to %g", table.unpack(bounds)))
  -- the variables keep their start values (0, 2): a fit from there starts
  -- where this one did
  calls = 0
  local again = vovu.fit.LM(0, n, {quiet = true})
  close("restart at the start values", again.chi2, line.chi2(0, 2), 1e-12)
end

-- The simplex search: values where it leaves the variables, chi2 the error
-- there, no errors or correlations.
vovu.fit.Clear()
vovu.fit.AddVariable(1, 0.5, -10, 10, "offset")
vovu.fit.AddVariable(0.5, 0.1, 0, 5, "slope")
local last
vovu.fit.SetErrorFunction(function(p)
  calls = calls + 1
  last = {p[0], p[1]}
  local s = 0
  for i = 1, n do s = s + ((p.offset + p.slope * x[i] - y[i]) / sigma[i]) ^ 2 end
  return s
end)
calls = 0
local result = vovu.fit.Iterate(300)
print("Iterate")
close("values[1]", result.values[1], a, 1e-3)
close("values.slope", result.values.slope, b, 1e-3)
print("left at values", result.values[1] == last[1] and result.values[2] == last[2])
close("chi2", result.chi2, chi2, 1e-5)
print("evaluations = calls", result.evaluations == calls)
print("errors", result.errors[1], result.errors.slope, result.correlation[1][2])
print("reduced_chi2", result.reduced_chi2)
print("reason", result.reason)
local none = vovu.fit.Iterate(0)
print("Iterate(0)", none.evaluations, none.chi2, #none.values)
