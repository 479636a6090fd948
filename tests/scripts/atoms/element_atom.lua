-- NewElementAtom scatters each pair of waves with f(0, E) + f0(q) - f0(0) at
-- the pair's own momentum transfer q = |k' - k|, f(0, E) being its forward
-- factor: in every single direction it equals a fixed factor of that value,
-- a homogeneous layer of it is the material of the same density, and the
-- queue computes what vovu.Scatter computes.
local function close(a, b, tolerance)
    return math.abs(a - b) <= tolerance * math.max(math.abs(a), math.abs(b))
end
local energy = 8048
vovu.light.SetEnergy(energy)
local si = vovu.atom.NewElementAtom("Si")

-- One atom per cell of 3.8403 x 3.8403 x 1.357775 Angstrom (the density of
-- silicon); the forward factor F1 - i f2 follows from the layer's optical
-- constants, delta = r_e lambda^2 n F1 / (2 pi), beta likewise with f2.
local a, d = 3.8403, 1.357775
vovu.rl.Set(Vec2(a, 0), Vec2(0, a), d)
vovu.slab.AddSlabs(2, d)
vovu.slab.AddAtom(0, si, Vec3(0, 0, 0))
vovu.slab.CreateHom("Element", "400*(0)")
local delta, beta = vovu.slab.GetOpticalConstants("Element")
local lambda = 12398.326 / energy
local perFactor = 2.8179403267e-5 * lambda * lambda / (a * a * d) / (2 * math.pi)
local F1, f2 = delta / perFactor, beta / perFactor
print("forward factor", F1 > 14.1 and F1 < 14.4, f2 > 0.3 and f2 < 0.4)

-- f0 of silicon from its Cromer-Mann coefficients, s = q / (4 pi) with the
-- program's constant 0.07957748810157397 (pi to six decimals).
local function f0(q)
    local s2 = (q * 0.07957748810157397) ^ 2
    return 6.2915 * math.exp(-2.4386 * s2) + 3.0353 * math.exp(-32.3337 * s2) +
           1.9891 * math.exp(-0.6785 * s2) + 1.541 * math.exp(-81.6937 * s2) + 1.1407
end

-- The single-atom probe: q = |k0 d - k| for each direction d.
vovu.light.SetThetaPhi(150, 30)
local k = vovu.light.GetKVector()
local k0 = math.sqrt(k.x * k.x + k.y * k.y + k.z * k.z)
for _, dir in ipairs({Vec3(k.x, k.y, k.z), Vec3(0.2, -0.5, 0.8), Vec3(-k.x, -k.y, -k.z)}) do
    local n = math.sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z)
    local t = Vec3(k0 * dir.x / n - k.x, k0 * dir.y / n - k.y, k0 * dir.z / n - k.z)
    local q = math.sqrt(t.x * t.x + t.y * t.y + t.z * t.z)
    local reference = vovu.atom.NewScatteringFactorAtom(F1 + f0(q) - f0(0), f2)
    print(q < 1e-9 or q > 5, close(vovu.ScatterAtom(si, dir), vovu.ScatterAtom(reference, dir), 1e-9))
end

-- A homogeneous layer averages the forward factor: it is the material of
-- the same density (the program's molar mass of Si, 28.085 g/mol, and
-- Avogadro's number); the two reach the same dielectric constant by two
-- routes, which differ by rounding only.
local density = 28.085 / (6.02214076e23 * a * a * d * 1e-24)
vovu.slab.CreateMaterial("Material", "Si", density, 400 * d)
local fixed = vovu.atom.NewScatteringFactorAtom(F1, f2)
vovu.slab.AddAtom(1, fixed, Vec3(0, 0, 0))
vovu.light.SetThetaPhi(90.3, 0)
vovu.slab.SetStructure("Element")
vovu.Scatter()
local element = vovu.GetReflectedIntensity(0)
vovu.slab.SetStructure("Material")
vovu.Scatter()
print("homogeneous", close(element, vovu.GetReflectedIntensity(0), 1e-10))

-- At grazing incidence (q = 0.02 per Angstrom) the planes reflect within
-- 1e-2 as atoms of the fixed forward factor; at the Si(004) Bragg angle
-- (q = 4.63, f0 about 8 instead of 14) much more weakly.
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
