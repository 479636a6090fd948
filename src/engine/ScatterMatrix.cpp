/*
 * Holds a piece's storage and the operations that join pieces. Each piece owns four N x N main
 * matrices. EnsureWork adds, on first need, six work matrices and the pivot and column buffers
 * that PAIR uses. Copying carries only the main matrices and the offsets. ShiftReferencePlanes
 * applies per-beam propagation phases. PAIR dispatches on the scattering mode to a kinematic sum,
 * single-pass products or DoubleLayers, and Repeat builds n copies by binary doubling over PAIR.
 */
#include "engine/ScatterMatrix.h"

#include "base/Error.h"
#include "base/LayerDoubling.h"
#include "base/LinearAlgebraLibrary.h"

#include <cassert>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace tessarin {

CScatterMatrix::CScatterMatrix(int n) {
    Allocate(n);
}

// The members start null with N 0, so the assignment takes its reallocating branch.
CScatterMatrix::CScatterMatrix(const CScatterMatrix& other) {
    *this = other;
}

CScatterMatrix::~CScatterMatrix() {
    FreeMain();
    FreeWork();
}

void CScatterMatrix::Allocate(int n) {
    N = n;
    // N is stored even when it is zero or negative, with no matrices allocated; the operations
    // below check N <= 0 before touching the matrices.
    if (n <= 0) return;
    Tf = AllocComplexMatrix(n, n);
    Rb = AllocComplexMatrix(n, n);
    Rf = AllocComplexMatrix(n, n);
    Tb = AllocComplexMatrix(n, n);
}

void CScatterMatrix::FreeMain() {
    for (ComplexMatrix* m : {&Tf, &Rb, &Rf, &Tb}) {
        FreeComplexMatrix(*m);
        *m = nullptr;
    }
    N = 0;
}

void CScatterMatrix::FreeWork() {
    for (ComplexMatrix& m : work) {
        FreeComplexMatrix(m);
        m = nullptr;
    }
    pivots.clear();
    column.clear();
}

CScatterMatrix& CScatterMatrix::operator=(const CScatterMatrix& other) {
    if (&other == this) return *this;
    // Reallocates when the dimension differs or nothing is allocated yet. The work matrices are
    // sized for the old N, so they are freed too and EnsureWork rebuilds them later.
    if (N != other.N || Tf == nullptr) {
        FreeMain();
        FreeWork(); // work matrices must match N
        Allocate(other.N);
    }
    // The count is a long so N*N cannot overflow int. The loop walks all N*N elements from row 0,
    // which relies on the rows of one matrix lying back to back.
    long count = static_cast<long>(N) * N;
    if (N > 0) {
        const ComplexMatrix from[4] = {other.Tf, other.Rb, other.Rf, other.Tb};
        ComplexMatrix to[4] = {Tf, Rb, Rf, Tb};
        for (int m = 0; m < 4; ++m)
            for (long e = 0; e < count; ++e)
                to[m][0][e] = from[m][0][e];
    }
    frontOffset = other.frontOffset;
    backOffset = other.backOffset;
    return *this;
}

void CScatterMatrix::Zero() {
    // Null matrices, as in a piece with N <= 0, are skipped.
    for (ComplexMatrix m : {Tf, Rb, Rf, Tb})
        if (m) ZeroMatrix(m, N);
}

void CScatterMatrix::SetIdentity() {
    if (N <= 0) return;
    IdentityMatrix(Tf, N);
    IdentityMatrix(Tb, N);
    ZeroMatrix(Rf, N);
    ZeroMatrix(Rb, N);
}

void CScatterMatrix::EnsureWork() {
    // Returns early once the work exists; it stays valid only while N is unchanged, which
    // operator= ensures by freeing it.
    if (work[0] != nullptr || N <= 0) return;
    for (ComplexMatrix& m : work)
        m = AllocComplexMatrix(N, N);
    // Sized 2N for the two factorisations that PAIR performs.
    pivots.assign(2 * N, 0);
    column.assign(N, Complex());
}

// ===== Reference planes =====

void ShiftReferencePlanes(CScatterMatrix* piece, const Vec3& dF, const Vec3& dB,
                          const BeamWaveVectors& beams) {
    // Only the z components are used. For an empty piece and g = h, Tf gets exp(i kz (a + b)).
    const double a = dF.z, b = dB.z;
    const int nbeams = piece->N / 2;
    assert(beams.Count() >= nbeams);
    // Each (h, g) pair scales a 2 x 2 block, rows 2h and 2h+1 against columns 2g and 2g+1,
    // covering both polarizations.
    for (int g = 0; g < nbeams; ++g) { // column beam (incoming)
        Complex kg = beams.KzForward(g);
        for (int h = 0; h < nbeams; ++h) { // row beam (outgoing)
            Complex kh = beams.KzForward(h);
            const Complex factor[4] = {
                ExpI(a * kg + b * kh), // Tf
                ExpI(b * (kg + kh)),   // Rb
                ExpI(a * (kg + kh)),   // Rf
                ExpI(b * kg + a * kh), // Tb
            };
            ComplexMatrix m[4] = {piece->Tf, piece->Rb, piece->Rf, piece->Tb};
            for (int i = 0; i < 4; ++i)
                for (int r = 2 * h; r < 2 * h + 2; ++r)
                    for (int c = 2 * g; c < 2 * g + 2; ++c)
                        m[i][r][c] *= factor[i];
        }
    }
    piece->frontOffset += a;
    piece->backOffset += b;
}

// ===== Pairing =====

