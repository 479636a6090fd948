-- Models that describe the same scatterer scatter alike (vovu.ScatterAtom).
vovu.light.SetEnergy(7100)
vovu.light.SetThetaPhi(10, 0)
vovu.light.SetPolarization("s")
local direction = Vec3(0.3, 0.2, 0.9)

local function I(atom) return vovu.ScatterAtom(atom, direction) end
local function same(a, b) return math.abs(a - b) <= 1e-9 * math.abs(a) end

-- f = 19 - 2.5i three ways; factor.dat gives (19, 2.5) at 7100 eV.
local fixed = vovu.atom.NewScatteringFactorAtom(19, 2.5)
local calls = {}
local fn = vovu.atom.NewScatteringFactorFunctionAtom(function(e, layer)
    calls[#calls + 1] = string.format("%.6f %.1f", e, layer)
    return Vec2(19, 2.5)
end)
local file = vovu.atom.NewScatteringFactorFileAtom("factor.dat")
print(I(fixed) > 0, same(I(fixed), I(fn)), same(I(fixed), I(file)))
print(#calls, calls[1])

-- The magnetic file model: F0 from charge.dat = 19 - 2.5i, F1 = scale
-- (m1 + i m2) from magnetic.dat = 3 (-0.2 + 0.45i) = -0.6 + 1.35i, which the
-- magnetic model takes as (m1, m2) = (-0.6, -1.35).
local magnetic = vovu.atom.NewMagneticAtom(19, 2.5, -0.6, -1.35, 60, 30)
local magneticFile = vovu.atom.NewMagneticFileAtom(60, 30, "charge.dat", "magnetic.dat", 3)
print(same(I(magnetic), I(magneticFile)), same(I(magnetic), I(fixed)))
local charge = function() return Vec2(19, 2.5) end
local spin = function() return Vec2(-0.6, -1.35) end
print(same(I(magnetic), I(vovu.atom.NewMagneticFunctionAtom(60, 30, charge, spin))))

-- The setters act on the next calculation: turning the magnetisation
-- changes the scattering, a zero magnetic factor leaves the charge part.
local before = I(magnetic)
vovu.atom.SetMagneticAngle(magnetic, 120, 200)
print(same(before, I(magnetic)))
vovu.atom.SetMagneticScatteringFactor(magnetic, 0, 0)
print(same(I(magnetic), I(fixed)))

-- A tetragonal atom with equal factors is isotropic.
print(same(I(vovu.atom.NewTetragonalFunctionAtom(charge, charge)), I(fixed)))

-- The form-factor atom scatters nothing; a table atom outside its range neither.
print(I(vovu.atom.NewFormFactorAtom(19, 2.5)))
vovu.light.SetEnergy(7300)
print(I(file), I(vovu.atom.NewScatteringTensorFileAtom("tensor.dat")))

-- A function that returns no Vec2 raises a script error.
local bad = vovu.atom.NewScatteringFactorFunctionAtom(function() return 5 end)
print((pcall(vovu.ScatterAtom, bad, direction)))
