-- Field factors: the front entry receives the incident amplitude, the values
-- fall through the absorbing film, are stable, and reach the atoms as their
-- layer value together with the slab number.
dofile("common_film.lua.in")
vovu.light.SetThetaPhi(170, 0)
GetLayeredField()
print(table.concat(seen, " ")) -- field walk: each entry computed with its own value
print(GetLayerIndex())
seen = {}
vovu.Scatter()
print(table.concat(seen, " ")) -- the builder hands them to the atoms
local first = seen
seen = {}
GetLayeredField()
seen = {}
vovu.Scatter()
print(table.concat(seen, " ") == table.concat(first, " ")) -- running twice: identical
-- Queue: each job gets its own values; a job never computed reports 1.
vovu.queue.Add()
vovu.light.SetThetaPhi(120, 0)
vovu.queue.Add()
print(vovu.queue.GetField(0, 0), vovu.queue.GetField(1, 3))
vovu.queue.CalcFields()
for i = 0, 1 do
  local row = {}
  for k = 0, 5 do row[#row + 1] = string.format("%.7f", vovu.queue.GetField(i, k)) end
  print(table.concat(row, " "))
end
print(vovu.light.GetKVector()) -- CalcFields leaves the last job's light
for _, args in ipairs({{-1, 0}, {2, 0}, {0, -1}}) do
  print(pcall(function() return vovu.queue.GetField(args[1], args[2]) end))
end
