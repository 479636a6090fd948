// Beam wave vectors, reference-plane shifts, pairing in its three modes and
// repetition by doubling.
#include "engine/ScatterMatrix.h"

#include "PieceTestHelpers.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <complex>
#include <limits>

using namespace tessarin;

namespace {

using namespace piece_test;
using C = std::complex<double>;

const double kZSigns[] = {1.0, -1.0};

// Independent normal component: sqrt(k0^2 - kx^2 - ky^2) with Im >= 0.
C ForwardKz(double k0, double kx, double ky) {
    C kz = std::sqrt(C(k0 * k0 - kx * kx - ky * ky, 0.0));
    return kz.imag() < 0 ? -kz : kz;
}

// ===== Beam wave vectors =====

TEST(BeamWaveVectors, ComponentsAndSignOfKz) {
    for (double zSign : kZSigns) {
        BeamWaveVectors beams = FourBeams(zSign);
        ASSERT_EQ(4, beams.Count());
        const double gx[4] = {0.0, 1.0, -1.5, 3.0}, gy[4] = {0.0, 0.0, 0.5, 0.0};
        for (int b = 0; b < 4; ++b) {
            double kx = 0.3 + gx[b], ky = 0.1 + gy[b];
            EXPECT_EQ(Complex(kx), beams.Kx(b));
            EXPECT_EQ(Complex(ky), beams.Ky(b));
            C kz = ForwardKz(2.0, kx, ky);
            EXPECT_NEAR(zSign * kz.real(), beams.Kz(b).re, 1e-15) << b;
            EXPECT_NEAR(zSign * kz.imag(), beams.Kz(b).im, 1e-15) << b;
            EXPECT_NEAR(kz.real(), beams.KzForward(b).re, 1e-15) << b;
            EXPECT_NEAR(kz.imag(), beams.KzForward(b).im, 1e-15) << b;
        }
        EXPECT_GT(beams.KzForward(3).im, 0.0); // the evanescent beam
        EXPECT_EQ(0.0, beams.KzForward(3).re);
    }
}

// ===== Reference planes =====

TEST(ShiftReferencePlanes, EmptyPieceTransmitsPropagationPhase) {
    struct Shift {
        double a, b;
    } shifts[] = {{0.0, 0.0}, {1.5, 0.0}, {0.0, 2.0}, {0.7, 1.1}};
    for (double zSign : kZSigns)
        for (const Shift& s : shifts) {
            BeamWaveVectors beams = FourBeams(zSign);
            CScatterMatrix p(8);
            p.SetIdentity();
            p.frontOffset = 0.25;
            ShiftReferencePlanes(&p, Vec3{5.0, -3.0, s.a}, Vec3{9.0, 1.0, s.b}, beams);
            EXPECT_DOUBLE_EQ(0.25 + s.a, p.frontOffset);
            EXPECT_DOUBLE_EQ(s.b, p.backOffset);
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    C expected = 0.0;
                    if (i == j) {
                        int b = i / 2;
                        C kz = ForwardKz(2.0, beams.Kx(b).re, beams.Ky(b).re);
                        expected = std::exp(C(0, 1) * kz * (s.a + s.b));
                    }
                    for (ComplexMatrix t : {p.Tf, p.Tb})
                        EXPECT_LT(std::abs(C(t[i][j].re, t[i][j].im) - expected), 1e-14)
                            << i << " " << j << " a=" << s.a << " b=" << s.b;
                    EXPECT_EQ(Complex(), p.Rf[i][j]);
                    EXPECT_EQ(Complex(), p.Rb[i][j]);
                }
            // The evanescent beam decays, the propagating ones keep their modulus.
            EXPECT_NEAR(std::exp(-beams.KzForward(3).im * (s.a + s.b)), Modulus(p.Tf[6][6]), 1e-15);
            EXPECT_NEAR(1.0, Modulus(p.Tf[2][2]), 1e-15);
        }
}

// Moving the planes of a piece outward is the same as putting empty gaps in
// front of and behind it: this fixes which beam's kz goes with rows and
// which with columns in each of the four matrices.
TEST(ShiftReferencePlanes, EqualsPairingWithEmptyGaps) {
    const double a = 0.8, b = 1.7;
    for (double zSign : kZSigns) {
        BeamWaveVectors beams = FourBeams(zSign);
        CScatterMatrix gapFront(8), gapBack(8);
        gapFront.SetIdentity();
        gapBack.SetIdentity();
        ShiftReferencePlanes(&gapFront, Vec3{0, 0, a}, Vec3{}, beams);
        ShiftReferencePlanes(&gapBack, Vec3{}, Vec3{0, 0, b}, beams);

        CScatterMatrix piece = RandomPiece(8, 11);
        CScatterMatrix stack(gapFront);
        PAIR(&stack, piece, beams);
        PAIR(&stack, gapBack, beams);

        ShiftReferencePlanes(&piece, Vec3{0, 0, a}, Vec3{0, 0, b}, beams);
        EXPECT_LT(MaxDifference(stack, piece), 1e-14);
    }
}

