-- A failing factor function ends the run with its own message, also when
-- the calculation that called it runs inside pcall.
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, layer)
    error("no factor at " .. e, 0)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, atom, Vec3(0, 0, 0))
vovu.slab.SetStructure("0")
vovu.light.SetEnergy(1000)
vovu.light.SetThetaPhi(45, 0)
print(pcall(vovu.Scatter))
print("not reached")
