-- Rank 0 runs the queue once more while the other ranks end the script:
-- the check at the end of the script stops every rank with its message.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(26, 3.5), Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0")
vovu.queue.Add()
vovu.queue.SetQuiet(true)
if vovu.mpi.Rank() == 0 then vovu.queue.Run() end
