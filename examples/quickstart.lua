-- Quick start: specular X-ray reflectivity of a Fe/Si multilayer on silicon.
-- Run with: scripts/run examples/quickstart.lua
--
-- Ten Fe/Si bilayers (20 and 29 Angstrom) on a silicon wafer, Cu K-alpha
-- light, sigma polarization.  Each layer is a material given by its
-- chemical formula and mass density; every face has a Nevot-Croce
-- roughness; the wafer is a semi-infinite substrate.  The table shows total
-- external reflection up to q_z = 0.045 1/Angstrom, the multilayer's Bragg
-- peaks near 0.13 and 0.26 1/Angstrom (period 49 Angstrom, shifted a little by
-- refraction), and the thickness fringes between
-- them (0.013 1/Angstrom apart, sampled every 0.001).

vovu.light.SetEnergy(8048) -- eV

-- name, formula, density (g/cm^3), thickness (Angstrom)
vovu.slab.CreateMaterial("Fe", "Fe", 7.87, 20)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 29)
vovu.slab.CreateMaterial("Wafer", "Si", 2.33, 0) -- the substrate: thickness unused
vovu.slab.SetRoughness("Fe", 3)    -- r.m.s. roughness (Angstrom) of the face above Fe
vovu.slab.SetRoughness("Si", 4)
vovu.slab.SetRoughness("Wafer", 2)

vovu.slab.SetStructure("10*(Fe,Si)") -- front (top) first
vovu.slab.SetSubstrate("Wafer")

local qz = {}
for i = 0, 380 do qz[#qz + 1] = 0.02 + 0.001 * i end -- 1/Angstrom
local R = vovu.scan.Reflectivity(qz, {polarization = "S"})

print(string.format("%10s %14s", "qz/A^-1", "reflectivity"))
for i = 1, #qz do
  print(string.format("%10.3f %14.6e", qz[i], R[i]))
end
