-- A seeded differential evolution is reproducible: the same seed gives the
-- same result, also when the error function's scans run on one thread or on
-- two; another seed gives another path.
vovu.light.SetEnergy(8048)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Si")
local q = {}
for i = 1, 30 do q[i] = 0.02 + 0.006 * i end
local function model(d, rough)
  vovu.slab.CreateMaterial("Pt", "Pt", 21.45, d)
  vovu.slab.SetRoughness("Pt", rough)
  vovu.slab.SetStructure("Pt")
  return vovu.scan.Reflectivity(q, {polarization = "S"})
end
local data = {y = model(150, 3)}
vovu.fit.AddVariable(120, 1, 100, 200, "d")
vovu.fit.AddVariable(5, 1, 0, 10, "rough")
vovu.fit.SetErrorFunction(function(p)
  return vovu.fit.Residuals(model(p.d, p.rough), data, "log")
end)

local function run(threads, seed)
  vovu.SetThreads(threads)
  vovu.fit.Clear()
  vovu.fit.AddVariable(120, 1, 100, 200, "d")
  vovu.fit.AddVariable(5, 1, 0, 10, "rough")
  return vovu.fit.DE({seed = seed, population = 8, generations = 6, polish = false,
                      quiet = true})
end
local function same(a, b)
  return a.values.d == b.values.d and a.values.rough == b.values.rough and a.chi2 == b.chi2 and
         a.evaluations == b.evaluations
end
local one, two, again = run(1, 42), run(2, 42), run(1, 42)
print("same seed, 1 and 2 threads", same(one, two))
print("same seed again", same(one, again))
print("another seed differs", not same(one, run(2, 43)))
print("evaluations", one.evaluations, one.generations, one.reason, one.polished)
