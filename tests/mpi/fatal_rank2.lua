-- A factor function that raises an error ends the run (as in one process);
-- here it fails only for the last job, which rank 2 runs: every rank ends,
-- with the function's message and status 1.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if e > 8065 then error("no factor above 8065 eV") end
  return Vec2(20 * w, 8)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0,0")
vovu.light.SetThetaPhi(170, 0)
for j = 0, 8 do
  vovu.light.SetEnergy(8000 + 10 * j)
  vovu.queue.Add()
end
vovu.queue.Run()
print("not reached")
