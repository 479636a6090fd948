-- The optical constants tessarin uses for the samples of the example data.
--
-- Run:  build/tessarin examples/data/optical_constants.lua
--
-- make_film_data.py and make_lab_xrr_data.py (beside this script) compute
-- the reflectivity of their samples by their own Parratt recursion. So that
-- both programs model the same samples, they take the optical constants
-- delta, beta (eps = 1 - 2 delta + 2 i beta, n ~ 1 - delta + i beta) of
-- every medium from tessarin: this script prints them as the Python lines
-- that each generator holds, after a line "# for <generator>" (the test
-- examples.film_data.constants checks that they still match).
-- vovu.slab.GetOpticalConstants returns the medium a calculation gives each
-- material at the current energy; ten printed digits are far more than the
-- data need, so a change in the program's constants shows at once.

-- Two samples: the Ni film of make_film_data.py at 8047.8 eV, and the capped
-- Ta film of make_lab_xrr_data.py at the wavelength its XRDML file states
-- (the energy is hc / lambda with tessarin's hc, 12398.326 eV Angstrom).
local SAMPLES = {
  {generator = "make_film_data.py", energy = 8047.8, -- eV, Cu K-alpha1
   materials = {
     {prefix = "FILM", formula = "Ni", density = 8.9}, -- g/cm^3
     {prefix = "SUBSTRATE", formula = "Si", density = 2.33},
   }},
  {generator = "make_lab_xrr_data.py", wavelength = 1.540598, -- Angstrom
   materials = {
     {prefix = "CAP", formula = "Al2O3", density = 3.5},
     {prefix = "METAL", formula = "Ta", density = 16.3},
     {prefix = "OXIDE", formula = "SiO2", density = 2.2},
     {prefix = "WAFER", formula = "Si", density = 2.33},
   }},
}
local HC = 12398.326 -- eV Angstrom

for _, sample in ipairs(SAMPLES) do
  local energy = sample.energy or HC / sample.wavelength
  vovu.light.SetEnergy(energy)
  local k0 = vovu.scan.ThetaToQz(180) / 2 -- 1/Angstrom: q_z at normal incidence is 2 k0
  print(string.format("# for %s", sample.generator))
  if sample.energy then
    print(string.format("# Printed by examples/data/optical_constants.lua: tessarin at %g eV", energy))
    print(string.format("ENERGY_EV = %.10g", energy))
    print(string.format("WAVELENGTH_A = %.10e", 2 * math.pi / k0))
  else
    print(string.format("# Printed by examples/data/optical_constants.lua: tessarin at %.7g Angstrom",
                        sample.wavelength))
    print(string.format("LAB_WAVELENGTH_A = %.10g", sample.wavelength))
  end
  for _, material in ipairs(sample.materials) do
    vovu.slab.CreateMaterial(material.prefix, material.formula, material.density, 0)
    local delta, beta = vovu.slab.GetOpticalConstants(material.prefix)
    print(string.format("%s_DELTA = %.10e  # %s, %g g/cm^3", material.prefix, delta,
                        material.formula, material.density))
    print(string.format("%s_BETA = %.10e", material.prefix, beta))
  end
end
