-- Resonant magnetic reflectivity of an Fe/Cr superlattice at the iron L3 edge
--
-- Specular reflectivity of [Fe 11.5 A / Cr 11.5 A] x 10 on an MgO substrate,
-- measured at 707 eV (the Fe L3 resonance) with left and right circularly
-- polarized light, against the momentum transfer q_z, and the asymmetry
-- (R_L - R_R) / (R_L + R_R): X-ray magnetic circular dichroism in
-- reflection, as used to find magnetization profiles.
--
-- Geometry: the surface is the x-y plane, z its normal. Angles are in degrees;
-- theta is measured from +z, so light falling onto the film from above has
-- theta = 90 + glancing angle (theta = 180 would be normal incidence). The
-- light travels in the x-z plane (phi = 0) and the iron magnetization lies in
-- the plane along +x (a saturating field along the beam projection: the
-- longitudinal geometry, where circular dichroism in reflection is largest).
--
-- Run:  scripts/run --plot examples/magnetic_multilayer.lua
-- Writes magnetic_multilayer.dat (and .png with --plot) in the current folder.

-------------------------------------------------------------------------------
-- Parameters
-------------------------------------------------------------------------------
local QMIN, QMAX = 0.012, 0.62 -- q_z range, 1/Angstrom (glancing 1 to 60 degrees)
local QSTEP = 0.001        -- 1/Angstrom; the film's thickness fringes are
                           -- 2 pi / 230 A = 0.027 1/Angstrom apart
local ANTIPARALLEL = false -- true: neighbouring Fe layers magnetized opposite
                           -- (antiferromagnetic coupling through Cr); this
                           -- doubles the magnetic period and gives magnetic
                           -- peaks at half-order positions
local ENERGY = 707         -- eV, near the maximum of the Fe L3 resonance
local PERIODS = 10

-------------------------------------------------------------------------------
-- Iron near L3: a resonant magnetic atom
-------------------------------------------------------------------------------
-- Tabulated element data have no white line at the L edges, so iron is given
-- as a resonant magnetic atom with factors (in electrons) of the size found at
-- the L3 maximum of metallic iron. The scattering tensor is F0*I + F1*A(m),
-- A(m) the antisymmetric matrix of the magnetization direction m:
--   F0 = f1 - i*f2 = -12 - 45i   (charge part; f2 > 0 is absorption)
--   F1 = m1 - i*m2 =  12 -  8i   (magnetic part)
-- For circular light travelling along the magnetization axis the factor is
-- F0 +- i*F1: m1 shifts the absorption (an XMCD of about 25 %), m2 the
-- refraction. Light travelling against m sees f2 + m1 with L and f2 - m1 with
-- R; travelling along m, the reverse.
-- For an energy scan, use vovu.atom.NewMagneticFunctionAtom (factors from Lua
-- functions of the energy) or NewMagneticFileAtom (measured spectra).
local F1, F2, M1, M2 = -12, 45, 12, 8
local feUp = vovu.atom.NewMagneticAtom(F1, F2, M1, M2, 90, 0)     -- m along +x
local feDown = vovu.atom.NewMagneticAtom(F1, F2, M1, M2, 90, 180) -- m along -x

-- Chromium from the built-in element data (tabulated f1, f2; 707 eV is above
-- the Cr L edges).
local cr = vovu.atom.NewAtom("Cr")

-------------------------------------------------------------------------------
-- Lattice and slabs
-------------------------------------------------------------------------------
-- bcc Fe(001) and Cr(001) share the square surface cell a = 2.87 A; each bcc
-- cell is two atomic planes 1.435 A apart, the second shifted by (a/2, a/2).
-- At 707 eV the wavelength (17.5 A) is much longer than a, so only the
-- specular beam (0,0) leaves the film: the default beam set suffices (adding
-- the evanescent beams with vovu.rl.SetRadius(3.2) changes R by < 0.1 %).
local a = 2.87
vovu.rl.Set(Vec2(a, 0), Vec2(0, a), a)
vovu.light.SetEnergy(ENERGY)

-- Slabs (index: content), each holding one atom per surface cell; positions
-- are relative to the slab's middle plane.
local d = a / 2
vovu.slab.AddSlabs(6, d)
vovu.slab.AddAtom(0, feUp, Vec3(0, 0, 0))          -- 0, 1: Fe, m along +x
vovu.slab.AddAtom(1, feUp, Vec3(a / 2, a / 2, 0))
vovu.slab.AddAtom(2, feDown, Vec3(0, 0, 0))        -- 2, 3: Fe, m along -x
vovu.slab.AddAtom(3, feDown, Vec3(a / 2, a / 2, 0))
vovu.slab.AddAtom(4, cr, Vec3(0, 0, 0))            -- 4, 5: Cr
vovu.slab.AddAtom(5, cr, Vec3(a / 2, a / 2, 0))

-------------------------------------------------------------------------------
-- The film, front (top) first
-------------------------------------------------------------------------------
-- Fe and Cr layers of 4 bcc cells (8 planes, 11.5 A) each: period 23 A, so
-- the first superlattice Bragg peak lies at sin(glancing) = lambda / (2*23 A),
-- about 22 degrees. Groups n*(...) are computed once and repeated by doubling.
vovu.slab.CreateCrystal("FeUp", "4*(0,1)")
vovu.slab.CreateCrystal("FeDown", "4*(2,3)")
vovu.slab.CreateCrystal("Cr", "4*(4,5)")
-- The substrate: MgO (3.58 g/cm^3) filling the half-space below the film.
-- Its face carries a Nevot-Croce roughness of 3 A.
vovu.slab.CreateMaterial("MgO", "MgO", 3.58, 0)
vovu.slab.SetRoughness("MgO", 3)
vovu.slab.SetSubstrate("MgO")
if ANTIPARALLEL then
  vovu.slab.SetStructure(string.format("%d*(FeUp,Cr,FeDown,Cr)", PERIODS // 2))
else
  vovu.slab.SetStructure(string.format("%d*(FeUp,Cr)", PERIODS))
end

-------------------------------------------------------------------------------
-- q_z scan with both helicities
-------------------------------------------------------------------------------
-- Polarization letters: L = (e_theta + i e_phi)/sqrt 2, R = (e_theta - i
-- e_phi)/sqrt 2 (time factor exp(-i omega t)); L has positive helicity.
-- The light stays in the x-z plane (phi = 0); each q_z sets the angle.
vovu.light.SetThetaPhi(90, 0)
local qz = {}
for i = 0, math.floor((QMAX - QMIN) / QSTEP + 0.5) do qz[#qz + 1] = QMIN + i * QSTEP end
local rl = vovu.scan.Reflectivity(qz, {polarization = "L"})
local rr = vovu.scan.Reflectivity(qz, {polarization = "R"})

local glancing, asymmetry = {}, {}
for i, q in ipairs(qz) do
  glancing[i] = vovu.scan.QzToTheta(q) - 90
  asymmetry[i] = (rl[i] - rr[i]) / (rl[i] + rr[i])
end
vovu.io.WriteTable("magnetic_multilayer.dat", {"q_invA", "glancing_deg", "R_left", "R_right",
                   "asymmetry"}, qz, glancing, rl, rr, asymmetry)
print(string.format("magnetic_multilayer.dat: %d values of q_z from %g to %g 1/A at %g eV",
                    #qz, qz[1], qz[#qz], ENERGY))
