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
-- Energy resolution on three nodes (E - 2, E, E + 2 eV; weights exp(-1/2),
-- 1, exp(-1/2) normalised), in eV and relative to E, and the footprint as
-- one factor at the fixed angle (0.5 degrees: 0.087 mm across a 0.2 mm beam).
local three = {resolution_points = 3, resolution_range = 1}
local function nodes(E, sigma)
  local r = vovu.scan.Energies({E - sigma, E, E + sigma}, {polarization = "S"})
  local w = math.exp(-0.5)
  return (w * r[1] + r[2] + w * r[3]) / (1 + 2 * w)
end
local function close(a, b) return math.abs(a - b) <= 1e-14 * math.abs(b) end
three.polarization, three.energy_resolution = "S", 2
local eAbs = vovu.scan.Energies({11560, 11570}, three)
three.energy_resolution, three.relative_energy_resolution = nil, 2 / 11560
local eRel = vovu.scan.Energies({11560}, three)
print("energy resolution", close(eAbs[1], nodes(11560, 2)), close(eAbs[2], nodes(11570, 2)),
      close(eRel[1], nodes(11560, 2)), math.abs(eAbs[2] - e[4]) > 1e-3 * e[4])
local lit = vovu.scan.Energies(energies, {polarization = "S", footprint = {0.2, 10}})
local f = 10 * math.sin(math.rad(0.5)) / 0.2
print("energy footprint", f < 1, close(lit[1], f * e[1]), close(lit[6], f * e[6]))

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
