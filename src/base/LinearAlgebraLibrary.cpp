#include "base/LinearAlgebraLibrary.h"

#include <cblas.h>
#include <sys/mman.h>

#include <cstddef>
#include <mutex>
#include <new>

namespace tessarin {

// LAPACK's Fortran interface (the library ships no C header for it); the
// trailing length belongs to the character argument.  Integers are 32 bits
// wide, as in Debian's OpenBLAS.  openblas_set_num_threads is declared here
// too, so that the netlib cblas.h serves as well as OpenBLAS's.
extern "C" {
void zgetrf_(const int* m, const int* n, void* a, const int* lda, int* ipiv, int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const void* a, const int* lda,
             const int* ipiv, void* b, const int* ldb, int* info, std::size_t transLength);
void zgetri_(const int* n, void* a, const int* lda, const int* ipiv, void* work, const int* lwork,
             int* info);
void openblas_set_num_threads(int threads);
}

static_assert(sizeof(Complex) == 2 * sizeof(double), "Complex is two doubles, as zgemm expects");

namespace {

// OpenBLAS takes a work buffer of 128 MiB of address space when it first
// needs one, and should that allocation fail it retries for ever: under an
// address-space limit (ulimit -v) a calculation would hang instead of ending
// with "out of memory".  So the first library call of every thread reserves
// and releases that much address space itself and reports a failure as
// std::bad_alloc.  Later calls reuse OpenBLAS's buffers.
constexpr std::size_t kLibraryBufferBytes = std::size_t(136) << 20; // 128 MiB and a margin

void PrepareLibrary() {
    thread_local bool probed = false;
    if (probed) return;
    void* reserved = mmap(nullptr, kLibraryBufferBytes, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) throw std::bad_alloc();
    munmap(reserved, kLibraryBufferBytes);
    probed = true;
}

} // namespace

void UseOneLibraryThread() {
    static std::once_flag once;
    std::call_once(once, [] { openblas_set_num_threads(1); });
}

void LibraryProduct(ComplexMatrix x, ComplexMatrix a, bool transposeA, ComplexMatrix b,
                    bool transposeB, Complex alpha, Complex beta, int n) {
    if (n <= 0) return;
    PrepareLibrary();
    cblas_zgemm(CblasRowMajor, transposeA ? CblasTrans : CblasNoTrans,
                transposeB ? CblasTrans : CblasNoTrans, n, n, n, &alpha, a[0], n, b[0], n, &beta,
                x[0], n);
}

void LibraryProductTransposed(Complex* c, const Complex* a, const Complex* b, int m, int n, int k) {
    if (m <= 0 || n <= 0) return;
    PrepareLibrary();
    const Complex one(1.0), zero(0.0);
    cblas_zgemm(CblasRowMajor, CblasNoTrans, CblasTrans, m, n, k, &one, a, k, b, k, &zero, c, n);
}

void LibraryMatMul(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n) {
    LibraryProduct(x, a, false, b, false, Complex(1.0), Complex(0.0), n);
}

int LibraryLuFactor(ComplexMatrix a, int* pivot, int n) {
    if (n <= 0) return 0;
    PrepareLibrary();
    int size = n, info = 0;
    zgetrf_(&size, &size, a[0], &size, pivot, &info);
    return info;
}

void LibraryLuSolve(ComplexMatrix a, const int* pivot, ComplexMatrix b, int n) {
    if (n <= 0) return;
    PrepareLibrary();
    int size = n, info = 0;
    const char notTransposed = 'N';
    zgetrs_(&notTransposed, &size, &size, a[0], &size, pivot, b[0], &size, &info, 1);
}

int LibraryInverseWorkSize(int n) {
    if (n <= 0) return 1;
    PrepareLibrary();
    int size = n, query = -1, info = 0;
    Complex optimal;
    zgetri_(&size, nullptr, &size, nullptr, &optimal, &query, &info);
    const int wanted = static_cast<int>(optimal.re);
    return wanted > n ? wanted : n;
}

int LibraryInvert(ComplexMatrix a, int* pivot, Complex* work, int workSize, int n) {
    if (n <= 0) return 0;
    PrepareLibrary();
    int size = n, info = 0;
    zgetrf_(&size, &size, a[0], &size, pivot, &info);
    if (info != 0) return info;
    int lwork = workSize;
    zgetri_(&size, a[0], &size, pivot, work, &lwork, &info);
    return info;
}

void LibraryProductGeneral(Complex* c, const Complex* a, bool transposeA, const Complex* b,
                           bool transposeB, int m, int n, int k) {
    if (m <= 0 || n <= 0) return;
    PrepareLibrary();
    const Complex one(1.0), zero(0.0);
    cblas_zgemm(CblasRowMajor, transposeA ? CblasTrans : CblasNoTrans,
                transposeB ? CblasTrans : CblasNoTrans, m, n, k, &one, a, transposeA ? m : k, b,
                transposeB ? k : n, &zero, c, n);
}

int LibraryLuFactorColumns(Complex* a, int* pivot, int n) {
    if (n <= 0) return 0;
    PrepareLibrary();
    int size = n, info = 0;
    zgetrf_(&size, &size, a, &size, pivot, &info);
    return info;
}

void LibraryLuSolveColumns(const Complex* a, const int* pivot, Complex* b, int n, int count) {
    if (n <= 0 || count <= 0) return;
    PrepareLibrary();
    int size = n, columns = count, info = 0;
    const char notTransposed = 'N';
    zgetrs_(&notTransposed, &size, &columns, a, &size, pivot, b, &size, &info, 1);
}

} // namespace tessarin
