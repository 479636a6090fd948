-- A fit's result does not depend on whether a calculation ran before it.
-- OpenBLAS, in which GSL's linear algebra runs, splits long sums across
-- its threads (OPENBLAS_NUM_THREADS = 4 in lm_threads.env), and a
-- calculation's first library call sets it to one thread; so the fit sets
-- one thread itself.  The same fit before and after a calculation in the
-- mode that always calls the library (M.BLAS) must agree bit for bit (a
-- claim within one run).  On a machine with one core OpenBLAS has no threads
-- and the two agree anyway.
local n = 20000
local x, y = {}, {}
for i = 1, n do
  x[i] = i / n
  y[i] = 1.5 + 0.7 * x[i] + 0.3 * math.sin(37 * i)
end
local function fit()
  vovu.fit.Clear()
  vovu.fit.AddVariable(0, 0.1, -math.huge, math.huge)
  vovu.fit.AddVariable(2, 0.1, -math.huge, math.huge)
  vovu.fit.SetErrorFunction(function(p)
    local r = {}
    for i = 1, n do r[i] = (p[0] + p[1] * x[i] - y[i]) * (1 + 0.1 * math.sin(p[0] * x[i])) end
    return r
  end)
  return vovu.fit.LM(20, n, {quiet = true})
end
local before = fit()

vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.rl.SetRadius(2.5)
vovu.slab.AddSlabs(1, 2)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(10, 1), Vec3(0, 0, 0))
vovu.slab.SetStructure("3*(0)")
vovu.SetMatrixAccuracy(M.BLAS)
vovu.light.SetThetaPhi(160, 0)
vovu.Scatter()

local after = fit()
local converged = {["small gradient"] = true, ["small step"] = true, ["no reduction"] = true}
print("converged", converged[before.reason], before.reason == after.reason)
print("same values", before.values[1] == after.values[1], before.values[2] == after.values[2])
print("same errors", before.errors[1] == after.errors[1], before.errors[2] == after.errors[2])
print("same chi2", before.chi2 == after.chi2)
