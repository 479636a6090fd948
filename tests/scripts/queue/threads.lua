-- The queue on several threads: every job gets the intensities and field
-- values of a run on one thread, bit for bit (a claim about one machine: the
-- same arithmetic per job, whichever thread runs it), and the progress lines
-- come in job order, whatever the thread count.
dofile("light_check.lua.in")
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.rl.AddReciprocalLatticeVector(1, 0)
vovu.rl.AddReciprocalLatticeVector(0, 1)
local iron = vovu.atom.NewScatteringFactorAtom(24, 6)
local oxygen = vovu.atom.NewScatteringFactorAtom(8, 0.1)
vovu.slab.AddSlabs(2, 3)
vovu.slab.AddAtom(0, iron, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, oxygen, Vec3(1.5, 1.5, 0))
vovu.slab.CreateHom("CAP", "4*(1)")
vovu.slab.SetStructure("CAP,10*(0,1),0")

local function scan()
  vovu.queue.Clear()
  for i = 0, 7 do
    vovu.light.SetEnergy(7000 + 10 * i)
    vovu.light.SetThetaPhi(100 + 3 * i, 15)
    vovu.queue.Add()
  end
end

local function results()
  local r = {}
  for j = 0, vovu.queue.GetN() - 1 do
    vovu.queue.Activate(j)
    for b = 0, vovu.rl.GetN() - 1 do
      r[#r + 1] = vovu.GetReflectedIntensity(b)
      r[#r + 1] = vovu.GetTransmittedIntensity(b)
    end
  end
  return r
end

local function same(a, b)
  if #a ~= #b or #a == 0 then return false end
  for i = 1, #a do
    if a[i] ~= b[i] then return false end
  end
  return true
end

for _, mode in ipairs({MS.LAYER, MS.INTERATOMIC}) do
  vovu.SetMultipleScattering(mode)
  vovu.SetThreads(1)
  print("threads", vovu.GetThreads())
  scan()
  vovu.queue.Run()
  local serial = results()
  for _, n in ipairs({2, 3}) do
    vovu.SetThreads(n)
    print("threads", vovu.GetThreads())
    scan()
    vovu.queue.Run()
    print("identical", same(results(), serial))
  end
end

-- Field values: one structure of slabs only.
vovu.slab.SetStructure("10*(0,1),0")
local fields = {}
for _, n in ipairs({1, 3}) do
  vovu.SetThreads(n)
  scan()
  vovu.queue.CalcFields()
  local f = {}
  for j = 0, vovu.queue.GetN() - 1 do
    for k = 0, 20 do f[#f + 1] = vovu.queue.GetField(j, k) end
  end
  fields[n] = f
  -- The state holds the last job's light afterwards: 7070 eV, theta 121,
  -- phi 15.
  print("last light", isLight(7070, 121, 15))
end
print("fields identical", same(fields[1], fields[3]))

-- 0 stands for every core.
vovu.SetThreads(0)
print("all cores", vovu.GetThreads() >= 1)
