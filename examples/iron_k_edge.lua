-- Anomalous diffraction at the iron K edge: energy scans at two Bragg
-- reflections of an FeAl film on MgO
--
-- FeAl orders in the B2 (CsCl) structure, a = 2.909 A: Fe at the cube corner,
-- Al at the body centre. Along [001] the film is a stack of alternating Fe and
-- Al planes. The structure factors of the two specular reflections are
--   (0 0 1), superstructure:  F = f_Fe - f_Al
--   (0 0 2), fundamental:     F = f_Fe + f_Al
-- so the anomalous dip of f_Fe at 7112 eV (f' falls by several electrons)
-- changes the weak (0 0 1) much more than (0 0 2): the contrast resonant
-- diffraction uses to find which site an element occupies and to measure
-- order parameters.
--
-- At every energy the light is set to the Bragg condition with
-- vovu.light.SetThetaPhiHKL (a fixed-Q scan); one job per energy goes into the
-- calculation queue, and the queue computes them all in one call. The film
-- lies on a semi-infinite MgO substrate (a material, 3.58 g/cm^3), whose own
-- reflection at these angles is some 1e-8 and whose Bragg reflections lie
-- elsewhere.
--
-- Geometry: the surface is the x-y plane, z its normal; theta is measured
-- from +z, light from above has theta = 90 + glancing angle. Energies in eV,
-- lengths in Angstrom, angles in degrees.
--
-- Run:  scripts/run --plot examples/iron_k_edge.lua
-- Writes iron_k_edge.dat (and .png with --plot) in the current folder.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
local STEP = 0.5            -- eV between points (the edge features are a few eV wide)
local FIRST, LAST = 7050, 7200
local CELLS = 30            -- film thickness in unit cells (87 A)

-------------------------------------------------------------------------------
-- Lattice
-------------------------------------------------------------------------------
-- Square surface cell a x a; the out-of-plane period a gives the L index of
-- SetThetaPhiHKL. Only the specular beam (0,0) is needed: G = (0 0 L) is
-- along the surface normal, so the Bragg reflection leaves as beam (0,0).
-- (With nine beams, vovu.rl.SetRadius(3.1), the intensities change by about
-- 0.2 %. Then at (0 0 2) with psi = 0 the (1,0) beam leaves exactly along the
-- surface, which the layer method cannot treat: the program stops with
-- "Error in DLMKG ...". Turning the azimuth psi by a few degrees avoids it.)
local a = 2.909
vovu.rl.Set(Vec2(a, 0), Vec2(0, a), a)

-------------------------------------------------------------------------------
-- Atoms from the built-in element data
-------------------------------------------------------------------------------
-- NewAtom(symbol, q) takes the form factor f0(q) (Cromer-Mann) at the momentum
-- transfer q = |G| of the reflection, and f1(E), f2(E) from Chantler's
-- tabulation; the factor is f0(q) - Z + f1(E) - i*f2(E).
-- Each reflection gets its own atoms, since f0 depends on q.
local q1 = 2 * math.pi / a * 1
local q2 = 2 * math.pi / a * 2
local fe1, al1 = vovu.atom.NewAtom("Fe", q1), vovu.atom.NewAtom("Al", q1)
local fe2, al2 = vovu.atom.NewAtom("Fe", q2), vovu.atom.NewAtom("Al", q2)

-------------------------------------------------------------------------------
-- Slabs: one atomic plane each, a/2 thick
-------------------------------------------------------------------------------
vovu.slab.AddSlabs(4, a / 2)
vovu.slab.AddAtom(0, fe1, Vec3(0, 0, 0))           -- Fe plane (atoms for 0 0 1)
vovu.slab.AddAtom(1, al1, Vec3(a / 2, a / 2, 0))   -- Al plane, body centre
vovu.slab.AddAtom(2, fe2, Vec3(0, 0, 0))           -- the same for (0 0 2)
vovu.slab.AddAtom(3, al2, Vec3(a / 2, a / 2, 0))
-- A thin film: its Bragg peaks are wide (about 1/CELLS in relative angle), so
-- the geometric Bragg angle from SetThetaPhiHKL lies on the peak. (A thick
-- crystal has a Darwin curve narrower than its refraction shift and would
-- have to be scanned in angle at each energy.)
vovu.slab.CreateCrystal("FeAl_001", string.format("%d*(0,1)", CELLS))
vovu.slab.CreateCrystal("FeAl_002", string.format("%d*(2,3)", CELLS))
vovu.slab.CreateMaterial("MgO", "MgO", 3.58, 0)
vovu.slab.SetRoughness("MgO", 3)
vovu.slab.SetSubstrate("MgO")

-------------------------------------------------------------------------------
-- One energy scan through the queue
-------------------------------------------------------------------------------
-- A job is a snapshot of the light (energy, direction, polarization); the
-- film is the one present when vovu.queue.Run is called. Returns per energy
-- the glancing angle and the reflected intensity.
local function scan(L, structure, energies)
  vovu.slab.SetStructure(structure)
  vovu.queue.Clear()
  for _, E in ipairs(energies) do
    vovu.light.SetEnergy(E)
    local beam = vovu.light.SetThetaPhiHKL(0, 0, L, 0)
    assert(beam == 0, "no Bragg geometry for (0 0 " .. L .. ") at " .. E .. " eV")
    vovu.light.SetPolarization("S")   -- sigma: perpendicular to the scattering plane
    vovu.queue.Add()
  end
  vovu.queue.SetQuiet(true)           -- no "finished <job>" line per job
  vovu.queue.Run()
  local glancing, reflected = {}, {}
  for i = 1, #energies do
    vovu.queue.Activate(i - 1)        -- the job's light and results become current
    local k = vovu.light.GetKVector()
    local k0 = math.sqrt(k.x ^ 2 + k.y ^ 2 + k.z ^ 2)
    glancing[i] = math.deg(math.asin(-k.z / k0))
    reflected[i] = vovu.GetReflectedIntensity(0)
  end
  return glancing, reflected
end

local energies = {}
for i = 0, math.floor((LAST - FIRST) / STEP + 0.5) do
  energies[#energies + 1] = FIRST + i * STEP
end
local th1, r1 = scan(1, "FeAl_001", energies)
local th2, r2 = scan(2, "FeAl_002", energies)

local out = assert(io.open("iron_k_edge.dat", "w"))
out:write("# energy_eV bragg001_deg R_001 bragg002_deg R_002\n")
for i, E in ipairs(energies) do
  out:write(string.format("%.2f %.5f %.6e %.5f %.6e\n", E, th1[i], r1[i], th2[i], r2[i]))
end
out:close()
print(string.format("iron_k_edge.dat: %d energies from %g to %g eV", #energies,
                    energies[1], energies[#energies]))
