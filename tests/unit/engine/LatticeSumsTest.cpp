// XMAT: matrix shapes, the assembly from the lattice sums and its failures.
#include "engine/LatticeSums.h"

#include "base/Constants.h"
#include "engine/WaveFunctions.h"

#include "support/CollectedMessages.h"
#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tessarin;

namespace {

const Vec2 kA1{3.0, 0.0}, kA2{1.0, 2.8};

// A matrix larger than needed, filled with a marker, to see what XMAT writes.
struct MarkedMatrix {
    static constexpr int kSize = 40;
    ComplexMatrix m = AllocComplexMatrix(kSize, kSize);
    MarkedMatrix() {
        for (int i = 0; i < kSize; ++i)
            for (int j = 0; j < kSize; ++j)
                m[i][j] = Complex(77.0, 77.0);
    }
    ~MarkedMatrix() { FreeComplexMatrix(m); }
};

TEST(XMAT, MatrixSizesFollowLmax) {
    for (int lmax : {1, 3, 7}) {
        std::vector<double> elm(constants::kElmTableSize);
        FillElmTable(elm.data(), lmax);
        MarkedMatrix odd, even;
        XMAT(odd.m, even.m, lmax, Complex(2.0, 0.1), Vec2{0.3, 0.1}, kA1, kA2, elm.data(), {});
        const int nOdd = lmax * (lmax + 1) / 2, nEven = (lmax + 1) * (lmax + 2) / 2;
        for (int i = 0; i < MarkedMatrix::kSize; ++i)
            for (int j = 0; j < MarkedMatrix::kSize; ++j) {
                EXPECT_EQ(i < nOdd && j < nOdd, odd.m[i][j] != Complex(77.0, 77.0)) << i << j;
                EXPECT_EQ(i < nEven && j < nEven, even.m[i][j] != Complex(77.0, 77.0)) << i << j;
            }
    }
}

TEST(XMAT, AllZeroTableGivesNegativeIdentity) {
    std::vector<double> elm(constants::kElmTableSize, 0.0);
    MarkedMatrix odd, even;
    XMAT(odd.m, even.m, 2, Complex(2.0, 0.1), Vec2{0.3, 0.1}, kA1, kA2, elm.data(), {});
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            Complex expected(i == j ? -1.0 : 0.0);
            if (i < 3 && j < 3) {
                EXPECT_EQ(expected, odd.m[i][j]);
            }
            EXPECT_EQ(expected, even.m[i][j]);
        }
}

// Atoms far apart in a strongly absorbing medium (e^{-Im kappa a} ~ 1e-13)
// do not see each other: the lattice sums keep only the regular R = 0 term,
// which the "- delta" removes, so X vanishes for every multipole (up to the
// rounding: the self term cancels reciprocal terms of size e^alpha = 5e5).
TEST(XMAT, VanishesForDistantAtomsInAbsorbingMedium) {
    const int lmax = 4;
    std::vector<double> elm(constants::kElmTableSize);
    FillElmTable(elm.data(), lmax);
    MarkedMatrix odd, even;
    CCollectedMessages warnings;
    XMAT(odd.m, even.m, lmax, Complex(2.0, 1.4), Vec2{0.3, 0.1}, Vec2{22.0, 0.0}, Vec2{0.0, 22.0},
         elm.data(), warnings.Handler());
    EXPECT_EQ("", warnings.text);
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
            if (i < 10 && j < 10) {
                EXPECT_LT(Modulus(odd.m[i][j]), 1e-7) << i << " " << j;
            }
            EXPECT_LT(Modulus(even.m[i][j]), 1e-7) << i << " " << j;
        }
}

// Neighbours in an absorbing medium do interact.
TEST(XMAT, NearNeighboursInteract) {
    const int lmax = 2;
    std::vector<double> elm(constants::kElmTableSize);
    FillElmTable(elm.data(), lmax);
    MarkedMatrix odd, even;
    XMAT(odd.m, even.m, lmax, Complex(2.0, 0.1), Vec2{0.3, 0.1}, kA1, kA2, elm.data(), {});
    EXPECT_GT(Modulus(even.m[0][0]), 1e-2);
    EXPECT_GT(Modulus(odd.m[0][0]), 1e-2);
}

TEST(XMAT, LmaxAboveSevenIsAnError) {
    std::vector<double> elm(constants::kElmTableSize, 0.0);
    MarkedMatrix odd, even;
    EXPECT_ERROR(XMAT(odd.m, even.m, 8, Complex(2.0, 0.1), Vec2{}, kA1, kA2, elm.data(), {}),
                 "^FROM XMAT: LMAX > 7$");
}

TEST(XMAT, BeamAtGrazingEmergenceIsAnError) {
    std::vector<double> elm(constants::kElmTableSize, 0.0);
    MarkedMatrix odd, even;
    // |k| equals the real wave number: the specular beam runs along the surface.
    EXPECT_ERROR(XMAT(odd.m, even.m, 1, Complex(2.0), Vec2{1.2, 1.6}, kA1, kA2, elm.data(), {}),
                 "^FATAL ERROR\n$");
}

// The sums run to the cut-off their Gaussian factors imply, however many
// shells that takes (here about 60 reciprocal shells); only a wave number
// whose Gaussian factors do not decay (Re kappa^2 <= 0) cannot be bounded
// and is reported, with the number of shells used.
TEST(KambeLatticeSums, ReportsOnlySumsThatCannotConverge) {
    struct Case {
        Complex kappa;
        const char* message;
    };
    const Case cases[] = {
        {Complex(30.0, 0.0), ""},
        {Complex(1.0, 1.2), "**DLM1 S NOT COONVERGED BY N1=30\nS not converged by N1 30\n"},
    };
    for (const Case& c : cases) {
        std::vector<Complex> d(LatticeSumCount(1));
        CCollectedMessages warnings;
        testing::internal::CaptureStderr();
        KambeLatticeSums(d.data(), 1, c.kappa, Vec2{0.3, 0.1}, Vec2{12.0, 0.0}, Vec2{0.0, 12.0},
                         EwaldParameter(c.kappa, 144.0), warnings.Handler());
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the library prints nothing";
        EXPECT_EQ(c.message, warnings.text) << c.kappa.re;
    }
}

} // namespace
