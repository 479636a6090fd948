-- QzToTheta and ThetaToQz against q_z = 4 pi sin(theta - 90 deg) / lambda,
-- lambda = 12398.326 / E, for numbers and arrays, at several energies.
local function close(a, b) return math.abs(a - b) <= 1e-12 * math.max(1, math.abs(b)) end
for _, energy in ipairs({8048, 707, 17479}) do
  vovu.light.SetEnergy(energy)
  local lambda = 12398.326 / energy
  local thetas = {90, 90.3, 91, 95.5, 120, 179.9, 180, 89, 45, 0}
  local ok = true
  for _, theta in ipairs(thetas) do
    local want = 4 * math.pi * math.sin(math.rad(theta - 90)) / lambda
    local qz = vovu.scan.ThetaToQz(theta)
    ok = ok and close(qz, want)
    -- back again: the angle itself, in 0 ... 180 degrees
    ok = ok and math.abs(vovu.scan.QzToTheta(qz) - theta) < 1e-7
  end
  -- arrays give arrays of the same length, element by element
  local qs = vovu.scan.ThetaToQz(thetas)
  local back = vovu.scan.QzToTheta(qs)
  ok = ok and #qs == #thetas and #back == #thetas
  for i, theta in ipairs(thetas) do
    ok = ok and qs[i] == vovu.scan.ThetaToQz(theta) and back[i] == vovu.scan.QzToTheta(qs[i])
  end
  -- the largest q_z is 2 k0, reached at normal incidence from above
  ok = ok and vovu.scan.QzToTheta(4 * math.pi / lambda) == 180
  print(energy, ok, #vovu.scan.QzToTheta({}))
end
-- positive q_z means light from above (theta above 90 degrees)
print(vovu.scan.QzToTheta(0.05) > 90, vovu.scan.QzToTheta(-0.05) < 90)
-- a number given as a string is taken, as for other number arguments
print(vovu.scan.ThetaToQz("91") == vovu.scan.ThetaToQz(91))
