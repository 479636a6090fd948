-- Resolution nodes at and below grazing incidence: with sigma_q = 0.0045 the
-- nodes of q_z = 0.0135 reach -0.0135, one of them a rounding error from 0.
-- They are taken at |q_z| (at least the smallest q_z a calculation resolves),
-- so every sample gives a finite reflectivity: within 0 ... 1 for a bare Si
-- wafer (this ended the run in HOSLAB) and a Pt film without substrate
-- (NaN), and for slabs of atoms (ended the run in DLMKG) a number (their
-- planes, each scattering to first order, reflect a little more than 1 near
-- grazing incidence: flux conservation of atomic planes is not this test's).
local function check(label, bounded)
  local R = vovu.scan.Reflectivity({0.0135, 0.02}, {resolution = 0.0045})
  local function ok(r) return r > 0 and r < math.huge and (not bounded or r <= 1) end
  print(label, ok(R[1]), ok(R[2]))
end
vovu.light.SetEnergy(8048)
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetSubstrate("Si")
check("Si wafer", true)
vovu.slab.SetSubstrate()
vovu.slab.CreateMaterial("Pt", "Pt", 21.45, 300)
vovu.slab.SetStructure("Pt")
check("Pt film in vacuum", true)
vovu.rl.Set(Vec2(3, 0), Vec2(0, 3), 3)
vovu.slab.AddSlabs(1, 3)
vovu.slab.AddAtom(0, vovu.atom.NewScatteringFactorAtom(14, 0.4), Vec3(0, 0, 0))
vovu.slab.SetStructure("100*(0)")
check("slabs of atoms", false)
