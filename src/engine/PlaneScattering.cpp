#include "engine/PlaneScattering.h"

#include "base/LinearAlgebraLibrary.h"
#include "engine/ScatterMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tessarin {

namespace {

// Systems up to this order (one and two beams) are inverted here: the
// library's fixed cost per call would exceed the work.
constexpr int kSmallSystem = 8;

// Inverts the n x n matrix held row by row in a, in place, by Gauss-Jordan
// elimination with partial pivoting (the largest |re| + |im| of the column;
// every non-zero element is eliminated).  Returns false for an exactly zero
// pivot (a is then no inverse).
bool InvertSmall(ComplexMatrix a, int n) {
    int swapped[kSmallSystem];
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        double largest = -1.0;
        for (int r = c; r < n; ++r) {
            const double size = std::fabs(a[r][c].re) + std::fabs(a[r][c].im);
            if (size > largest) largest = size, pivot = r;
        }
        if (largest == 0.0) return false;
        swapped[c] = pivot;
        if (pivot != c)
            for (int j = 0; j < n; ++j)
                std::swap(a[c][j], a[pivot][j]);
        const Complex inverse = Complex(1.0) / a[c][c];
        a[c][c] = Complex(1.0);
        for (int j = 0; j < n; ++j)
            a[c][j] = a[c][j] * inverse;
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const Complex factor = a[r][c];
            a[r][c] = Complex();
            for (int j = 0; j < n; ++j)
                a[r][j] -= factor * a[c][j];
        }
    }
    // The row swaps of the matrix are column swaps of its inverse.
    for (int c = n - 1; c >= 0; --c)
        if (swapped[c] != c)
            for (int r = 0; r < n; ++r)
                std::swap(a[r][c], a[r][swapped[c]]);
    return true;
}

} // namespace

CPlaneWork::~CPlaneWork() {
    FreeComplexMatrix(system);
}

void CPlaneWork::Fit(int dimension) {
    if (dimension == n && system != nullptr) return;
    FreeComplexMatrix(system);
    system = nullptr;
    n = dimension;
    system = AllocComplexMatrix(2 * n, 2 * n);
    pivots.assign(2 * n, 0);
    // The library's own choice, at most 64 columns' worth (with less it
    // takes narrower blocks).
    if (2 * n > kSmallSystem)
        work.assign(std::min(LibraryInverseWorkSize(2 * n), 64 * 2 * n), Complex());
}

void SolvePlane(CScatterMatrix* plane, CPlaneWork* work) {
    const int n = plane->N;
    if (n <= 0) return;
    work->Fit(n);
    // The blocks of S and of M: [d_out][d_in], d = 0 along the light.
    const ComplexMatrix blocks[2][2] = {{plane->Tf, plane->Rb}, {plane->Rf, plane->Tb}};
    ComplexMatrix a = work->system;
    for (int dout = 0; dout < 2; ++dout)
        for (int din = 0; din < 2; ++din) {
            const ComplexMatrix s = blocks[dout][din];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    a[dout * n + i][din * n + j] = -0.5 * s[i][j];
        }
    for (int w = 0; w < 2 * n; ++w)
        a[w][w] += Complex(1.0);
    const bool singular = 2 * n <= kSmallSystem
                              ? !InvertSmall(a, 2 * n)
                              : LibraryInvert(a, work->pivots.data(), work->work.data(),
                                              work->work.size(), 2 * n) != 0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // M = 2 (I - S/2)^-1 - I.
    for (int dout = 0; dout < 2; ++dout)
        for (int din = 0; din < 2; ++din) {
            ComplexMatrix m = blocks[dout][din];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    m[i][j] = singular ? Complex(nan, nan) : 2.0 * a[dout * n + i][din * n + j];
            if (dout == din && !singular)
                for (int i = 0; i < n; ++i)
                    m[i][i] -= Complex(1.0);
        }
}

} // namespace tessarin
