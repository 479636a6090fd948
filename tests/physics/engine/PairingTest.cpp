// Layer doubling against independent physics: lossless pieces combine into
// a lossless stack, the full pairing equals the series of multiple
// reflections between the pieces, and a repeated gap is one thick gap.
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"

#include "physics/engine_stack/FilmFixture.h"
#include "unit/engine/PieceTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using namespace tessarin;

namespace {

using namespace piece_test;
using C = std::complex<double>;

// A random unitary 2n x 2n matrix by Gram-Schmidt, split into the blocks of a
// piece: outgoing (front, back) = [[Rf, Tb], [Tf, Rb]] incoming (front, back).
// With flux-normalised amplitudes of propagating beams, unitarity is energy
// conservation.
CScatterMatrix LosslessPiece(int n, uint64_t seed) {
    Random random(seed);
    int size = 2 * n;
    std::vector<std::vector<C>> columns(size, std::vector<C>(size));
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            Complex z = random.NextComplex(1.0);
            columns[j][i] = C(z.re, z.im);
        }
        for (int k = 0; k < j; ++k) {
            C dot = 0.0;
            for (int i = 0; i < size; ++i)
                dot += std::conj(columns[k][i]) * columns[j][i];
            for (int i = 0; i < size; ++i)
                columns[j][i] -= dot * columns[k][i];
        }
        double norm = 0.0;
        for (int i = 0; i < size; ++i)
            norm += std::norm(columns[j][i]);
        for (int i = 0; i < size; ++i)
            columns[j][i] /= std::sqrt(norm);
    }
    CScatterMatrix p(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            auto at = [&](int row, int column) {
                C v = columns[column][row];
                return Complex(v.real(), v.imag());
            };
            p.Rf[i][j] = at(i, j);
            p.Tb[i][j] = at(i, n + j);
            p.Tf[i][j] = at(n + i, j);
            p.Rb[i][j] = at(n + i, n + j);
        }
    return p;
}

// Largest deviation of S^H S from the identity for the piece's S.
double Unitarity(const CScatterMatrix& p) {
    int n = p.N;
    auto s = [&](int row, int column) {
        ComplexMatrix block = (row < n) ? (column < n ? p.Rf : p.Tb) : (column < n ? p.Tf : p.Rb);
        Complex v = block[row % n][column % n];
        return C(v.re, v.im);
    };
    double worst = 0.0;
    for (int a = 0; a < 2 * n; ++a)
        for (int b = 0; b < 2 * n; ++b) {
            C sum = 0.0;
            for (int k = 0; k < 2 * n; ++k)
                sum += std::conj(s(k, a)) * s(k, b);
            worst = std::max(worst, std::abs(sum - (a == b ? 1.0 : 0.0)));
        }
    return worst;
}

TEST(Pairing, LosslessPiecesGiveALosslessStack) {
    BeamWaveVectors beams = FourBeams(1.0);
    CScatterMatrix a = LosslessPiece(6, 1), b = LosslessPiece(6, 2);
    ASSERT_LT(Unitarity(a), 1e-13);
    ASSERT_LT(Unitarity(b), 1e-13);
    PAIR(&a, b, beams);
    EXPECT_LT(Unitarity(a), 1e-12);
    Repeat(&b, 7, beams);
    EXPECT_LT(Unitarity(b), 1e-11);
}

