#include "engine/ScatterMatrix.h"

#include <initializer_list>

CScatterMatrix::CScatterMatrix(int n) { Allocate(n); }

CScatterMatrix::CScatterMatrix(const CScatterMatrix& other) { *this = other; }

CScatterMatrix::~CScatterMatrix()
{
    FreeMain();
    FreeWork();
}

void CScatterMatrix::Allocate(int n)
{
    N = n;
    if (n <= 0) return;
    Tf = AllocComplexMatrix(n, n);
    Rb = AllocComplexMatrix(n, n);
    Rf = AllocComplexMatrix(n, n);
    Tb = AllocComplexMatrix(n, n);
}

void CScatterMatrix::FreeMain()
{
    for (ComplexMatrix* m : {&Tf, &Rb, &Rf, &Tb}) {
        FreeComplexMatrix(*m);
        *m = nullptr;
    }
    N = 0;
}

void CScatterMatrix::FreeWork()
{
    for (ComplexMatrix& m : work) {
        FreeComplexMatrix(m);
        m = nullptr;
    }
}

CScatterMatrix& CScatterMatrix::operator=(const CScatterMatrix& other)
{
    if (&other == this) return *this;
    if (N != other.N || Tf == nullptr) {
        FreeMain();
        FreeWork(); // work matrices must match N
        Allocate(other.N);
    }
    long count = static_cast<long>(N) * N;
    if (N > 0) {
        const ComplexMatrix from[4] = {other.Tf, other.Rb, other.Rf, other.Tb};
        ComplexMatrix to[4] = {Tf, Rb, Rf, Tb};
        for (int m = 0; m < 4; ++m)
            for (long e = 0; e < count; ++e) to[m][0][e] = from[m][0][e];
    }
    msMode = other.msMode;
    mAccuracy = other.mAccuracy;
    frontOffset = other.frontOffset;
    backOffset = other.backOffset;
    return *this;
}

void CScatterMatrix::Zero()
{
    for (ComplexMatrix m : {Tf, Rb, Rf, Tb})
        if (m) ZeroMatrix(m, N);
}

void CScatterMatrix::SetIdentity()
{
    if (N <= 0) return;
    IdentityMatrix(Tf, N);
    IdentityMatrix(Tb, N);
    ZeroMatrix(Rf, N);
    ZeroMatrix(Rb, N);
}

void CScatterMatrix::EnsureWork()
{
    if (work[0] != nullptr || N <= 0) return;
    for (ComplexMatrix& m : work) m = AllocComplexMatrix(N, N);
}
