-- The incident light: energy, direction, Bragg incidence, polarization.
-- The vectors printed are k = k0 (sin theta cos phi, sin theta sin phi,
-- cos theta) with k0 = 2 pi / (12398.326 / E): k0 = 1 at the start (theta
-- 0), 2 pi at 12398.326 eV, 2 pi (sin 60, 0, cos 60) at theta 60.
print(vovu.light.GetKVector())
print(vovu.light.SetThetaPhiHKL(0, 0, 1, 0)) -- k0 = 1: |G| = 2 pi > 2 k0
vovu.light.SetEnergy(12398.326)
print(vovu.light.GetKVector())
vovu.light.SetThetaPhi(60, 0)
print(vovu.light.GetKVector())

vovu.light.SetEnergy(8000)
print(vovu.light.SetThetaPhiHKL(2, 0, 1, 0)) -- not in the beam set
print(vovu.light.SetThetaPhiHKL(0, 0, 1, 0))
local k = vovu.light.GetKVector()
-- towards -z; k + G = (0, k.y, k.z + 2 pi) has length k0 (4.054 at 8000 eV)
-- and psi = 0 puts k in the y-z plane towards -y: k.z = -pi,
-- k.y = -sqrt(k0^2 - pi^2)
print(k.y, k.z)
vovu.PrintStatus()

vovu.light.SetPolarization("p")
vovu.light.SetFilter("l")
vovu.rl.SetRadius(6.3)
vovu.light.SetThetaPhi(30, 10)
vovu.light.SetPolarization("S", 0)
vovu.light.SetPolarization("R", 4)
print(pcall(function() vovu.light.SetPolarization("S", 5) end))
print(pcall(function() vovu.light.SetPolarization("S", -1) end))
print(pcall(function() vovu.light.SetEnergy("high") end))
print(pcall(function() vovu.light.SetThetaPhi(1) end))
print(pcall(function() vovu.light.SetFilter({}) end))
