-- Inside a running calculation a script function (here a factor function)
-- may read the state but not change what the calculation reads, nor start
-- another calculation: each such call raises "cannot <what> during a
-- calculation" and changes nothing.  The calculation then finishes with the
-- state it started with.
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(80, 0)
local fe = vovu.atom.NewScatteringFactorAtom(26, 3.5)
local mag = vovu.atom.NewMagneticAtom(26, 3.5, 1, 1, 0, 0)
vovu.queue.Add()
vovu.fit.AddVariable(1, 0.1, 0, 2)
vovu.fit.SetErrorFunction(function(p) return {p[0]} end)

local calls -- the calls to try at the next factor-function call
local function try(list)
  for _, c in ipairs(list) do
    local ok, message = pcall(table.unpack(c, 2))
    print(c[1], ok and "allowed" or message)
  end
end
local probe = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w)
  if calls then
    local list = calls
    calls = nil
    try(list)
  end
  return Vec2(5, 1)
end)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, probe, Vec3(0, 0, 0))
vovu.slab.AddAtom(0, fe, Vec3(1.5, 1.5, 0))
vovu.slab.SetStructure("0,0")
vovu.slab.CreateHom("Avg", "0")
vovu.slab.CreateMaterial("Mat", "Si", 2.33, 10)
vovu.Scatter()
local r = vovu.GetReflectedIntensity(0)

-- Every refused call, and a few reading ones, from inside vovu.Scatter.
local all = {
  {"slab.AddSlabs", vovu.slab.AddSlabs, 1, 2},
  {"slab.AddAtom", vovu.slab.AddAtom, 0, fe, Vec3(0, 0, 1)},
  {"slab.SetStructure", vovu.slab.SetStructure, "0"},
  {"slab.CreateCrystal", vovu.slab.CreateCrystal, "C", "0"},
  {"slab.CreateHom", vovu.slab.CreateHom, "H", "0"},
  {"slab.CreateInterface", vovu.slab.CreateInterface, "I", "0", "0", 10, 3, 1},
  {"slab.Clear", vovu.slab.Clear},
  {"slab.CreateMaterial", vovu.slab.CreateMaterial, "M", "Si", 2.33, 10},
  {"slab.SetSubstrate", vovu.slab.SetSubstrate},
  {"slab.SetRoughness", vovu.slab.SetRoughness, "H", 1},
  {"ExpandStructure", ExpandStructure},
  {"rl.Set", vovu.rl.Set, Vec2(4, 0), Vec2(0, 4), 4},
  {"rl.AddReciprocalLatticeVector", vovu.rl.AddReciprocalLatticeVector, 1, 0},
  {"rl.SetReciprocalLatticeVector", vovu.rl.SetReciprocalLatticeVector, 1, 0},
  {"rl.SetRadius", vovu.rl.SetRadius, 3},
  {"light.SetThetaPhi", vovu.light.SetThetaPhi, 10, 0},
  {"light.SetThetaPhiHKL", vovu.light.SetThetaPhiHKL, 0, 0, 1, 0},
  {"light.SetPolarization", vovu.light.SetPolarization, "P"},
  {"light.SetFilter", vovu.light.SetFilter, "P"},
  {"light.SetEnergy", vovu.light.SetEnergy, 7000},
  {"atom.SetMagneticAngle", vovu.atom.SetMagneticAngle, mag, 10, 0},
  {"atom.SetMagneticScatteringFactor", vovu.atom.SetMagneticScatteringFactor, mag, 2, 2},
  {"SetLMAX", SetLMAX, 2},
  {"SetMultipleScattering", vovu.SetMultipleScattering, MS.KINEMATIC},
  {"SetNumericAccuracy", vovu.SetNumericAccuracy, NUM.FLOAT},
  {"SetMatrixAccuracy", vovu.SetMatrixAccuracy, M.DIAGONAL},
  {"SetVolumeCorrection", vovu.SetVolumeCorrection, 1},
  {"SetThreads", vovu.SetThreads, 1},
  {"queue.Add", vovu.queue.Add},
  {"queue.Clear", vovu.queue.Clear},
  {"queue.Activate", vovu.queue.Activate, 0},
  {"Scatter", vovu.Scatter},
  {"ScatterAtom", vovu.ScatterAtom, fe, Vec3(1, 0, 1)},
  {"GetLayeredField", GetLayeredField},
  {"queue.Run", vovu.queue.Run},
  {"queue.CalcFields", vovu.queue.CalcFields},
  {"scan.Reflectivity", vovu.scan.Reflectivity, {0.1}},
  {"scan.Energies", vovu.scan.Energies, {8000}},
  {"slab.GetOpticalConstants", vovu.slab.GetOpticalConstants, "Avg"}, -- averages atoms
  {"slab.GetProfile", vovu.slab.GetProfile, 0}, -- averages atoms
  {"fit.LM", vovu.fit.LM, 5, 1},
  {"fit.Iterate", vovu.fit.Iterate, 1},
  -- reading, and making new atoms, stays allowed
  {"GetLayerIndex", GetLayerIndex},
  {"rl.GetN", vovu.rl.GetN},
  {"GetReflectedIntensity", vovu.GetReflectedIntensity, 0},
  {"light.GetKVector", vovu.light.GetKVector},
  {"queue.GetN", vovu.queue.GetN},
  {"GetThreads", vovu.GetThreads},
  {"slab.GetOpticalConstants", vovu.slab.GetOpticalConstants, "Mat"}, -- a material: reading
  {"atom.NewScatteringFactorAtom", vovu.atom.NewScatteringFactorAtom, 1, 1},
}
calls = all
vovu.Scatter()
print("same result", vovu.GetReflectedIntensity(0) == r, vovu.rl.GetN(), vovu.queue.GetN())

