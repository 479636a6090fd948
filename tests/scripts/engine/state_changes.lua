-- Calculations keep the frozen state between them while nothing changes;
-- every change of what a calculation reads is seen by the next one.  Each
-- change below alters the result, and undoing it brings the first result
-- back.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(7100)
vovu.light.SetThetaPhi(160, 20)
vovu.light.SetPolarization("L")
local fe = vovu.atom.NewScatteringFactorAtom(24, 6)
local mag = vovu.atom.NewMagneticAtom(20, 3, 4, 2, 30, 10)
local factor = 8
local fn = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w) return Vec2(factor * w, 1) end)
vovu.slab.AddSlabs(3, 2.5)
vovu.slab.AddAtom(0, fe, Vec3(0, 0, 0))
vovu.slab.AddAtom(1, mag, Vec3(1.5, 1.5, 0))
vovu.slab.AddAtom(2, fn, Vec3(0, 0, 0))
vovu.slab.CreateHom("CAP", "3*(0)")
vovu.slab.SetStructure("CAP,5*(0,1),2")

local function result()
  vovu.Scatter()
  return vovu.GetReflectedIntensity(0)
end

local changes = {
  {"structure", function() vovu.slab.SetStructure("CAP,4*(0,1),2") end,
                function() vovu.slab.SetStructure("CAP,5*(0,1),2") end},
  {"named layer", function() vovu.slab.CreateHom("CAP", "3*(1)") end,
                  function() vovu.slab.CreateHom("CAP", "3*(0)") end},
  {"magnetic angle", function() vovu.atom.SetMagneticAngle(mag, 80, 10) end,
                     function() vovu.atom.SetMagneticAngle(mag, 30, 10) end},
  {"magnetic factor", function() vovu.atom.SetMagneticScatteringFactor(mag, 1, 1) end,
                      function() vovu.atom.SetMagneticScatteringFactor(mag, 4, 2) end},
  {"LMAX", function() SetLMAX(2) end, function() SetLMAX(1) end},
  {"mode", function() vovu.SetMultipleScattering(MS.KINEMATIC) end,
           function() vovu.SetMultipleScattering(MS.LAYER) end},
  {"volume correction", function() vovu.SetVolumeCorrection(0) end,
                        function() vovu.SetVolumeCorrection(1) end},
  {"beams", function() vovu.rl.AddReciprocalLatticeVector(1, 0) end,
            function() vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3) end},
}
for _, c in ipairs(changes) do
  local before = result()
  c[2]()
  local changed = result()
  c[3]()
  print(c[1], "changed " .. tostring(changed ~= before), "undone " .. tostring(result() == before))
end
-- A script function's own values are read at every calculation.
local before = result()
factor = 12
print("function atom", "changed " .. tostring(result() ~= before))
-- Field values reach the function atom through the state.
vovu.slab.SetStructure("5*(0,1),2")
before = result()
GetLayeredField()
print("layered field", "changed " .. tostring(result() ~= before))
vovu.queue.Add()
vovu.queue.SetQuiet(true)
vovu.queue.Run()
vovu.queue.Activate(0) -- the job has no field values: all 1 again
print("activated job", "undone " .. tostring(result() == before))
GetLayeredField()
local fielded = result()
vovu.queue.CalcFields()
vovu.queue.Activate(0)
print("queue fields", "same " .. tostring(result() == fielded))
