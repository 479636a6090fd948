-- Progress lines on standard error: one per LM iteration (with progress =
-- true; by default only when standard error is a terminal, which it is not
-- here) and one per simplex step.  The simplex runs on a sum of squares
-- whose every value and vertex is exact in binary, so its moves, counts and
-- chi2 are the same on every machine.  LM's numbers follow the rounding of
-- the linear algebra and its damping, so its line is matched with ranges
-- around the least-squares chi2 (0.7) and the largest change (b: 0 to 1.9).
vovu.fit.SetErrorFunction(function(p) return (p.x - 3) ^ 2 + (p.y + 1) ^ 2 end)
vovu.fit.AddVariable(0, 1, -10, 10, "x")
vovu.fit.AddVariable(0, 1, -10, 10, "y")
print("silent by default")
vovu.fit.Iterate(2)
print("with progress")
local r = vovu.fit.Iterate(6, {progress = true})
print(r.values.x, r.values.y, r.chi2)

-- A straight line: one iteration of LM reaches the minimum.
local x, y = {0, 1, 2, 3}, {1, 3, 4, 7}
vovu.fit.Clear()
vovu.fit.AddVariable(0, 0.1, -10, 10, "a")
vovu.fit.AddVariable(0, 0.1, -10, 10, "b")
vovu.fit.SetErrorFunction(function(p)
  local res = {}
  for i = 1, 4 do res[i] = p.a + p.b * x[i] - y[i] end
  return res
end)
vovu.fit.LM(100, 4, {quiet = true})
print("LM, one iteration, quiet with progress")
vovu.fit.LM(1, 4, {quiet = true, progress = true})