// The pair A, B by the series of multiple reflections.
CScatterMatrix SeriesOfReflections(const CScatterMatrix& a, const CScatterMatrix& b) {
    const int n = a.N;
    ComplexMatrix product = AllocComplexMatrix(n, n), scratch = AllocComplexMatrix(n, n);
    ComplexMatrix roundA = AllocComplexMatrix(n, n), roundB = AllocComplexMatrix(n, n);
    MatMul(roundA, a.Rb, b.Rf, n); // front to back and back again, seen from A's back
    MatMul(roundB, b.Rf, a.Rb, n); // seen from B's front

    CScatterMatrix series(n);
    series.Zero();
    ComplexMatrix left = AllocComplexMatrix(n, n), right = AllocComplexMatrix(n, n);
    IdentityMatrix(left, n);  // (A.Rb B.Rf)^k
    IdentityMatrix(right, n); // (B.Rf A.Rb)^k
    for (int k = 0; k < 200; ++k) {
        MatMul(scratch, left, a.Tf, n); // (A.Rb B.Rf)^k A.Tf
        MatMul(product, b.Tf, scratch, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                series.Tf[i][j] += product[i][j];
        MatMul(product, b.Rf, scratch, n);
        MatMul(scratch, a.Tb, product, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                series.Rf[i][j] += scratch[i][j];
        MatMul(scratch, right, b.Tb, n); // (B.Rf A.Rb)^k B.Tb
        MatMul(product, a.Tb, scratch, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                series.Tb[i][j] += product[i][j];
        MatMul(product, a.Rb, scratch, n);
        MatMul(scratch, b.Tf, product, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                series.Rb[i][j] += scratch[i][j];
        MatMul(scratch, left, roundA, n);
        std::swap(left, scratch);
        MatMul(scratch, right, roundB, n);
        std::swap(right, scratch);
        double rest = 0.0; // size of the next terms' round trips
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                rest = std::max({rest, Modulus(left[i][j]), Modulus(right[i][j])});
        if (rest < 1e-20) break;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            series.Rf[i][j] += a.Rf[i][j];
            series.Rb[i][j] += b.Rb[i][j];
        }
    for (ComplexMatrix m : {product, scratch, roundA, roundB, left, right})
        FreeComplexMatrix(m);

    return series;
}

// Tf of A then B as the sum over k of B.Tf (A.Rb B.Rf)^k A.Tf, Rf as
// A.Rf + sum over k of A.Tb B.Rf (A.Rb B.Rf)^k A.Tf, and so on, summed term
// by term until the reflections have died out.  For every matrix accuracy
// (and so every kernel: closed form, hand-written, library, the earlier
// pairing) and several sizes.
TEST(Pairing, FullModeEqualsSeriesOfMultipleReflections) {
    BeamWaveVectors beams = FourBeams(1.0);
    for (int n : {2, 4, 8, 26})
        for (int accuracy : {-1, 0, 1, 2}) {
            CScatterMatrix a = RandomPiece(n, 61), b = RandomPiece(n, 62);
            // Reflections of about the same strength at every size.
            const double scale = std::min(1.0, std::sqrt(8.0 / n));
            for (CScatterMatrix* p : {&a, &b})
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        p->Rf[i][j] *= scale;
                        p->Rb[i][j] *= scale;
                    }
            CScatterMatrix series = SeriesOfReflections(a, b);
            PAIR(&a, b, beams, PairModeOfConstants(kMsLayer, accuracy));
            EXPECT_LT(MaxDifference(a, series), 1e-12) << "N " << n << ", M " << accuracy;
        }
}

// The same with the matrices of real films of many beams (29 beams, LMAX 1,
// scalar atoms; evanescent beams make many couplings tiny): a 12-bilayer
// stack followed by a 3-bilayer one.
TEST(Pairing, FilmsOfManyBeamsPairAsTheirSeriesOfReflections) {
    for (double glancing : {11.0, 44.0}) {
        film::Film f(3.0, 8000.0, 1);
        f.sim.lattice.SetRadius(6.3);
        f.Plane(3.0, f.Atom(26.0, 3.5));
        f.Slab(2.0, {{f.Atom(8.0, 0.1), Vec3{1.5, 1.5, 0.0}}});
        f.Glancing(glancing, false, 7.0);
        f.Structure("12*(0,1)");
        const auto front = f.Run();
        f.Structure("3*(0,1)");
        const auto back = f.Run();
        BeamWaveVectors beams;
        ComputeBeamWaveVectors(f.sim.light.k, f.sim.light.k0, f.sim.lattice.g.data(),
                               f.sim.lattice.N, &beams);
        const CScatterMatrix series = SeriesOfReflections(*front, *back);
        for (int accuracy : {-1, 1, 2}) {
            CScatterMatrix pair(*front);
            PAIR(&pair, *back, beams, PairModeOfConstants(kMsLayer, accuracy));
            EXPECT_LT(RelativeDifference(pair, series), 1e-12)
                << glancing << " degrees, M " << accuracy;
        }
    }
}

TEST(Pairing, RepeatedGapIsOneThickGap) {
    for (double zSign : {1.0, -1.0}) {
        BeamWaveVectors beams = FourBeams(zSign);
        const double d = 0.9;
        CScatterMatrix gap(8), thick(8);
        gap.SetIdentity();
        thick.SetIdentity();
        ShiftReferencePlanes(&gap, Vec3{0, 0, d / 2}, Vec3{0, 0, d / 2}, beams);
        ShiftReferencePlanes(&thick, Vec3{0, 0, 25 * d / 2}, Vec3{0, 0, 25 * d / 2}, beams);
        Repeat(&gap, 25, beams);
        EXPECT_LT(MaxDifference(gap, thick), 1e-13);
    }
}

} // namespace
