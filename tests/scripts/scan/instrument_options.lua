-- The instrument options of the scans against their definitions written
-- here: the polarization of the source, the parts of the resolution in
-- quadrature, the footprint of a Gaussian beam given by its standard
-- deviation, and the angle offset, which a fit recovers from data measured
-- on a shifted axis.
local scan = vovu.scan
vovu.light.SetEnergy(8048)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.CreateMaterial("Pt", "Pt", 21.45, 250)
vovu.slab.SetRoughness("Pt", 4)
vovu.slab.SetRoughness("Si", 3)
vovu.slab.SetStructure("Pt")
vovu.slab.SetSubstrate("Si")
local k0 = 2 * math.pi / (12398.326 / 8048)

-- Largest relative difference of two arrays.
local function differ(a, b)
  local worst = 0
  for i = 1, #a do
    worst = math.max(worst, math.abs(a[i] / b[i] - 1))
  end
  return worst
end
-- Rounding only: the same numbers summed in another order (1e-16 each).
local ROUNDING = 1e-13
local function same(label, a, b)
  print(label, differ(a, b) < ROUNDING)
end

-- Polarization: unpolarized is the mean of the sigma and pi curves, a
-- factor f weighs them f : 1 - f; both with a resolution, for both scans.
local q = {0.05, 0.15, 0.5, 1.2}
local S = scan.Reflectivity(q, {polarization = "S", resolution = 0.002})
local P = scan.Reflectivity(q, {polarization = "P", resolution = 0.002})
local mean, weighted = {}, {}
for i = 1, #q do
  mean[i] = (S[i] + P[i]) / 2
  weighted[i] = 0.8 * S[i] + 0.2 * P[i]
end
same("unpolarized", scan.Reflectivity(q, {polarization = "unpolarized", resolution = 0.002}), mean)
same("polarization_factor 0.8",
     scan.Reflectivity(q, {polarization_factor = 0.8, resolution = 0.002}), weighted)
print("sigma and pi differ here:", differ(S, P) > 0.01)
vovu.light.SetThetaPhi(90 + 30, 0)
local E = {8000, 8100}
local ES = scan.Energies(E, {polarization = "S"})
local EP = scan.Energies(E, {polarization = "P"})
same("unpolarized energies", scan.Energies(E, {polarization = "unpolarized"}),
     {(ES[1] + EP[1]) / 2, (ES[2] + EP[2]) / 2})

-- Resolution: the parts add in quadrature.  At one q the combined sigma is
-- that of one absolute resolution; the angle's part is
-- dq/dalpha sigma_alpha = 2 k0 cos(alpha) sigma_alpha, the wavelength's
-- q sigma_lambda / lambda (fixed nodes, so both sides use the same ones).
local function with(options)
  local t = {resolution_points = 41, resolution_range = 6}
  for k, v in pairs(options) do t[k] = v end
  return t
end
for _, qz in ipairs({0.03, 0.12, 0.4}) do
  local alpha = math.asin(qz / (2 * k0))
  local parts = {
    {"absolute and relative", {resolution = 0.001, relative_resolution = 0.02},
     math.sqrt(0.001 ^ 2 + (0.02 * qz) ^ 2)},
    {"angle", {angular_resolution = 0.01}, 2 * k0 * math.cos(alpha) * math.rad(0.01)},
    {"wavelength", {wavelength_resolution = 0.003}, 0.003 * qz},
    {"all", {resolution = 0.0005, relative_resolution = 0.01, angular_resolution = 0.004,
             wavelength_resolution = 0.002},
     math.sqrt(0.0005 ^ 2 + (0.01 * qz) ^ 2 + (2 * k0 * math.cos(alpha) * math.rad(0.004)) ^ 2
               + (0.002 * qz) ^ 2)},
  }
  for _, p in ipairs(parts) do
    local a = scan.Reflectivity({qz}, with(p[2]))
    local b = scan.Reflectivity({qz}, with({resolution = p[3]}))
    -- sigma itself agrees to rounding; the curve over the critical edge
    -- amplifies that at most a thousand times.
    print(string.format("%s at q_z %g: %s", p[1], qz, tostring(differ(a, b) < 1e-12)))
  end
end

-- Footprint: a Gaussian beam by its standard deviation s or by its FWHM
-- 2 sqrt(2 ln 2) s.
local s = 0.04
local fwhm = 2 * math.sqrt(2 * math.log(2)) * s
vovu.light.SetThetaPhi(90, 0)
same("beam_sigma", scan.Reflectivity(q, {footprint = {beam_sigma = s, sample_length = 5}}),
     scan.Reflectivity(q, {footprint = {beam_height = fwhm, sample_length = 5,
                                        profile = "gaussian"}}))

-- Angle offset: the model with theta_offset = d at q is the model at the
-- moved axis q' = 2 k0 sin(alpha + d).  Data measured on an axis 0.002
-- degrees off: a fit of the offset alone recovers it.
local OFFSET = 0.002
local axis, shifted = {}, {}
for i = 1, 40 do
  axis[i] = 0.02 + 0.004 * i
  shifted[i] = 2 * k0 * math.sin(math.asin(axis[i] / (2 * k0)) + math.rad(OFFSET))
end
local instrument = {angular_resolution = 0.004, footprint = {0.1, 10}}
local measured = scan.Reflectivity(shifted, instrument)
same("offset is a shifted axis", scan.Reflectivity(axis, with({theta_offset = OFFSET,
                                                              angular_resolution = 0.004,
                                                              footprint = {0.1, 10}})),
     scan.Reflectivity(shifted, with({angular_resolution = 0.004, footprint = {0.1, 10}})))
vovu.fit.AddVariable(0, 0.001, -0.05, 0.05, "offset")
vovu.fit.SetErrorFunction(function(p)
  local options = {theta_offset = p.offset}
  for k, v in pairs(instrument) do options[k] = v end
  local model = scan.Reflectivity(axis, options)
  local r = {}
  for i = 1, #axis do r[i] = math.log(model[i] / measured[i]) end
  return r
end)
local fit = vovu.fit.LM(100, #axis, {quiet = true})
-- The data are exact, so the fit ends at the offset to the precision of
-- its finite-difference steps.
print("fitted offset within 1e-6 degrees of 0.002:", math.abs(fit.values.offset - OFFSET) < 1e-6)
