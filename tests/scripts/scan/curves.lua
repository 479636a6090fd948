-- vovu.scan.Reflectivity and vovu.scan.Energies give, point by point, what
-- vovu.Scatter gives at the same setting, and leave the state alone.
vovu.light.SetEnergy(8048)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.CreateMaterial("Pt", "Pt", 21.45, 150)
vovu.slab.SetRoughness("Pt", 3)
vovu.slab.SetRoughness("Si", 4)
vovu.slab.SetStructure("Pt")
vovu.slab.SetSubstrate("Si")
vovu.light.SetThetaPhi(91.2, 30)
vovu.light.SetPolarization("P")
vovu.Scatter()
local stored = vovu.GetReflectedIntensity(0)

local q = {}
for i = 1, 40 do q[i] = 0.01 * i end
for _, pol in ipairs({"S", "P", "L", "r"}) do
  local r = vovu.scan.Reflectivity(q, {polarization = pol})
  vovu.light.SetPolarization(pol)
  local ok = #r == #q
  for i = 1, #q do
    vovu.light.SetThetaPhi(vovu.scan.QzToTheta(q[i]), 30)
    vovu.Scatter()
    ok = ok and r[i] == vovu.GetReflectedIntensity(0)
  end
  print("reflectivity", pol, ok)
end
-- Without the option the light's own polarization is used.
vovu.light.SetPolarization("S")
local own, s = vovu.scan.Reflectivity(q), vovu.scan.Reflectivity(q, {polarization = "S"})
local p = vovu.scan.Reflectivity(q, {polarization = "P"})
print("own polarization", own[20] == s[20], own[20] ~= p[20])
-- Scale and background; an empty list gives an empty list.
local scaled = vovu.scan.Reflectivity(q, {scale = 2, background = 1e-6})
print("scale and background", math.abs(scaled[30] - (2 * s[30] + 1e-6)) < 1e-15,
      #vovu.scan.Reflectivity({}))
-- Resolution smooths the fringes: the curve moves, and stays positive.
local smooth = vovu.scan.Reflectivity(q, {resolution = 0.004})
local relative = vovu.scan.Reflectivity(q, {relative_resolution = 0.02})
local moved, positive = false, true
for i = 1, #q do
  moved = moved or math.abs(smooth[i] - s[i]) > 0.01 * s[i]
  positive = positive and smooth[i] > 0 and relative[i] > 0
end
print("resolution", moved, positive)

-- Energies at a fixed angle: the Pt L3 edge at 11564 eV.
vovu.light.SetThetaPhi(90.5, 0)
local energies = {11400, 11500, 11560, 11570, 11650, 12000}
local e = vovu.scan.Energies(energies, {polarization = "S"})
local ok = #e == #energies
for i, energy in ipairs(energies) do
  vovu.light.SetEnergy(energy)
  vovu.Scatter()
  ok = ok and e[i] == vovu.GetReflectedIntensity(0)
end
print("energies", ok)
local scaledE = vovu.scan.Energies(energies, {scale = 3, background = 0.5, beam = 0})
print("energy scale", scaledE[2] == 3 * e[2] + 0.5)

-- The state is untouched: its light and its stored intensities.
vovu.light.SetEnergy(8048)
vovu.light.SetThetaPhi(91.2, 30)
vovu.light.SetPolarization("P")
vovu.Scatter()
local k = vovu.light.GetKVector()
vovu.scan.Reflectivity(q, {polarization = "S"})
vovu.scan.Energies(energies, {polarization = "S"})
local after = vovu.light.GetKVector()
print("state", vovu.GetReflectedIntensity(0) == stored, k.x == after.x and k.z == after.z)
