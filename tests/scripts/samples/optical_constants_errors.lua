-- vovu.slab.GetOpticalConstants: the entries it refuses, each with its
-- message, and the errors of evaluating a medium.
local slab = vovu.slab
slab.AddSlabs(1, 2)
slab.CreateCrystal("X", "0")
slab.CreateInterface("I", "0", "0", 10, 5, 2)
slab.CreateMaterial("M", "SiO2", 2.2, 100)
slab.CreateHom("B", "Missing")
vovu.light.SetEnergy(8048)
local delta, beta = slab.GetOpticalConstants("M")
local cases = {
  function() return slab.GetOpticalConstants() end,
  function() return slab.GetOpticalConstants({}) end,
  function() return slab.GetOpticalConstants("nothing") end,
  function() return slab.GetOpticalConstants("X") end,
  function() return slab.GetOpticalConstants("I") end,
  -- The text of B names no layer: its message on standard error, then the
  -- general error.
  function() return slab.GetOpticalConstants("B") end,
  -- Outside the element data: a script error, not the end of the run.
  function()
    vovu.light.SetEnergy(5)
    return slab.GetOpticalConstants("M")
  end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end
-- The run goes on: the material at a usable energy has the constants it had
-- before the errors (the physics of the numbers is tested elsewhere).
vovu.light.SetEnergy(8048)
local d, b = slab.GetOpticalConstants("M")
print("unchanged by the errors", d == delta and b == beta, delta > 0 and beta > 0)
