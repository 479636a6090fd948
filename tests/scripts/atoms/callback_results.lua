-- Factor functions must return one Vec2 of finite factors within +-10000
-- electrons (the range of factors given as numbers).  Anything else is a
-- script error of the function that started the calculation, naming the
-- factor function, where it is defined, what it returned and its
-- arguments; a result that is not a Vec2 keeps the interpreter's
-- bad-argument error.  The same on every road into the atoms: a film, one
-- atom, the queue on two threads, a scan, a homogeneous layer.
dofile("../bad_values.lua.in")
local atom = vovu.atom

-- What the factor functions return: result() of the current case.
local result = function() return Vec2(10, 1) end
local function fn(e, w) return result(e, w) end

vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.light.SetEnergy(8000)
vovu.light.SetThetaPhi(170, 0)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, atom.NewScatteringFactorFunctionAtom(fn), Vec3(0, 0, 0))
vovu.slab.SetStructure("0")
vovu.SetThreads(2)
vovu.queue.Add()
vovu.light.SetEnergy(8100)
vovu.queue.Add()
vovu.light.SetEnergy(8000)
local single = atom.NewScatteringFactorFunctionAtom(fn)

local roads = {
  {"Scatter", vovu.Scatter},
  {"ScatterAtom", function() vovu.ScatterAtom(single, Vec3(0, 0.3, 1)) end},
  {"queue.Run", vovu.queue.Run},
  {"scan.Energies", function() vovu.scan.Energies({8000, 8100}) end},
}

local bad = {
  {"NaN", function() return Vec2(0 / 0, 1) end},
  {"inf", function() return Vec2(10, math.huge) end},
  {"-inf", function() return Vec2(-math.huge, 1) end},
  {"too large", function() return Vec2(1e5, 0) end},
  {"NaN at one energy", function(e) return Vec2(e > 8050 and 0 / 0 or 10, 1) end},
  {"no value", function() end},
  {"two numbers", function() return 10, 1 end},
  {"Vec2 and more", function() return Vec2(10, 1), 0 end},
  {"nil", function() return nil end},
  {"a number", function() return 10 end},
  {"a Vec3", function() return Vec3(10, 1, 0) end},
}
for _, case in ipairs(bad) do
  result = case[2]
  for _, road in ipairs(roads) do
    check_cases({{case[1] .. " in " .. road[1], road[2]}})
  end
end

-- The limits themselves are factors.
result = function() return Vec2(-10000, 10000) end
check_cases({{"(-10000, 10000) in Scatter", vovu.Scatter}})

-- The other function atoms name the function at fault.
local good = function() return Vec2(10, 1) end
local nan = function() return Vec2(0 / 0, 0) end
local others = {
  {"charge", atom.NewMagneticFunctionAtom(90, 0, nan, good)},
  {"magnetic", atom.NewMagneticFunctionAtom(90, 0, good, nan)},
  {"xx and yy", atom.NewTetragonalFunctionAtom(nan, good)},
  {"zz", atom.NewTetragonalFunctionAtom(good, nan)},
}
for _, other in ipairs(others) do
  check_cases({{other[1], function() vovu.ScatterAtom(other[2], Vec3(0, 0.3, 1)) end}})
end

-- A homogeneous layer averages its atoms' factors.
result = nan
vovu.slab.CreateHom("H", "0")
vovu.slab.SetStructure("H")
check_cases({{"homogeneous layer", vovu.Scatter}})

-- After a refused result the state is usable again.
result = good
vovu.slab.SetStructure("0")
vovu.Scatter()
print(vovu.GetReflectedIntensity(0) > 0)
