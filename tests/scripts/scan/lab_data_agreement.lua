-- vovu.scan.Reflectivity with a laboratory instrument against an independent
-- calculation: the noise-free curves of examples/data/ta_film_lab_model.dat,
-- computed by examples/data/make_lab_xrr_data.py (plain Python: Parratt
-- recursion with Nevot-Croce factors for sigma and pi, the resolution as a
-- direct Gaussian sum over the glancing angle, the footprint of a uniform
-- beam and the zero error taken at every angle) for Al2O3 / Ta / SiO2 on Si
-- with four rough faces, from tessarin's optical constants at 1.540598 A.
--
-- Tolerances, relative, point by point. The sample alone: 1e-8, as for the
-- Ni film (ten printed digits of the constants, amplified at most some
-- thirty times at the critical edge; the layer method with Nevot-Croce faces
-- equals the Parratt recursion to rounding). The instrument: 5e-6. tessarin
-- turns the angular resolution into sigma_q = q cot(theta) sigma_theta at
-- each point and sums over q; the generator sums over theta. The two differ
-- in the second order of sigma_theta (q is not linear in theta): up to 1e-6
-- on this curve (the generator's own sum done both ways differs by 9.8e-7,
-- at 2theta = 3.4 deg). The footprint has a kink where the beam just covers
-- the sample (2theta = 1.146 deg); neither sum has a node on it, and there
-- both converge only as the square of their node spacing: 2e-6 apart at
-- 2theta = 1.15 deg, the largest difference seen.
-- An offset 0.0005 deg off, or the sigma curve for unpolarized light, misses
-- it by orders of magnitude (checked below).
local PATH = "../../../examples/data/ta_film_lab_model.dat"
local WAVELENGTH = 1.540598 -- Angstrom, the XRDML file's K-alpha1
local HC = 12398.326        -- eV Angstrom, as tessarin converts
local TOLERANCE_SAMPLE = 1e-8
local TOLERANCE_INSTRUMENT = 5e-6

local sigma = vovu.data.Read(PATH, {columns = {x = 1, y = 2}})
local pi = vovu.data.Read(PATH, {columns = {x = 1, y = 3}})
local rate = vovu.data.Read(PATH, {columns = {x = 1, y = 4}})

-- The file's axis is 2Theta in degrees: q_z = 4 pi sin(theta) / lambda.
local q = {}
for i, twoTheta in ipairs(sigma.qz) do
  q[i] = 4 * math.pi * math.sin(math.rad(twoTheta / 2)) / WAVELENGTH
end

-- The generator's sample (see its header), from the top.
vovu.light.SetEnergy(HC / WAVELENGTH)
vovu.slab.CreateMaterial("cap", "Al2O3", 3.5, 32.0)
vovu.slab.CreateMaterial("Ta", "Ta", 16.3, 215.0)
vovu.slab.CreateMaterial("oxide", "SiO2", 2.2, 14.0)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetRoughness("cap", 4.5)
vovu.slab.SetRoughness("Ta", 4.0)
vovu.slab.SetRoughness("oxide", 3.0)
vovu.slab.SetRoughness("Si", 2.0)
vovu.slab.SetStructure("cap,Ta,oxide")
vovu.slab.SetSubstrate("Si")

local function instrument(offset, polarization)
  return {polarization = polarization, angular_resolution = 0.004, resolution_points = 121,
          resolution_range = 8, theta_offset = offset,
          footprint = {beam_height = 0.1, sample_length = 10},
          scale = 0.92 * 2.0e7, background = 0.4}
end

local function largest(model, data)
  local worst, at = 0, 0
  for i = 1, #data.y do
    local d = math.abs(model[i] / data.y[i] - 1)
    if not (d <= worst) then worst, at = d, i end
  end
  return worst, at
end

local function compare(label, model, data, tolerance)
  local worst, at = largest(model, data)
  local ok = #model == #data.y and worst <= tolerance
  print(string.format("%s: %d points, largest relative difference below %g: %s", label,
                      #data.y, tolerance, tostring(ok)))
  if not ok then
    io.stderr:write(string.format("%s: relative difference %g at 2theta = %g\n", label, worst,
                                  data.qz[at]))
  end
end

compare("sigma", vovu.scan.Reflectivity(q, {polarization = "S"}), sigma, TOLERANCE_SAMPLE)
compare("pi", vovu.scan.Reflectivity(q, {polarization = "P"}), pi, TOLERANCE_SAMPLE)
compare("instrument", vovu.scan.Reflectivity(q, instrument(0.003, "unpolarized")), rate,
        TOLERANCE_INSTRUMENT)

print("an offset 0.0005 deg off differs by more than 100 times the tolerance:",
      largest(vovu.scan.Reflectivity(q, instrument(0.0035, "unpolarized")), rate) >
        100 * TOLERANCE_INSTRUMENT)
print("sigma alone differs by more than 100 times the tolerance:",
      largest(vovu.scan.Reflectivity(q, instrument(0.003, "S")), rate) > 100 * TOLERANCE_INSTRUMENT)
