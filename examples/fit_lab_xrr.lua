-- Fitting a laboratory reflectivity scan, from the instrument's file to the
-- posterior uncertainties and the depth profile
--
-- The data (examples/data/ta_film_lab.xrdml) stand in for a 2Theta-Omega
-- scan of a lab reflectometer with a Cu tube and a parabolic mirror, as the
-- diffractometer writes it: an XRDML file holding 2Theta and Omega from
-- start to end, the raw detector counts, the counting time and the factor of
-- the attenuator that was in the beam at low angles. The sample: a Ta film
-- capped with Al2O3 on a silicon wafer with its native oxide. The file was
-- made by an independent program, examples/data/make_lab_xrr_data.py
-- (Parratt recursion with Nevot-Croce factors in plain Python, resolution
-- and footprint taken in angle); its header gives the true values: cap
-- 32.0 A, Ta 215.0 A at 16.3 g/cm^3, roughness 4.5 A at the surface, 4.0 A
-- at Al2O3/Ta, 3.0 A at Ta/SiO2, a zero error of 0.003 deg, scale 0.92 and a
-- detector background of 0.4 counts per second.
--
-- What the script does:
--   1. reads the file: vovu.data.Read recognises XRDML, converts 2Theta to
--      q_z with the file's wavelength, applies the attenuation factors,
--      divides by the counting time (counts per second) and gives Poisson
--      errors; the first points, where the beam misses the sample's edge,
--      are left out with a q_z range;
--   2. models the sample and the instrument as the lab states them:
--      unpolarized light, the angular resolution, the footprint of a 0.1 mm
--      beam on a 10 mm sample, the zero error of the goniometer as a fitted
--      angle offset, scale and background;
--   3. fixes what the data cannot tell apart from the rest (the native
--      oxide's thickness and roughness, known from the wafer's supplier)
--      with vovu.fit.SetFixed, without editing the variable list;
--   4. searches the box of the bounds with differential evolution, polished
--      by Levenberg-Marquardt (values, standard errors, correlations);
--   5. samples the posterior around the fit with vovu.fit.MCMC (median and
--      the 68 % interval of every parameter: honest uncertainties where the
--      parameters are correlated);
--   6. writes the curves, the residuals and the depth profile delta(z) of
--      the fitted sample (vovu.slab.GetProfile) for the plot.
--
-- Run:  scripts/run --plot examples/fit_lab_xrr.lua
-- (about 1400 evaluations of the model for the fit and 2900 for the
-- sampling: two minutes of processor time; progress on standard error)
-- Writes fit_lab_xrr.dat, fit_lab_xrr_profile.dat (and fit_lab_xrr.png with
-- --plot) in the current folder and prints the fitted values.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
-- The data file, found beside this script wherever it is run from.
local HERE = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or ""
local DATA_FILE = HERE .. "data/ta_film_lab.xrdml"

-- The instrument, as the lab knows it.
local DIRECT_BEAM = 2.0e7      -- counts per second, measured with the attenuator
local SIGMA_THETA = 0.004      -- degrees, the Gaussian angular resolution
local FOOTPRINT = {beam_height = 0.1, sample_length = 10} -- mm, a uniform beam
local Q_RANGE = {0.01, 0.43}   -- 1/A: below 0.01 the beam overfills the sample's edge
-- Nodes of the resolution sum: 9 over +-4 sigma instead of the default (25
-- over +-6 sigma, refined where the sum still moves); the angular resolution
-- here is narrow against the fringes, and the curve then differs from the
-- exact convolution by far less than the data's errors.
local RESOLUTION_NODES = {resolution_points = 9, resolution_range = 4}

-- The fit variables: start value, step, bounds, name. The start is what the
-- grower aimed at; DE draws its population inside the bounds.
local VARIABLES = {
  {30.0, 2, 10, 60, "cap"},               -- A, Al2O3
  {200.0, 5, 150, 260, "thickness"},      -- A, Ta
  {16.65, 0.2, 14, 17.5, "density"},      -- g/cm^3, Ta (bulk 16.65)
  {14.0, 1, 5, 25, "oxide"},              -- A, native SiO2 (fixed below)
  {4.0, 0.5, 0, 12, "surface"},           -- A, roughness of the surface
  {4.0, 0.5, 0, 12, "top"},               -- A, Al2O3/Ta
  {4.0, 0.5, 0, 12, "bottom"},            -- A, Ta/SiO2
  {2.0, 0.5, 0, 8, "wafer"},              -- A, SiO2/Si (fixed below)
  {1.0, 0.02, 0.7, 1.3, "scale"},         -- the part of the direct beam the sample sees
  {1.0, 0.2, 0, 10, "background"},       -- counts per second
  {0.0, 0.001, -0.02, 0.02, "offset"},    -- degrees, the goniometer's zero error
}
local FIXED = {"oxide", "wafer"}
local DE_OPTIONS = {seed = 3, population = 30, generations = 40, polish = true}
local MCMC_OPTIONS = {walkers = 20, steps = 150, burn = 50, seed = 5}

