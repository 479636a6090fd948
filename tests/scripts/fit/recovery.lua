-- Fits recover known parameters, and their reported errors are right.
--
-- Synthetic data: the reflectivity of 187 A of Ni (roughness 6.5 A) on Si at
-- 8047.8 eV, sigma polarization, times a scale of 0.95, at 55 points
-- q_z = 0.03 ... 0.30 1/A, with Gaussian noise of the standard deviation of
-- 1e6 counted photons, sigma = sqrt(R / 1e6), drawn from a seeded generator
-- (xorshift64, Box-Muller), the same on every machine.
--
-- 1. From a start at twice the thickness (350 A, roughness 3 A, scale 1)
--    vovu.fit.LM alone ends in a side minimum (near the film's second
--    harmonic, 375 A): some parameter lies more than 3 of its standard
--    errors from the truth, or within its step of a bound, where it has no
--    error, and chi2 is far above the number of points.
--    vovu.fit.DE (seeded, with the LM polish) over the bounds from the same
--    start recovers every parameter within 3 standard errors, with a reduced
--    chi2 near 1.
-- 2. The reported standard errors agree with the scatter of the fitted
--    values over 20 data sets with fresh noise (LM from the true values)
--    within a factor of 2. (With 20 fits the sample standard deviation is
--    known to about 16 %, so a factor of 2 is far outside chance and catches
--    errors that are off by a wrong weighting, a missing square root or a
--    wrong chi2 scaling.)
local TRUE = {thickness = 187.0, roughness = 6.5, scale = 0.95}
local START = {thickness = 350.0, roughness = 3.0, scale = 1.0}
local NAMES = {"thickness", "roughness", "scale"}
local BOUNDS = {thickness = {100, 400}, roughness = {0, 15}, scale = {0.5, 1.5}}
local COUNTS = 1e6

dofile("ni_on_si.lua.in")
local qz, model = NiQz, NiOnSi
local truth = model(TRUE)

-- xorshift64 (Marsaglia) and Box-Muller: seeded Gaussian numbers.
local state
local function uniform() -- in [0, 1)
  state = state ~ (state << 13)
  state = state ~ (state >> 7)
  state = state ~ (state << 17)
  return (state >> 11) * 2.0 ^ -53
end
local function gaussian()
  return math.sqrt(-2 * math.log(1 - uniform())) * math.cos(2 * math.pi * uniform())
end
local function noisyData(seed)
  state = seed
  local data = {y = {}, sigma = {}}
  for i, r in ipairs(truth) do
    data.sigma[i] = math.sqrt(r / COUNTS)
    data.y[i] = r + data.sigma[i] * gaussian()
  end
  return data
end

local data
vovu.fit.SetErrorFunction(function(p) return vovu.fit.Residuals(model(p), data, "chi2") end)
local function variables(start)
  vovu.fit.Clear()
  for _, name in ipairs(NAMES) do
    vovu.fit.AddVariable(start[name], 0.1 * (BOUNDS[name][2] - BOUNDS[name][1]),
                         BOUNDS[name][1], BOUNDS[name][2], name)
  end
end
local function offBy(result, name) -- in standard errors
  return math.abs(result.values[name] - TRUE[name]) / result.errors[name]
end

-- 1. LM alone, then DE, from the same poor start.
data = noisyData(0x2545F4914F6CDD1D)
variables(START)
local lm = vovu.fit.LM(100, #qz, {quiet = true})
local lmMisses = false
for _, name in ipairs(NAMES) do
  lmMisses = lmMisses or lm.at_bound[name] or offBy(lm, name) > 3
end
print("LM alone from the start misses a parameter by more than 3 standard errors or at a bound:",
      lmMisses)
print("LM alone from the start ends with chi2 above 100 times the number of points:",
      lm.chi2 > 100 * #qz)

variables(START)
local de = vovu.fit.DE({seed = 18, population = 20, generations = 100, polish = true,
                        quiet = true})
for _, name in ipairs(NAMES) do
  local ok = offBy(de, name) <= 3
  print(string.format("DE + LM recovers %s within 3 standard errors: %s", name, tostring(ok)))
  if not ok then
    io.stderr:write(string.format("%s = %.8g +- %.3g, true %g\n", name, de.values[name],
                                  de.errors[name], TRUE[name]))
  end
end
print("DE + LM: reduced chi2 between 0.5 and 1.6:",
      de.reduced_chi2 > 0.5 and de.reduced_chi2 < 1.6)

-- 2. Reported errors against the scatter of repeated fits.
local REPEATS = 20
local values, errors = {}, {}
for _, name in ipairs(NAMES) do values[name], errors[name] = {}, 0 end
for k = 1, REPEATS do
  data = noisyData(0x9E3779B97F4A7C15 + 7919 * k)
  variables(TRUE)
  local fit = vovu.fit.LM(100, #qz, {quiet = true})
  for _, name in ipairs(NAMES) do
    values[name][k] = fit.values[name]
    errors[name] = errors[name] + fit.errors[name] / REPEATS
  end
end
for _, name in ipairs(NAMES) do
  local mean, var = 0, 0
  for _, v in ipairs(values[name]) do mean = mean + v / REPEATS end
  for _, v in ipairs(values[name]) do var = var + (v - mean) ^ 2 / (REPEATS - 1) end
  local ratio = errors[name] / math.sqrt(var)
  local ok = ratio >= 0.5 and ratio <= 2
  print(string.format("%s: reported error within a factor of 2 of the scatter of %d fits: %s",
                      name, REPEATS, tostring(ok)))
  if not ok then
    io.stderr:write(string.format("%s: mean reported error %.3g, scatter %.3g\n", name,
                                  errors[name], math.sqrt(var)))
  end
end
