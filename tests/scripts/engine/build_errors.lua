-- Evaluation errors of the film are reported (the specific message, then the
-- general one) and the script goes on with what was built before the error.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(80, 0)
local fe = vovu.atom.NewScatteringFactorAtom(26, 3.5)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))

vovu.slab.SetStructure("0")
vovu.Scatter()
local one = vovu.GetReflectedIntensity(0)

-- The first slab was built before the unknown name stopped the evaluation.
vovu.slab.SetStructure("0,NOWHERE,0")
vovu.Scatter()
print(vovu.GetReflectedIntensity(0) == one)

vovu.slab.SetStructure("0,3")
vovu.Scatter()
print(vovu.GetReflectedIntensity(0) == one)

-- An error in a named layer leaves the film unbuilt: the zero matrix, so
-- nothing is reflected or transmitted.
vovu.slab.CreateHom("BAD", "0,2")
vovu.slab.SetStructure("0")
vovu.Scatter()
print(vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0))
