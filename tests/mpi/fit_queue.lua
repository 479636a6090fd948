-- A Levenberg-Marquardt fit whose error function runs the queue: the
-- spacing and the scattering strength of an iron-like film are fitted to a
-- glancing-angle scan calculated at other values.  The atoms have fixed factors, so
-- each rank runs its jobs on its threads; the report is the same as alone.
local ranks = tonumber(os.getenv("TESSARIN_TEST_RANKS") or "1")
if vovu.mpi.Size() ~= ranks then error("expected " .. ranks .. " ranks") end
vovu.rl.Set(Vec2(2.87, 0), Vec2(0, 2.87), 2.87)
vovu.rl.SetRadius(2.3)
vovu.light.SetEnergy(7000)
vovu.SetThreads(2)
vovu.queue.SetQuiet(true)

local angles = {}
for i = 0, 16 do angles[#angles + 1] = 1 + 0.5 * i end
local function film(d, f1)
  vovu.slab.Clear()
  vovu.slab.AddSlabs(1, d)
  vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(f1, 4), Vec3(0, 0, 0))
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
vovu.fit.AddVariable(1.4, 0.01, 1, 2)
vovu.fit.AddVariable(20, 0.5, 0, 40)
local calls, last = 0, nil
vovu.fit.SetErrorFunction(function(p)
  calls = calls + 1
  film(p[0], p[1])
  local r = scan()
  for i = 1, #r do r[i] = (r[i] - measured[i]) / measured[i] end
  last = r
  return r
end)
vovu.fit.LM(30, #angles)
print("error function calls", calls)
for i = 1, #last do io.write(string.format("%a ", last[i])) end
print()
