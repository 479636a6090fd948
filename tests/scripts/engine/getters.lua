-- The result getters before and after a calculation, index handling, wave
-- vectors and argument errors.
local function try(f, ...)
  local ok, message = pcall(f, ...)
  print(ok, message)
end

vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.rl.AddReciprocalLatticeVector(1, 0)
vovu.light.SetEnergy(8000)

-- Nothing computed yet.
try(vovu.GetReflectedIntensity, 0)
try(vovu.GetTransmittedIntensity, 0)
print(GetAbsorbance(), vovu.GetAbsorbance())

-- An empty film transmits everything (default light: sigma, no filter).
vovu.Scatter()
print(vovu.GetTransmittedIntensity(0), vovu.GetReflectedIntensity(0),
      vovu.GetTransmittedIntensity(1.9), GetAbsorbance())
try(vovu.GetReflectedIntensity, 2)
try(vovu.GetReflectedIntensity, -1)
print(vovu.GetReflectedIntensity(-0.5), vovu.GetTransmittedIntensity(1.5))
try(vovu.GetReflectedIntensity, "a")

-- Wave vectors at normal incidence and from the back.
vovu.light.SetThetaPhi(0, 0)
local k0 = 2 * math.pi / (12398.326 / 8000)
local r, t = vovu.GetReflectedKVector(0), vovu.GetTransmittedKVector(0)
print(r.x, r.y, r.z + k0, t.z - k0)
vovu.light.SetThetaPhi(120, 0)
r, t = vovu.GetReflectedKVector(0), vovu.GetTransmittedKVector(0)
print(r.z > 0, t.z < 0)
try(vovu.GetTransmittedKVector, 2)

-- The single-atom probe: the cross-section (r_e |f|)^2 |d x e|^2 of a dipole,
-- sigma light along y.
local fe = vovu.atom.NewScatteringFactorAtom(10, 1)
local re = 2.8179403267e-5
print(string.format("%.9f %.9f", vovu.ScatterAtom(fe, Vec3(0, 0, 2)) / (re * re * 101),
                    vovu.ScatterAtom(fe, Vec3(0, 1, 0)) / (re * re * 101)))
try(vovu.ScatterAtom, 3, Vec3(0, 1, 0))
try(vovu.ScatterAtom, fe, 3)
