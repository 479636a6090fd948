-- File names, element symbols and paths end at a NUL character in the
-- system's calls, so a name holding one is refused at the call instead of
-- quietly naming another file.
dofile("../bad_values.lua.in")
local atom = vovu.atom
local name = "factor.dat\0.txt"

check_cases({
  {"NewScatteringFactorFileAtom", function() atom.NewScatteringFactorFileAtom(name) end},
  {"NewScatteringTensorFileAtom", function() atom.NewScatteringTensorFileAtom(name) end},
  {"NewMagneticFileAtom charge",
   function() atom.NewMagneticFileAtom(90, 0, name, "magnetic.dat", 1) end},
  {"NewMagneticFileAtom magnetic",
   function() atom.NewMagneticFileAtom(90, 0, "charge.dat", name, 1) end},
  {"NewAtom", function() atom.NewAtom("Fe\0x") end},
  {"NewElementAtom", function() atom.NewElementAtom("Si\0") end},
  {"OCTable", function() OCTable(name, 2) end},
  {"vovu.data.Read", function() vovu.data.Read(name) end},
  {"vovu.io.WriteTable", function() vovu.io.WriteTable("out\0.dat", "x", {1}) end},
})
