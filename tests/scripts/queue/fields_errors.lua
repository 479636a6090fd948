-- A structure the field walk cannot expand: the message of the fault, then a
-- script error; the stored values stay as they were.
dofile("common_film.lua.in")
vovu.light.SetThetaPhi(170, 0)
vovu.queue.Add()
vovu.queue.CalcFields()
local before = vovu.queue.GetField(0, 1)
vovu.slab.CreateCrystal("BULK", "0,0")
vovu.slab.SetStructure("0,BULK")
print(pcall(GetLayeredField))
print(pcall(vovu.queue.CalcFields))
print(vovu.queue.GetField(0, 1) == before)
vovu.slab.SetStructure("0,7")
print(pcall(GetLayeredField))
vovu.slab.SetStructure("")
GetLayeredField() -- empty structure: no values, later builds use 1
vovu.queue.CalcFields()
print(vovu.queue.GetField(0, 0), vovu.queue.GetField(0, 1))
