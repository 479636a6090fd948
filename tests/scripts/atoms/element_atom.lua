-- NewElementAtom scatters each pair of waves with f0(q) - Z + f1(E) - i f2(E)
-- at the pair's own momentum transfer q = |k' - k|: it equals NewAtom(symbol,
-- q) in every single direction, refracts and absorbs with f(0) (homogeneous
-- layers, forward beam), and the queue computes what vovu.Scatter computes.
local function close(a, b, tolerance)
    return math.abs(a - b) <= tolerance * math.max(math.abs(a), math.abs(b))
end
vovu.light.SetEnergy(8048)
vovu.light.SetThetaPhi(150, 30)
local si = vovu.atom.NewElementAtom("Si")

-- The single-atom probe: q = |k0 d - k| for each direction d.
local k = vovu.light.GetKVector()
local k0 = math.sqrt(k.x * k.x + k.y * k.y + k.z * k.z)
for _, d in ipairs({Vec3(k.x, k.y, k.z), Vec3(0.2, -0.5, 0.8), Vec3(-k.x, -k.y, -k.z)}) do
    local n = math.sqrt(d.x * d.x + d.y * d.y + d.z * d.z)
    local t = Vec3(k0 * d.x / n - k.x, k0 * d.y / n - k.y, k0 * d.z / n - k.z)
    local q = math.sqrt(t.x * t.x + t.y * t.y + t.z * t.z)
    local reference = vovu.atom.NewAtom("Si", q)
    print(q < 1e-9 or q > 5, close(vovu.ScatterAtom(si, d), vovu.ScatterAtom(reference, d), 1e-9))
end

-- A homogeneous layer averages the forward factor f(0).
local plain = vovu.atom.NewAtom("Si")
vovu.rl.Set(Vec2(3.8403, 0), Vec2(0, 3.8403), 1.357775)
vovu.slab.AddSlabs(2, 1.357775)
vovu.slab.AddAtom(0, si, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, plain, Vec3(0, 0, 0))
vovu.slab.CreateHom("Element", "400*(0)")
vovu.slab.CreateHom("Plain", "400*(1)")
vovu.light.SetThetaPhi(90.3, 0)
vovu.slab.SetStructure("Element")
vovu.Scatter()
local element = vovu.GetReflectedIntensity(0)
vovu.slab.SetStructure("Plain")
vovu.Scatter()
print("homogeneous", close(element, vovu.GetReflectedIntensity(0), 1e-12))

-- At grazing incidence (q = 0.02 per Angstrom) the planes reflect within
-- 1e-2 as f(0) atoms; at the Si(004) Bragg angle (q = 4.63, f0 about 8
-- instead of 14) much more weakly.
for _, theta in ipairs({90.3, 124.5633}) do
    vovu.light.SetThetaPhi(theta, 0)
    vovu.slab.SetStructure("2000*(0)")
    vovu.Scatter()
    local r = vovu.GetReflectedIntensity(0)
    vovu.slab.SetStructure("2000*(1)")
    vovu.Scatter()
    local ratio = r / vovu.GetReflectedIntensity(0)
    print(theta, ratio > 0.99 and ratio < 1.01, ratio < 0.5)
end

-- The queue computes the same numbers.
vovu.slab.SetStructure("2000*(0)")
vovu.Scatter()
local direct = vovu.GetReflectedIntensity(0)
vovu.queue.Add()
vovu.light.SetThetaPhi(100, 0)
vovu.queue.Run()
vovu.queue.Activate(0)
print("queue", close(vovu.GetReflectedIntensity(0), direct, 1e-12))
