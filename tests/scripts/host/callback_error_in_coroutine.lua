-- A factor function that raises an error ends the program with its own
-- message, also when the calculation was started inside a coroutine (and
-- inside a pcall there).
local atom = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  error("no factor at " .. e .. " eV", 0)
end)
vovu.light.SetEnergy(8000)
local co = coroutine.create(function()
  return pcall(vovu.ScatterAtom, atom, Vec3(1, 0, 1))
end)
print(coroutine.resume(co))
