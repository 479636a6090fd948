-- One film (a homogeneous buffer, a rough interface, an absorbing crystal)
-- in every multiple-scattering mode, with several beams, both sides and
-- both volume-correction settings.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.rl.SetRadius(2.5)
vovu.light.SetEnergy(8000)
vovu.light.SetPolarization("L")
local fe = vovu.atom.NewScatteringFactorAtom(26, 3.5)
local o = vovu.atom.NewScatteringFactorAtom(8, 0.1)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddSlabs(1, 2)
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, o, Vec3(1.5, 1.5, 0))
vovu.slab.CreateHom("BUFFER", "10*(1)")
vovu.slab.CreateInterface("ROUGH", "1", "0", 12, 6, 3)
vovu.slab.CreateCrystal("FILM", "5*(0,1)")
vovu.slab.SetStructure("BUFFER,ROUGH,FILM,0*(0)")

local results = {}
for _, mode in ipairs({MS.KINEMATIC, MS.NONE, MS.LAYER, MS.INTERATOMIC}) do
  vovu.SetMultipleScattering(mode)
  for _, theta in ipairs({70, 110}) do
    vovu.light.SetThetaPhi(theta, 20)
    vovu.SetVolumeCorrection(1)
    vovu.Scatter()
    local a = GetAbsorbance()
    local r = vovu.GetReflectedIntensity(0)
    results[#results + 1] = r
    vovu.SetVolumeCorrection(0)
    vovu.Scatter()
    local scaled = vovu.GetReflectedIntensity(0)
    print(mode.value, theta, a > 0 and a < 1 or mode.value <= 2, r > 0, scaled ~= r,
          vovu.rl.GetN())
  end
end
-- At 20 degrees glancing the film scatters weakly: NONE leaves out only the
-- multiple reflections between pieces, INTERATOMIC adds the small coupling
-- inside the planes, KINEMATIC also leaves out refraction.
local layer = results[5]
print(math.abs(results[3] - layer) < 1e-4 * layer, math.abs(results[7] - layer) < 1e-2 * layer,
      math.abs(results[1] - layer) < 5e-2 * layer)
