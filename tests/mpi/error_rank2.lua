-- A script error on rank 2 alone ends every rank with its message and
-- status 1, although rank 2 writes nothing otherwise.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(26, 3.5), Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0")
for a = 0, 4 do
  vovu.light.SetThetaPhi(150 + a, 0)
  vovu.queue.Add()
end
vovu.queue.Run()
if vovu.mpi.Rank() == 2 then error("rank 2 gives up") end
vovu.queue.Run()
print("not reached")
