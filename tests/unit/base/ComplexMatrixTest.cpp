#include "base/ComplexMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

using namespace tessarin;

namespace {

// An owning N x N matrix for the tests.
struct Matrix {
    explicit Matrix(int n) : n(n), m(AllocComplexMatrix(n, n)) {}
    ~Matrix() { FreeComplexMatrix(m); }
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    int n;
    ComplexMatrix m;
};

void ExpectNear(Complex got, Complex want, double tolerance = 1e-12) {
    EXPECT_NEAR(got.re, want.re, tolerance);
    EXPECT_NEAR(got.im, want.im, tolerance);
}

} // namespace

TEST(ComplexMatrix, RowsAreContiguousAndZeroed) {
    ComplexMatrix m = AllocComplexMatrix(3, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m[i], m[0] + 4 * i);
    for (int e = 0; e < 12; ++e)
        EXPECT_EQ(m[0][e], Complex());
    FreeComplexMatrix(m);
    FreeComplexMatrix(AllocComplexMatrix(0, 5)); // no rows: only the row array
}

TEST(ComplexMatrix, ImpossibleSizesFailInAllocation) {
    EXPECT_THROW(AllocComplexMatrix(11550, 11550), std::bad_array_new_length);
    EXPECT_THROW(AllocComplexMatrix(532676609, 0), std::bad_array_new_length);
}

TEST(ComplexMatrix, MatMulMatchesHandProduct) {
    Matrix a(2), b(2), x(2);
    a.m[0][0] = {1, 1};
    a.m[0][1] = {2, 0};
    a.m[1][0] = {0, -1};
    a.m[1][1] = {3, 2};
    b.m[0][0] = {0, 1};
    b.m[0][1] = {1, 0};
    b.m[1][0] = {2, -1};
    b.m[1][1] = {-1, 1};
    MatMul(x.m, a.m, b.m, 2);
    ExpectNear(x.m[0][0], Complex(1, 1) * Complex(0, 1) + Complex(2, 0) * Complex(2, -1));
    ExpectNear(x.m[0][1], Complex(1, 1) * Complex(1, 0) + Complex(2, 0) * Complex(-1, 1));
    ExpectNear(x.m[1][0], Complex(0, -1) * Complex(0, 1) + Complex(3, 2) * Complex(2, -1));
    ExpectNear(x.m[1][1], Complex(0, -1) * Complex(1, 0) + Complex(3, 2) * Complex(-1, 1));
}

