-- vovu.light: NaN, infinities and impossible values are refused at the call
-- and change nothing.
dofile("../bad_values.lua.in")
local light = vovu.light
light.SetEnergy(1000)
light.SetThetaPhi(170, 10)
local before = tostring(light.GetKVector())

check_cases({
  {"SetEnergy(nan)", function() light.SetEnergy(nan) end},
  {"SetEnergy(inf)", function() light.SetEnergy(inf) end},
  {"SetEnergy(-inf)", function() light.SetEnergy(-inf) end},
  {"SetEnergy(1e308)", function() light.SetEnergy(1e308) end},
  {"SetEnergy(-1e308)", function() light.SetEnergy(-1e308) end},
  {"SetEnergy(0)", function() light.SetEnergy(0) end},
  {"SetEnergy(-8000)", function() light.SetEnergy(-8000) end},
  {"SetEnergy(1e-300)", function() light.SetEnergy(1e-300) end},
  {"SetEnergy(2e7)", function() light.SetEnergy(2e7) end},
  {"SetThetaPhi(nan, 0)", function() light.SetThetaPhi(nan, 0) end},
  {"SetThetaPhi(0, inf)", function() light.SetThetaPhi(0, inf) end},
  {"SetThetaPhi(-inf, 0)", function() light.SetThetaPhi(-inf, 0) end},
  {"SetThetaPhiHKL(nan, 0, 1, 0)", function() light.SetThetaPhiHKL(nan, 0, 1, 0) end},
  {"SetThetaPhiHKL(0, -inf, 1, 0)", function() light.SetThetaPhiHKL(0, -inf, 1, 0) end},
  {"SetThetaPhiHKL(3e9, 0, 1, 0)", function() light.SetThetaPhiHKL(3e9, 0, 1, 0) end},
  {"SetThetaPhiHKL(0, 0, nan, 0)", function() light.SetThetaPhiHKL(0, 0, nan, 0) end},
  {"SetThetaPhiHKL(0, 0, 1, inf)", function() light.SetThetaPhiHKL(0, 0, 1, inf) end},
  {"SetPolarization('P', nan)", function() light.SetPolarization("P", nan) end},
  {"SetPolarization('P', inf)", function() light.SetPolarization("P", inf) end},
})
print(tostring(light.GetKVector()) == before)

-- The limits themselves are accepted.
check_cases({
  {"SetEnergy(0.001)", function() light.SetEnergy(0.001) end},
  {"SetEnergy(1e7)", function() light.SetEnergy(1e7) end},
  {"SetThetaPhi(-720, 1e6)", function() light.SetThetaPhi(-720, 1e6) end},
})
