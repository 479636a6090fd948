// Slab routines (single scattering, the planes of a slab, the sublattices
// with lattice sums): the empty and non-scattering slabs, additivity, the
// volume correction, the layer value, the grazing-emergence failure, and the
// waves and lattice sums shared by the slabs of one light.
#include "physics/engine_stack/FilmFixture.h"

#include "atoms/TensorAtoms.h"
#include "engine/PlaneScattering.h"
#include "engine/SlabScattering.h"
#include "engine/WaveFunctions.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tessarin;

using namespace film;

namespace {

enum class Routine { kIndependent, kPlanes, kInteratomic };
const Routine kRoutines[] = {Routine::kIndependent, Routine::kPlanes, Routine::kInteratomic};

const char* Name(Routine r) {
    return r == Routine::kIndependent ? "independent"
           : r == Routine::kPlanes    ? "planes"
                                      : "interatomic";
}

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
    void Compute(Routine routine, const CSlab& slab, CScatterMatrix* m, bool volume = true,
                 double w = 1.0, CSlabShared* shared = nullptr) {
        switch (routine) {
        case Routine::kIndependent:
            ComputeSlabIndependent(2, slab, w, Complex(4.05), k, lattice, volume, m, shared);
            break;
        case Routine::kPlanes:
            ComputeSlabPlanes(2, slab, w, Complex(4.05), k, lattice, volume, m, shared);
            break;
        case Routine::kInteratomic:
            ComputeSlabInteratomic(2, slab, Complex(4.05), k, lattice, elm, volume, m, shared);
            break;
        }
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
    for (Routine routine : kRoutines) {
        SCOPED_TRACE(Name(routine));
        SlabCase s;
        CScatterMatrix m(6);
        CSlab empty;
        s.Compute(routine, empty, &m);
        ExpectIdentity(m);
        CFormFactorAtom silent(Complex(30.0, -2.0));
        CSlab quiet;
        AddAtomToSlab(quiet, &silent, Vec3{0.1, 0.2, 0.3});
        AddAtomToSlab(quiet, &silent, Vec3{0.5, 0.2, -0.3});
        s.Compute(routine, quiet, &m);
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
    s.Compute(Routine::kIndependent, one, &a);
    s.Compute(Routine::kIndependent, two, &b);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const Complex unit(i == j ? 1.0 : 0.0);
            EXPECT_LT(Modulus((b.Tf[i][j] - unit) - 2.0 * (a.Tf[i][j] - unit)), 1e-15);
            EXPECT_LT(Modulus(b.Rb[i][j] - 2.0 * a.Rb[i][j]), 1e-15);
        }
}

// In a plane the atoms scatter each other, so two atoms at one place are not
// twice one; they are one atom of twice the factor.
TEST(SlabRoutines, TwoAtomsAtOnePlaceInAPlaneAreOneOfTwiceTheFactor) {
    SlabCase s;
    CScatteringFactorAtom atom(Complex(20.0, -2.0)), doubled(Complex(40.0, -4.0));
    CSlab two, one;
    AddAtomToSlab(two, &atom, Vec3{0.4, 0.1, 0.2});
    AddAtomToSlab(two, &atom, Vec3{0.4, 0.1, 0.2});
    AddAtomToSlab(one, &doubled, Vec3{0.4, 0.1, 0.2});
    CScatterMatrix a(6), b(6), single(6);
    s.Compute(Routine::kPlanes, two, &a);
    s.Compute(Routine::kPlanes, one, &b);
    s.Compute(Routine::kIndependent, one, &single);
    double differs = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            EXPECT_LT(Modulus(a.Tf[i][j] - b.Tf[i][j]), 1e-15);
            EXPECT_LT(Modulus(a.Rf[i][j] - b.Rf[i][j]), 1e-15);
            EXPECT_LT(Modulus(a.Rb[i][j] - b.Rb[i][j]), 1e-15);
            EXPECT_LT(Modulus(a.Tb[i][j] - b.Tb[i][j]), 1e-15);
            differs = std::max(differs, Modulus(b.Rf[i][j] - single.Rf[i][j]));
        }
    EXPECT_GT(differs, 1e-12); // the plane is more than its single scattering
}

// Without the volume correction every scattered amplitude carries the z
// component kz' of its outgoing wave vector (signed as the wave travels).
TEST(SlabRoutines, VolumeCorrectionOffMultipliesByTheOutgoingKz) {
    for (Routine routine : kRoutines)
        for (bool back : {false, true}) {
            SCOPED_TRACE(Name(routine));
            SlabCase s;
            if (back) s.k[2] = -s.k[2];
            CScatteringFactorAtom atom(Complex(20.0, -2.0));
            CSlab slab;
            AddAtomToSlab(slab, &atom, Vec3{0.4, 0.1, 0.2});
            if (routine == Routine::kPlanes) AddAtomToSlab(slab, &atom, Vec3{1.0, 0.6, -0.3});
            CScatterMatrix on(6), off(6);
            s.Compute(routine, slab, &on, true);
            s.Compute(routine, slab, &off, false);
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
                        EXPECT_LT(Modulus((off.Tb[i][j] - unit) + kz * (on.Tb[i][j] - unit)),
                                  1e-15);
                    }
            }
        }
}

