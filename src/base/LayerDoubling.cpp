#include "base/LayerDoubling.h"

#include "base/LinearAlgebraLibrary.h"

#include <cassert>
#include <utility>

namespace tessarin {

PairingKernel ChoosePairingKernel(int n) {
    if (n == 2) return PairingKernel::kClosedForm;
    return n < kLibraryPairingThreshold ? PairingKernel::kHandWritten : PairingKernel::kLibrary;
}

namespace {

// ===== One beam: 2 x 2 matrices in closed form =====

struct Matrix2 {
    Complex m00, m01, m10, m11;
};

inline Matrix2 Load(ComplexMatrix m) {
    return {m[0][0], m[0][1], m[1][0], m[1][1]};
}

inline void Store(ComplexMatrix m, const Matrix2& x) {
    m[0][0] = x.m00;
    m[0][1] = x.m01;
    m[1][0] = x.m10;
    m[1][1] = x.m11;
}

inline Matrix2 operator*(const Matrix2& x, const Matrix2& y) {
    return {x.m00 * y.m00 + x.m01 * y.m10, x.m00 * y.m01 + x.m01 * y.m11,
            x.m10 * y.m00 + x.m11 * y.m10, x.m10 * y.m01 + x.m11 * y.m11};
}

inline Matrix2 operator+(const Matrix2& x, const Matrix2& y) {
    return {x.m00 + y.m00, x.m01 + y.m01, x.m10 + y.m10, x.m11 + y.m11};
}

inline Matrix2 OneMinus(const Matrix2& x) {
    return {Complex(1.0) - x.m00, -x.m01, -x.m10, Complex(1.0) - x.m11};
}

// x^-1 y = adj(x) y / det(x).
inline Matrix2 Solve(const Matrix2& x, const Matrix2& y) {
    const Complex r = Complex(1.0) / (x.m00 * x.m11 - x.m01 * x.m10);
    const Matrix2 adjugate = {x.m11 * r, -x.m01 * r, -x.m10 * r, x.m00 * r};
    return adjugate * y;
}

inline bool IsDiagonal(const Matrix2& x) {
    return x.m01 == Complex() && x.m10 == Complex();
}

// One polarization of pieces that do not mix polarizations: the same
// formulas with numbers; (1 - A.Rb B.Rf) is also (1 - B.Rf A.Rb).
struct Pair1 {
    Complex tf, rb, rf, tb;
};

inline Pair1 DoubleScalar(const Pair1& a, const Pair1& b) {
    const Complex r = Complex(1.0) / (Complex(1.0) - a.rb * b.rf);
    const Complex p = r * a.tf, q = r * b.tb;
    return {b.tf * p, b.rb + b.tf * (a.rb * q), a.rf + a.tb * (b.rf * p), a.tb * q};
}

void DoubleClosedForm(ComplexMatrix* aTf, ComplexMatrix* aRb, ComplexMatrix* aRf,
                      ComplexMatrix* aTb, ComplexMatrix bTf, ComplexMatrix bRb, ComplexMatrix bRf,
                      ComplexMatrix bTb) {
    const Matrix2 tfA = Load(*aTf), rbA = Load(*aRb), rfA = Load(*aRf), tbA = Load(*aTb);
    const Matrix2 tfB = Load(bTf), rbB = Load(bRb), rfB = Load(bRf), tbB = Load(bTb);
    if (IsDiagonal(tfA) && IsDiagonal(rbA) && IsDiagonal(rfA) && IsDiagonal(tbA) &&
        IsDiagonal(tfB) && IsDiagonal(rbB) && IsDiagonal(rfB) && IsDiagonal(tbB)) {
        const Pair1 pi = DoubleScalar({tfA.m00, rbA.m00, rfA.m00, tbA.m00},
                                      {tfB.m00, rbB.m00, rfB.m00, tbB.m00});
        const Pair1 sigma = DoubleScalar({tfA.m11, rbA.m11, rfA.m11, tbA.m11},
                                         {tfB.m11, rbB.m11, rfB.m11, tbB.m11});
        Store(*aTf, {pi.tf, Complex(), Complex(), sigma.tf});
        Store(*aRb, {pi.rb, Complex(), Complex(), sigma.rb});
        Store(*aRf, {pi.rf, Complex(), Complex(), sigma.rf});
        Store(*aTb, {pi.tb, Complex(), Complex(), sigma.tb});
        return;
    }
    const Matrix2 p = Solve(OneMinus(rbA * rfB), tfA); // (I - A.Rb B.Rf)^-1 A.Tf
    const Matrix2 q = Solve(OneMinus(rfB * rbA), tbB); // (I - B.Rf A.Rb)^-1 B.Tb
    Store(*aTf, tfB * p);
    Store(*aRb, rbB + tfB * (rbA * q));
    Store(*aRf, rfA + tbA * (rfB * p));
    Store(*aTb, tbA * q);
}

// ===== Hand-written loops =====

// x = I - p q
void OneMinusProduct(ComplexMatrix x, ComplexMatrix p, ComplexMatrix q, int n) {
    MatMul(x, p, q, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            x[i][j] = (i == j ? Complex(1.0) : Complex()) - x[i][j];
}

using LuFactorFunction = void (*)(ComplexMatrix, int*, int);
using LuSolveFunction = void (*)(ComplexMatrix, const int*, Complex*, int);

// x = lu^-1 rhs, column by column.
void SolveColumns(LuSolveFunction solve, ComplexMatrix x, ComplexMatrix lu, const int* pivot,
                  ComplexMatrix rhs, Complex* column, int n) {
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            column[i] = rhs[i][j];
        solve(lu, pivot, column, n);
        for (int i = 0; i < n; ++i)
            x[i][j] = column[i];
    }
}

void DoubleHandWritten(LuFactorFunction factor, LuSolveFunction solve, ComplexMatrix* aTf,
                       ComplexMatrix* aRb, ComplexMatrix* aRf, ComplexMatrix* aTb,
                       ComplexMatrix bTf, ComplexMatrix bRb, ComplexMatrix bRf, ComplexMatrix bTb,
                       ComplexMatrix* w, int* pivots, Complex* column, int n) {
    int* pivotU = pivots;
    int* pivotV = pivots + n;
    OneMinusProduct(w[0], *aRb, bRf, n); // U = I - A.Rb B.Rf
    OneMinusProduct(w[1], bRf, *aRb, n); // V = I - B.Rf A.Rb
    factor(w[0], pivotU, n);
    factor(w[1], pivotV, n);
    SolveColumns(solve, w[2], w[0], pivotU, *aTf, column, n); // P = U^-1 A.Tf
    SolveColumns(solve, w[3], w[1], pivotV, bTb, column, n);  // Q = V^-1 B.Tb

    // Every new matrix goes to a work matrix before A is written (B may be A).
    MatMul(w[4], bTf, w[2], n); // Tf = B.Tf P
    MatMul(w[5], *aRb, w[3], n);
    MatMul(w[0], bTf, w[5], n); // Rb = B.Rb + B.Tf A.Rb Q
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            w[0][i][j] += bRb[i][j];
    MatMul(w[5], bRf, w[2], n);
    MatMul(w[1], *aTb, w[5], n); // Rf = A.Rf + A.Tb B.Rf P
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            w[1][i][j] += (*aRf)[i][j];
    MatMul(w[5], *aTb, w[3], n); // Tb = A.Tb Q

    std::swap(*aTf, w[4]);
    std::swap(*aRb, w[0]);
    std::swap(*aRf, w[1]);
    std::swap(*aTb, w[5]);
}

// ===== OpenBLAS =====

// x = m^T (row by row), so that x holds m column by column.
void Transpose(ComplexMatrix x, ComplexMatrix m, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            x[j][i] = m[i][j];
}

void Copy(ComplexMatrix x, ComplexMatrix m, int n) {
    const long count = static_cast<long>(n) * n;
    for (long e = 0; e < count; ++e)
        x[0][e] = m[0][e];
}

// The factorisations and solves work column by column: U and V are built so
// (as transposed products), and P and Q come out so, which the products
// that use them read as transposed operands.
void DoubleLibrary(ComplexMatrix* aTf, ComplexMatrix* aRb, ComplexMatrix* aRf, ComplexMatrix* aTb,
                   ComplexMatrix bTf, ComplexMatrix bRb, ComplexMatrix bRf, ComplexMatrix bTb,
                   ComplexMatrix* w, int* pivots, int n) {
    const Complex one(1.0), minusOne(-1.0), zero(0.0);
    int* pivotU = pivots;
    int* pivotV = pivots + n;
    // U^T = I - B.Rf^T A.Rb^T row by row is U column by column; V likewise.
    IdentityMatrix(w[0], n);
    LibraryProduct(w[0], bRf, true, *aRb, true, minusOne, one, n);
    IdentityMatrix(w[1], n);
    LibraryProduct(w[1], *aRb, true, bRf, true, minusOne, one, n);
    LibraryLuFactor(w[0], pivotU, n);
    LibraryLuFactor(w[1], pivotV, n);
    Transpose(w[2], *aTf, n);
    LibraryLuSolve(w[0], pivotU, w[2], n); // P = U^-1 A.Tf, column by column
    Transpose(w[3], bTb, n);
    LibraryLuSolve(w[1], pivotV, w[3], n); // Q = V^-1 B.Tb, column by column

    // Every new matrix goes to a work matrix before A is written (B may be A).
    LibraryProduct(w[4], bTf, false, w[2], true, one, zero, n); // Tf = B.Tf P
    LibraryProduct(w[5], *aRb, false, w[3], true, one, zero, n);
    Copy(w[0], bRb, n);
    LibraryProduct(w[0], bTf, false, w[5], false, one, one, n); // Rb = B.Rb + B.Tf A.Rb Q
    LibraryProduct(w[5], bRf, false, w[2], true, one, zero, n);
    Copy(w[1], *aRf, n);
    LibraryProduct(w[1], *aTb, false, w[5], false, one, one, n); // Rf = A.Rf + A.Tb B.Rf P
    LibraryProduct(w[5], *aTb, false, w[3], true, one, zero, n); // Tb = A.Tb Q

    std::swap(*aTf, w[4]);
    std::swap(*aRb, w[0]);
    std::swap(*aRf, w[1]);
    std::swap(*aTb, w[5]);
}

} // namespace

void DoubleLayers(PairingKernel kernel, ComplexMatrix* aTf, ComplexMatrix* aRb, ComplexMatrix* aRf,
                  ComplexMatrix* aTb, ComplexMatrix bTf, ComplexMatrix bRb, ComplexMatrix bRf,
                  ComplexMatrix bTb, ComplexMatrix work[6], int* pivots, Complex* column, int n) {
    switch (kernel) {
    case PairingKernel::kClosedForm:
        assert(n == 2);
        DoubleClosedForm(aTf, aRb, aRf, aTb, bTf, bRb, bRf, bTb);
        return;
    case PairingKernel::kHandWritten:
        DoubleHandWritten(LuFactor, LuSolve, aTf, aRb, aRf, aTb, bTf, bRb, bRf, bTb, work, pivots,
                          column, n);
        return;
    case PairingKernel::kLibrary:
        DoubleLibrary(aTf, aRb, aRf, aTb, bTf, bRb, bRf, bTb, work, pivots, n);
        return;
    case PairingKernel::kReference:
        DoubleHandWritten(LuFactorByModulus, LuSolveByModulus, aTf, aRb, aRf, aTb, bTf, bRb, bRf,
                          bTb, work, pivots, column, n);
        return;
    }
}

} // namespace tessarin
