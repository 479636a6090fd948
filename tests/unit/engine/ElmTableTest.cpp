/*
 * Tests GauntIntegral, the integral of a product of three spherical harmonics, against a numerical
 * quadrature of closed-form harmonics for l up to 2, and checks known values and its error on
 * out-of-range indices. Quadrature tabulates the harmonics once and sums products over a theta-phi
 * grid. FillElmTable is checked for the number of entries it writes for each LMAX and for writing
 * nothing beyond that count.
 */
#include "base/Constants.h"
#include "engine/WaveFunctions.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace tessarin;

namespace {

using cd = std::complex<double>;
const double kPi = constants::kPi;

// Closed-form spherical harmonics for l <= 2 (Condon-Shortley phase).
cd Y(int l, int m, double theta, double phi) {
    double c = std::cos(theta), s = std::sin(theta);
    cd e = std::polar(1.0, m * phi);
    // l * 10 + |m| gives a distinct key for each pair with l and |m| at most 2, e.g. l = 2, m = -1
    // gives 21; the sign of m is handled inside each case.
    switch (l * 10 + std::abs(m)) {
    case 0:
        return 0.5 / std::sqrt(kPi);
    case 10:
        return std::sqrt(3 / (4 * kPi)) * c;
    case 11:
        // Odd positive m takes the Condon-Shortley factor -1 and negative m takes +1, so Y(1,-1) =
        // +sqrt(3/(8 pi)) sin(theta) e^{-i phi}.
        return (m > 0 ? -1.0 : 1.0) * std::sqrt(3 / (8 * kPi)) * s * e;
    case 20:
        return std::sqrt(5 / (16 * kPi)) * (3 * c * c - 1);
    case 21:
        return (m > 0 ? -1.0 : 1.0) * std::sqrt(15 / (8 * kPi)) * s * c * e;
    case 22:
        return std::sqrt(15 / (32 * kPi)) * s * s * e;
    }
    // Pairs outside l <= 2 have no closed form here and give zero.
    return 0.0;
}

// Integral of Y1 Y2 Y3 over the sphere: midpoint rule in theta, exact
// trapezoid rule in phi (the integrand is a trigonometric polynomial).  The
// harmonics are tabulated on the grid once, with the quadrature weight.
class Quadrature {
public:
    Quadrature() {
        for (int l = 0; l <= 2; ++l)
            for (int m = -l; m <= l; ++m) {
                // Index l*l + l + m packs (l, m) into 0 to 8: (0,0) is 0, (1,-1) is 1, (2,2) is 8,
                // which fits table_[9].
                std::vector<cd>& values = table_[l * l + l + m];
                for (int i = 0; i < kTheta; ++i) {
                    // Midpoints avoid the poles and carry no end weights.
                    double theta = (i + 0.5) * kPi / kTheta;
                    for (int j = 0; j < kPhi; ++j)
                        values.push_back(Y(l, m, theta, 2 * kPi * j / kPhi));
                }
            }
        // Each grid point gets the surface element sin(theta) dtheta dphi, which is built once and
        // shared by all products.
        for (int i = 0; i < kTheta; ++i)
            for (int j = 0; j < kPhi; ++j)
                weight_.push_back(std::sin((i + 0.5) * kPi / kTheta) * (kPi / kTheta) *
                                  (2 * kPi / kPhi));
    }

    // The harmonics are multiplied without conjugation, as in GauntIntegral, so the integral is
    // real and its imaginary part serves as a check on the tabulation.
    double operator()(int l1, int m1, int l2, int m2, int l3, int m3) const {
        const std::vector<cd>& a = table_[l1 * l1 + l1 + m1];
        const std::vector<cd>& b = table_[l2 * l2 + l2 + m2];
        const std::vector<cd>& c = table_[l3 * l3 + l3 + m3];
        cd sum = 0.0;
        for (size_t p = 0; p < weight_.size(); ++p)
            sum += a[p] * b[p] * c[p] * weight_[p];
        EXPECT_NEAR(sum.imag(), 0.0, 1e-9);
        return sum.real();
    }

private:
    // With 16 phi points the trapezoid rule is exact for e^{i m phi} with |m| < 16, and three
    // factors give |m1+m2+m3| <= 6; the theta grid sets the error at well below the 1e-6
    // tolerance.
    static constexpr int kTheta = 2000, kPhi = 16;
    std::vector<cd> table_[9];
    std::vector<double> weight_;
};

} // namespace

