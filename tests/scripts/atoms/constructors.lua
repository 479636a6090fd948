-- Every constructor returns a fresh atom handle (a userdata of the type
-- "Lua.atom", numbered in the order the atoms were made).
local atoms = {
    vovu.atom.NewScatteringFactorAtom(10, 2),
    vovu.atom.NewFormFactorAtom(5, 1),
    vovu.atom.NewScatteringFactorFunctionAtom(function(e, layer) return Vec2(e, layer) end),
    vovu.atom.NewMagneticAtom(5, 1, 0.5, 0.2, 90, 0),
    vovu.atom.NewMagneticFunctionAtom(45, 30, function() return Vec2(1, 0) end,
                                      function() return Vec2(0, 1) end),
    vovu.atom.NewTetragonalFunctionAtom(function() return Vec2(1, 0) end,
                                        function() return Vec2(2, 0) end),
    vovu.atom.NewScatteringFactorFileAtom("factor.dat"),
    vovu.atom.NewScatteringFactorFileAtom("factor.dat"),
    vovu.atom.NewMagneticFileAtom(90, 0, "charge.dat", "magnetic.dat", 2),
    vovu.atom.NewScatteringTensorFileAtom("tensor.dat"),
    vovu.atom.NewAtom("Fe"),
    vovu.atom.NewAtom("H", 0),
    vovu.atom.NewAtom("Fe", 2, 3), -- three arguments: q = 0
    vovu.atom.NewAtom("C", 100),   -- f0 tends to c at large q
    vovu.atom.NewAtom("Cu", "4.5"),
}
local seen = {}
for i, atom in ipairs(atoms) do
    assert(type(atom) == "userdata" and getmetatable(atom).__name == "Lua.atom", i)
    assert(tostring(atom):match("^atom " .. (i - 1) .. " %(New%a+%)$"), i)
    assert(not seen[atom], i)
    seen[atom] = true
end
print(#atoms .. " atoms")
print(atoms[1], atoms[9], atoms[15])

-- The magnetic setters change a magnetic atom and return nothing.
local m = atoms[4]
print(select("#", vovu.atom.SetMagneticAngle(m, 30, 60)))
print(select("#", vovu.atom.SetMagneticScatteringFactor(m, "1.5", 2)))
