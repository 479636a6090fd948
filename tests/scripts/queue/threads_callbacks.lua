-- Atoms whose factors come from script functions: on any thread count the
-- functions are called in the order of a run on one thread (job by job,
-- slab by slab), and the results are the same.  A function that fails ends
-- the run with its message.
dofile("common_film.lua.in")
for i = 0, 3 do
  vovu.light.SetThetaPhi(150 + 5 * i, 10)
  vovu.queue.Add()
end
local function calls_and_result(n, what)
  vovu.SetThreads(n)
  seen = {}
  what()
  vovu.queue.Activate(3)
  return table.concat(seen, " "), vovu.GetReflectedIntensity(0), vovu.queue.GetField(3, 2)
end
local c1, r1 = calls_and_result(1, vovu.queue.Run)
local c3, r3 = calls_and_result(3, vovu.queue.Run)
print("run", #c1 > 0, c1 == c3, r1 == r3)
vovu.queue.SetQuiet(true)
local c1, _, f1 = calls_and_result(1, vovu.queue.CalcFields)
local c3, _, f3 = calls_and_result(3, vovu.queue.CalcFields)
print("fields", #c1 > 0, c1 == c3, f1 == f3)

local bad = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if e > 8050 then error("no factor above 8050 eV") end
  return Vec2(20, 8)
end)
vovu.slab.AddAtom(0, bad, Vec3(1, 1, 0))
vovu.SetThreads(2)
vovu.queue.SetQuiet(false)
vovu.queue.Clear()
for _, e in ipairs({8000, 8020, 8100, 8000}) do
  vovu.light.SetEnergy(e)
  vovu.queue.Add()
end
vovu.queue.Run()
print("not reached")
