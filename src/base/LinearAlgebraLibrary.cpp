#include "base/LinearAlgebraLibrary.h"

#include <cblas.h>

#include <cstddef>
#include <mutex>

// LAPACK's Fortran interface (the library ships no C header for it); the
// trailing length belongs to the character argument.
extern "C" {
void zgetrf_(const blasint* m, const blasint* n, void* a, const blasint* lda, blasint* ipiv,
             blasint* info);
void zgetrs_(const char* trans, const blasint* n, const blasint* nrhs, const void* a,
             const blasint* lda, const blasint* ipiv, void* b, const blasint* ldb, blasint* info,
             std::size_t transLength);
}

static_assert(sizeof(blasint) == sizeof(int), "pivot records are int");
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
    blasint size = n, info = 0;
    zgetrf_(&size, &size, a[0], &size, pivot, &info);
    return info;
}

void LibraryLuSolve(ComplexMatrix a, const int* pivot, ComplexMatrix b, int n) {
    if (n <= 0) return;
    UseOneThread();
    blasint size = n, info = 0;
    const char notTransposed = 'N';
    zgetrs_(&notTransposed, &size, &size, a[0], &size, pivot, b[0], &size, &info, 1);
}
