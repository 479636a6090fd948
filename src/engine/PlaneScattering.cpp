#include "engine/PlaneScattering.h"

#include "base/LinearAlgebraLibrary.h"
#include "engine/ScatterMatrix.h"

#include <algorithm>
#include <limits>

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
    const bool singular =
        LibraryInvert(a, work->pivots.data(), work->work.data(), work->work.size(), 2 * n) != 0;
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
