-- The samples of film_and_crystal.cpp as scripts (this one and
-- silicon_004.lua): the same numbers, to the last bit.
-- Run with: scripts/run examples/cpp/multilayer.lua

-- Ten Fe/Si bilayers on a silicon wafer, sigma polarization.
vovu.light.SetEnergy(8048) -- eV
vovu.slab.CreateMaterial("Fe", "Fe", 7.87, 20)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 29)
vovu.slab.CreateMaterial("Wafer", "Si", 2.33, 0)
vovu.slab.SetRoughness("Fe", 3)
vovu.slab.SetRoughness("Si", 4)
vovu.slab.SetRoughness("Wafer", 2)
vovu.slab.SetStructure("10*(Fe,Si)")
vovu.slab.SetSubstrate("Wafer")
local qz = {}
for i = 0, 380 do qz[#qz + 1] = 0.02 + 0.001 * i end -- 1/Angstrom
local R = vovu.scan.Reflectivity(qz, {polarization = "S"})
print("multilayer: qz reflectivity")
for i = 1, #qz do print(string.format("%.17g %.17g", qz[i], R[i])) end
