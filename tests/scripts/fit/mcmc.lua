-- vovu.fit.MCMC on a straight line with a fixed third variable: the result
-- table by name and by position, the chain file, a seed's repeatability,
-- the variables kept and the model left at the medians, the short-chain
-- warning.  (The intervals themselves are tested against the closed-form
-- posterior in tests/physics/fit/PosteriorTest.cpp; the numbers here depend
-- on the machine's rounding of log and cos, so only relations are printed.)
local n = 12
local x, y, sigma = {}, {}, {}
for i = 1, n do
  x[i] = i - 1
  sigma[i] = 0.2
  y[i] = 0.5 + 0.8 * x[i] + 0.2 * math.cos(3 * i)
end
local last
vovu.fit.SetErrorFunction(function(p)
  last = {p.a, p.b, p.offset}
  local r = {}
  for i = 1, n do r[i] = (p.a + p.b * x[i] + p.offset - y[i]) / sigma[i] end
  return r
end)
vovu.fit.AddVariable(0, 0.1, -10, 10, "a")
vovu.fit.AddVariable(1, 0.1, -10, 10, "b")
vovu.fit.AddVariable(0, 0.1, -10, 10, "offset")
vovu.fit.SetFixed("offset", true)
local lm = vovu.fit.LM(100, n, {quiet = true})

local path = os.tmpname()
local options = {walkers = 8, steps = 600, burn = 100, thin = 5, seed = 17, chain_file = path,
                 quiet = true}
local m = vovu.fit.MCMC(options)
local function yes(label, ok) print(string.format("%-44s %s", label, ok and "yes" or "NO")) end
yes("walkers, steps, burn, thin as asked",
    m.walkers == 8 and m.steps == 600 and m.burn == 100 and m.thin == 5)
yes("samples = walkers (steps - burn) / thin", m.samples == 8 * 500 / 5)
for _, name in ipairs({"a", "b"}) do
  local j = name == "a" and 1 or 2
  yes(name .. ": lower < median < upper",
      m.lower[name] < m.median[name] and m.median[name] < m.upper[name])
  yes(name .. ": by name as at its position",
      m.median[name] == m.median[j] and m.lower[name] == m.lower[j] and
      m.upper[name] == m.upper[j] and m.mean[name] == m.mean[j] and m.std[name] == m.std[j] and
      m.tau[name] == m.tau[j])
  -- The unscaled posterior width is the LM error over sqrt(reduced chi2);
  -- 4000 correlated samples give it to some per cent.
  local width = lm.errors[name] / math.sqrt(lm.reduced_chi2)
  yes(name .. ": (upper - lower) / 2 within 25 % of LM's", math.abs((m.upper[name] - m.lower[name]) / 2 / width - 1) < 0.25)
  yes(name .. ": median within 0.3 widths of LM's value",
      math.abs(m.median[name] - lm.values[name]) < 0.3 * width)
  yes(name .. ": tau a number >= 1", m.tau[name] >= 1)
end
yes("fixed offset: its value, std 0, tau nan",
    m.median.offset == 0 and m.lower.offset == 0 and m.std.offset == 0 and m.tau.offset ~= m.tau.offset
    and m.fixed.offset and not m.fixed.a)
yes("correlation: 1 on the diagonal, a and b anticorrelated",
    m.correlation[1][1] == 1 and m.correlation[2][2] == 1 and m.correlation[1][2] < -0.5 and
    m.correlation[1][2] == m.correlation[2][1])
yes("acceptance between 0.2 and 0.9", m.acceptance > 0.2 and m.acceptance < 0.9)
yes("best chi2 at least LM's", m.best_chi2 >= lm.chi2 * (1 - 1e-12))
yes("the variables keep their values",
    vovu.fit.Iterate(0).values.a == 0 and vovu.fit.Iterate(0).values.b == 1)
yes("the last call at the medians", last[1] == m.median.a and last[2] == m.median.b and last[3] == 0)

-- The chain file: a header, then one line per kept sample in step and
-- walker order: step, walker, a, b, offset, chi2.
local lines = {}
for line in io.lines(path) do lines[#lines + 1] = line end
print(lines[1])
yes("one line per kept sample", #lines == 1 + m.samples)
local first = {}
for word in lines[2]:gmatch("%S+") do first[#first + 1] = tonumber(word) end
yes("first sample: step burn + thin, walker 1", first[1] == 105 and first[2] == 1 and #first == 6)
local final = {}
for word in lines[#lines]:gmatch("%S+") do final[#final + 1] = tonumber(word) end
yes("last sample: step 600, walker 8", final[1] == 600 and final[2] == 8)
local chi2 = 0
for i = 1, n do chi2 = chi2 + ((first[3] + first[4] * x[i] - y[i]) / sigma[i]) ^ 2 end
yes("chi2 column that of the values (to its 10 digits)", math.abs(chi2 - first[6]) < 1e-8 * chi2 + 1e-9)

-- The same seed gives the same chain, bit for bit (one machine); another
-- seed another.
local text = io.open(path):read("a")
local again = vovu.fit.MCMC(options)
yes("same seed: same medians and chain file",
    again.median.a == m.median.a and again.upper.b == m.upper.b and io.open(path):read("a") == text)
options.seed = 18
yes("another seed: other medians", vovu.fit.MCMC(options).median.a ~= m.median.a)
os.remove(path)

-- A chain of 20 steps is far shorter than 50 autocorrelation times.
local short = vovu.fit.MCMC({steps = 20, burn = 5, quiet = true})
print(short.warning and short.warning:gsub("%(tau = [^)]*%)", "(tau = ...)") or "no warning")
yes("default walkers max(16, 4 k)", short.walkers == 16)
local long = vovu.fit.MCMC({steps = 400, quiet = true})
yes("default burn steps / 4", long.burn == 100)
