-- Two minima: f(x) = (x^2 - 4)^2 + x, with the global minimum near x = -2
-- and a side minimum near x = +2.  From x = 3, LM slides into the side
-- minimum; differential evolution over [-5, 5] from the same start finds the
-- global one, and its LM polish settles it to the closed-form stationary point.
-- The residuals r1 = x^2 - 4, r2 = sqrt(x + c) make |r|^2 = f + c.
local c = 10
local function residuals(p)
  return {p.x ^ 2 - 4, math.sqrt(p.x + c)}
end
vovu.fit.AddVariable(3, 0.1, -5, 5, "x")
vovu.fit.SetErrorFunction(residuals)
local lm = vovu.fit.LM(100, 2, {quiet = true})
-- stationary points of f: 4 x^3 - 16 x + 1 = 0
local function root(x)
  for _ = 1, 50 do x = x - (4 * x ^ 3 - 16 * x + 1) / (12 * x ^ 2 - 16) end
  return x
end
local side, global = root(2), root(-2)
print("LM stays in the side minimum", math.abs(lm.values.x - side) < 1e-5)

vovu.fit.Clear()
vovu.fit.AddVariable(3, 0.1, -5, 5, "x")
local de = vovu.fit.DE({seed = 7, quiet = true, population = 15, generations = 200})
print("DE finds the global minimum", math.abs(de.values.x - global) < 1e-5,
      de.chi2 < lm.chi2)
print("polished", de.polished, de.reason, de.polish_reason)
-- the variable is left at the result (Iterate(0) reports the variables)
print("variable left there", vovu.fit.Iterate(0).values.x == de.values.x)
