#include "base/LinearAlgebraLibrary.h"

#include <cblas.h>

#include <cstddef>
#include <mutex>

// LAPACK's Fortran interface (the library ships no C header for it); the
// trailing length belongs to the character argument.  Integers are 32 bits
// wide, as in Debian's OpenBLAS.  openblas_set_num_threads is declared here
// too, so that the netlib cblas.h serves as well as OpenBLAS's.
extern "C" {
void zgetrf_(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const void* a, const int* lda,
             const int* ipiv, void* b, const int* ldb, int* info, std::size_t transLength);
void openblas_set_num_threads(int threads);
}

static_assert(sizeof(Complex) == 2 * sizeof(double), "Complex is two doubles, as zgemm expects");

namespace {

void UseOneThread() {
    static std::once_flag once;
    std::call_once(once, [] { openblas_set_num_threads(1); });
}

} // namespace

void LibraryProduct(ComplexMatrix x, ComplexMatrix a, bool transposeA, ComplexMatrix b,
                    bool transposeB, Complex alpha, Complex beta, int n) {
    if (n <= 0) return;
    UseOneThread();
    cblas_zgemm(CblasRowMajor, transposeA ? CblasTrans : CblasNoTrans,
                transposeB ? CblasTrans : CblasNoTrans, n, n, n, &alpha, a[0], n, b[0], n, &beta,
                x[0], n);
}

void LibraryMatMul(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n) {
    LibraryProduct(x, a, false, b, false, Complex(1.0), Complex(0.0), n);
}

int LibraryLuFactor(ComplexMatrix a, int* pivot, int n) {
    if (n <= 0) return 0;
    UseOneThread();
    int size = n, info = 0;
    zgetrf_(&size, &size, a[0], &size, pivot, &info);
    return info;
}

void LibraryLuSolve(ComplexMatrix a, const int* pivot, ComplexMatrix b, int n) {
    if (n <= 0) return;
    UseOneThread();
    int size = n, info = 0;
    const char notTransposed = 'N';
    zgetrs_(&notTransposed, &size, &size, a[0], &size, pivot, b[0], &size, &info, 1);
}
