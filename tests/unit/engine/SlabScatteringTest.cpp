// Slab routines: the empty and non-scattering slabs, additivity, the volume
// correction, the layer value, and the grazing-emergence failure.
#include "physics/engine_stack/FilmFixture.h"

#include "engine/SlabScattering.h"
#include "engine/WaveFunctions.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

using namespace film;

namespace {

struct SlabCase {
    CReciprocalLattice lattice;
    double k[3];
    double elm[constants::kElmTableSize] = {};
    SlabCase() {
        lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
        lattice.AddBeam(1, 0);
        lattice.AddBeam(0, -1);
        const double theta = 0.6, phi = 0.3, K = 4.05;
        k[0] = K * std::sin(theta) * std::cos(phi);
        k[1] = K * std::sin(theta) * std::sin(phi);
        k[2] = K * std::cos(theta);
        FillElmTable(elm, 2);
    }
    void Compute(bool interatomic, const CSlab& slab, CScatterMatrix* m, bool volume = true,
                 double w = 1.0) {
        if (interatomic)
            ComputeSlabInteratomic(2, slab, Complex(4.05), k, lattice, elm, volume, m);
        else
            ComputeSlabIndependent(2, slab, w, Complex(4.05), k, lattice, volume, m);
    }
};

void ExpectIdentity(const CScatterMatrix& m) {
    for (int i = 0; i < m.N; ++i)
        for (int j = 0; j < m.N; ++j) {
            const Complex one(i == j ? 1.0 : 0.0);
            EXPECT_EQ(m.Tf[i][j], one);
            EXPECT_EQ(m.Tb[i][j], one);
            EXPECT_EQ(m.Rf[i][j], Complex());
            EXPECT_EQ(m.Rb[i][j], Complex());
        }
}

} // namespace

TEST(SlabRoutines, EmptyAndNonScatteringSlabsAreTheIdentity) {
    for (bool interatomic : {false, true}) {
        SlabCase s;
        CScatterMatrix m(6);
        CSlab empty;
        s.Compute(interatomic, empty, &m);
        ExpectIdentity(m);
        CFormFactorAtom silent(Complex(30.0, -2.0));
        CSlab quiet;
        AddAtomToSlab(quiet, &silent, Vec3{0.1, 0.2, 0.3});
        s.Compute(interatomic, quiet, &m);
        ExpectIdentity(m);
    }
}

TEST(SlabRoutines, TwoAtomsAtOnePlaceScatterTwice) {
    SlabCase s;
    CScatteringFactorAtom atom(Complex(20.0, -2.0));
    CSlab one, two;
    AddAtomToSlab(one, &atom, Vec3{0.4, 0.1, 0.2});
    AddAtomToSlab(two, &atom, Vec3{0.4, 0.1, 0.2});
    AddAtomToSlab(two, &atom, Vec3{0.4, 0.1, 0.2});
    CScatterMatrix a(6), b(6);
    s.Compute(false, one, &a);
    s.Compute(false, two, &b);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const Complex unit(i == j ? 1.0 : 0.0);
            EXPECT_LT(Modulus((b.Tf[i][j] - unit) - 2.0 * (a.Tf[i][j] - unit)), 1e-15);
            EXPECT_LT(Modulus(b.Rb[i][j] - 2.0 * a.Rb[i][j]), 1e-15);
        }
}

// Without the volume correction every scattered amplitude carries the z
// component kz' of its outgoing wave vector (signed as the wave travels).
TEST(SlabRoutines, VolumeCorrectionOffMultipliesByTheOutgoingKz) {
    for (bool interatomic : {false, true})
        for (bool back : {false, true}) {
            SlabCase s;
            if (back) s.k[2] = -s.k[2];
            CScatteringFactorAtom atom(Complex(20.0, -2.0));
            CSlab slab;
            AddAtomToSlab(slab, &atom, Vec3{0.4, 0.1, 0.2});
            CScatterMatrix on(6), off(6);
            s.Compute(interatomic, slab, &on, true);
            s.Compute(interatomic, slab, &off, false);
            for (int gp = 0; gp < 3; ++gp) {
                const double x = s.k[0] + s.lattice.g[gp].re, y = s.k[1] + s.lattice.g[gp].im;
                const Complex root = ComplexSqrt(Complex(4.05 * 4.05 - x * x - y * y));
                const Complex kz = back ? -root : root; // Tf and Tb: +kz, Rf and Rb: -kz
                for (int i = 2 * gp; i < 2 * gp + 2; ++i)
                    for (int j = 0; j < 6; ++j) {
                        const Complex unit(i == j ? 1.0 : 0.0);
                        EXPECT_LT(Modulus((off.Tf[i][j] - unit) - kz * (on.Tf[i][j] - unit)),
                                  1e-15);
                        EXPECT_LT(Modulus(off.Rf[i][j] + kz * on.Rf[i][j]), 1e-15);
                        EXPECT_LT(Modulus(off.Rb[i][j] - kz * on.Rb[i][j]), 1e-15);
                    }
            }
        }
}

TEST(SlabRoutines, LayerValueReachesTheAtomsOnlyInTheIndependentRoutine) {
    SlabCase s;
    CScatteringFactorFunctionAtom atom([](double, double w) { return Vec2{10.0 * w, 1.0}; });
    CSlab slab;
    AddAtomToSlab(slab, &atom, Vec3{});
    CScatterMatrix a(6), b(6);
    s.Compute(false, slab, &a, true, 1.0);
    s.Compute(false, slab, &b, true, 2.0);
    EXPECT_GT(Modulus(a.Rf[1][1] - b.Rf[1][1]), 1e-6);
}

TEST(SlabRoutines, GrazingEmergenceIsAnError) {
    SlabCase s;
    // Beam (1, 0) leaves exactly along the surface: |k + g| = K.
    s.k[0] = 4.05 - s.lattice.g[1].re;
    s.k[1] = 0.0;
    s.k[2] = std::sqrt(4.05 * 4.05 - s.k[0] * s.k[0]);
    CScatteringFactorAtom atom(Complex(20.0));
    CSlab slab;
    AddAtomToSlab(slab, &atom, Vec3{});
    CScatterMatrix m(6);
    EXPECT_ERROR(s.Compute(false, slab, &m),
                 "^Error in DLMKG: wavevector component is too close to machine accuracy\n$");
}
