-- The ensemble sampler over an error function that runs the queue: the
-- spacing and scattering strength of a film (its atoms' factor comes from a
-- script function, so the jobs call back into the interpreter on every
-- rank's threads).  The sampler draws all its random numbers from its seed
-- before a batch of walkers is evaluated, and every rank gets every job's
-- results, so each rank walks the same chain as the run alone, bit for bit
-- (the summary is printed in hexadecimal), with one thread or three.
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
vovu.rl.Set(Vec2(2.87, 0), Vec2(0, 2.87), 2.87)
vovu.rl.SetRadius(2.3)
vovu.light.SetEnergy(7000)
vovu.queue.SetQuiet(true)

local strength = 24
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  return Vec2(strength * w, 4)
end)
local angles = {}
for i = 0, 10 do angles[#angles + 1] = 1 + 0.75 * i end
local function film(d, f1)
  strength = f1
  vovu.slab.Clear()
  vovu.slab.AddSlabs(1, d)
  vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))
  vovu.slab.SetStructure("12*(0)")
end
local function scan()
  vovu.queue.Clear()
  for _, a in ipairs(angles) do
    vovu.light.SetThetaPhi(90 + a, 0)
    vovu.queue.Add()
  end
  vovu.queue.Run()
  local r = {}
  for j = 0, #angles - 1 do
    vovu.queue.Activate(j)
    r[#r + 1] = vovu.GetReflectedIntensity(0)
  end
  return r
end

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