TEST(GauntIntegral, AgreesWithQuadratureOfClosedForms) {
    const Quadrature quadrature;
    for (int l1 = 0; l1 <= 2; ++l1)
        for (int l2 = 0; l2 <= 2; ++l2)
            for (int l3 = 0; l3 <= 2; ++l3)
                for (int m1 = -l1; m1 <= l1; ++m1)
                    for (int m2 = -l2; m2 <= l2; ++m2)
                        for (int m3 = -l3; m3 <= l3; ++m3)
                            EXPECT_NEAR(GauntIntegral(l1, m1, l2, m2, l3, m3, 2),
                                        quadrature(l1, m1, l2, m2, l3, m3), 1e-6)
                                << l1 << m1 << " " << l2 << m2 << " " << l3 << m3;
}

// The last argument is the LMAX that bounds the l values.
TEST(GauntIntegral, KnownValuesAndOrderOfChecks) {
    const double y00 = 1.0 / std::sqrt(constants::kFourPi);
    EXPECT_NEAR(GauntIntegral(1, 0, 1, 0, 0, 0, 1), y00, 1e-15);
    EXPECT_NEAR(GauntIntegral(0, 0, 0, 0, 0, 0, 0), y00, 1e-15);
    // The m test comes before the range check.
    EXPECT_EQ(GauntIntegral(9, 1, 0, 0, 0, 0, 1), 0.0);
    // Orthonormality at higher l: integral of Y(l,m) Y(l,-m) Y00 = (-1)^m / sqrt(4 pi).
    for (int l = 0; l <= 7; ++l)
        for (int m = -l; m <= l; ++m)
            EXPECT_NEAR(GauntIntegral(l, m, l, -m, 0, 0, 7), (m % 2 ? -y00 : y00), 1e-13)
                << l << " " << m;
}

TEST(GauntIntegral, OutOfRangeIndicesAreAnError) {
    // The first call has l = 3 over LMAX 1; the second has |m| = 2 over l = 1 with m summing to
    // zero, so the range check is reached.
    EXPECT_ERROR(GauntIntegral(3, 0, 2, 0, 1, 0, 1), "^Error\n$");
    EXPECT_ERROR(GauntIntegral(1, 2, 1, -2, 0, 0, 1), "^Error\n$");
    // A fault of the caller (the program has always written it on standard output).
    try {
        // The same call again, this time to inspect the error code of the CError thrown.
        GauntIntegral(3, 0, 2, 0, 1, 0, 1);
        ADD_FAILURE() << "no error";
    } catch (const CError& error) {
        EXPECT_EQ(error.Code(), ErrorCode::kProgramFault);
    }
}

TEST(FillElmTable, EntryCountsPerLmax) {
    const int expected[8] = {1, 13, 76, 284, 809, 1925, 4032, 7680};
    // The table is filled with a marker value and sized 64 past the largest entry count, so a
    // write beyond the returned count shows up as a changed marker.
    std::vector<double> table(constants::kElmTableSize + 64, 12345.0);
    for (int lmax = 0; lmax <= 7; ++lmax) {
        // Each LMAX starts from a freshly marked table, so marks left by an earlier run cannot
        // hide an overrun.
        std::fill(table.begin(), table.end(), 12345.0);
        EXPECT_EQ(FillElmTable(table.data(), lmax), expected[lmax]) << lmax;
        EXPECT_EQ(table[expected[lmax]], 12345.0) << "wrote past the end for LMAX " << lmax;
    }
    FillElmTable(table.data(), 0);
    // With LMAX 0 the one entry is sqrt(4 pi).
    EXPECT_NEAR(table[0], std::sqrt(constants::kFourPi), 1e-14);
}
