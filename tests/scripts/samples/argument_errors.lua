-- Argument errors of the sample functions of vovu.slab, each with its message.
local slab = vovu.slab
slab.AddSlabs(1, 2)
slab.CreateHom("H", "0")
slab.CreateCrystal("X", "0")
slab.CreateInterface("I", "0", "0", 10, 5, 2)
slab.CreateMaterial("M", "SiO2", 2.2, 100)
local cases = {
  function() return slab.SetSubstrate(false) end,
  function() return slab.SetSubstrate({}) end,
  function() return slab.SetSubstrate("nothing") end,
  function() return slab.SetSubstrate("X") end,
  function() return slab.SetSubstrate("I") end,
  function() return slab.CreateMaterial() end,
  function() return slab.CreateMaterial("A") end,
  function() return slab.CreateMaterial("A", "SiO2") end,
  function() return slab.CreateMaterial("A", "SiO2", 2.2) end,
  function() return slab.CreateMaterial("A", "XxO2", 2.2, 10) end,
  function() return slab.CreateMaterial("A", "Si(O2", 2.2, 10) end,
  function() return slab.CreateMaterial("A", "si", 2.2, 10) end,
  function() return slab.CreateMaterial("A", "", 2.2, 10) end,
  function() return slab.CreateMaterial("A", "Np", 2.2, 10) end,
  function() return slab.CreateMaterial("A", "SiO2", 0, 10) end,
  function() return slab.CreateMaterial("A", "SiO2", -1, 10) end,
  function() return slab.CreateMaterial("A", "SiO2", 2.2, -1) end,
  function() return slab.CreateMaterial("A", "SiO2", 2.2, math.huge) end,
  function() return slab.CreateMaterial("A", "SiO2", 2.2, "thick") end,
  function() return slab.SetRoughness() end,
  function() return slab.SetRoughness("M") end,
  function() return slab.SetRoughness("nothing", 1) end,
  function() return slab.SetRoughness("X", 1) end,
  function() return slab.SetRoughness("I", 1) end,
  function() return slab.SetRoughness("M", -1) end,
  function() return slab.SetRoughness("M", 0 / 0) end,
  function() return slab.SetRoughness("H", math.huge) end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end
-- Densities and counts beyond their limits: refused at the call, so no
-- calculation can meet a medium its numbers cannot hold.
local many = string.rep("7", 400)
local nested = string.rep("(", 17) .. "Si" .. string.rep(")9", 17)
for _, f in ipairs({
  function() return slab.CreateMaterial("A", "Si", 1e300, 10) end,
  function() return slab.CreateMaterial("A", "Si", 200, 10) end,
  function() return slab.CreateMaterial("A", "Si" .. many, 2.33, 10) end,
  function() return slab.CreateMaterial("A", "Si0.0000001O2", 2.2, 10) end,
  function() return slab.CreateMaterial("A", nested, 2.33, 10) end,
}) do
  local ok, message = pcall(f)
  print(ok, #message < 200 and message or message:sub(1, 160) .. "...")
end
-- A failed call changes nothing: no entry "A" was made, M keeps its values.
vovu.PrintStatus()
