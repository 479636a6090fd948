-- The profile option: for a straight line fitted to weighted data, chi2 is
-- quadratic, and the range where it rises by D around the best a is
-- a +- sqrt(D (J^T J)^-1_aa), in closed form from the weighted sums.  A
-- bound inside that range ends it at the bound.
local n = 10
local x, y, sigma = {}, {}, {}
for i = 1, n do
  x[i] = i - 1
  sigma[i] = 0.1 + 0.02 * i
  y[i] = -0.5 + 1.2 * x[i] + 0.2 * math.cos(2 * i)
end
dofile("straight_line.lua.in")
local line = StraightLine(x, y, sigma)
local S, Sx, Sxx, det, a, b = line.S, line.Sx, line.Sxx, line.det, line.a, line.b
local va, vb = line.va, line.vb  -- unscaled variances

vovu.fit.SetErrorFunction(function(p)
  local r = {}
  for i = 1, n do r[i] = (p.a + p.b * x[i] - y[i]) / sigma[i] end
  return r
end)
local function close(label, got, want)
  print(string.format("%-22s %s", label, math.abs(got - want) <= 1e-4 * math.max(1, math.abs(want))
                      and "ok" or ("got " .. got .. " want " .. want)))
end
for _, D in ipairs({1, 4}) do
  vovu.fit.Clear()
  vovu.fit.AddVariable(0, 0.1, -100, 100, "a")
  vovu.fit.AddVariable(1, 0.1, -math.huge, math.huge, "b")
  local result = vovu.fit.LM(100, n, {profile = D, quiet = true})
  print("rise", result.profile.rise)
  close("lower a", result.profile.lower.a, a - math.sqrt(D * va))
  close("upper a", result.profile.upper[1], a + math.sqrt(D * va))
  close("lower b", result.profile.lower.b, b - math.sqrt(D * vb))
  close("upper b", result.profile.upper[2], b + math.sqrt(D * vb))
  close("start value of a kept", vovu.fit.Iterate(0).values.a, 0)
end
-- An upper bound of b just above the best value: the range ends there.  The
-- report's values, errors and chi2 are those of the closed form, printed
-- after it in its formats; its ranges are located to about 1e-3 of a
-- standard error, so the expected output takes them as ranges around the
-- closed form, as it does the evaluation counts, which follow the rounding
-- of the CPU's linear-algebra kernels.  The range of b ends at the bound; a
-- and b are anticorrelated, so below the best a the profile meets the bound
-- of b too: there b stays at b + beta, chi2 - min = S da^2 + 2 Sx beta da +
-- Sxx beta^2 (the weighted sums are the Hessian's halves), and the lower end
-- of a is the lower root of that equal to 1.  Above the best a it is
-- a + sqrt(va), as without the bound.  b ends within its step (0.1) of the
-- bound, so it is reported at the bound, without an error, and the error of
-- a is that with b held there: sqrt(reduced chi2 / S).
vovu.fit.Clear()
vovu.fit.AddVariable(0, 0.1, -100, 100, "a")
vovu.fit.AddVariable(1, 0.1, 0, b + 0.1 * math.sqrt(vb), "b")
local result = vovu.fit.LM(100, n, {profile = 1})
local chi2, chi2Start = line.chi2(a, b), line.chi2(0, 1)
local reduced = chi2 / (n - 2)
print("closed form:")
print(string.format(" initial ||e||_2: %f", chi2Start))
print(string.format(" final   ||e||_2: %f", chi2))
print(string.format("  var 0: %f +-%f  a", a, math.sqrt(reduced / S)))
print(string.format("  var 1: %f at bound  b", b))
print(string.format(" chi2: %g", chi2))
print(string.format(" reduced chi2: %g (%d residuals, 2 variables)", reduced, n))
local beta = 0.1 * math.sqrt(vb)
local aLower = a + (-Sx * beta - math.sqrt((Sx * beta) ^ 2 - S * (Sxx * beta ^ 2 - 1))) / S
print(string.format("  var 0 range: %f to %f (chi2 + 1)  a", aLower, a + math.sqrt(va)))
print(string.format("  var 1 range: %f to %f (chi2 + 1)  b", b - math.sqrt(vb), b + 0.1 * math.sqrt(vb)))
close("lower a at b's bound", result.profile.lower.a, aLower)
close("upper b at the bound", result.profile.upper.b, b + 0.1 * math.sqrt(vb))
close("lower b", result.profile.lower.b, b - math.sqrt(vb))
print("at_bound", result.at_bound.a, result.at_bound.b, result.at_bound[2])
close("error of a with b held", result.errors.a, math.sqrt(reduced / S))

-- A list profiles only the named variables (by name or index from 0), with
-- the rise given in it (1 unless given); the others have no range.
for _, case in ipairs({{{"b", rise = 4}, 4}, {{1}, 1}}) do
  vovu.fit.Clear()
  vovu.fit.AddVariable(0, 0.1, -100, 100, "a")
  vovu.fit.AddVariable(1, 0.1, -math.huge, math.huge, "b")
  local listed = vovu.fit.LM(100, n, {profile = case[1], quiet = true})
  local D = case[2]
  print("listed: rise", listed.profile.rise, "range of a",
        listed.profile.lower.a ~= listed.profile.lower.a and "nan" or listed.profile.lower.a)
  close("listed: lower b", listed.profile.lower.b, b - math.sqrt(D * vb))
  close("listed: upper b", listed.profile.upper[2], b + math.sqrt(D * vb))
end