// ===== Pairing =====

CScatterMatrix Paired(const CScatterMatrix& a, const CScatterMatrix& b,
                      const BeamWaveVectors& beams, CPairMode mode = CPairMode()) {
    CScatterMatrix result(a);
    PAIR(&result, b, beams, mode);
    return result;
}

CPairMode Mode(EScattering scattering, EMatrixProduct product = EMatrixProduct::kFull) {
    return CPairMode{scattering, product};
}

int Number(EScattering scattering) {
    return static_cast<int>(scattering);
}

constexpr EScattering kKinematic = EScattering::kKinematic, kNone = EScattering::kNone,
                      kLayer = EScattering::kLayer, kInteratomic = EScattering::kInteratomic;

TEST(PAIR, NeutralPieceLeavesPartnerUnchanged) {
    BeamWaveVectors beams = FourBeams(1.0);
    // Identity for the modes with transmission products, zero for the sum.
    for (EScattering mode : {kKinematic, kNone, kLayer, kInteratomic}) {
        CScatterMatrix neutral(8);
        if (mode == kKinematic)
            neutral.Zero();
        else
            neutral.SetIdentity();
        CScatterMatrix piece = RandomPiece(8, 5);
        piece.frontOffset = 0.0;
        piece.backOffset = 0.0;
        EXPECT_LT(MaxDifference(piece, Paired(neutral, piece, beams, Mode(mode))), 1e-15)
            << Number(mode);
        EXPECT_LT(MaxDifference(piece, Paired(piece, neutral, beams, Mode(mode))), 1e-15)
            << Number(mode);
    }
}

TEST(PAIR, AssociativeInFullAndSinglePassModes) {
    for (EScattering mode : {kNone, kLayer}) {
        BeamWaveVectors beams = FourBeams(1.0);
        CScatterMatrix a = RandomPiece(8, 1), b = RandomPiece(8, 2), c = RandomPiece(8, 3);
        CScatterMatrix left = Paired(Paired(a, b, beams, Mode(mode)), c, beams, Mode(mode));
        CScatterMatrix right = Paired(a, Paired(b, c, beams, Mode(mode)), beams, Mode(mode));
        EXPECT_LT(MaxDifference(left, right), 1e-13) << Number(mode);
    }
}

// Kinematic pieces placed by their offsets: grouping must not matter, and the
// stack's back offset is the sum of the pieces' thicknesses.
TEST(PAIR, KinematicModeKeepsPhasesConsistent) {
    for (double zSign : kZSigns) {
        BeamWaveVectors beams = FourBeams(zSign);
        CScatterMatrix p[3] = {RandomPiece(8, 21), RandomPiece(8, 22), RandomPiece(8, 23)};
        const double thickness[3] = {1.2, 0.5, 2.1};
        for (int i = 0; i < 3; ++i)
            ShiftReferencePlanes(&p[i], Vec3{0, 0, thickness[i] / 2}, Vec3{0, 0, thickness[i] / 2},
                                 beams);
        const CPairMode k = Mode(kKinematic);
        CScatterMatrix left = Paired(Paired(p[0], p[1], beams, k), p[2], beams, k);
        CScatterMatrix right = Paired(p[0], Paired(p[1], p[2], beams, k), beams, k);
        EXPECT_LT(MaxDifference(left, right), 1e-13);
        EXPECT_DOUBLE_EQ(0.6, left.frontOffset);
        EXPECT_DOUBLE_EQ(0.6 + 0.5 + 2.1, left.backOffset);
    }
}

// Two empty gaps d1, d2 in the kinematic mode: each carries the unscattered
// wave once, both arrive at the back with the phase of the whole thickness.
TEST(PAIR, KinematicGapsAddUnscatteredWavesInPhase) {
    BeamWaveVectors beams = FourBeams(1.0);
    const double d1 = 1.3, d2 = 0.4;
    CScatterMatrix g1(8), g2(8);
    g1.SetIdentity();
    g2.SetIdentity();
    ShiftReferencePlanes(&g1, Vec3{0, 0, d1 / 2}, Vec3{0, 0, d1 / 2}, beams);
    ShiftReferencePlanes(&g2, Vec3{0, 0, d2 / 2}, Vec3{0, 0, d2 / 2}, beams);
    CScatterMatrix sum = Paired(g1, g2, beams, Mode(kKinematic));
    for (int i = 0; i < 8; ++i) {
        C kz(beams.KzForward(i / 2).re, beams.KzForward(i / 2).im);
        C expected = 2.0 * std::exp(C(0, 1) * kz * (d1 + d2));
        EXPECT_LT(std::abs(C(sum.Tf[i][i].re, sum.Tf[i][i].im) - expected), 1e-14) << i;
        EXPECT_LT(std::abs(C(sum.Tb[i][i].re, sum.Tb[i][i].im) - expected), 1e-14) << i;
    }
}

