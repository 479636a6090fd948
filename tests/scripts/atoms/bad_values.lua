-- vovu.atom and OCTable: NaN and infinite factors, angles, scales and
-- energies are refused at the call; the magnetic setters change nothing.
dofile("../bad_values.lua.in")
local atom = vovu.atom
local magnetic = atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0)
local f = function() return Vec2(1, 0) end

check_cases({
  {"NewScatteringFactorAtom(nan, 0)", function() atom.NewScatteringFactorAtom(nan, 0) end},
  {"NewScatteringFactorAtom(0, inf)", function() atom.NewScatteringFactorAtom(0, inf) end},
  {"NewFormFactorAtom(-inf, 0)", function() atom.NewFormFactorAtom(-inf, 0) end},
  {"NewScatteringFactorAtom(1e308, 1)", function() atom.NewScatteringFactorAtom(1e308, 1) end},
  {"NewScatteringFactorAtom(26, -1e5)", function() atom.NewScatteringFactorAtom(26, -1e5) end},
  {"NewScatteringFactorAtom(-1e4, 1e4)", function() atom.NewScatteringFactorAtom(-1e4, 1e4) end},
  {"NewMagneticAtom f2 nan", function() atom.NewMagneticAtom(5, nan, 0.5, 0.2, 90, 0) end},
  {"NewMagneticAtom m1 inf", function() atom.NewMagneticAtom(5, 1, inf, 0.2, 90, 0) end},
  {"NewMagneticAtom theta nan", function() atom.NewMagneticAtom(5, 1, 0.5, 0.2, nan, 0) end},
  {"NewMagneticAtom phi -inf", function() atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, -inf) end},
  {"NewMagneticFunctionAtom theta inf", function() atom.NewMagneticFunctionAtom(inf, 0, f, f) end},
  {"NewMagneticFunctionAtom phi nan", function() atom.NewMagneticFunctionAtom(0, nan, f, f) end},
  {"NewMagneticFileAtom theta nan",
   function() atom.NewMagneticFileAtom(nan, 0, "charge.dat", "magnetic.dat", 1) end},
  {"NewMagneticFileAtom scale inf",
   function() atom.NewMagneticFileAtom(90, 0, "charge.dat", "magnetic.dat", inf) end},
  {"NewAtom('Fe', nan)", function() atom.NewAtom("Fe", nan) end},
  {"NewAtom('Fe', -inf)", function() atom.NewAtom("Fe", -inf) end},
  {"SetMagneticAngle(m, nan, 0)", function() atom.SetMagneticAngle(magnetic, nan, 0) end},
  {"SetMagneticAngle(m, 0, inf)", function() atom.SetMagneticAngle(magnetic, 0, inf) end},
  {"SetMagneticScatteringFactor(m, nan, 0)",
   function() atom.SetMagneticScatteringFactor(magnetic, nan, 0) end},
  {"SetMagneticScatteringFactor(m, 0, -inf)",
   function() atom.SetMagneticScatteringFactor(magnetic, 0, -inf) end},
  {"SetMagneticScatteringFactor(m, 2e4, 0)",
   function() atom.SetMagneticScatteringFactor(magnetic, 2e4, 0) end},
})

-- The magnetic atom still scatters as it was made: compare with a twin.
local twin = atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0)
vovu.light.SetEnergy(700)
vovu.light.SetThetaPhi(150, 20)
local direction = Vec3(0.3, 0.2, 1)
print(vovu.ScatterAtom(magnetic, direction) == vovu.ScatterAtom(twin, direction))

local t = OCTable("optical.dat", 3)
check_cases({
  {"t:Get(nan)", function() t:Get(nan) end},
  {"t:Get(inf)", function() t:Get(inf) end},
  {"t:Get(-inf)", function() t:Get(-inf) end},
  {"t:Get(150)", function() t:Get(150) end},
})
