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
-- Model: each layer is a fixed number of atomic planes (11 W, 13 Si; a fixed
-- amount of deposited material per unit area) on a square 3 A surface cell.
-- The plane spacing sets the layer thickness and, with it, the density:
-- d_W = GAMMA * LAMBDA / 11, d_Si = (1 - GAMMA) * LAMBDA / 13 (at the true
-- values 97 % and 96 % of the bulk densities, as in sputtered layers). At these
-- glancing angles the planes act like a continuous medium (their own Bragg
-- peak lies far beyond the scan), so this is ordinary low-angle reflectivity.
--
-- Geometry: the surface is the x-y plane, z its normal; theta is measured
-- from +z, light from above has theta = 90 + glancing angle. Energies in eV,
-- lengths in Angstrom, angles in degrees.
--
-- Run:  scripts/run --plot examples/multilayer_fit.lua
-- Writes multilayer_fit.dat (and .png with --plot) in the current folder and
-- prints the fit reports and the recovered values.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
local STEP = 0.03                       -- degrees between points; 0.005 is fine
local FIRST, LAST = 0.3, 3.0            -- glancing-angle range, degrees
local TRUE_PERIOD, TRUE_RATIO = 50.0, 0.40
local START_PERIOD, START_RATIO = 49.6, 0.38
local NOISE = 0.02                      -- relative noise of the synthetic data
local SIMPLEX_STEPS = 40

local NW, NSI, PERIODS = 11, 13, 4

-------------------------------------------------------------------------------
-- The model
-------------------------------------------------------------------------------
local a = 3.0
vovu.rl.Set(Vec2(a, 0), Vec2(0, a), a)
vovu.light.SetEnergy(8047.8)            -- Cu K-alpha1
vovu.light.SetPolarization("S")

local w = vovu.atom.NewAtom("W")        -- tabulated f1, f2 at 8 keV
local si = vovu.atom.NewAtom("Si")

-- The substrate: 5000 Si planes (1.1 um) at the bulk density of silicon
-- (0.0499 atoms/A^3), averaged into a homogeneous layer.
-- Its slab must exist before the fit's slabs (slab indices count from 0).
vovu.slab.AddSlabs(1, 2.227)            -- slab 0: Si, bulk density
vovu.slab.AddAtom(0, si, Vec3(0, 0, 0))
vovu.slab.CreateHom("Substrate", "5000*(0)")

-- Sets the multilayer for a period and a W fraction: slab 1 holds a W plane,
-- slab 2 a Si plane; the slab list is rebuilt with the new spacings.
local function setMultilayer(period, ratio)
  vovu.slab.Clear()
  vovu.slab.AddSlabs(1, 2.227)
  vovu.slab.AddAtom(0, si, Vec3(0, 0, 0))
  vovu.slab.AddSlabs(1, ratio * period / NW)
  vovu.slab.AddAtom(1, w, Vec3(0, 0, 0))
  vovu.slab.AddSlabs(1, (1 - ratio) * period / NSI)
  vovu.slab.AddAtom(2, si, Vec3(0, 0, 0))
  vovu.slab.SetStructure(string.format("%d*(%d*(1),%d*(2)),Substrate", PERIODS, NW, NSI))
end

local angles = {}
for i = 0, math.floor((LAST - FIRST) / STEP + 0.5) do
  angles[#angles + 1] = FIRST + i * STEP
end

-- The reflectivity curve of the current film.
local function curve()
  local r = {}
  for i, glancing in ipairs(angles) do
    vovu.light.SetThetaPhi(90 + glancing, 0)
    vovu.Scatter()
    r[i] = vovu.GetReflectedIntensity(0)
  end
  return r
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
-- decades. The error function receives the parameters under the keys 0, 1.
local best = {chi2 = math.huge}
local function residuals(p)
  setMultilayer(p[0], p[1])
  local model = curve()
  local res, chi2 = {}, 0
  for i = 1, #model do
    res[i] = math.log(model[i] / data[i])
    chi2 = chi2 + res[i] ^ 2
  end
  -- vovu.fit.LM reports its result but leaves the variables at their start
  -- values, so keep the best point seen.
  if chi2 < best.chi2 then best = {period = p[0], ratio = p[1], chi2 = chi2} end
  return res, chi2
end

-- 1. Levenberg-Marquardt: start value, simplex step, bounds (the bounds and
--    step are used by Iterate only).
vovu.fit.AddVariable(START_PERIOD, 0.05, 40, 60)
vovu.fit.AddVariable(START_RATIO, 0.005, 0.1, 0.9)
vovu.fit.SetErrorFunction(function(p) return (residuals(p)) end)
vovu.fit.LM(30, #angles)               -- prints its report
local lm = best
print(string.format("after LM:      period %.4f A, W fraction %.5f, chi2 %.5g",
                    lm.period, lm.ratio, lm.chi2))

-- 2. The bounded downhill simplex from the LM result: the same sum of
--    squares, no derivatives, every trial point kept inside the bounds. It
--    polishes the LM values and checks that no lower point lies within a few
--    steps (a fit caught in a side minimum, common in multilayer fits, would
--    move here or show a large chi2).
vovu.fit.Clear()
vovu.fit.AddVariable(lm.period, 0.02, 45, 55)
vovu.fit.AddVariable(lm.ratio, 0.002, 0.3, 0.5)
vovu.fit.SetErrorFunction(function(p)
  local _, chi2 = residuals(p)
  return chi2
end)
vovu.fit.Iterate(SIMPLEX_STEPS)
print(string.format("after Iterate: period %.4f A, W fraction %.5f, chi2 %.5g",
                    best.period, best.ratio, best.chi2))
print(string.format("true values:   period %.4f A, W fraction %.5f",
                    TRUE_PERIOD, TRUE_RATIO))

-------------------------------------------------------------------------------
-- Table: data, start model and fitted model
-------------------------------------------------------------------------------
setMultilayer(best.period, best.ratio)
local fitted = curve()
local out = assert(io.open("multilayer_fit.dat", "w"))
out:write("# glancing_deg R_data R_start R_fit\n")
for i, glancing in ipairs(angles) do
  out:write(string.format("%.4f %.6e %.6e %.6e\n", glancing, data[i], startCurve[i], fitted[i]))
end
out:close()
print(string.format("result: period %.6f ratio %.6f", best.period, best.ratio))