-- Every other calculation holds the guard too; these calls used to free or
-- resize what the calculation was using.
local function two()
  return {
    {"slab.Clear", vovu.slab.Clear},
    {"slab.AddSlabs", vovu.slab.AddSlabs, 3, 1},
    {"rl.SetRadius", vovu.rl.SetRadius, 5},
    {"slab.SetStructure", vovu.slab.SetStructure, "0,0,0"},
    {"slab.CreateCrystal", vovu.slab.CreateCrystal, "HOM", "0"},
    {"Scatter", vovu.Scatter},
    {"queue.Clear", vovu.queue.Clear},
    {"queue.Add", vovu.queue.Add},
  }
end
for _, entry in ipairs({
  {"ScatterAtom", vovu.ScatterAtom, probe, Vec3(1, 0, 1)},
  {"GetLayeredField", GetLayeredField},
  {"queue.Run", vovu.queue.Run},
  {"queue.CalcFields", vovu.queue.CalcFields},
}) do
  print("-- " .. entry[1])
  calls = two()
  entry[2](table.unpack(entry, 3))
end
print("unchanged", vovu.rl.GetN(), vovu.queue.GetN())

-- The average of a homogeneous layer calls the factor function too.
print("-- homogeneous layer")
vovu.slab.CreateHom("HOM", "0")
vovu.slab.SetStructure("HOM")
calls = two()
vovu.Scatter()

-- A calculation inside the fit's error function is no calculation inside a
-- calculation; the guard is off again after a calculation left by an error.
print("-- fit")
vovu.slab.SetStructure("0,0")
vovu.fit.SetErrorFunction(function(p)
  vovu.Scatter()
  return (vovu.GetReflectedIntensity(0) - r)^2
end)
vovu.fit.Iterate(1)
print("fit ran")
local failing = vovu.atom.NewScatteringFactorFunctionAtom(function(e, w) return nil end)
vovu.slab.AddAtom(0, failing, Vec3(1, 1, 1))
print(pcall(vovu.Scatter))
vovu.slab.Clear()
print("slabs cleared after the error")
