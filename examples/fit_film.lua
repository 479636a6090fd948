-- Fitting measured X-ray reflectivity: a nickel film on silicon
--
-- The data (examples/data/film_on_substrate.dat) stand in for a laboratory
-- measurement: the specular reflectivity of a Ni film on a Si wafer at the
-- Cu K-alpha1 energy against q_z, with Poisson noise of 1e7 incident counts
-- per point and its standard error. They were made by an independent
-- program, examples/data/make_film_data.py (Parratt recursion with
-- Nevot-Croce factors, written in plain Python); its header gives the
-- values the fit should find: thickness 187.0 A, roughness 6.5 A at the
-- surface and 3.0 A at the Ni/Si face, scale 0.95, background 3e-7.
--
-- The fit starts from a poor guess, a film of 300 A (say, the nominal
-- thickness of the deposition) with 3 A roughness:
--   1. Levenberg-Marquardt alone from there (vovu.fit.LM) ends in a side
--      minimum near 375 A, twice the true thickness, whose fringes line up
--      with every other fringe of the data: chi2 1.4e7 for 381 points;
--   2. differential evolution (vovu.fit.DE) searches the whole box of the
--      bounds, needs no start, and its Levenberg-Marquardt polish gives the
--      values with their standard errors, chi2 and the correlations.
--
-- Model: a Ni layer (material of bulk density 8.9 g/cm^3) of the fitted
-- thickness on a semi-infinite Si substrate (2.33 g/cm^3), Nevot-Croce
-- roughness on both faces; the instrument: Gaussian resolution sigma_q =
-- 0.0005 1/A, sigma polarization, the fitted scale and background.
-- Residuals: (model - R) / sigma_R with the file's errors (chi2).
--
-- Run:  scripts/run --plot examples/fit_film.lua
-- (about 1100 evaluations of the model: some 10 s on two free cores)
-- Writes fit_film.dat (and .png with --plot) in the current folder and
-- prints the fitted values with their errors.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
-- The data file, found beside this script wherever it is run from.
local HERE = debug.getinfo(1, "S").source:match("^@(.*[/\\])") or ""
local DATA_FILE = HERE .. "data/film_on_substrate.dat"

local ENERGY = 8047.8                   -- eV, Cu K-alpha1
local RESOLUTION = 0.0005               -- 1/A, sigma of the Gaussian resolution
-- Nodes of the resolution sum: 9 over +-4 sigma (one sigma apart) instead of
-- the default (25 over +-6 sigma, refined where the sum still moves) cut the
-- time of the fit to a third; the curve then differs from the exact
-- convolution by at most 0.005 of the data's standard errors.
local RESOLUTION_POINTS = 9
local RESOLUTION_RANGE = 4

-- The fit variables: start value, simplex step, bounds, name. DE draws its
-- population inside the bounds, so they must be finite, and wide enough to
-- hold the answer.
local VARIABLES = {
  {300.0, 10, 100, 400, "thickness"},   -- A
  {3.0, 1, 0, 15, "roughness"},         -- A, surface (vacuum/Ni)
  {3.0, 1, 0, 15, "interface"},         -- A, Ni/Si face
  {1.0, 0.05, 0.5, 1.5, "scale"},
  {1e-7, 1e-7, 0, 1e-5, "background"}, -- relative to the incident beam
}
-- Differential evolution: a seed makes the run reproducible; 20 members and
-- 40 generations (the defaults, 10 members per variable and up to 1000
-- generations, search harder and take longer) find the valley of the true
-- thickness, and the polish does the rest.
local DE_OPTIONS = {seed = 18, population = 20, generations = 40, polish = true}

-------------------------------------------------------------------------------
-- 1. The data
-------------------------------------------------------------------------------
-- Columns q_z (1/A), R, sigma_R; data.qz holds q_z, data.y the reflectivity,
-- data.sigma its standard errors.
local data = vovu.data.Read(DATA_FILE)

-------------------------------------------------------------------------------
-- 2. The sample and the model curve
-------------------------------------------------------------------------------
vovu.light.SetEnergy(ENERGY)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Si")
vovu.slab.SetStructure("Ni")