TEST(ComplexMatrix, DiagonalProductIsFirstOrder) {
    const int n = 3;
    Matrix a(n), b(n), exact(n), first(n);
    for (int i = 0; i < n; ++i) {
        a.m[i][i] = {1.0 + i, 0.5 * i};
        b.m[i][i] = {2.0 - i, -0.25};
    }
    MatMul(exact.m, a.m, b.m, n);
    MatMulDiagonal(first.m, a.m, b.m, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            ExpectNear(first.m[i][j], exact.m[i][j]);

    // Small off-diagonal parts: the error is second order in them.
    const double eps = 1e-4;
    a.m[0][1] = {eps, 0};
    b.m[1][2] = {0, eps};
    a.m[2][0] = {eps, eps};
    b.m[0][1] = {eps, 0};
    MatMul(exact.m, a.m, b.m, n);
    MatMulDiagonal(first.m, a.m, b.m, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            EXPECT_LT(Modulus(first.m[i][j] - exact.m[i][j]), 10 * eps * eps) << i << "," << j;
}

TEST(ComplexMatrix, LuSolvesAGeneralSystem) {
    const int n = 4;
    Matrix a(n), lu(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            a.m[i][j] = Complex(std::cos(1.0 + i * 7 + j * 3), std::sin(2.0 * i - j));
            lu.m[i][j] = a.m[i][j];
        }
    std::vector<Complex> x = {{1, 2}, {-1, 0.5}, {0, -3}, {2, 2}};
    std::vector<Complex> b(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            b[i] += a.m[i][j] * x[j];
    int pivot[n];
    LuFactor(lu.m, pivot, n);
    LuSolve(lu.m, pivot, b.data(), n);
    for (int i = 0; i < n; ++i)
        ExpectNear(b[i], x[i], 1e-10);
}

TEST(ComplexMatrix, LuPivotTiesKeepTheUpperRow) {
    Matrix a(3);
    a.m[0][0] = {1, 0};
    a.m[1][0] = {0, 3}; // |3i| = |-3|: the earlier row wins
    a.m[2][0] = {-3, 0};
    a.m[0][1] = a.m[1][1] = a.m[2][2] = {1, 0};
    int pivot[3] = {0, 0, 0};
    LuFactor(a.m, pivot, 3);
    EXPECT_EQ(pivot[0], 2); // 1-based row number
}

TEST(ComplexMatrix, SmallModulusCountsAsZero) {
    // First column all zero: skipped, no error; the solution is non-finite.
    {
        Matrix a(2);
        a.m[0][1] = {1, 0};
        a.m[1][1] = {2, 0};
        int pivot[2];
        LuFactor(a.m, pivot, 2);
        EXPECT_EQ(pivot[0], 1);
        Complex b[2] = {{1, 0}, {1, 0}};
        LuSolve(a.m, pivot, b, 2);
        EXPECT_FALSE(std::isfinite(b[0].re) && std::isfinite(b[0].im));
    }
    // An element of modulus exactly 1e-10 below the pivot is not eliminated.
    {
        Matrix a(2);
        a.m[0][0] = {1, 0};
        a.m[1][0] = {1e-10, 0};
        a.m[0][1] = {5, 0};
        a.m[1][1] = {1, 0};
        int pivot[2];
        LuFactor(a.m, pivot, 2);
        EXPECT_EQ(a.m[1][0], Complex(1e-10, 0)); // left in place, not a multiplier
        EXPECT_EQ(a.m[1][1], Complex(1, 0));     // row untouched
        Complex b[2] = {{1, 0}, {2, 0}};
        LuSolve(a.m, pivot, b, 2);
        ExpectNear(b[1], Complex(2, 0)); // the 1e-10 term is ignored in the forward pass
        ExpectNear(b[0], Complex(1 - 5 * 2, 0));
    }
}

TEST(ComplexMatrix, ComplexSqrtIsThePrincipalRoot) {
    struct Case {
        Complex z, root;
    };
    const Case cases[] = {
        {{-4, 0}, {0, 2}},
        {{-4, -0.0}, {0, 2}},
        {{0, -2}, {1, -1}},
        {{0, 2}, {1, 1}},
        {{4, 0}, {2, 0}},
        {{3, 4}, {2, 1}},
        {{3, -4}, {2, -1}},
        {{-3, 4}, {1, 2}},
        {{-3, -4}, {1, -2}},
        {{0, 0}, {0, 0}},
        {{1e300, 1e300}, {1.0986841134678100e150, 4.5508986056222733e149}},
    };
    for (const Case& c : cases) {
        Complex r = ComplexSqrt(c.z);
        EXPECT_NEAR(r.re, c.root.re, 1e-12 * (1 + std::fabs(c.root.re))) << c.z.re << "," << c.z.im;
        EXPECT_NEAR(r.im, c.root.im, 1e-12 * (1 + std::fabs(c.root.im))) << c.z.re << "," << c.z.im;
        EXPECT_GE(r.re, 0.0);
    }
}

// The squared-modulus tests of LuFactor / LuSolve choose the same pivots and
// treat the same elements as zero as the modulus tests of the reference
// versions, so both give identical factors and solutions.  First columns
// with elements at the zero threshold, just above it, ties, and large and
// tiny sizes.
TEST(ComplexMatrix, SquaredModulusTestsAgreeWithModulusTests) {
    const Complex firstColumns[][3] = {
        {{1, 0}, {1e-10, 0}, {0, -1e-10}},                // exactly at the threshold: zero
        {{1, 0}, {1.0000001e-10, 0}, {0, 1.0000001e-10}}, // just above: eliminated
        {{1e-10, 0}, {0, 1e-10}, {-1e-10, 0}},            // every candidate at the threshold
        {{2, 0}, {0, 3}, {-3, 0}},                        // a tie: the upper row
        {{1e100, 0}, {0, -2e100}, {1e99, 1e99}},          // large
        {{1e-100, 0}, {0, 2e-100}, {0, 0}},               // tiny, below the threshold
        {{0, 0}, {0, 0}, {0, 0}},                         // nothing to pivot on
        {{0.3, -0.4}, {-0.4, 0.3}, {0.5, 0}},             // equal moduli 0.5
    };
    for (const auto& column : firstColumns) {
        Matrix a(3), b(3);
        for (int i = 0; i < 3; ++i) {
            a.m[i][0] = b.m[i][0] = column[i];
            for (int j = 1; j < 3; ++j)
                a.m[i][j] = b.m[i][j] = Complex(std::cos(1.0 + 3 * i + j), std::sin(2.0 * j - i));
        }
        int pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
        LuFactor(a.m, pa, 3);
        LuFactorByModulus(b.m, pb, 3);
        Complex xa[3] = {{1, 0}, {0, 1}, {2, -1}}, xb[3] = {{1, 0}, {0, 1}, {2, -1}};
        LuSolve(a.m, pa, xa, 3);
        LuSolveByModulus(b.m, pb, xb, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pa[i], pb[i]) << column[1].re << " row " << i;
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(a.m[i][j], b.m[i][j]) << column[1].re << " at " << i << "," << j;
            // Bit-identical, non-finite values included.
            const double u[2] = {xa[i].re, xa[i].im}, v[2] = {xb[i].re, xb[i].im};
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(u[k] == v[k] || (std::isnan(u[k]) && std::isnan(v[k])))
                    << u[k] << " vs " << v[k];
        }
    }
}

// LuSolveMany gives every column exactly what LuSolve gives it alone: with
// pivoting, with a multiplier at the zero threshold, with one column and
// many, and for a system of size 1.
TEST(ComplexMatrix, LuSolveManyMatchesLuSolveColumnByColumn) {
    struct Case {
        int n;
        int count;
        bool tinyMultiplier;
    };
    for (const Case c :
         {Case{1, 3, false}, Case{5, 1, false}, Case{7, 9, false}, Case{6, 4, true}}) {
        SCOPED_TRACE("n " + std::to_string(c.n) + ", columns " + std::to_string(c.count));
        Matrix lu(c.n);
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j)
                lu.m[i][j] = Complex(std::cos(1.0 + i * 7 + j * 3), std::sin(2.0 * i - j));
        if (c.tinyMultiplier) lu.m[c.n - 1][0] = Complex(1e-10, 0.0);
        std::vector<int> pivot(c.n);
        LuFactor(lu.m, pivot.data(), c.n);
        std::vector<Complex> many(c.n * c.count);
        for (int i = 0; i < c.n; ++i)
            for (int k = 0; k < c.count; ++k)
                many[i * c.count + k] = Complex(std::sin(0.3 * i + k), std::cos(1.7 * k - i));
        std::vector<Complex> columns = many;
        LuSolveMany(lu.m, pivot.data(), many.data(), c.n, c.count);
        for (int k = 0; k < c.count; ++k) {
            std::vector<Complex> one(c.n);
            for (int i = 0; i < c.n; ++i)
                one[i] = columns[i * c.count + k];
            LuSolve(lu.m, pivot.data(), one.data(), c.n);
            for (int i = 0; i < c.n; ++i)
                EXPECT_EQ(many[i * c.count + k], one[i]) << "row " << i << ", column " << k;
        }
    }
}
