// Intensities from a built stack, beam wave vectors, absorbance and the
// single-atom probe.
#include "physics/engine_stack/FilmFixture.h"

#include <gtest/gtest.h>

using namespace film;

namespace {

// Three beams at theta 30 degrees: (0, 0) and (1, 0) propagate, (3, 0) is
// evanescent (|g| = 6.3 per 1/Angstrom step on a 3 Angstrom lattice).
struct Beams : Film {
    Beams() {
        sim.lattice.AddBeam(1, 0);
        sim.lattice.AddBeam(3, 0);
        sim.light.SetThetaPhi(30.0, 0.0);
    }
};

} // namespace

TEST(Intensities, TransparentFilmTransmitsEverything) {
    Beams f;
    CScatterMatrix m(6);
    m.SetIdentity();
    f.Intensities(m);
    EXPECT_EQ(f.T(0), 1.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.R(i), 0.0);
    EXPECT_EQ(f.T(1), 0.0);
    EXPECT_EQ(Absorbance(f.sim), 0.0);
}

// A stack that sends amplitude 0.5 into every polarization of every beam:
// with the volume correction a beam counts with |Re kz| relative to the
// incident one (evanescent beams not at all), without it as |amplitude|^2.
TEST(Intensities, VolumeCorrectionWeighsBeamsByTheirNormalFlux) {
    for (bool volume : {true, false}) {
        Beams f;
        f.sim.volumeCorrection = volume;
        CScatterMatrix m(6);
        for (int i = 0; i < 6; ++i)
            m.Tf[i][1] = m.Rf[i][1] = Complex(0.0, 0.5);
        f.Intensities(m);
        const double k0 = f.K0();
        for (int i = 0; i < 3; ++i) {
            const double x = f.sim.light.k[0] + f.sim.lattice.g[i].re;
            const double q = k0 * k0 - x * x;
            const double w = volume ? (q > 0.0 ? std::sqrt(q) / f.sim.light.k[2] : 0.0) : 1.0;
            EXPECT_NEAR(f.T(i), 0.5 * w, 1e-15) << i;
            EXPECT_NEAR(f.R(i), 0.5 * w, 1e-15) << i;
        }
        if (volume) {
            EXPECT_EQ(f.T(2), 0.0);
        }
    }
}

TEST(Intensities, FiltersCountTheirComponents) {
    Beams f;
    CScatterMatrix m(6);
    m.SetIdentity();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            m.Rf[i][j] = Complex(0.1 * (i + 1), -0.05 * j);
    f.sim.light.SetPolarization('P');
    f.sim.light.SetFilter('S');
    CScatterMatrix diagonal(6);
    diagonal.SetIdentity();
    f.Intensities(diagonal);
    EXPECT_EQ(f.T(0), 0.0);
    f.sim.light.SetPolarization('L');
    f.sim.light.SetFilter('L');
    f.Intensities(m);
    const std::vector<double> left(f.sim.reflected.begin(), f.sim.reflected.end());
    f.sim.light.SetFilter('R');
    f.Intensities(m);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(f.R(i), left[i]);
    f.sim.light.SetFilter('N');
    f.Intensities(m);
    EXPECT_DOUBLE_EQ(f.R(0), 2.0 * left[0]);
}

TEST(Intensities, AbsorbanceCountsStoredBeamsOnly) {
    Beams f;
    EXPECT_EQ(Absorbance(f.sim), 1.0);
    f.sim.reflected.push_back(0.25);
    EXPECT_EQ(Absorbance(f.sim), 0.75);
}

TEST(BeamKVector, NormalIncidenceAndLightFromTheBack) {
    Film f;
    f.sim.lattice.AddBeam(1, 0);
    f.sim.light.SetThetaPhi(0.0, 0.0);
    const double k0 = f.K0();
    Vec3 r = BeamKVector(f.sim, 0, true), t = BeamKVector(f.sim, 0, false);
    EXPECT_EQ(r.z, -k0);
    EXPECT_EQ(t.z, k0);
    EXPECT_EQ(r.x, 0.0);
    f.sim.light.SetThetaPhi(150.0, 0.0);
    r = BeamKVector(f.sim, 0, true);
    t = BeamKVector(f.sim, 0, false);
    EXPECT_GT(r.z, 0.0);
    EXPECT_LT(t.z, 0.0);
    EXPECT_NEAR(t.z * t.z + t.x * t.x, k0 * k0, 1e-12);
    // (1, 0) is evanescent at this energy on a 1 Angstrom lattice: z = 0.
    Film g(1.0);
    g.sim.lattice.AddBeam(1, 0);
    EXPECT_EQ(BeamKVector(g.sim, 1, false).z, 0.0);
    EXPECT_TRUE(std::signbit(BeamKVector(g.sim, 1, true).z));
}

// A dipole radiates |d x p|^2 into the direction d: the probe gives the
// differential cross-section (r_e |f|)^2 |d x e|^2, at any LMAX.
TEST(ScatterAtom, DipoleRadiationPattern) {
    Film f;
    f.sim.light.SetThetaPhi(0.0, 0.0); // k along z, sigma along y
    CScatteringFactorAtom weak(Complex(10.0, -1.0)), strong(Complex(20.0, -2.0));
    const Vec3 directions[] = {
        {1.0, 0.0, 0.0}, {0.0, 1.0, 1.0}, {0.3, -0.2, 0.9}, {0.0, 0.0, -2.0}};
    const double reference = ScatterAtomIntensity(f.sim, weak, Vec3{1.0, 0.0, 0.0});
    EXPECT_NEAR(reference, kRe * kRe * 101.0, 1e-12 * reference);
    f.sim.LMAX = 3;
    EXPECT_NEAR(ScatterAtomIntensity(f.sim, weak, Vec3{1.0, 0.0, 0.0}), reference,
                1e-12 * reference);
    f.sim.LMAX = 1;
    for (const Vec3& v : directions) {
        const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const double dy = v.y / n;
        const double pattern = 1.0 - dy * dy; // |d x e_y|^2
        EXPECT_NEAR(ScatterAtomIntensity(f.sim, weak, v), reference * pattern, 1e-12 * reference);
        EXPECT_NEAR(ScatterAtomIntensity(f.sim, strong, v), 4.0 * reference * pattern,
                    1e-11 * reference);
    }
    EXPECT_TRUE(std::isnan(ScatterAtomIntensity(f.sim, weak, Vec3{0.0, 0.0, 0.0})));
}