TEST(PAIR, DiagonalProductEqualsFullProductOnDiagonalInput) {
    BeamWaveVectors beams = FourBeams(1.0);
    Random random(7);
    CScatterMatrix a(8), b(8);
    for (CScatterMatrix* p : {&a, &b}) {
        for (ComplexMatrix m : {p->Tf, p->Rb, p->Rf, p->Tb})
            for (int i = 0; i < 8; ++i)
                m[i][i] = random.NextComplex(1.0);
    }
    CScatterMatrix full = Paired(a, b, beams, Mode(kNone));
    CScatterMatrix diagonal = Paired(a, b, beams, Mode(kNone, EMatrixProduct::kDiagonal));
    // The same products, but at N = 8 the full one runs in the library's
    // kernel, which on CPUs with fused multiply-add rounds each complex
    // product once instead of twice: the two agree to a few units of the last
    // place of the largest element, not bit for bit.
    EXPECT_LE(RelativeDifference(full, diagonal), 8 * std::numeric_limits<double>::epsilon());
}

// M.BLAS always takes the library's kernels, M.FULL the fastest for the
// size (closed form at N = 2, hand-written loops at N = 4, the library from
// N = 6 on): equal up to rounding in both modes with full products.
TEST(PAIR, BlasAccuracyAgreesWithFull) {
    BeamWaveVectors beams = FourBeams(1.0);
    for (int n : {2, 4, 8})
        for (EScattering mode : {kNone, kLayer}) {
            CScatterMatrix a = RandomPiece(n, 31), b = RandomPiece(n, 32);
            CScatterMatrix full = Paired(a, b, beams, Mode(mode));
            EXPECT_LT(MaxDifference(full, Paired(a, b, beams, Mode(mode, EMatrixProduct::kBlas))),
                      1e-14)
                << "N " << n << ", mode " << Number(mode);
        }
}

// Bit for bit: the same kernels on the same numbers in one process; only
// the aliasing differs, and reading a piece while writing it would change
// the numbers, not their last bits.
TEST(PAIR, PairingWithItselfEqualsPairingWithACopy) {
    BeamWaveVectors beams = FourBeams(-1.0);
    for (EScattering mode : {kKinematic, kNone, kLayer}) {
        CScatterMatrix a = RandomPiece(8, 41);
        a.frontOffset = 0.3;
        a.backOffset = 0.9;
        CScatterMatrix copy(a);
        CScatterMatrix expected = Paired(a, copy, beams, Mode(mode));
        PAIR(&a, a, beams, Mode(mode));
        EXPECT_EQ(0.0, MaxDifference(expected, a)) << Number(mode);
        EXPECT_EQ(expected.backOffset, a.backOffset);
    }
}

TEST(PAIR, MismatchedDimensionsAreAnError) {
    BeamWaveVectors beams = FourBeams(1.0);
    for (EScattering mode : {kKinematic, kNone, kLayer}) {
        CScatterMatrix a = RandomPiece(8, 1);
        CScatterMatrix b = RandomPiece(6, 2);
        EXPECT_ERROR(PAIR(&a, b, beams, Mode(mode)), "^Error in PAIR: Dimensions do not match\\.$")
            << Number(mode);
    }
}

// ===== Repetition =====

TEST(Repeat, EqualsSuccessivePairings) {
    for (EScattering mode : {kKinematic, kNone, kLayer}) {
        BeamWaveVectors beams = FourBeams(1.0);
        CScatterMatrix piece = RandomPiece(8, 51);
        ShiftReferencePlanes(&piece, Vec3{0, 0, 0.35}, Vec3{0, 0, 0.35}, beams);
        // Keep the multiple-reflection series well inside convergence.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                piece.Rf[i][j] *= 0.5;
                piece.Rb[i][j] *= 0.5;
            }
        CScatterMatrix sequential(piece);
        for (int n = 1; n <= 9; ++n) {
            if (n > 1) PAIR(&sequential, piece, beams, Mode(mode));
            CScatterMatrix repeated(piece);
            Repeat(&repeated, n, beams, Mode(mode));
            EXPECT_LT(MaxDifference(sequential, repeated), 1e-12)
                << "mode " << Number(mode) << " n " << n;
            EXPECT_NEAR(sequential.frontOffset, repeated.frontOffset, 1e-14);
            EXPECT_NEAR(sequential.backOffset, repeated.backOffset, 1e-14);
        }
        for (int n : {0, -3}) {
            CScatterMatrix unchanged(piece);
            Repeat(&unchanged, n, beams, Mode(mode));
            EXPECT_EQ(0.0, MaxDifference(piece, unchanged));
        }
    }
}

} // namespace
