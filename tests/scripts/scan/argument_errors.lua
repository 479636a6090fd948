-- Argument errors of vovu.scan, each with its message.
vovu.light.SetEnergy(8048) -- 2 k0 = 8.157 1/Angstrom
local scan = vovu.scan
local cases = {
  function() return scan.QzToTheta() end,
  function() return scan.QzToTheta("x") end,
  function() return scan.QzToTheta(true) end,
  function() return scan.QzToTheta(9) end,
  function() return scan.QzToTheta(-9) end,
  function() return scan.QzToTheta(0 / 0) end,
  function() return scan.QzToTheta({0.1, 9}) end,
  function() return scan.QzToTheta({0.1, "x"}) end,
  function() return scan.QzToTheta({0.1, {}}) end,
  function() return scan.ThetaToQz() end,
  function() return scan.ThetaToQz(nil) end,
  function() return scan.ThetaToQz(math.huge) end,
  function() return scan.ThetaToQz({91, -math.huge}) end,
  function() return scan.ThetaToQz({91, false}) end,
}
for _, f in ipairs(cases) do
  print(pcall(f))
end
