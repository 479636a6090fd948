-- vovu.fit.SetFixed: a fixed variable keeps its value in every call of LM,
-- Iterate and DE, has no error and no correlation, and is left out of the
-- degrees of freedom; freed again, it is fitted.  The data lie on the
-- parabola 1 + 2 x + 0.5 x^2 exactly, so with c fixed at 0.5 the line a + b x
-- fits them exactly and with c free all three come back.
local x, y = {}, {}
for i = 1, 8 do
  x[i] = i - 4
  y[i] = 1 + 2 * x[i] + 0.5 * x[i] ^ 2
end
local fixedValue, check, wrongCalls = 0.5, true, 0
local function residuals(p)
  if check and p.c ~= fixedValue then wrongCalls = wrongCalls + 1 end
  local r = {}
  for i = 1, 8 do r[i] = p.a + p.b * x[i] + p.c * x[i] ^ 2 - y[i] end
  return r
end
vovu.fit.SetErrorFunction(residuals)
vovu.fit.AddVariable(0, 0.1, -10, 10, "a")
vovu.fit.AddVariable(0, 0.1, -10, 10, "b")
vovu.fit.AddVariable(fixedValue, 0.1, -10, 10, "c")
vovu.fit.SetFixed("c", true)

-- (The error of a free c is a number near 0, its digits rounding: the
-- data are exact.)
local function show(label, r)
  local e = r.errors.c
  print(string.format("%-8s a %.6f b %.6f c %.6f fixed %s %s %s error(c) %s corr(a,c) %.4f",
                      label, r.values.a, r.values.b, r.values.c, tostring(r.fixed.a),
                      tostring(r.fixed[2]), tostring(r.fixed.c),
                      e ~= e and "nan" or "a number", r.correlation[1][3]))
end
show("LM", vovu.fit.LM(100, 8, {quiet = true}))
show("DE", vovu.fit.DE({seed = 3, population = 20, generations = 300, quiet = true}))
vovu.fit.SetFixed(2, true)  -- by index, counted from 0 as in the report
vovu.fit.SetErrorFunction(function(p)  -- the simplex needs one number
  local sum = 0
  for _, v in ipairs(residuals(p)) do sum = sum + v * v end
  return sum
end)
local r = vovu.fit.Iterate(50)
print("Iterate: a, b, c moved", r.values.a ~= 0, r.values.b ~= 0, r.values.c ~= fixedValue)
vovu.fit.SetFixed(2, false)
check = false
vovu.fit.SetErrorFunction(residuals)
print("calls with another c while fixed", wrongCalls)

-- All three free again, from other values: the report counts 3 variables.
vovu.fit.Clear()
vovu.fit.AddVariable(0, 0.1, -10, 10, "a")
vovu.fit.AddVariable(0, 0.1, -10, 10, "b")
vovu.fit.AddVariable(0, 0.1, -10, 10, "c")
vovu.fit.SetFixed("c", true)
vovu.fit.SetFixed("c", false)
show("freed", vovu.fit.LM(100, 8, {quiet = true}))

-- The report marks the fixed variable and counts the free ones (its
-- evaluation counts follow the rounding of the linear algebra).
vovu.fit.SetFixed("a", true)
vovu.fit.LM(100, 8)
