-- Scan points that cannot be calculated are script errors naming the point
-- (and the resolution node, where that is what failed), which pcall
-- catches; the run goes on.  The same conditions end the run when
-- vovu.Scatter meets them (engine/hoslab_grazing.lua).
local scan = vovu.scan

-- At 1 meV the smallest q_z a scan calculates (a glancing angle of 1e-6 rad)
-- is 1.01e-12 1/Angstrom, and below about 2e-10 the normal wave number
-- falls under the 1e-10 the slab and layer routines accept.
vovu.light.SetEnergy(0.001)
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.slab.AddSlabs(2, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(14, 0.4), Vec3(0, 0, 0))
vovu.slab.SetStructure("0")
print(pcall(scan.Reflectivity, {1e-6, 1e-10}))
vovu.slab.CreateHom("VAC", "1*(1)") -- a vacuum layer: its faces have nothing but kz
vovu.slab.SetStructure("VAC")
print(pcall(scan.Reflectivity, {1e-6, 1.5e-11}))
print(pcall(scan.Reflectivity, {1e-6}, {resolution = 1e-6}))
print("the run goes on:", #scan.Reflectivity({1e-6}))

-- A material at an energy without element data (about 10 eV to 433 keV).
vovu.light.SetEnergy(5)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Si")
vovu.slab.SetStructure("")
print(pcall(scan.Reflectivity, {0.001, 0.002}))
vovu.light.SetEnergy(8000)
print(pcall(scan.Energies, {8000, 9, 8}))
print(pcall(scan.Energies, {8000, 20}, {energy_resolution = 2}))
print("the run goes on:", #scan.Energies({8000, 8100}))
