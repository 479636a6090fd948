-- A film that cannot be built: the specific message on standard error, then
-- vovu.Scatter raises "Error in BuildScatterMatrix: Could not interpret
-- script" and keeps the intensities of the last calculation (nothing of the
-- part built before the error is stored).
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(80, 0)
local fe = vovu.atom.NewScatteringFactorAtom(26, 3.5)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))

vovu.slab.SetStructure("0")
vovu.Scatter()
local r, t = vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0)

-- Each text builds something before its error ("0,0" alone would change the
-- intensities); the named-layer case fails before the film is built.
for _, c in ipairs({
  {"0,0,NOWHERE,0"},
  {"0,0,3"},
  {"10*(0),Sbu"},
  {"0", "BAD", "0,2"},
}) do
  vovu.slab.SetStructure(c[1])
  if c[2] then vovu.slab.CreateHom(c[2], c[3]) end
  print(c[1], pcall(vovu.Scatter))
  print("kept", vovu.GetReflectedIntensity(0) == r, vovu.GetTransmittedIntensity(0) == t)
end

-- The film builds again once the text is mended (the layer refers to a
-- slab that exists).
vovu.slab.CreateHom("BAD", "0")
vovu.slab.SetStructure("0,0")
vovu.Scatter()
print("changed", vovu.GetReflectedIntensity(0) ~= r)

-- Uncaught, the error ends the script with status 1.
vovu.slab.SetStructure("10*(0),Sbu")
vovu.Scatter()
print("not reached")