TEST(SlabRoutines, LayerValueReachesTheAtomsOutsideTheInteratomicRoutine) {
    for (Routine routine : kRoutines) {
        SlabCase s;
        CScatteringFactorFunctionAtom atom([](double, double w) { return Vec2{10.0 * w, 1.0}; });
        CSlab slab;
        AddAtomToSlab(slab, &atom, Vec3{});
        CScatterMatrix a(6), b(6);
        s.Compute(routine, slab, &a, true, 1.0);
        s.Compute(routine, slab, &b, true, 2.0);
        if (routine == Routine::kInteratomic)
            EXPECT_EQ(a.Rf[1][1], b.Rf[1][1]);
        else
            EXPECT_GT(Modulus(a.Rf[1][1] - b.Rf[1][1]), 1e-6) << Name(routine);
    }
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
    for (Routine routine : {Routine::kIndependent, Routine::kPlanes})
        EXPECT_ERROR(s.Compute(routine, slab, &m),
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
    for (Routine routine : kRoutines) {
        SCOPED_TRACE(Name(routine));
        const bool interatomic = routine == Routine::kInteratomic;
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
                s.Compute(routine, *slab, &alone);
                s.Compute(routine, *slab, &withShared, true, 1.0, &shared);
                ExpectSameBits(withShared, alone, "slab");
            }
            waves += step.newWaves ? 1 : 0;
            lattices += interatomic && step.newLattice ? 1 : 0;
            EXPECT_EQ(shared.WaveComputations(), waves);
            EXPECT_EQ(shared.LatticeComputations(), lattices);
        }
    }
}

// A plane (atoms of one height) is its single scattering S turned into
// (I + S/2)(I - S/2)^-1, whether the routine solves it in the waves or in
// the multipoles of its atoms: both against SolvePlane on the single
// scattering of the independent routine, for one to 13 beams, one or two
// atoms (scalar and magnetic), LMAX 1 and 2.
TEST(SlabRoutines, PlaneInWavesOrAtomsIsTheSolvedSingleScattering) {
    CScatteringFactorAtom scalar(Complex(26.0, -3.5));
    CMagneticAtom magnetic(Complex(-10.0, -30.0), Complex(5.0, -10.0), 0.7, 1.2);
    int atomSpace = 0, waveSpace = 0;
    for (double radius : {0.0, 2.5, 4.5})
        for (int atoms : {1, 2})
            for (int lmax : {1, 2}) {
                SlabCase s;
                s.lattice.SetLattice({3.0, 0.0}, {0.0, 3.2}, 3.0);
                if (radius > 0.0) s.lattice.SetRadius(radius);
                const int n = 2 * s.lattice.N;
                CSlab slab;
                AddAtomToSlab(slab, &scalar, Vec3{0.2, 0.1, 0.3});
                if (atoms == 2) AddAtomToSlab(slab, &magnetic, Vec3{1.4, 1.1, 0.3});
                (PlaneInAtomSpace(atoms, false, lmax, s.lattice.N) ? atomSpace : waveSpace)++;
                CScatterMatrix planes(n), single(n);
                ComputeSlabPlanes(lmax, slab, 1.0, Complex(4.05), s.k, s.lattice, true, &planes);
                ComputeSlabIndependent(lmax, slab, 1.0, Complex(4.05), s.k, s.lattice, true,
                                       &single);
                for (int i = 0; i < n; ++i) {
                    single.Tf[i][i] -= Complex(1.0);
                    single.Tb[i][i] -= Complex(1.0);
                }
                CPlaneWork work;
                SolvePlane(&single, &work);
                const ComplexMatrix a[4] = {planes.Tf, planes.Rf, planes.Rb, planes.Tb};
                const ComplexMatrix b[4] = {single.Tf, single.Rf, single.Rb, single.Tb};
                for (int m = 0; m < 4; ++m)
                    for (int i = 0; i < n; ++i)
                        for (int j = 0; j < n; ++j)
                            EXPECT_LT(Modulus(a[m][i][j] - b[m][i][j]), 1e-14)
                                << s.lattice.N << " beams, " << atoms << " atoms, lmax " << lmax
                                << ", matrix " << m << " element " << i << "," << j;
            }
    EXPECT_GT(atomSpace, 0);
    EXPECT_GT(waveSpace, 0);
}
