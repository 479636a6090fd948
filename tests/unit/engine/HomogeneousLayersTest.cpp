// HOSLAB limits, the interface profile, the interface slicing and the kept
// averages of homogeneous texts.
#include "physics/engine_stack/FilmFixture.h"

#include "engine/HomogeneousLayers.h"
#include "engine/Model.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

using namespace tessarin;

using namespace film;

namespace {

const Complex kBeams[] = {Complex(0.0, 0.0), Complex(1.2, -0.4), Complex(5.0, 0.0)};

} // namespace

TEST(HOSLAB, EqualMediaTransmitWithThePropagationPhase) {
    const Complex kappa(4.0, 0.01);
    CScatterMatrix m(6);
    HOSLAB(3, kappa, kappa, kappa, 0.5, 0.2, kBeams, 7.0, &m);
    for (int b = 0; b < 3; ++b) {
        const double qx = 0.5 + kBeams[b].re, qy = 0.2 + kBeams[b].im;
        const Complex kz = ComplexSqrt(kappa * kappa - Complex(qx * qx + qy * qy));
        for (int p = 0; p < 2; ++p) {
            const int i = 2 * b + p;
            EXPECT_LT(Modulus(m.Tf[i][i] - ExpI(7.0 * kz)), 1e-14);
            EXPECT_LT(Modulus(m.Tb[i][i] - ExpI(7.0 * kz)), 1e-14);
            EXPECT_LT(Modulus(m.Rf[i][i]), 1e-15);
            EXPECT_LT(Modulus(m.Rb[i][i]), 1e-15);
        }
    }
    EXPECT_EQ(m.Tf[0][1], Complex());
    EXPECT_EQ(m.Tf[0][2], Complex());
}

TEST(HOSLAB, ZeroThicknessBetweenEqualOuterMediaIsTheIdentity) {
    CScatterMatrix m(6);
    HOSLAB(3, Complex(4.0), Complex(3.9, 0.2), Complex(4.0), 0.5, 0.2, kBeams, 0.0, &m);
    for (int i = 0; i < 6; ++i) {
        EXPECT_LT(Modulus(m.Tf[i][i] - Complex(1.0)), 1e-14) << i;
        EXPECT_LT(Modulus(m.Rf[i][i]), 1e-14) << i;
    }
}

TEST(HOSLAB, VanishingDenominatorIsAnError) {
    // A beam at exact grazing emergence in equal media: kz = 0 everywhere.
    const Complex g[] = {Complex(0.0)};
    CScatterMatrix m(2);
    EXPECT_ERROR(HOSLAB(1, Complex(4.0), Complex(4.0), Complex(4.0), 4.0, 0.0, g, 1.0, &m),
                 "^Stop, FATAL ERROR IN HOSLAB$");
}

TEST(InterfaceProfile, StepAndErrorFunction) {
    EXPECT_EQ(InterfaceProfile(-1.0, 0.0), 0.0);
    EXPECT_EQ(InterfaceProfile(1e-300, 0.0), 1.0);
    EXPECT_EQ(InterfaceProfile(0.0, 0.0), 0.5); // the mean of the two media
    EXPECT_DOUBLE_EQ(InterfaceProfile(2.0, 2.0), 0.5 * (1.0 + std::erf(1.0 / std::sqrt(2.0))));
    EXPECT_DOUBLE_EQ(InterfaceProfile(-2.0, -2.0), InterfaceProfile(-2.0, 2.0));
}

TEST(RoughInterfaceLayer, NoSlicesIsTransparentAndOneSliceIsTheMeanMedium) {
    Film f;
    f.Plane(3.0, f.Atom(26.0, 3.5));
    f.Plane(2.0, f.Atom(8.0, 0.1));
    f.Interface("NONE", "0", "1", 10.0, 0, 2.0);
    f.Interface("ONE", "0", "1", 10.0, 1, 2.0);
    f.Glancing(0.5);
    f.Structure("NONE");
    const auto none = f.Run();
    EXPECT_EQ(none->Tf[1][1], Complex(1.0));
    EXPECT_EQ(none->Rf[1][1], Complex());
    f.Structure("ONE");
    const auto one = f.Run();
    const cplx eps = 0.5 * (Dielectric(cplx(26.0, -3.5), 1.0 / 27.0, f.K0()) +
                            Dielectric(cplx(8.0, -0.1), 1.0 / 18.0, f.K0()));
    cplx r, t;
    TransferMatrixFilm({{eps, 10.0}}, f.K0(), f.Q(), f.Kz(), false, &r, &t);
    EXPECT_LT(Rel(C(one->Rf[1][1]), r), 1e-10);
    EXPECT_LT(Rel(C(one->Tf[1][1]), t), 1e-10);
}

