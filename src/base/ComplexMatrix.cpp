/*
 * Allocates matrices as row-pointer arrays over one zeroed block and provides the dense kernels on
 * them: products, LU factorisation with partial pivoting, forward and back substitution for one or
 * many right-hand sides, and a principal complex square root. Factor and Solve are templates over
 * a size policy, so the squared-modulus and modulus variants share one elimination. A
 * factorisation's in-place multipliers and pivot array must go unchanged to the solve of the same
 * policy, because the solve repeats the factor's zero test to decide which stored multipliers to
 * apply.
 */
#include "base/ComplexMatrix.h"

#include "base/Constants.h"

#include <cmath>
#include <new>

namespace tessarin {

namespace {

constexpr long kMaxRows = 532676608L;
constexpr long kMaxElements = 133169152L;

} // namespace

ComplexMatrix AllocComplexMatrix(long rows, long columns) {
    // The limits are checked before any allocation, so a refused size allocates nothing.
    if (rows < 0 || columns < 0 || rows > kMaxRows || rows * columns > kMaxElements)
        throw std::bad_array_new_length();
    // A zero-row matrix still gets a one-entry row array holding null, so FreeComplexMatrix
    // deletes a null block and then the array.
    if (rows == 0) return new Complex* [1] { nullptr };
    ComplexMatrix m = new Complex*[rows];
    // The trailing () value-initialises every element, and Complex's member initialisers make that
    // zero; with 4 columns the rows start at offsets 0, 4, 8, ...
    Complex* block = new Complex[rows * columns]();
    for (long i = 0; i < rows; ++i)
        m[i] = block + i * columns;
    return m;
}

void FreeComplexMatrix(ComplexMatrix m) {
    if (m == nullptr) return;
    // m[0] must still point at the start of the block, since the elements are released through it.
    delete[] m[0];
    delete[] m;
}

void ZeroMatrix(ComplexMatrix m, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = Complex();
}

void IdentityMatrix(ComplexMatrix m, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = Complex(i == j ? 1.0 : 0.0);
}

void MatMul(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n) {
    for (int i = 0; i < n; ++i) {
        const Complex* ai = a[i];
        for (int j = 0; j < n; ++j) {
            double re = 0.0, im = 0.0;
            for (int k = 0; k < n; ++k) {
                const Complex& p = ai[k];
                const Complex& q = b[k][j];
                re += p.re * q.re - p.im * q.im;
                im += p.re * q.im + p.im * q.re;
            }
            x[i][j] = Complex(re, im);
        }
    }
}

void MatMulDiagonal(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            x[i][j] = (i == j) ? a[i][i] * b[i][i] : a[i][i] * b[i][j] + a[i][j] * b[j][j];
}

namespace {

// How LuFactor and LuSolve measure an element against each other and against
// the zero threshold.
struct SquaredModulusSize {
    static double Of(Complex z) { return Norm2(z); }
    static constexpr double kSmall = constants::kSmallModulus * constants::kSmallModulus;
};
struct ModulusSize {
    static double Of(Complex z) { return Modulus(z); }
    static constexpr double kSmall = constants::kSmallModulus;
};

template <class Size> void Factor(ComplexMatrix a, int* pivot, int n) {
    // The last row has nothing below it, so the loop stops at n - 1: for n = 1 nothing happens and
    // pivot[n - 1] is never written here.
    for (int i = 0; i < n - 1; ++i) {
        int best = i;
        double bestSize = Size::Of(a[i][i]);
        for (int k = i + 1; k < n; ++k) {
            double m = Size::Of(a[k][i]);
            if (m > bestSize) {
                best = k;
                bestSize = m;
            }
        }
        // Stored 1-based, e.g. 0-based row 2 is stored as 3; Solve subtracts 1 again.
        pivot[i] = best + 1;
        // Only columns i onward are swapped; earlier multipliers stay with their rows, matching
        // Solve, which applies each swap just before that column's elimination.
        if (best != i)
            for (int m = i; m < n; ++m) {
                Complex t = a[i][m];
                a[i][m] = a[best][m];
                a[best][m] = t;
            }
        // The column stays unreduced and its near-zero diagonal is later divided by in the back
        // substitution.
        if (bestSize <= Size::kSmall) continue; // column skipped
        Complex p = a[i][i];
        for (int l = i + 1; l < n; ++l) {
            // A skipped entry keeps its small value in the multiplier slot; Solve's identical test
            // then ignores it, which is why factor and solve must share the size policy.
            if (Size::Of(a[l][i]) <= Size::kSmall) continue;
            Complex mu = a[l][i] / p;
            a[l][i] = mu;
            for (int m = i + 1; m < n; ++m)
                a[l][m] -= mu * a[i][m];
        }
    }
}

template <class Size> void Solve(ComplexMatrix a, const int* pivot, Complex* b, int n) {
    for (int i = 0; i < n - 1; ++i) {
        int p = pivot[i] - 1;
        if (p != i) {
            Complex t = b[i];
            b[i] = b[p];
            b[p] = t;
        }
        for (int j = i + 1; j < n; ++j)
            if (Size::Of(a[j][i]) > Size::kSmall) b[j] -= a[j][i] * b[i];
    }
    for (int i = n - 1; i >= 0; --i) {
        Complex s = b[i];
        for (int k = i + 1; k < n; ++k)
            s -= a[i][k] * b[k];
        b[i] = s / a[i][i];
    }
}

} // namespace

void LuFactor(ComplexMatrix a, int* pivot, int n) {
    Factor<SquaredModulusSize>(a, pivot, n);
}

void LuSolve(ComplexMatrix a, const int* pivot, Complex* b, int n) {
    Solve<SquaredModulusSize>(a, pivot, b, n);
}

void LuSolveMany(ComplexMatrix a, const int* pivot, Complex* b, int n, int count) {
    using Size = SquaredModulusSize;
    for (int i = 0; i < n - 1; ++i) {
        // Row offsets are computed in long so i * count cannot overflow int.
        Complex* bi = b + static_cast<long>(i) * count;
        const int p = pivot[i] - 1;
        if (p != i) {
            Complex* bp = b + static_cast<long>(p) * count;
            for (int c = 0; c < count; ++c) {
                const Complex t = bi[c];
                bi[c] = bp[c];
                bp[c] = t;
            }
        }
        for (int j = i + 1; j < n; ++j) {
            const Complex f = a[j][i];
            // Written as a negated comparison so that, as in Solve, a NaN multiplier is skipped.
            if (!(Size::Of(f) > Size::kSmall)) continue;
            Complex* bj = b + static_cast<long>(j) * count;
            for (int c = 0; c < count; ++c)
                bj[c] -= f * bi[c];
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        Complex* bi = b + static_cast<long>(i) * count;
        for (int k = i + 1; k < n; ++k) {
            const Complex f = a[i][k];
            const Complex* bk = b + static_cast<long>(k) * count;
            for (int c = 0; c < count; ++c)
                bi[c] -= f * bk[c];
        }
        const Complex d = a[i][i];
        for (int c = 0; c < count; ++c)
            bi[c] = bi[c] / d;
    }
}

void LuFactorByModulus(ComplexMatrix a, int* pivot, int n) {
    Factor<ModulusSize>(a, pivot, n);
}

void LuSolveByModulus(ComplexMatrix a, const int* pivot, Complex* b, int n) {
    Solve<ModulusSize>(a, pivot, b, n);
}

// Example: z = 3 + 4i gives |z| = 5, t = sqrt(16) = 4 and root (2, 1); z = -3 + 4i gives the same
// t and root (1, 2).
Complex ComplexSqrt(Complex z) {
    double a = z.re, b = z.im;
    // Zero real part: both parts have modulus sqrt(|b| / 2), e.g. 2i gives 1 + i.
    if (a == 0.0) {
        double s = std::sqrt(std::fabs(b) / 2.0);
        return b >= 0.0 ? Complex(s, s) : Complex(s, -s);
    }
    double t = std::sqrt(2.0 * (std::fabs(a) + Modulus(z)));
    if (a > 0.0) return Complex(t / 2.0, b / t);
    return Complex(std::fabs(b) / t, b < 0.0 ? -t / 2.0 : t / 2.0);
}

} // namespace tessarin
