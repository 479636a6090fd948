-- Atom handles are checked on every use: every function that takes an atom
-- refuses whatever is not a handle made by vovu.atom in this run, with the
-- message of that function, and changes nothing.  Handles that are
-- collected leave their atoms in the slabs.
dofile("../bad_values.lua.in")
local atom = vovu.atom
local real = atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0)
local f = function() return real end
local address = debug.upvalueid(f, 1) -- a light userdata: an address in the interpreter
local forged = debug.setmetatable(Vec3(1, 2, 3), getmetatable(real))
vovu.slab.AddSlabs(1, 2)

local values = {
  {"nil", nil},
  {"number", 7},
  {"string", "atom"},
  {"table", {}},
  {"function", f},
  {"light userdata", address},
  {"Vec3", Vec3(0, 0, 1)},
  {"Vec3 with the atom metatable", forged},
  {"OCTable", OCTable("optical.dat", 3)},
}
local cases = {}
for _, v in ipairs(values) do
  local name, value = v[1], v[2]
  cases[#cases + 1] = {"AddAtom(0, " .. name .. ")",
                       function() vovu.slab.AddAtom(0, value, Vec3(0, 0, 0)) end}
  cases[#cases + 1] = {"ScatterAtom(" .. name .. ")",
                       function() vovu.ScatterAtom(value, Vec3(0, 0, 1)) end}
  cases[#cases + 1] = {"SetMagneticAngle(" .. name .. ")",
                       function() atom.SetMagneticAngle(value, 10, 20) end}
  cases[#cases + 1] = {"SetMagneticScatteringFactor(" .. name .. ")",
                       function() atom.SetMagneticScatteringFactor(value, 1, 2) end}
end
check_cases(cases)
-- The reported fault: a light userdata added to a slab, then a calculation.
print(pcall(vovu.slab.AddAtom, 0, address, Vec3(0, 0, 0)))
vovu.slab.SetStructure("0")
vovu.Scatter()
print("slab 0 still empty: R =", vovu.GetReflectedIntensity(0))

-- Handles are ordinary values: printable, comparable, usable as keys.
local twin = atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0)
local names = {[real] = "real", [twin] = "twin"}
print(tostring(real), tostring(twin), real == twin, names[real], names[twin])

-- A handle that is collected frees nothing: the slab keeps its atom.  The
-- film made from a twin must scatter exactly as the one whose handle is
-- gone (same model, same numbers: bit for bit on one machine).
vovu.light.SetEnergy(700)
vovu.light.SetThetaPhi(150, 20)
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.slab.Clear()
vovu.slab.AddSlabs(1, 3)
do
  local gone = atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0)
  vovu.slab.AddAtom(0, gone, Vec3(0, 0, 0))
end
vovu.slab.SetStructure("0")
collectgarbage()
collectgarbage()
vovu.Scatter()
local before = vovu.GetReflectedIntensity(0)
vovu.slab.Clear()
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, twin, Vec3(0, 0, 0))
vovu.Scatter()
print("collected handle scatters as its twin:", before == vovu.GetReflectedIntensity(0), before > 0)
