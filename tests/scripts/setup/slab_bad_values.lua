-- vovu.slab: NaN, infinities, impossible thicknesses and counts beyond the
-- limits are refused at the call and change nothing (the status report at
-- the end shows one slab with one atom and one interface entry).
dofile("../bad_values.lua.in")
local slab = vovu.slab
local fe = vovu.atom.NewScatteringFactorAtom(26, 1)
slab.AddSlabs(1, 2)
slab.AddAtom(0, fe, Vec3(0, 0, 0))
slab.CreateInterface("I", "0", "0", 4, 3, 1)

check_cases({
  {"AddSlabs(nan, 2)", function() slab.AddSlabs(nan, 2) end},
  {"AddSlabs(inf, 2)", function() slab.AddSlabs(inf, 2) end},
  {"AddSlabs(-inf, 2)", function() slab.AddSlabs(-inf, 2) end},
  {"AddSlabs(2^31, 2)", function() slab.AddSlabs(2^31, 2) end},
  {"AddSlabs(100000, 2)", function() slab.AddSlabs(100000, 2) end},
  {"AddSlabs(1, nan)", function() slab.AddSlabs(1, nan) end},
  {"AddSlabs(1, -0.5)", function() slab.AddSlabs(1, -0.5) end},
  {"AddSlabs(1, inf)", function() slab.AddSlabs(1, inf) end},
  {"AddSlabs(1, 1e308)", function() slab.AddSlabs(1, 1e308) end},
  {"AddSlabs(1, 2e8)", function() slab.AddSlabs(1, 2e8) end},
  {"AddAtom(nan, fe, ...)", function() slab.AddAtom(nan, fe, Vec3(0, 0, 0)) end},
  {"AddAtom(0, fe, Vec3(nan, 0, 0))", function() slab.AddAtom(0, fe, Vec3(nan, 0, 0)) end},
  {"AddAtom(0, fe, Vec3(0, 0, -inf))", function() slab.AddAtom(0, fe, Vec3(0, 0, -inf)) end},
  -- Interfaces: thickness, slices, roughness (the name I keeps its entry).
  {"CreateInterface thickness -3", function() slab.CreateInterface("I", "0", "0", -3, 5, 1) end},
  {"CreateInterface thickness nan", function() slab.CreateInterface("I", "0", "0", nan, 5, 1) end},
  {"CreateInterface thickness inf", function() slab.CreateInterface("I", "0", "0", inf, 5, 1) end},
  {"CreateInterface thickness 1e308", function() slab.CreateInterface("I", "0", "0", 1e308, 5, 1) end},
  {"CreateInterface slices 1e308", function() slab.CreateInterface("I", "0", "0", 4, 1e308, 1) end},
  {"CreateInterface slices 10001", function() slab.CreateInterface("I", "0", "0", 4, 10001, 1) end},
  {"CreateInterface slices -1", function() slab.CreateInterface("I", "0", "0", 4, -1, 1) end},
  {"CreateInterface slices nan", function() slab.CreateInterface("I", "0", "0", 4, nan, 1) end},
  {"CreateInterface roughness nan", function() slab.CreateInterface("I", "0", "0", 4, 5, nan) end},
  {"CreateInterface roughness -inf", function() slab.CreateInterface("I", "0", "0", 4, 5, -inf) end},
  {"CreateInterface J slices nan", function() slab.CreateInterface("J", "0", "0", 4, nan, 1) end},
})

-- What stays allowed: counts <= 0 add nothing, thickness 0, the slice
-- count's limits (0 is a transparent interface), a negative roughness.
check_cases({
  {"AddSlabs(-1, 5)", function() slab.AddSlabs(-1, 5) end},
  {"AddSlabs(0, 0)", function() slab.AddSlabs(0, 0) end},
  {"AddSlabs(0, 1e8)", function() slab.AddSlabs(0, 1e8) end},
  {"CreateInterface K 0 slices", function() slab.CreateInterface("K", "0", "0", 0, 0, -1) end},
  {"CreateInterface K 10000.9 slices", function() slab.CreateInterface("K", "0", "0", 4, 10000.9, 1) end},
})
slab.CreateInterface("K", "0", "0", 4, 2, 1) -- leave a cheap K for the status
vovu.PrintStatus()