-------------------------------------------------------------------------------
-- 1. The data
-------------------------------------------------------------------------------
local data = vovu.data.Read(DATA_FILE, {range = Q_RANGE})
print(string.format("%s: %d of %d points, wavelength %.7g A (%.6g eV), 2theta %.2f to %.2f deg",
                    DATA_FILE:match("[^/\\]*$"), data.kept, data.total, data.wavelength,
                    data.energy, data.angle[1], data.angle[#data.angle]))

-------------------------------------------------------------------------------
-- 2. The sample and the model curve
-------------------------------------------------------------------------------
vovu.light.SetEnergy(data.energy)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Si")
vovu.slab.SetStructure("cap,Ta,oxide")

-- The sample for the parameters p (a table holding each variable under its
-- name); the roughness of a layer is that of the face above it.
local function sample(p)
  vovu.slab.CreateMaterial("cap", "Al2O3", 3.5, p.cap)
  vovu.slab.CreateMaterial("Ta", "Ta", p.density, p.thickness)
  vovu.slab.CreateMaterial("oxide", "SiO2", 2.2, p.oxide)
  vovu.slab.SetRoughness("cap", p.surface)
  vovu.slab.SetRoughness("Ta", p.top)
  vovu.slab.SetRoughness("oxide", p.bottom)
  vovu.slab.SetRoughness("Si", p.wafer)
end

-- What the detector sees (counts per second) at the measured q_z.
local function model(p)
  sample(p)
  return vovu.scan.Reflectivity(data.qz, {
    polarization = "unpolarized", angular_resolution = SIGMA_THETA,
    resolution_points = RESOLUTION_NODES.resolution_points,
    resolution_range = RESOLUTION_NODES.resolution_range,
    footprint = FOOTPRINT, theta_offset = p.offset,
    scale = p.scale * DIRECT_BEAM, background = p.background})
end

-------------------------------------------------------------------------------
-- 3. The fit problem
-------------------------------------------------------------------------------
for _, v in ipairs(VARIABLES) do vovu.fit.AddVariable(table.unpack(v)) end
for _, name in ipairs(FIXED) do vovu.fit.SetFixed(name, true) end
vovu.fit.SetErrorFunction(function(p)
  return vovu.fit.Residuals(model(p), data, "chi2")
end)

local function show(label, values, low, high)
  print(label)
  for _, v in ipairs(VARIABLES) do
    local name = v[5]
    print(string.format("  %-10s %-12.6g %s", name, values[name], low(name) or "fixed"))
  end
end

-------------------------------------------------------------------------------
-- 4. Differential evolution, polished by Levenberg-Marquardt
-------------------------------------------------------------------------------
local fit = vovu.fit.DE(DE_OPTIONS)
print(string.format("DE + LM: chi2 %.6g for %d points, reduced chi2 %.4g, %d evaluations",
                    fit.chi2, #data.y, fit.reduced_chi2, fit.evaluations))
show("  value and standard error:", fit.values, function(name)
  if fit.fixed[name] then return nil end
  return string.format("+- %.2g", fit.errors[name])
end)

-------------------------------------------------------------------------------
-- 5. The posterior around the fit
-------------------------------------------------------------------------------
-- The walkers start around the last fit's result; uniform priors within the
-- bounds, the likelihood exp(-chi2 / 2). 150 steps keep the example short:
-- the sampler says on standard error that the chain is shorter than 50 of
-- its autocorrelation times (about 11 steps here): for a result to publish,
-- run 1000 steps or more.
local mc = vovu.fit.MCMC(MCMC_OPTIONS)
print(string.format("MCMC: %d walkers, %d steps (%d burnt), acceptance %.2f",
                    mc.walkers, mc.steps, mc.burn, mc.acceptance))
show("  median and 68 % interval:", mc.median, function(name)
  if fit.fixed[name] then return nil end
  return string.format("-%.2g +%.2g", mc.median[name] - mc.lower[name],
                       mc.upper[name] - mc.median[name])
end)

-------------------------------------------------------------------------------
-- 6. Tables: data, fit and residuals; the depth profile of the fit
-------------------------------------------------------------------------------
local curve = model(fit.values) -- also leaves the fitted sample in place
local residual = {}
for i = 1, #data.y do residual[i] = (data.y[i] - curve[i]) / data.sigma[i] end
vovu.io.WriteTable("fit_lab_xrr.dat",
                   {"q_invA", "two_theta_deg", "rate_cps", "sigma_cps", "fit_cps", "residual"},
                   data.qz, data.angle, data.y, data.sigma, curve, residual)

local depth = {}
for i = 1, 401 do depth[i] = -20 + (i - 1) * 0.75 end -- A, from the surface into the wafer
local delta, beta, rho = vovu.slab.GetProfile(depth)
vovu.io.WriteTable("fit_lab_xrr_profile.dat", {"z_A", "delta", "beta", "rho_e_per_A3"},
                   depth, delta, beta, rho)

local line = {"result:"}
for _, v in ipairs(VARIABLES) do
  local name = v[5]
  line[#line + 1] = string.format("%s %.10g %.4g %.10g %.10g", name, fit.values[name],
                                  fit.errors[name], mc.lower[name], mc.upper[name])
end
line[#line + 1] = string.format("reduced_chi2 %.6g", fit.reduced_chi2)
print(table.concat(line, " "))
