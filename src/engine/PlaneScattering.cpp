#include "engine/PlaneScattering.h"

#include "base/LinearAlgebraLibrary.h"
#include "engine/ScatterMatrix.h"

CPlaneWork::~CPlaneWork() {
    FreeComplexMatrix(system);
    FreeComplexMatrix(solution);
}

void CPlaneWork::Fit(int dimension) {
    if (dimension == n && system != nullptr) return;
    FreeComplexMatrix(system);
    FreeComplexMatrix(solution);
    system = solution = nullptr;
    n = dimension;
    system = AllocComplexMatrix(2 * n, 2 * n);
    solution = AllocComplexMatrix(2 * n, 2 * n);
    pivots.assign(2 * n, 0);
}

void SolvePlane(CScatterMatrix* plane, CPlaneWork* work) {
    const int n = plane->N;
    if (n <= 0) return;
    work->Fit(n);
    // The blocks of S and of M: [d_out][d_in], d = 0 along the light.
    ComplexMatrix blocks[2][2] = {{plane->Tf, plane->Rb}, {plane->Rf, plane->Tb}};
    ComplexMatrix a = work->system, y = work->solution;
    // Column by column (element (row, column) at [column][row]), as the
    // library's LU takes them.
    for (int dout = 0; dout < 2; ++dout)
        for (int din = 0; din < 2; ++din) {
            const ComplexMatrix s = blocks[dout][din];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const int row = dout * n + i, column = din * n + j;
                    y[column][row] = s[i][j];
                    a[column][row] = -0.5 * s[i][j];
                }
        }
    for (int w = 0; w < 2 * n; ++w)
        a[w][w] += Complex(1.0);
    LibraryLuFactor(a, work->pivots.data(), 2 * n);
    LibraryLuSolve(a, work->pivots.data(), y, 2 * n);
    // M = I + (I - S/2)^-1 S.
    for (int dout = 0; dout < 2; ++dout)
        for (int din = 0; din < 2; ++din) {
            ComplexMatrix m = blocks[dout][din];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    m[i][j] = y[din * n + j][dout * n + i];
            if (dout == din)
                for (int i = 0; i < n; ++i)
                    m[i][i] += Complex(1.0);
        }
}