namespace {

void PairKinematic(CScatterMatrix* a, const CScatterMatrix& b, const BeamWaveVectors& beams) {
    // B is copied before A is shifted, so B may be A.
    CScatterMatrix c(b);
    // Both totals are read before a's back offset grows by bTotal. With a at 0 + 3 and b at 1 + 1,
    // a's back moves by 2 and c's front moves by 3.
    const double bTotal = b.frontOffset + b.backOffset;
    const double aTotal = a->frontOffset + a->backOffset;
    // A's back plane moves to the back of B; B's front plane moves to the
    // front of A.  B's back plane already is the back of the pair.
    ShiftReferencePlanes(a, Vec3{0.0, 0.0, 0.0}, Vec3{0.0, 0.0, bTotal}, beams);
    ShiftReferencePlanes(&c, Vec3{0.0, 0.0, aTotal}, Vec3{0.0, 0.0, 0.0}, beams);
    const long count = static_cast<long>(a->N) * a->N;
    ComplexMatrix to[4] = {a->Tf, a->Rb, a->Rf, a->Tb};
    const ComplexMatrix from[4] = {c.Tf, c.Rb, c.Rf, c.Tb};
    // Adds the four matrices: a sum of first-order scatterings with no multiple reflection.
    for (int m = 0; m < 4; ++m)
        for (long e = 0; e < count; ++e)
            to[m][0][e] += from[m][0][e];
}

// The kernel of the products and the doubling: the library's for M.BLAS,
// the earlier hand-written pairing for the internal reference products
// (benchmarks and comparisons), otherwise the fastest for the size.
PairingKernel KernelFor(EMatrixProduct product, int n) {
    if (product == EMatrixProduct::kBlas) return PairingKernel::kLibrary;
    if (product == EMatrixProduct::kReference) return PairingKernel::kReference;
    return ChoosePairingKernel(n);
}

void PairSinglePass(CScatterMatrix* a, const CScatterMatrix& b, EMatrixProduct mode) {
    const int n = a->N;
    // DIAGONAL always uses MatMulDiagonal; otherwise the kernel choice picks the library's product
    // or MatMul.
    auto product = (mode == EMatrixProduct::kDiagonal)             ? MatMulDiagonal
                   : KernelFor(mode, n) == PairingKernel::kLibrary ? LibraryMatMul
                                                                   : MatMul;
    ComplexMatrix* w = a->work;
    // Every product reads A's old matrices before any of them is written, so B may be A.
    product(w[0], b.Tf, a->Tf, n); // Tf
    product(w[1], a->Tb, b.Tb, n); // Tb
    product(w[2], a->Tb, b.Rf, n);
    product(w[3], w[2], a->Tf, n); // A.Tb B.Rf A.Tf
    product(w[4], b.Tf, a->Rb, n);
    product(w[5], w[4], b.Tb, n); // B.Tf A.Rb B.Tb
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            a->Rf[i][j] += w[3][i][j];
            // Rb is overwritten only after w[4] has used the old A.Rb.
            a->Rb[i][j] = w[5][i][j] + b.Rb[i][j];
        }
    // Swapping instead of copying hands A's old Tf and Tb to the work array as scratch.
    std::swap(a->Tf, w[0]);
    std::swap(a->Tb, w[1]);
}

} // namespace

void PairLayers(CScatterMatrix* a, const CScatterMatrix& b, EMatrixProduct product) {
    if (a->N != b.N) Fail("Error in PAIR: Dimensions do not match.");
    if (a->N <= 0) return;
    a->EnsureWork();
    // Passes the kernel, A's work matrices and the pivot and column buffers that EnsureWork
    // allocated.
    DoubleLayers(KernelFor(product, a->N), &a->Tf, &a->Rb, &a->Rf, &a->Tb, b.Tf, b.Rb, b.Rf, b.Tb,
                 a->work, a->pivots.data(), a->column.data(), a->N);
}

void PAIR(CScatterMatrix* a, const CScatterMatrix& b, const BeamWaveVectors& beams,
          CPairMode mode) {
    // Checked in every mode: a mismatch would read past B's matrices.
    if (a->N != b.N) Fail("Error in PAIR: Dimensions do not match.");
    if (a->N <= 0) return;
    switch (mode.scattering) {
    case EScattering::kKinematic:
        PairKinematic(a, b, beams);
        break;
    case EScattering::kNone:
        // Only the NONE mode allocates work here; KINEMATIC needs none, and PairLayers allocates
        // its own.
        a->EnsureWork();
        PairSinglePass(a, b, mode.product);
        break;
    case EScattering::kLayer:
    case EScattering::kInteratomic:
        PairLayers(a, b, mode.product);
        break;
    }
}

void Repeat(CScatterMatrix* piece, int n, const BeamWaveVectors& beams, CPairMode mode,
            CScatterMatrix* power) {
    // One copy is the piece itself.
    if (n <= 1) return;
    CScatterMatrix own;
    if (power == nullptr) power = &own;
    *power = *piece; // piece^(2^k)
    bool empty = true;
    // Binary doubling: for n = 5 (101b), piece takes P, power becomes P^2 and then P^4, and piece
    // pairs with P^4 to give P^5, in three pairings. All copies are equal, so the order of pairing
    // does not change the result.
    while (n > 0) {
        if (n % 2 == 1) {
            if (empty)
                *piece = *power;
            else
                PAIR(piece, *power, beams, mode);
            empty = false;
            --n;
        }
        n /= 2;
        // Skipped after the last bit to avoid a doubling that would never be used; PAIR accepts B
        // equal to A.
        if (n > 0) PAIR(power, *power, beams, mode); // doubling
    }
}

} // namespace tessarin
