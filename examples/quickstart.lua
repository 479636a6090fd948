-- Quick start: specular X-ray reflectivity of a Fe/Si multilayer.
-- Run with: scripts/run examples/quickstart.lua
--
-- Ten Fe/Si bilayers (20 and 29 Angstrom) on a silicon substrate, Cu K-alpha
-- light, sigma polarization.  The layers are homogeneous media averaged
-- from atomic slabs: bcc iron and amorphous silicon on a 2.87 Angstrom
-- square cell.  The table shows total external reflection below about
-- 0.25 degrees and the multilayer's Bragg peaks near 0.9 and 1.8 degrees.

local a = 2.87 -- Angstrom, side of the surface cell
vovu.rl.Set(Vec2(a, 0), Vec2(0, a), a)
vovu.light.SetEnergy(8048) -- eV
vovu.light.SetPolarization("S")

-- Scattering factors from the built-in element data.
local fe = vovu.atom.NewAtom("Fe")
local si = vovu.atom.NewAtom("Si")

-- One atom per cell in each slab; the slab thickness sets the density:
-- iron 0.0848 and silicon 0.0499 atoms per cubic Angstrom.
vovu.slab.AddSlabs(1, 1 / (0.0848 * a * a)) -- slab 0: iron, 1.43 Angstrom
vovu.slab.AddSlabs(1, 1 / (0.0499 * a * a)) -- slab 1: silicon, 2.43 Angstrom
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, si, Vec3(0, 0, 0))

vovu.slab.CreateHom("FE", "14*(0)")         -- 20 Angstrom of iron
vovu.slab.CreateHom("SI", "12*(1)")         -- 29 Angstrom of silicon
vovu.slab.CreateHom("SUBSTRATE", "4000*(1)") -- 1 micrometre of silicon
vovu.slab.SetStructure("10*(FE,SI),SUBSTRATE")

print(string.format("%10s %14s %14s", "alpha/deg", "reflectivity", "transmission"))
for step = 0, 120 do
  local alpha = 0.1 + 0.02 * step
  vovu.light.SetThetaPhi(90 - alpha, 0)
  vovu.Scatter()
  print(string.format("%10.2f %14.6e %14.6e", alpha, vovu.GetReflectedIntensity(0),
                      vovu.GetTransmittedIntensity(0)))
end
