-- Light along the surface: the slab routines cannot expand a wave that
-- leaves the plane of atoms at grazing emergence, and the program ends.
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(90, 0)
local fe = vovu.atom.NewScatteringFactorAtom(26, 3.5)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))
vovu.slab.SetStructure("0")
print("before")
vovu.Scatter()
print("not reached")
