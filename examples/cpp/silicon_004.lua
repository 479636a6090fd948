-- The second sample of film_and_crystal.cpp (see multilayer.lua).
-- Silicon (004), 65536 planes, across the Bragg plateau.
local a = 5.431
vovu.rl.Set(Vec2(a / math.sqrt(2), 0), Vec2(0, a / math.sqrt(2)), a / 4)
vovu.light.SetEnergy(8047.8)
local si = vovu.atom.NewAtom("Si")
vovu.slab.AddSlabs(1, a / 4)
vovu.slab.AddAtom(0, si, Vec3(0, 0, 0))
vovu.slab.SetStructure("65536*(0)")
local centre, width = 34.5652, 0.00186 -- degrees
print("silicon 004: glancing angle, reflected, transmitted")
for i = -20, 20 do
  local glancing = centre + 0.2 * i * width
  vovu.light.SetThetaPhi(90 - glancing, 0)
  vovu.Scatter()
  print(string.format("%.17g %.17g %.17g", glancing, vovu.GetReflectedIntensity(0),
                      vovu.GetTransmittedIntensity(0)))
end
