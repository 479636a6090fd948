-- Started without an MPI launcher the program is rank 0 of 1, and the queue
-- runs all its jobs itself.
print(vovu.mpi.Rank(), vovu.mpi.Size())
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(26, 3.5), Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0")
for e = 8000, 8020, 10 do
  vovu.light.SetEnergy(e)
  vovu.queue.Add()
end
vovu.queue.Run()
vovu.queue.Activate(2)
print(vovu.GetReflectedIntensity(0) > 0)
