-- The substrate, materials and rough faces through every road of a
-- calculation: vovu.Scatter, the queue, the fields, every mode; what
-- replacing and restoring them does; the status report.
vovu.light.SetEnergy(8048)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.CreateMaterial("W", "W", 19.3, 60)
vovu.slab.CreateMaterial("C", "C", 2.2, 40)
vovu.slab.SetStructure("C,10*(W,C)")
local function reflect(theta)
  vovu.light.SetThetaPhi(theta, 0)
  vovu.Scatter()
  return vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0), GetAbsorbance()
end
local function same(a, b) return math.abs(a - b) <= 1e-12 * math.max(math.abs(a), math.abs(b)) end

-- Without a substrate the film stands in vacuum.  With one, below the
-- critical angle of W (0.55 degrees) the film reflects as before, above it
-- the substrate changes the reflection; the film transmits into the
-- substrate, and R + T + absorbance = 1.
local thetas = {90.15, 90.3, 91, 92.5}
local bare, on = {}, {}
for i, theta in ipairs(thetas) do bare[i] = {reflect(theta)} end
vovu.slab.SetSubstrate("Si")
for i, theta in ipairs(thetas) do on[i] = {reflect(theta)} end
for i = 1, #thetas do
  print(thetas[i], same(bare[i][1], on[i][1]), on[i][2] > 0, on[i][3] > 0,
        same(on[i][1] + on[i][2] + on[i][3], 1))
end
-- SetSubstrate() restores vacuum behind the film.
vovu.slab.SetSubstrate()
print("restored", same(reflect(91), bare[3][1]))
vovu.slab.SetSubstrate("Si")

-- A layer re-created under its name keeps its roughness; SetRoughness(name,
-- 0) makes the face sharp again.
local sharp = reflect(91)
vovu.slab.SetRoughness("W", 5)
local rough = reflect(91)
vovu.slab.CreateMaterial("W", "W", 19.3, 60)
print("kept", rough < sharp, same(reflect(91), rough))
vovu.slab.SetRoughness("W", 0)
print("sharp again", same(reflect(91), sharp))
vovu.slab.SetRoughness("W", 5)
vovu.slab.SetRoughness("Si", 3)

-- The queue computes what vovu.Scatter computes, polarization by
-- polarization, and a changed energy changes the materials too.
vovu.queue.SetQuiet(true)
local settings = {{8048, "S"}, {8048, "P"}, {17479, "S"}, {17479, "L"}}
local single = {}
for i, s in ipairs(settings) do
  vovu.light.SetEnergy(s[1])
  vovu.light.SetPolarization(s[2])
  vovu.light.SetThetaPhi(90.8, 0)
  vovu.queue.Add()
  vovu.Scatter()
  single[i] = {vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0)}
end
vovu.queue.Run()
for i = 1, #settings do
  vovu.queue.Activate(i - 1)
  print("queue", settings[i][1], settings[i][2], same(vovu.GetReflectedIntensity(0), single[i][1]),
        same(vovu.GetTransmittedIntensity(0), single[i][2]))
end
print("energy matters", not same(single[1][1], single[3][1]))

-- Every mode calculates with the substrate; for one weak layer far above
-- the critical angle the single-pass and kinematic modes approximate the
-- full one.
vovu.light.SetEnergy(8048)
vovu.light.SetPolarization("S")
vovu.slab.SetStructure("C")
local full = reflect(100)
for _, mode in ipairs({"KINEMATIC", "NONE", "INTERATOMIC"}) do
  vovu.SetMultipleScattering(MS[mode])
  local r = reflect(100)
  print(mode, math.abs(r / full - 1) < 0.01)
end
vovu.SetMultipleScattering(MS.LAYER)

-- The fields leave reflections out, so the substrate does not change them.
vovu.slab.AddSlabs(3, 2.5)
local atom = vovu.atom.NewScatteringFactorAtom(20, 2)
for i = 0, 2 do vovu.slab.AddAtom(i, atom, Vec3(0, 0, 0)) end
vovu.slab.SetStructure("0,1,2")
vovu.light.SetThetaPhi(91, 0)
vovu.slab.SetSubstrate()
GetLayeredField()
local without = {}
vovu.queue.Clear(); vovu.queue.Add(); vovu.queue.CalcFields()
for k = 0, 2 do without[k] = vovu.queue.GetField(0, k) end
vovu.slab.SetSubstrate("Si")
vovu.queue.CalcFields()
local ok = true
for k = 0, 2 do ok = ok and vovu.queue.GetField(0, k) == without[k] end
print("fields", ok, without[2] < 1)

-- A substrate name that no longer denotes a homogeneous medium is an
-- evaluation error of the build.
vovu.slab.SetStructure("C")
vovu.slab.CreateCrystal("Si", "0")
print(pcall(vovu.Scatter))
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.PrintStatus()
