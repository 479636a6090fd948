// Whole films built with M.FULL and M.BLAS against the same films built with
// the hand-written pairing of earlier versions (matrix accuracy -1): stack
// matrices and intensities, for one beam (closed form), two beams
// (hand-written loops) and more (the library), with scalar and magnetic
// atoms, homogeneous layers, and the pairing modes with full products.
#include "physics/engine_stack/FilmFixture.h"
#include "unit/engine/PieceTestHelpers.h"

#include "atoms/TensorAtoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tessarin;

using namespace film;
using piece_test::RelativeDifference;

namespace {

struct Case {
    const char* name;
    int lmax;
    double radius; // 1/Angstrom; 0: the specular beam, -1: with the beam (1, 0)
    int ms;        // MS constant value
    bool magnetic;
    const char* structure;
    double glancing[3];  // degrees
    double tolerance[2]; // relative, for M.FULL and for M.BLAS
};

void Prepare(Film& f, const Case& c) {
    if (c.radius > 0.0) f.sim.lattice.SetRadius(c.radius);
    if (c.radius < 0.0) f.sim.lattice.AddBeam(1, 0);
    f.sim.multipleScattering = c.ms;
    CAtom* heavy =
        c.magnetic ? f.Keep(new CMagneticAtom(Complex(20.0, -6.0), Complex(0.3, -1.2), 1.1, 0.4))
                   : f.Atom(26.0, 3.5);
    f.Plane(3.0, heavy);
    f.Slab(2.0, {{f.Atom(8.0, 0.1), Vec3{1.5, 1.5, 0.0}}});
    f.Hom("A", "10*(0)");
    f.Hom("B", "10*(1)");
    f.Structure(c.structure);
}

} // namespace

// Where both sides use the same arithmetic up to rounding (one beam: closed
// form against the earlier LU; two beams with M.FULL: the same LU; the
// single-pass mode: no LU) they agree to rounding.  Otherwise
// I - A.Rb B.Rf has couplings at or below 1e-10 that the earlier LU counts
// as zero while the library eliminates them; over the pairings of a film
// this makes up to a few 1e-10 relative (measured: 3e-10 at 2 beams, 1e-12
// at 5, 2.5e-11 at 13, 1e-10 at 29).  The library's results are the
// accurate ones: physics/engine/PairingTest checks them against the series
// of multiple reflections.
TEST(MatrixAccuracy, FullAndBlasAgreeWithTheEarlierPairing) {
    const double kRounding = 1e-12, kDropped = 1e-9;
    const Case cases[] = {
        {"specular multilayer",
         1,
         0.0,
         kMsLayer,
         false,
         "10*(A,B)",
         {0.3, 1.0, 3.0},
         {kRounding, kRounding}},
        {"magnetic, one beam",
         1,
         0.0,
         kMsLayer,
         true,
         "3*(A,B),30*(0,1)",
         {0.5, 8.0, 30.0},
         {kRounding, kRounding}},
        {"magnetic, two beams",
         2,
         -1.0,
         kMsLayer,
         true,
         "8*(0,1)",
         {10.0, 25.0, 40.0},
         {kRounding, kDropped}},
        {"magnetic, single pass",
         2,
         3.0,
         kMsNone,
         true,
         "8*(0,1)",
         {10.0, 25.0, 40.0},
         {kRounding, kRounding}},
        {"magnetic", 2, 2.1, kMsLayer, true, "8*(0,1)", {10.0, 25.0, 40.0}, {kDropped, kDropped}},
        {"scalar", 2, 4.2, kMsLayer, false, "20*(0,1)", {10.0, 15.0, 20.0}, {kDropped, kDropped}},
        {"interatomic",
         2,
         4.2,
         kMsInteratomic,
         true,
         "5*(0,1)",
         {12.0, 16.0, 19.0},
         {kDropped, kDropped}},
        {"homogeneous and slabs",
         1,
         6.3,
         kMsLayer,
         false,
         "A,12*(0,1)",
         {11.0, 22.0, 44.0},
         {kDropped, kDropped}},
    };
    for (const Case& c : cases)
        for (double glancing : c.glancing) {
            Film f(3.0, 8000.0, c.lmax);
            Prepare(f, c);
            f.Glancing(glancing, false, 7.0);
            f.sim.matrixAccuracy = kMatrixReference;
            const auto reference = f.Run();
            const std::vector<double> rReference(f.sim.reflected.begin(), f.sim.reflected.end());
            for (int accuracy : {kMatrixFull, kMatrixBlas}) {
                f.sim.matrixAccuracy = accuracy;
                const auto stack = f.Run();
                const std::string where =
                    std::string(c.name) + ", " + std::to_string(f.sim.lattice.N) + " beams, M " +
                    std::to_string(accuracy) + ", " + std::to_string(glancing) + " degrees";
                EXPECT_LT(RelativeDifference(*stack, *reference),
                          c.tolerance[accuracy == kMatrixBlas])
                    << where;
                const double rMax = *std::max_element(rReference.begin(), rReference.end());
                ASSERT_GT(rMax, 0.0) << where;
                for (size_t b = 0; b < rReference.size(); ++b)
                    EXPECT_LE(std::fabs(f.sim.reflected[b] - rReference[b]),
                              c.tolerance[accuracy == kMatrixBlas] * rMax)
                        << where << ", beam " << b;
            }
        }
}
