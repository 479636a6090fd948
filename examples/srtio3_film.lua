-- A SrTiO3 film from slabgen: the (0 0 L) rod of a thin perovskite film
--
-- The slab lines below were made by slabgen from one unit cell of SrTiO3:
--   srtio3.xyz        the unit cell as an XYZ atom list
--   srtio3.cmd        the slabgen commands (cut along [001] into 2 slabs)
--   srtio3_slabgen.out  what `slabgen srtio3.cmd` printed (run in examples/)
-- The lines after "Command:  buildlayers" are pasted unchanged into
-- buildSlabs() below. They call the slab functions through a table named
-- `slabs` and expect one atom variable per element, <Element>Atom.
--
-- The film: 8 unit cells of SrTiO3(001), TiO2-terminated, on a silicon
-- substrate. Si(004) lies at q = 4.63 1/A, beyond the scan, so in this range
-- the wafer acts as a homogeneous half-space (a semi-infinite material):
-- its reflection adds to the film's rod and shifts the Laue fringes a little.
-- The scan follows the specular
-- rod (0 0 L) at the Cu K-alpha1 energy: at every L the light is set to the
-- Bragg condition with vovu.light.SetThetaPhiHKL. The Bragg peaks (0 0 1) and
-- (0 0 2) carry Laue oscillations with N - 2 = 6 side maxima between them,
-- from the finite thickness of N = 8 cells.
--
-- Geometry: the surface is the x-y plane, z its normal; theta is measured
-- from +z, light from above has theta = 90 + glancing angle. Energies in eV,
-- lengths in Angstrom, angles in degrees.
--
-- Run:  scripts/run --plot examples/srtio3_film.lua
-- Writes srtio3_film.dat (and .png with --plot) in the current folder.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
local STEP = 0.005           -- step in L (reciprocal lattice units): 25 points
                             -- per Laue fringe (1 / CELLS apart)
local FIRST, LAST = 0.3, 2.7
local CELLS = 8
local Q_GRID = 0.1           -- 1/A; the atoms' form factors are renewed when q
                             -- moves by this much

-------------------------------------------------------------------------------
-- Lattice and light
-------------------------------------------------------------------------------
local a = 3.905
vovu.rl.Set(Vec2(a, 0), Vec2(0, a), a)   -- out-of-plane period a: L in units of 2 pi / a
vovu.light.SetEnergy(8047.8)

-------------------------------------------------------------------------------
-- The slabs, from slabgen
-------------------------------------------------------------------------------
-- Along the rod the momentum transfer q = 2 pi L / a changes, and with it the
-- form factors f0(q) of the atoms. NewAtom(symbol, q) takes f0 at one q (and
-- f1(E), f2(E) from the tabulated element data), so the slabs are rebuilt
-- with new atoms whenever q has moved by Q_GRID.
slabs = vovu.slab
local function buildSlabs(q)
  SrAtom = vovu.atom.NewAtom("Sr", q)
  TiAtom = vovu.atom.NewAtom("Ti", q)
  OAtom = vovu.atom.NewAtom("O", q)
  vovu.slab.Clear()
  -- slabgen output, pasted unchanged:
	slabs.AddSlabs(2, 1.952500);
	-- z = 0.000000
	slabs.AddAtom(0, SrAtom, Vec3(0.000000, 0.000000, 0.000000));
	slabs.AddAtom(0, OAtom, Vec3(1.952500, 1.952500, 0.000000));

	-- z = 1.952500
	slabs.AddAtom(1, TiAtom, Vec3(1.952500, 1.952500, 0.000000));
	slabs.AddAtom(1, OAtom, Vec3(1.952500, 0.000000, 0.000000));
	slabs.AddAtom(1, OAtom, Vec3(0.000000, 1.952500, 0.000000));
end

-- Slab 0 is the SrO plane, slab 1 the TiO2 plane. The light enters at the
-- front (the first item): TiO2 on top.
vovu.slab.SetStructure(string.format("%d*(1,0)", CELLS))
vovu.slab.CreateMaterial("Si", "Si", 2.33, 0)
vovu.slab.SetRoughness("Si", 2)
vovu.slab.SetSubstrate("Si")

-------------------------------------------------------------------------------
-- Scan along (0 0 L)
-------------------------------------------------------------------------------
local out = assert(io.open("srtio3_film.dat", "w"))
out:write("# L glancing_deg q_invA R\n")
local builtFor = nil
local n = math.floor((LAST - FIRST) / STEP + 0.5)
for i = 0, n do
  local L = FIRST + i * STEP
  local q = 2 * math.pi * L / a
  local qGrid = Q_GRID * math.floor(q / Q_GRID + 0.5)
  if qGrid ~= builtFor then
    buildSlabs(qGrid)
    builtFor = qGrid
  end
  local beam = vovu.light.SetThetaPhiHKL(0, 0, L, 0)
  assert(beam == 0, "no Bragg geometry at L = " .. L)
  vovu.light.SetPolarization("S")
  vovu.Scatter()
  local k = vovu.light.GetKVector()
  local glancing = math.deg(math.asin(-k.z / math.sqrt(k.x ^ 2 + k.y ^ 2 + k.z ^ 2)))
  out:write(string.format("%.4f %.5f %.5f %.6e\n", L, glancing, q, vovu.GetReflectedIntensity(0)))
end
out:close()
print(string.format("srtio3_film.dat: %d points from L = %g to %g", n + 1, FIRST, FIRST + n * STEP))
