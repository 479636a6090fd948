-- A crystal without absorption conserves flux at every thickness: silicon
-- (004) planes a/4 apart, one atom per (a/sqrt 2)^2 cell, from NewAtom with
-- the f1, f2 of Si.ff (f2 = 0), one to 2^24 planes (2.3 mm), at the Bragg
-- plateau (glancing 34.5652 degrees, 0.0019 wide), on its flanks and far
-- from it, from both sides.  The thick crystal reflects totally on the
-- plateau.
local a = 5.431
vovu.rl.Set(Vec2(a / math.sqrt(2), 0), Vec2(0, a / math.sqrt(2)), a / 4)
vovu.light.SetEnergy(8047.8)
local si = vovu.atom.NewAtom("Si")
vovu.slab.AddSlabs(1, a / 4)
vovu.slab.AddAtom(0, si, Vec3(0, 0, 0))

local centre, width = 34.5652, 0.00186
local angles = {0.1, 1, 20, 60, 89}
for _, x in ipairs({-3, -0.7, -0.5, 0, 0.3, 0.5, 0.7, 3}) do
  angles[#angles + 1] = centre + x * width
end
for _, power in ipairs({0, 4, 8, 12, 16, 20, 24}) do
  vovu.slab.SetStructure(string.format("%d*(0)", 2 ^ power))
  local worst, highest = 0, 0
  for _, alpha in ipairs(angles) do
    for _, theta in ipairs({90 - alpha, 90 + alpha}) do
      for _, polarization in ipairs({"S", "P"}) do
        vovu.light.SetThetaPhi(theta, 0)
        vovu.light.SetPolarization(polarization)
        vovu.Scatter()
        local r, t = vovu.GetReflectedIntensity(0), vovu.GetTransmittedIntensity(0)
        worst = math.max(worst, math.abs(r + t - 1))
        highest = math.max(highest, r)
      end
    end
  end
  print(string.format("2^%d planes", power), worst < 1e-6, highest <= 1 + 1e-9)
end
vovu.light.SetThetaPhi(90 - centre, 0)
vovu.Scatter()
print(string.format("on the plateau R = %.6f", vovu.GetReflectedIntensity(0)))
