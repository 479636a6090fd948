-- The ensemble sampler over an error function that runs the queue: the
-- spacing and scattering strength of a film (its atoms' factor comes from a
-- script function, so the jobs call back into the interpreter on every
-- rank's threads).  The sampler draws all its random numbers from its seed
-- before a batch of walkers is evaluated, and every rank gets every job's
-- results, so each rank walks the same chain as the run alone, bit for bit
-- (the summary is printed in hexadecimal), with one thread or three.
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
dofile("film_queue.lua.in")
film(1.45, 24)
local measured = scan()
vovu.fit.AddVariable(1.45, 0.002, 1.2, 1.7, "d")
vovu.fit.AddVariable(24, 0.2, 5, 40, "f1")
vovu.fit.SetErrorFunction(function(p)
  film(p.d, p.f1)
  local r = scan()
  -- 2 % errors, so that the posterior has some width
  for i = 1, #r do r[i] = (r[i] - measured[i]) / (0.02 * measured[i]) end
  return r
end)
local function sample(threads)
  vovu.SetThreads(threads)
  local m = vovu.fit.MCMC({walkers = 6, steps = 12, burn = 2, seed = 5, quiet = true})
  return string.format("d %a +%a -%a f1 %a corr %a acceptance %a", m.median.d, m.upper.d,
                       m.lower.d, m.median.f1, m.correlation[1][2], m.acceptance)
end
local one = sample(1)
print(one)
print("three threads the same:", sample(3) == one)
