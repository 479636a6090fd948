-- Fitting X-ray reflectivity: period and thickness ratio of a W/Si multilayer
--
-- A [W/Si] x 4 multilayer on silicon, measured (here: simulated) at the Cu
-- K-alpha1 energy. The "measured" curve is computed from known values of the
-- multilayer period LAMBDA and the W fraction GAMMA = t_W / LAMBDA, with 2 %
-- multiplicative noise. The fit starts from a guess a little off, as one reads
-- it from the Bragg-peak positions, recovers the values with
-- Levenberg-Marquardt (vovu.fit.LM), and refines them with the bounded simplex
-- (vovu.fit.Iterate).
--
-- Model: W and Si layers of continuous thickness, t_W = GAMMA * LAMBDA and
-- t_Si = (1 - GAMMA) * LAMBDA, made of materials with the densities of
-- sputtered layers (W 18.7, amorphous Si 2.28 g/cm^3), with Nevot-Croce
-- roughness on every face, on a semi-infinite silicon substrate. The
-- instrument: Gaussian resolution sigma_q = 0.001 1/A, a background of 1e-7.
-- The curve is taken against the momentum transfer q_z.
--
-- Geometry: the surface is the x-y plane, z its normal; light falls from
-- above (theta = 90 + glancing angle, set from q_z by the scan). Energies in
-- eV, lengths in Angstrom, q_z in 1/Angstrom.
--
-- Run:  scripts/run --plot examples/multilayer_fit.lua
-- Writes multilayer_fit.dat (and .png with --plot) in the current folder and
-- prints the Levenberg-Marquardt report, the values after each fit and the
-- recovered values.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
local QMIN, QMAX, QSTEP = 0.02, 0.4, 0.002  -- 1/A; the 200 A stack makes
                                            -- fringes 0.031 1/A apart
local TRUE_PERIOD, TRUE_RATIO = 50.0, 0.40
local START_PERIOD, START_RATIO = 49.6, 0.38
local NOISE = 0.02                      -- relative noise of the synthetic data
local SIMPLEX_STEPS = 20
local PERIODS = 4
local INSTRUMENT = {polarization = "S", resolution = 0.001, background = 1e-7}

-------------------------------------------------------------------------------
-- The model
-------------------------------------------------------------------------------
vovu.light.SetEnergy(8047.8)            -- Cu K-alpha1

vovu.slab.CreateMaterial("Substrate", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Substrate")

-- Sets the multilayer for a period and a W fraction. A material created
-- again under its name keeps its roughness, set once below.
local function setMultilayer(period, ratio)
  vovu.slab.CreateMaterial("W", "W", 18.7, ratio * period)
  vovu.slab.CreateMaterial("Si", "Si", 2.28, (1 - ratio) * period)
end
setMultilayer(TRUE_PERIOD, TRUE_RATIO)
vovu.slab.SetRoughness("W", 3.5)        -- Si on W and vacuum on W
vovu.slab.SetRoughness("Si", 4.0)       -- W on Si
vovu.slab.SetRoughness("Substrate", 2.5)
vovu.slab.SetStructure(string.format("%d*(W,Si)", PERIODS))

local qz = {}
for i = 0, math.floor((QMAX - QMIN) / QSTEP + 0.5) do
  qz[#qz + 1] = QMIN + i * QSTEP
end

-- The measured curve of the current film.
local function curve()
  return vovu.scan.Reflectivity(qz, INSTRUMENT)
end

-------------------------------------------------------------------------------
-- Synthetic data
-------------------------------------------------------------------------------
-- A small linear congruential generator keeps the noise the same on every
-- machine.
local seed = 12345
local function uniform()             -- in [-1, 1)
  seed = (1103515245 * seed + 12345) % 2147483648
  return seed / 1073741824 - 1
end

setMultilayer(TRUE_PERIOD, TRUE_RATIO)
local data = curve()
for i = 1, #data do data[i] = data[i] * (1 + NOISE * uniform()) end

setMultilayer(START_PERIOD, START_RATIO)
local startCurve = curve()

-------------------------------------------------------------------------------
-- The fit
-------------------------------------------------------------------------------
-- Residuals on a logarithmic scale, as usual for reflectivity spanning many
-- decades. The error function receives the parameters under their names.
local function residuals(p)
  setMultilayer(p.period, p.ratio)
  local model = curve()
  local res = {}
  for i = 1, #model do res[i] = math.log(model[i] / data[i]) end
  return res
end

-- 1. Levenberg-Marquardt: start value, simplex step, bounds, name. The fit
--    keeps to the bounds, prints its report and returns the fitted values
--    with their errors; the variables keep their start values.
local function variables(period, ratio)
  vovu.fit.Clear()
  vovu.fit.AddVariable(period, 0.05, 40, 60, "period")
  vovu.fit.AddVariable(ratio, 0.005, 0.1, 0.9, "ratio")
end
variables(START_PERIOD, START_RATIO)
vovu.fit.SetErrorFunction(residuals)
local lm = vovu.fit.LM(30, #qz)
print(string.format("after LM:      period %.4f +- %.4f A, W fraction %.5f +- %.5f, chi2 %.5g",
                    lm.values.period, lm.errors.period, lm.values.ratio, lm.errors.ratio,
                    lm.chi2))

-- 2. The bounded downhill simplex from the LM result (the variables are set
--    to it): the same sum of squares, no derivatives, every trial point kept
--    inside the bounds. It polishes the LM values and checks that no lower
--    point lies within a few steps (a fit caught in a side minimum, common in
--    multilayer fits, would move here or show a large chi2).
variables(lm.values.period, lm.values.ratio)
vovu.fit.SetErrorFunction(function(p)
  local chi2 = 0
  for _, r in ipairs(residuals(p)) do chi2 = chi2 + r ^ 2 end
  return chi2
end)
local simplex = vovu.fit.Iterate(SIMPLEX_STEPS)
local best = simplex.chi2 < lm.chi2 and simplex or lm
print(string.format("after Iterate: period %.4f A, W fraction %.5f, chi2 %.5g",
                    simplex.values.period, simplex.values.ratio, simplex.chi2))
print(string.format("true values:   period %.4f A, W fraction %.5f",
                    TRUE_PERIOD, TRUE_RATIO))

-------------------------------------------------------------------------------
-- Table: data, start model and fitted model
-------------------------------------------------------------------------------
setMultilayer(best.values.period, best.values.ratio)
local fitted = curve()
vovu.io.WriteTable("multilayer_fit.dat", {"q_invA", "R_data", "R_start", "R_fit"}, qz, data,
                   startCurve, fitted)
print(string.format("result: period %.6f ratio %.6f", best.values.period, best.values.ratio))
