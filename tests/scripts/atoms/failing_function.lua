-- An error inside a factor function ends the program.
vovu.light.SetEnergy(7100)
vovu.light.SetThetaPhi(10, 0)
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, layer)
    error("no factor at " .. e)
end)
print("created")
vovu.ScatterAtom(atom, Vec3(0, 0, 1))
print("not reached")
