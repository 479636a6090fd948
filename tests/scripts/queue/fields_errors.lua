-- A structure the field walk cannot expand: the message of the fault, then
-- the script error "Error in BuildScatterMatrix: Could not interpret
-- script"; the stored values, the light and the active job stay as they were.
dofile("common_film.lua.in")
vovu.light.SetThetaPhi(170, 0)
vovu.queue.Add()
vovu.light.SetThetaPhi(120, 0)
vovu.queue.Add()
vovu.queue.CalcFields()
GetLayeredField()
local before = {vovu.queue.GetField(0, 1), vovu.queue.GetField(1, 1)}
vovu.slab.CreateCrystal("BULK", "0,0")
seen = {}
vovu.Scatter()
local layerValues = table.concat(seen, " ") -- the values of GetLayeredField at 120 degrees
vovu.light.SetThetaPhi(150, 0)
local k = tostring(vovu.light.GetKVector())
for _, text in ipairs({"0,BULK", "0,7"}) do
  vovu.slab.SetStructure(text)
  print(text, pcall(GetLayeredField))
  print(text, pcall(vovu.queue.CalcFields))
  print("kept", vovu.queue.GetField(0, 1) == before[1], vovu.queue.GetField(1, 1) == before[2],
        tostring(vovu.light.GetKVector()) == k)
end
-- The layer values of the state are unchanged too: the next build hands the
-- atoms the values of the last successful GetLayeredField.
vovu.slab.SetStructure("0,0,0,0,0")
seen = {}
vovu.Scatter()
print("layer values kept", layerValues == table.concat(seen, " "))
vovu.slab.SetStructure("")
GetLayeredField() -- empty structure: no values, later builds use 1
vovu.queue.CalcFields()
print(vovu.queue.GetField(0, 0), vovu.queue.GetField(0, 1))
