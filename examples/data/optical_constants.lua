-- The optical constants tessarin uses for the sample of film_on_substrate.dat.
--
-- Run:  build/tessarin examples/data/optical_constants.lua
--
-- make_film_data.py (beside this script) computes the reflectivity of the
-- sample by its own Parratt recursion. So that both programs model the same
-- sample, it takes the wavelength and the optical constants delta, beta
-- (eps = 1 - 2 delta + 2 i beta, n ~ 1 - delta + i beta) of the film and the
-- substrate from tessarin: this script prints them as the Python lines that
-- the generator holds (the test examples.film_data.constants checks that
-- they still match). vovu.slab.GetOpticalConstants returns the medium a
-- calculation gives each material at the current energy; ten printed digits
-- are far more than the data need, so a change in the program's constants
-- shows at once.

local ENERGY = 8047.8 -- eV, Cu K-alpha1
local MATERIALS = {
  {prefix = "FILM", formula = "Ni", density = 8.9},     -- g/cm^3
  {prefix = "SUBSTRATE", formula = "Si", density = 2.33},
}

vovu.light.SetEnergy(ENERGY)
local k0 = vovu.scan.ThetaToQz(180) / 2 -- 1/Angstrom: q_z at normal incidence is 2 k0
local wavelength = 2 * math.pi / k0

print(string.format("# Printed by examples/data/optical_constants.lua: tessarin at %g eV", ENERGY))
print(string.format("ENERGY_EV = %.10g", ENERGY))
print(string.format("WAVELENGTH_A = %.10e", wavelength))
for _, material in ipairs(MATERIALS) do
  vovu.slab.CreateMaterial(material.prefix, material.formula, material.density, 0)
  local delta, beta = vovu.slab.GetOpticalConstants(material.prefix)
  print(string.format("%s_DELTA = %.10e  # %s, %g g/cm^3", material.prefix, delta,
                      material.formula, material.density))
  print(string.format("%s_BETA = %.10e", material.prefix, beta))
end