// Kept averages: reused for the same model, text and energy, computed anew
// for another energy, another model (even one frozen from the same state,
// or made where a freed one lived), for atoms calling script functions, and
// for models assembled by hand; a kept value is the fresh one bit for bit
// (in this process: keeping must not change the arithmetic).
TEST(AverageCache, ReusesOnlyForTheSameModelTextAndEnergy) {
    CSimulation sim;
    sim.LMAX = 1;
    sim.RefillCoefficientTable();
    sim.lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
    CScatteringFactorAtom heavy(Complex(26.0, -3.5));
    AddSlabs(sim, 1, 2.0);
    AddAtomToSlab(sim.slabs[0], &heavy, Vec3{});
    CLayerSpec hom;
    hom.kind = kLayerHomogeneous;
    hom.structure = MakeText("4*(0)");
    AddOrReplaceLayer(sim, "H", hom);
    CLayerSpec other = hom;
    other.structure = MakeText("0,0");
    AddOrReplaceLayer(sim, "G", other);

    CAverageCache cache;
    auto check = [&cache](const CModel& model, int layer, double k0, long computations) {
        Complex sum, fresh;
        double thickness = 0.0, freshThickness = 0.0;
        ASSERT_TRUE(cache.Sum(model, k0, model.layers[layer].structure, &sum, &thickness));
        ASSERT_TRUE(SumStructureScattering(model, k0, model.layers[layer].structure, &fresh,
                                           &freshThickness));
        EXPECT_EQ(sum, fresh);
        EXPECT_EQ(thickness, freshThickness);
        EXPECT_EQ(cache.Computations(), computations);
    };
    long n = 0;
    {
        const CModel model = FreezeModel(sim);
        check(model, 0, 4.0, ++n);
        check(model, 0, 4.0, n);   // kept
        check(model, 1, 4.0, ++n); // another text
        check(model, 1, 4.0, n);
        check(model, 0, 4.0 + 1e-12, ++n); // another energy
        // A copy is the same model, but its texts live elsewhere: kept by
        // their own address, never confused with the original's.
        const CModel copy = model;
        check(copy, 0, 4.0 + 1e-12, ++n);
        check(model, 0, 4.0 + 1e-12, n);
    }
    for (int i = 0; i < 3; ++i) {
        // A new model each time, perhaps where the last one lived.
        const CModel model = FreezeModel(sim);
        check(model, 0, 4.0, ++n);
    }
    CScatteringFactorFunctionAtom scripted([](double, double) { return Vec2{10.0, 1.0}; });
    AddAtomToSlab(sim.slabs[0], &scripted, Vec3{1.0, 1.0, 0.0});
    const CModel calling = FreezeModel(sim);
    ASSERT_TRUE(calling.callsFactorFunctions);
    check(calling, 0, 4.0, ++n);
    check(calling, 0, 4.0, ++n); // never kept
    CModel byHand = FreezeModel(sim);
    byHand.identity = nullptr;
    check(byHand, 0, 4.0, ++n);
    check(byHand, 0, 4.0, ++n);
}

// The Nevot-Croce factor D = exp(E) of a face never amplifies a reflection:
// the textbook exponent -2 kz_a kz_b sigma^2 where its real part is <= 0
// (a propagating wave on one side at least), its imaginary part alone where
// the wave is evanescent on both sides (the textbook factor would be
// exp(+2 |kz_a kz_b| sigma^2) there, 1e300 and more for sigma = 1000).
TEST(RoughFace, NevotCroceFactorNeverAmplifies) {
    const double k0 = 4.08; // 1/Angstrom (8 keV)
    const Complex vacuum(1.0), platinum(1.0 - 1.03e-4, 1.04e-5), silicon(1.0 - 1.52e-5, 3.5e-7);
    const struct {
        const char* face;
        Complex a, b;
        double qz;           // 1/Angstrom
        bool bothEvanescent; // below both critical angles
    } cases[] = {
        {"vacuum/Pt above the edge", vacuum, platinum, 0.2, false},
        {"vacuum/Pt below the edge", vacuum, platinum, 0.004, false},
        {"Pt/Si, Si propagating", platinum, silicon, 0.05, false},
        {"Pt/Si below both edges", platinum, silicon, 0.004, true},
        {"Si/Pt below both edges", silicon, platinum, 0.02, true},
    };
    for (const auto& c : cases)
        for (double sigma : {0.0, 5.0, 50.0, 1000.0, 1e4}) {
            SCOPED_TRACE(std::string(c.face) + ", sigma " + std::to_string(sigma));
            const double q2 = k0 * k0 - c.qz * c.qz / 4; // in-plane wave vector squared
            const Complex kzA = ComplexSqrt(k0 * k0 * c.a - Complex(q2));
            const Complex kzB = ComplexSqrt(k0 * k0 * c.b - Complex(q2));
            const Complex textbook = -2.0 * sigma * sigma * kzA * kzB;
            EXPECT_EQ(textbook.re > 0.0, c.bothEvanescent && sigma > 0.0);
            const Complex e = RoughnessExponent(kzA, kzB, sigma);
            ASSERT_TRUE(std::isfinite(e.re) && std::isfinite(e.im));
            EXPECT_LE(e.re, 0.0);         // |D| = exp(Re E) <= 1
            EXPECT_EQ(e.im, textbook.im); // the phase is the textbook one
            EXPECT_EQ(e.re, c.bothEvanescent ? 0.0 : textbook.re);
        }
}
