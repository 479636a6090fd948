-- A model that breaks down (residuals NaN) beyond x = 0.8, with its
-- least-squares minimum at 0.9 beyond that: LM stops with "not finite" at
-- the last point where the residuals were finite, not at the broken one;
-- DE (which counts NaN as worse than anything) ends below 0.8 and its
-- polish keeps that point.
vovu.fit.AddVariable(0.2, 0.1, 0, 1, "x")
vovu.fit.SetErrorFunction(function(p)
  if p.x > 0.8 then return {0 / 0, 0} end
  return {p.x - 0.9, 0.1}
end)
local lm = vovu.fit.LM(50, 2, {quiet = true})
print("LM", lm.reason, lm.values.x <= 0.8, lm.chi2 == (lm.values.x - 0.9) ^ 2 + 0.01,
      lm.errors.x ~= lm.errors.x)
vovu.fit.Clear()
vovu.fit.AddVariable(0.2, 0.1, 0, 1, "x")
local de = vovu.fit.DE({seed = 1, quiet = true, population = 6, generations = 30})
print("DE", de.reason, de.polished, de.polish_reason, de.values.x <= 0.8,
      de.chi2 == (de.values.x - 0.9) ^ 2 + 0.01)
