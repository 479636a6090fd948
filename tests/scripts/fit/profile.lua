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
local S, Sx, Sxx, Sy, Sxy = 0, 0, 0, 0, 0
for i = 1, n do
  local w = 1 / sigma[i] ^ 2
  S, Sx, Sxx = S + w, Sx + w * x[i], Sxx + w * x[i] ^ 2
  Sy, Sxy = Sy + w * y[i], Sxy + w * x[i] * y[i]
end
local det = S * Sxx - Sx ^ 2
local a = (Sxx * Sy - Sx * Sxy) / det
local b = (S * Sxy - Sx * Sy) / det
local va, vb = Sxx / det, S / det  -- unscaled variances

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
  close("left at the best a", vovu.fit.Iterate(0).values.a, a)
end
-- An upper bound of b just above the best value: the range ends there.
vovu.fit.Clear()
vovu.fit.AddVariable(0, 0.1, -100, 100, "a")
vovu.fit.AddVariable(1, 0.1, 0, b + 0.1 * math.sqrt(vb), "b")
local result = vovu.fit.LM(100, n, {profile = 1})
close("upper b at the bound", result.profile.upper.b, b + 0.1 * math.sqrt(vb))
close("lower b", result.profile.lower.b, b - math.sqrt(vb))