-- The model at the measured q_z for the parameters p (a table holding each
-- named variable under its name).
local function model(p)
  vovu.slab.CreateMaterial("Ni", "Ni", 8.9, p.thickness)
  vovu.slab.SetRoughness("Ni", p.roughness)     -- the face above Ni
  vovu.slab.SetRoughness("Si", p.interface)     -- the face above the substrate
  return vovu.scan.Reflectivity(data.qz, {polarization = "S", resolution = RESOLUTION,
                                          resolution_points = RESOLUTION_POINTS,
                                          resolution_range = RESOLUTION_RANGE,
                                          scale = p.scale, background = p.background})
end

-------------------------------------------------------------------------------
-- 3. The fit problem: named, bounded variables and weighted residuals
-------------------------------------------------------------------------------
local function addVariables()
  vovu.fit.Clear()
  for _, v in ipairs(VARIABLES) do vovu.fit.AddVariable(table.unpack(v)) end
end
vovu.fit.SetErrorFunction(function(p)
  return vovu.fit.Residuals(model(p), data, "chi2")
end)

local start = {}
for _, v in ipairs(VARIABLES) do start[v[5]] = v[1] end
local startCurve = model(start)

-- The fitted values with their standard errors.
local function show(fit)
  for _, v in ipairs(VARIABLES) do
    local name = v[5]
    print(string.format("  %-10s = %-12.6g +- %.2g", name, fit.values[name], fit.errors[name]))
  end
end

-------------------------------------------------------------------------------
-- 4. Levenberg-Marquardt alone, from the poor start
-------------------------------------------------------------------------------
-- At most 100 iterations, one residual per data point; quiet: no report.
addVariables()
local lm = vovu.fit.LM(100, #data.y, {quiet = true})
-- chi2 far above the number of points: the model misses the data.
print(string.format("LM alone from %g A, %g A: thickness %.6g A, chi2 %.6g (%s): %s",
                    start.thickness, start.roughness, lm.values.thickness, lm.chi2, lm.reason,
                    lm.chi2 > 10 * #data.y and "a side minimum" or "found"))
local lmCurve = model(lm.values)

-------------------------------------------------------------------------------
-- 5. Differential evolution, polished by Levenberg-Marquardt
-------------------------------------------------------------------------------
-- Progress on standard error (one line per generation), the reports of DE
-- and of the Levenberg-Marquardt polish on standard output.
addVariables()
local fit = vovu.fit.DE(DE_OPTIONS)
print(string.format("DE + LM: chi2 %.6g for %d points, reduced chi2 %.4g, %d evaluations",
                    fit.chi2, #data.y, fit.reduced_chi2, fit.evaluations))
show(fit)
-- Correlations near +-1 mark parameters the data cannot tell apart.
print("  correlations:")
for i, row in ipairs(fit.correlation) do
  local cells = {}
  for j = 1, i do cells[j] = string.format("%6.2f", row[j]) end
  print(string.format("  %-10s %s", VARIABLES[i][5], table.concat(cells, " ")))
end
-- The error function has last been called at the best point, so the sample
-- holds the fitted values; the curve for the table:
local fitCurve = model(fit.values)

-------------------------------------------------------------------------------
-- 6. Table: data, start, LM alone and the fit
-------------------------------------------------------------------------------
vovu.io.WriteTable("fit_film.dat",
                   {"q_invA", "R_data", "sigma_R", "R_start", "R_lm_alone", "R_fit"},
                   data.qz, data.y, data.sigma, startCurve, lmCurve, fitCurve)

local line = {"result:"}
for _, v in ipairs(VARIABLES) do
  line[#line + 1] = string.format("%s %.10g %.4g", v[5], fit.values[v[5]], fit.errors[v[5]])
end
line[#line + 1] = string.format("reduced_chi2 %.6g lm_alone_chi2 %.6g", fit.reduced_chi2, lm.chi2)
print(table.concat(line, " "))
