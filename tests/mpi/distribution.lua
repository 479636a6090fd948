-- The jobs are split into contiguous blocks, the lower ranks taking the
-- extra jobs (10 jobs on 3 ranks: 4, 3, 3): every rank writes (with
-- TESSARIN_ALL_RANKS) the energies its factor function was called with,
-- sorted: the threads of a rank call it in an order of their own.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
local seen = {}
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if seen[#seen] ~= e then seen[#seen + 1] = e end
  return Vec2(20, 8)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))
vovu.slab.SetStructure("0")
vovu.light.SetThetaPhi(170, 0)
for j = 0, 9 do
  vovu.light.SetEnergy(8000 + 10 * j)
  vovu.queue.Add()
end
vovu.queue.SetQuiet(true)
vovu.queue.Run()
table.sort(seen)
for i = 1, #seen do seen[i] = string.format("%.0f", seen[i]) end
print(string.format("rank %d of %d: %s", vovu.mpi.Rank(), vovu.mpi.Size(),
                    table.concat(seen, " ")))
