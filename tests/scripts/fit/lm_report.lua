-- The Levenberg-Marquardt report for a noise-free decay 3 exp(-0.25 t),
-- fitted from (1, 0.1) within the bounds 0 to 10 and 0 to 1; the variables
-- are left at the fitted values, where the error function is called once
-- more after the fit.
local function variables()
  vovu.fit.Clear()
  vovu.fit.AddVariable(1, 0.5, 0, 10)
  vovu.fit.AddVariable(0.1, 0.05, 0, 1)
end
variables()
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

-- A following simplex search starts where the fit ended.
local first = true
vovu.fit.SetErrorFunction(function(p)
  if first then print("simplex starts at", p[0], p[1]) end
  first = false
  return 0
end)
vovu.fit.Iterate(1)

-- No iteration: the report at the start values, one Jacobian.
variables()
vovu.fit.SetErrorFunction(decay)
vovu.fit.LM(0, 20)
