-- A differential-evolution fit whose error function runs the queue: the
-- spacing and the scattering strength of a film (its atoms' factor comes
-- from a script function, so the jobs call back into the interpreter on
-- every rank's threads) are found again from a scan calculated at other
-- values, then polished by LM.  Every rank draws the same random numbers
-- from the same seed and gets every job's results, so each rank walks the
-- same generations and ends at the same result as the run alone, bit for
-- bit (the result is printed in hexadecimal).
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
vovu.rl.Set(Vec2(2.87, 0), Vec2(0, 2.87), 2.87)
vovu.rl.SetRadius(2.3)
vovu.light.SetEnergy(7000)
vovu.SetThreads(2)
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
vovu.fit.AddVariable(1.3, 0.01, 1.2, 1.7, "d")
vovu.fit.AddVariable(15, 0.5, 5, 40, "f1")
local calls = 0
vovu.fit.SetErrorFunction(function(p)
  calls = calls + 1
  film(p.d, p.f1)
  local r = scan()
  for i = 1, #r do r[i] = (r[i] - measured[i]) / measured[i] end
  return r
end)
local fit = vovu.fit.DE({seed = 7, population = 10, generations = 12, itmax = 20, quiet = true})
print("error function calls", calls, fit.evaluations, fit.generations, fit.reason,
      fit.polished, fit.polish_reason)
print(string.format("d %a f1 %a chi2 %a", fit.values.d, fit.values.f1, fit.chi2))
