-- The Levenberg-Marquardt report for a noise-free decay 3 exp(-0.25 t),
-- fitted from (1, 0.1); the variables keep their start values.
vovu.fit.AddVariable(1, 0.5, 0, 10)
vovu.fit.AddVariable(0.1, 0.05, 0, 1)
local t = {}
for i = 1, 20 do t[i] = i - 1 end
local function decay(p)
  local r = {}
  for i = 1, 20 do r[i] = p[0] * math.exp(-p[1] * t[i]) - 3 * math.exp(-0.25 * t[i]) end
  return r
end
local calls = 0
vovu.fit.SetErrorFunction(function(p) calls = calls + 1 return decay(p) end)
vovu.fit.LM(100, 20)
print("error function calls", calls)

-- No iteration: the report at the start values, one Jacobian.
vovu.fit.LM(0, 20)

-- A following simplex search starts where the fit started.
local first = true
vovu.fit.SetErrorFunction(function(p)
  if first then print("simplex starts at", p[0], p[1]) end
  first = false
  return 0
end)
vovu.fit.Iterate(1)
