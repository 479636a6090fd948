-- Result getters and the single-atom probe: NaN and infinite indices are
-- out of range, directions must be finite and of non-zero length.
dofile("../bad_values.lua.in")
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.Scatter()
local fe = vovu.atom.NewScatteringFactorAtom(26, 1)

check_cases({
  {"GetReflectedIntensity(nan)", function() vovu.GetReflectedIntensity(nan) end},
  {"GetTransmittedIntensity(inf)", function() vovu.GetTransmittedIntensity(inf) end},
  {"GetReflectedKVector(-inf)", function() vovu.GetReflectedKVector(-inf) end},
  {"GetTransmittedKVector(nan)", function() vovu.GetTransmittedKVector(nan) end},
  {"ScatterAtom(fe, Vec3(nan, 0, 1))", function() vovu.ScatterAtom(fe, Vec3(nan, 0, 1)) end},
  {"ScatterAtom(fe, Vec3(0, inf, 1))", function() vovu.ScatterAtom(fe, Vec3(0, inf, 1)) end},
  {"ScatterAtom(fe, Vec3(0, 0, 0))", function() vovu.ScatterAtom(fe, Vec3(0, 0, 0)) end},
  {"GetReflectedIntensity(0.5)", function() vovu.GetReflectedIntensity(0.5) end},
  {"ScatterAtom(fe, Vec3(0, 0, 1e-300))", function() vovu.ScatterAtom(fe, Vec3(0, 0, 1e-300)) end},
})

-- Short and long directions give the intensity of the unit direction.
local unit = vovu.ScatterAtom(fe, Vec3(0.6, 0, 0.8))
local function same(v) return math.abs(vovu.ScatterAtom(fe, v) - unit) <= 1e-12 * unit end
print(same(Vec3(0.6e-300, 0, 0.8e-300)), same(Vec3(0.6e300, 0, 0.8e300)), unit > 0)
