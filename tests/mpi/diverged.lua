-- A script whose ranks take different roads: rank 1 runs the queue once
-- more than the others.  Every rank stops with the message of the
-- divergence check instead of waiting for the others for ever.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(26, 3.5), Vec3(0, 0, 0))
vovu.slab.SetStructure("0,0")
for a = 0, 4 do
  vovu.light.SetThetaPhi(150 + a, 0)
  vovu.queue.Add()
end
vovu.queue.SetQuiet(true)
vovu.queue.Run()
if vovu.mpi.Rank() == 1 then vovu.queue.Run() end
vovu.queue.CalcFields()
print("not reached")
