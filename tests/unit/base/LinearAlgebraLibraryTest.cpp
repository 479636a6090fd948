// The rectangular product of the library against the sum written out.
#include "base/LinearAlgebraLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessarin;

// C = A B^T for shapes that are not square (and one with a single row), not
// conjugated: every element equals the sum over l of A[i][l] B[j][l].
TEST(LinearAlgebraLibrary, ProductTransposedIsTheRowByRowSum) {
    struct Shape {
        int m, n, k;
    };
    for (const Shape s : {Shape{1, 4, 3}, Shape{20, 20, 30}, Shape{6, 2, 9}}) {
        SCOPED_TRACE(std::to_string(s.m) + " x " + std::to_string(s.n) + " x " +
                     std::to_string(s.k));
        std::vector<Complex> a(s.m * s.k), b(s.n * s.k), c(s.m * s.n, Complex(7.0, 7.0));
        for (int i = 0; i < s.m * s.k; ++i)
            a[i] = Complex(std::sin(0.7 * i), std::cos(1.3 * i));
        for (int i = 0; i < s.n * s.k; ++i)
            b[i] = Complex(std::cos(0.4 * i + 1.0), -std::sin(2.1 * i));
        LibraryProductTransposed(c.data(), a.data(), b.data(), s.m, s.n, s.k);
        for (int i = 0; i < s.m; ++i)
            for (int j = 0; j < s.n; ++j) {
                Complex sum;
                for (int l = 0; l < s.k; ++l)
                    sum += a[i * s.k + l] * b[j * s.k + l];
                const Complex got = c[i * s.n + j];
                EXPECT_NEAR(got.re, sum.re, 1e-13 * (1.0 + Modulus(sum)));
                EXPECT_NEAR(got.im, sum.im, 1e-13 * (1.0 + Modulus(sum)));
            }
    }
}
