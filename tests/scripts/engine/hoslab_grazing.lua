-- A homogeneous vacuum layer at exact grazing incidence: the Fresnel
-- coefficients have no denominator left, and the program ends.
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(90, 0)
vovu.slab.AddSlabs(1, 3)
vovu.slab.CreateHom("GAP", "0")
vovu.slab.SetStructure("GAP")
vovu.Scatter()
print("not reached")
