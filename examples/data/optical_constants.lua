-- The optical constants tessarin uses for the sample of film_on_substrate.dat.
--
-- Run:  build/tessarin examples/data/optical_constants.lua
--
-- make_film_data.py (beside this script) computes the reflectivity of the
-- sample by its own Parratt recursion. So that both programs model the same
-- sample, it takes the wavelength and the refractive indices
-- n = 1 - delta + i beta of the film and the substrate from tessarin: this
-- script prints them as the Python lines that the generator holds (the test
-- examples.film_data.constants checks that they still match).
--
-- tessarin has no call that returns a material's delta and beta, so they are
-- read back from what the program computes with them: the reflectivity of the
-- material as a bare substrate with a sharp face, sigma polarization, at two
-- momentum transfers. For such a face, with p = q_z / 2 and
-- chi = k0^2 (1 - eps) = 2 k0^2 (delta - i beta),
--   k_z = sqrt(p^2 - chi)  (Im k_z >= 0),   R = |(p - k_z) / (p + k_z)|^2,
-- and (delta, beta) follow from R at one q_z inside the total reflection
-- (where R depends on the absorption) and one above it (where it depends on
-- |chi|) by Newton's method. The script checks that the solution reproduces
-- both reflectivities to 1e-13 relative; the printed ten digits are then the
-- program's own values.

local ENERGY = 8047.8 -- eV, Cu K-alpha1
local MATERIALS = {
  {prefix = "FILM", formula = "Ni", density = 8.9},     -- g/cm^3
  {prefix = "SUBSTRATE", formula = "Si", density = 2.33},
}

vovu.light.SetEnergy(ENERGY)
local k0 = vovu.scan.ThetaToQz(180) / 2 -- 1/Angstrom: q_z at normal incidence is 2 k0
local wavelength = 2 * math.pi / k0

-- Complex square root with Im >= 0 (the principal branch, for Im w >= 0).
local function csqrt(re, im)
  local m = math.sqrt(re * re + im * im)
  if re >= 0 then
    local a = math.sqrt((m + re) / 2)
    return a, im / (2 * a)
  end
  local b = math.sqrt((m - re) / 2)
  return im / (2 * b), b
end

-- Fresnel reflectivity of a sharp face to a medium with delta, beta.
local function fresnel(q, delta, beta)
  local p = q / 2
  local kr, ki = csqrt(p * p - 2 * k0 * k0 * delta, 2 * k0 * k0 * beta)
  local nr, ni = p - kr, -ki
  local dr, di = p + kr, ki
  return (nr * nr + ni * ni) / (dr * dr + di * di)
end

-- Reflectivities tessarin computes for the material as a bare substrate.
local function measured(material, q)
  vovu.slab.CreateMaterial("Probe", material.formula, material.density, 0)
  vovu.slab.SetStructure("")
  vovu.slab.SetSubstrate("Probe")
  return vovu.scan.Reflectivity(q, {polarization = "S"})
end

local function constants(material)
  -- Start: far above the edge r ~ chi / (4 p^2), so |chi| ~ q^2 sqrt(R).
  local qHigh = 0.5
  local chi = qHigh ^ 2 * math.sqrt(measured(material, {qHigh})[1])
  local x = {chi / (2 * k0 * k0), chi / (2 * k0 * k0) / 50}
  local qc = 2 * math.sqrt(chi)
  local q = {0.6 * qc, 2 * qc}
  local R = measured(material, q)
  local function residuals(d, b)
    return {math.log(fresnel(q[1], d, b) / R[1]), math.log(fresnel(q[2], d, b) / R[2])}
  end
  for _ = 1, 50 do
    local f = residuals(x[1], x[2])
    local J = {}
    for j = 1, 2 do
      local h = 1e-6 * x[j]
      local xp, xm = {x[1], x[2]}, {x[1], x[2]}
      xp[j], xm[j] = x[j] + h, x[j] - h
      local fp, fm = residuals(xp[1], xp[2]), residuals(xm[1], xm[2])
      J[j] = {(fp[1] - fm[1]) / (2 * h), (fp[2] - fm[2]) / (2 * h)}
    end
    -- Solve J dx = -f (J[j][i] = d f_i / d x_j).
    local det = J[1][1] * J[2][2] - J[2][1] * J[1][2]
    local dx1 = (-f[1] * J[2][2] + f[2] * J[2][1]) / det
    local dx2 = (-f[2] * J[1][1] + f[1] * J[1][2]) / det
    x[1], x[2] = x[1] + dx1, x[2] + dx2
    if math.abs(dx1) < 1e-15 * x[1] and math.abs(dx2) < 1e-15 * x[2] then break end
  end
  local f = residuals(x[1], x[2])
  if math.abs(f[1]) > 1e-13 or math.abs(f[2]) > 1e-13 then
    error(string.format("%s: no delta, beta reproduce tessarin's reflectivity (%g, %g)",
                        material.formula, f[1], f[2]))
  end
  return x[1], x[2]
end

print(string.format("# Printed by examples/data/optical_constants.lua: tessarin at %g eV", ENERGY))
print(string.format("ENERGY_EV = %.10g", ENERGY))
print(string.format("WAVELENGTH_A = %.10e", wavelength))
for _, material in ipairs(MATERIALS) do
  local delta, beta = constants(material)
  print(string.format("%s_DELTA = %.10e  # %s, %g g/cm^3", material.prefix, delta,
                      material.formula, material.density))
  print(string.format("%s_BETA = %.10e", material.prefix, beta))
end
