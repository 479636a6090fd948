-- vovu.slab.GetProfile: bad depths, and films that cannot be drawn, each
-- with its message.
local slab = vovu.slab
vovu.light.SetEnergy(8048)
slab.AddSlabs(1, 2)
slab.CreateMaterial("M", "SiO2", 2.2, 100)
slab.CreateCrystal("Loop", "0,Loop")
slab.SetStructure("M")
local cases = {
  function() return slab.GetProfile() end,
  function() return slab.GetProfile("x") end,
  function() return slab.GetProfile(true) end,
  function() return slab.GetProfile(0 / 0) end,
  function() return slab.GetProfile(1 / 0) end,
  function() return slab.GetProfile({1, 0 / 0}) end,
  function() return slab.GetProfile({1, "a"}) end,
  function() return slab.GetProfile({1, {}}) end,
  -- Films that cannot be drawn: their message on standard error, then the
  -- general error.
  function()
    slab.SetStructure("Missing")
    return slab.GetProfile(0)
  end,
  function()
    slab.SetStructure("Loop")
    return slab.GetProfile(0)
  end,
  function()
    slab.SetStructure("1000*(1000*(2*(M)))")
    return slab.GetProfile(0)
  end,
  -- Outside the element data: a script error, not the end of the run.
  function()
    slab.SetStructure("M")
    vovu.light.SetEnergy(5)
    return slab.GetProfile(0)
  end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end
-- An empty array gives empty arrays; the run goes on.
vovu.light.SetEnergy(8048)
local d, b, rho = slab.GetProfile({})
print(#d, #b, #rho, slab.GetProfile(50) > 0)
