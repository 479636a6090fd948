-- The memory budget (TESSARIN_MEMORY_LIMIT=64M, memory_budget.env): a
-- calculation whose matrices would not fit is refused before it allocates
-- anything, on every road into the calculations, with one line on standard
-- error and the script error "out of memory"; what fits runs, and with
-- threads the queue and the scans take as many threads as fit, with the
-- same results.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(150, 10)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(26, 3), Vec3(0, 0, 0))
vovu.slab.SetStructure("5*(0)")
vovu.queue.SetQuiet(true)
vovu.queue.Add()
vovu.light.SetThetaPhi(140, 10)
vovu.queue.Add()
vovu.light.SetThetaPhi(150, 10)

local function curves()
  vovu.queue.Run()
  local r = {}
  for j = 0, 1 do
    vovu.queue.Activate(j)
    r[#r + 1] = string.format("%a", vovu.GetReflectedIntensity(0))
  end
  vovu.queue.CalcFields()
  r[#r + 1] = string.format("%a", vovu.queue.GetField(1, 3))
  for _, R in ipairs(vovu.scan.Reflectivity({0.1, 0.2, 0.3})) do
    r[#r + 1] = string.format("%a", R)
  end
  r[#r + 1] = string.format("%a", vovu.scan.Energies({8000, 8100})[2])
  vovu.light.SetThetaPhi(150, 10)
  return table.concat(r, " ")
end

local roads = {
  {"Scatter", vovu.Scatter},
  {"GetLayeredField", GetLayeredField},
  {"queue.Run", vovu.queue.Run},
  {"queue.CalcFields", vovu.queue.CalcFields},
  {"scan.Reflectivity", function() vovu.scan.Reflectivity({0.1, 0.2}) end},
  {"scan.Energies", function() vovu.scan.Energies({8000, 8100}) end},
}
local function try_roads()
  for _, road in ipairs(roads) do
    io.stdout:flush()
    local ok, message = pcall(road[2])
    print(road[1], ok, message)
  end
end

-- About 140 beams: one workspace (about 30 MB) fits, four do not; the
-- queue and the scans run on fewer threads and agree with one thread.
vovu.rl.SetRadius(12.5)
print("beams", vovu.rl.GetN())
vovu.SetThreads(1)
local one = curves()
vovu.SetThreads(4)
print("four threads agree with one", curves() == one)
try_roads()

-- About 1800 beams: one workspace needs some GiB.
vovu.rl.SetRadius(50)
print("beams", vovu.rl.GetN())
try_roads()

-- The state is untouched: back to a small beam set, everything runs.
vovu.rl.SetRadius(4)
try_roads()
