// Slab routines: the empty and non-scattering slabs, additivity, the volume
// correction, the layer value, the grazing-emergence failure, and the waves
// and lattice sums shared by the slabs of one light.
#include "physics/engine_stack/FilmFixture.h"

#include "engine/SlabScattering.h"
#include "engine/WaveFunctions.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

namespace {

void ExpectSameBits(const CScatterMatrix& a, const CScatterMatrix& b, const char* what) {
    for (int i = 0; i < a.N; ++i)
        for (int j = 0; j < a.N; ++j) {
            EXPECT_EQ(a.Tf[i][j], b.Tf[i][j]) << what;
            EXPECT_EQ(a.Tb[i][j], b.Tb[i][j]) << what;
            EXPECT_EQ(a.Rf[i][j], b.Rf[i][j]) << what;
            EXPECT_EQ(a.Rb[i][j], b.Rb[i][j]) << what;
        }
}

} // namespace

// The waves and lattice sums shared between slabs: computed once for slabs
// of the same light, again for every change of an input, and every slab
// matrix is bit for bit the one computed alone (in this process: reuse must
// not change the arithmetic).
TEST(SlabRoutines, SharedWavesAndLatticeSumsAreComputedOncePerLight) {
    for (bool interatomic : {false, true}) {
        SCOPED_TRACE(interatomic ? "interatomic" : "independent");
        SlabCase s;
        CScatteringFactorAtom heavy(Complex(26.0, -3.5)), light(Complex(8.0, -0.1));
        CSlab first, second;
        AddAtomToSlab(first, &heavy, Vec3{0.0, 0.0, 0.0});
        AddAtomToSlab(first, &light, Vec3{1.5, 1.5, 0.4});
        AddAtomToSlab(second, &light, Vec3{0.5, 0.0, -0.2});
        CSlabShared shared;
        CScatterMatrix alone(6), withShared(6);
        // Each step changes one input (or none) and says whether the waves
        // and the lattice sums must be computed anew.
        struct Step {
            const char* what;
            std::function<void(SlabCase&)> change;
            bool newWaves, newLattice;
        };
        const std::vector<Step> steps = {
            {"first", [](SlabCase&) {}, true, true},
            {"same light", [](SlabCase&) {}, false, false},
            {"k.z reversed", [](SlabCase& c) { c.k[2] = -c.k[2]; }, true, false},
            {"in-plane k", [](SlabCase& c) { c.k[0] += 1e-9; }, true, true},
            {"beam set", [](SlabCase& c) { c.lattice.AddBeam(1, 1); }, true, true},
            {"lattice",
             [](SlabCase& c) {
                 c.lattice.SetLattice({3.1, 0.0}, {0.0, 3.0}, 3.0);
             },
             true, true},
        };
        long waves = 0, lattices = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change(s);
            const int n = 2 * s.lattice.N;
            alone = CScatterMatrix(n);
            withShared = CScatterMatrix(n);
            for (const CSlab* slab : {&first, &second, &first}) {
                if (interatomic) {
                    ComputeSlabInteratomic(2, *slab, Complex(4.05), s.k, s.lattice, s.elm, true,
                                           &alone);
                    ComputeSlabInteratomic(2, *slab, Complex(4.05), s.k, s.lattice, s.elm, true,
                                           &withShared, &shared);
                } else {
                    ComputeSlabIndependent(2, *slab, 1.0, Complex(4.05), s.k, s.lattice, true,
                                           &alone);
                    ComputeSlabIndependent(2, *slab, 1.0, Complex(4.05), s.k, s.lattice, true,
                                           &withShared, &shared);
                }
                ExpectSameBits(withShared, alone, "slab");
            }
            waves += step.newWaves ? 1 : 0;
            lattices += interatomic && step.newLattice ? 1 : 0;
            EXPECT_EQ(shared.WaveComputations(), waves);
            EXPECT_EQ(shared.LatticeComputations(), lattices);
        }
    }
}
