-- A queue of 1000 angles of a 40-slab, 13-beam film at LMAX 2 (the film of
-- BM_Queue13Beams) whose atoms take their factors from script functions:
-- the functions pass the interpreter's gate one call at a time, the rest of
-- every job runs on the threads.  Time it on 1 and 2 threads (wall time):
--   TESSARIN_THREADS=1 /usr/bin/time -f %e build/tessarin bench/queue_function_atoms.lua
--   TESSARIN_THREADS=2 /usr/bin/time -f %e build/tessarin bench/queue_function_atoms.lua
-- The reflected intensity of the last job is printed so both runs can be
-- compared.
SetLMAX(2)
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.rl.SetRadius(4.2)
vovu.light.SetEnergy(8000)
local heavy = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  return Vec2(26 + 1e-4 * (e - 8000), 3.5)
end)
local light = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  return Vec2(8, 0.1)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddSlabs(1, 2)
vovu.slab.AddAtom(0, heavy, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, light, Vec3(1.5, 1.5, 0))
vovu.slab.SetStructure("20*(0,1)")
vovu.queue.Clear()
for j = 0, 999 do
  vovu.light.SetThetaPhi(90 - (10 + 0.01 * j), 0)
  vovu.queue.Add()
end
vovu.queue.SetQuiet(true)
vovu.queue.Run()
vovu.queue.Activate(999)
print(vovu.GetThreads(), string.format("%.17g", vovu.GetReflectedIntensity(0)))
