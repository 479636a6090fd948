// The program's one door to the optimised BLAS and LAPACK (OpenBLAS) for
// complex N x N matrices in ComplexMatrix storage.
//
// BLAS and LAPACK work on column-major matrices.  A ComplexMatrix that holds
// M row by row holds M^T column by column, so callers either ask for
// transposed products (LibraryProduct) or hand the LU routines matrices that
// are stored column by column; every function says which it expects.
//
// The calculations want OpenBLAS on one thread: they are small, and several of
// them may run side by side on threads of their own.  OpenBLAS's thread count
// is a setting of the whole process, so the library does not make it: the
// program calls UseOneLibraryThread once at its start, and so should any
// other program that wants the program's numbers bit for bit.
//
// The first call on each thread makes sure that the 128 MiB of address space
// OpenBLAS takes for its work buffer are there and throws std::bad_alloc when
// they are not (OpenBLAS itself would retry for ever); the calculation then
// ends with "out of memory".
#pragma once

#include "base/ComplexMatrix.h"

namespace tessarin {

// Sets OpenBLAS to one thread for the whole process, once; for the caller's
// start (see above).  OpenBLAS splits long sums across its threads, so with
// more than one the last bits of a product or a fit would depend on the core
// count.
void UseOneLibraryThread();

// X = alpha op(A) op(B) + beta X for N x N matrices held row by row, where
// op(M) is M, or its transpose (not conjugated) when the flag is set (zgemm).
// With beta = 0, X need not hold finite values before.  X must not alias A
// or B.
void LibraryProduct(ComplexMatrix x, ComplexMatrix a, bool transposeA, ComplexMatrix b,
                    bool transposeB, Complex alpha, Complex beta, int n);

// C = A B^T (not conjugated) for contiguous row-major A (m x k), B (n x k)
// and C (m x n): C[i][j] = sum over l of A[i][l] B[j][l] (zgemm).  C must not
// alias A or B.
void LibraryProductTransposed(Complex* c, const Complex* a, const Complex* b, int m, int n, int k);

// X = A B for N x N matrices held row by row (zgemm).  X must not alias A or B.
void LibraryMatMul(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n);

// In-place LU factorisation with partial pivoting (zgetrf) of the N x N
// matrix M held column by column in a (element (i, j) of M at a[j][i]).
// pivot (N entries, 1-based) records the row interchanges.  Pivots are
// chosen by the largest |re| + |im|; every non-zero element is eliminated.
// Returns 0, or the 1-based index of the first pivot that is exactly zero
// (the factorisation is completed; a solve then gives non-finite values).
int LibraryLuFactor(ComplexMatrix a, int* pivot, int n);

// Solves M X = B for N right-hand sides with the factorisation of
// LibraryLuFactor (zgetrs); B and X are held column by column in b (column j
// of B at b[j]).
void LibraryLuSolve(ComplexMatrix a, const int* pivot, ComplexMatrix b, int n);

// The work size (complex values, at least N) LibraryInvert runs fastest with
// for N x N matrices (zgetri's own answer).
int LibraryInverseWorkSize(int n);

// Replaces the N x N matrix in a by its inverse (zgetrf, zgetri), in either
// storage: the inverse of the transpose is the transpose of the inverse, so
// a matrix held row by row comes back as its inverse held row by row.
// pivot: N entries; work: workSize >= N values of scratch.  Returns 0, or
// the 1-based index of the first pivot that is exactly zero (a holds its LU
// factors then, no inverse).
int LibraryInvert(ComplexMatrix a, int* pivot, Complex* work, int workSize, int n);

// C = op(A) op(B) for contiguous row-major matrices (zgemm), op the
// transpose (not conjugated) when the flag is set: C is m x n, op(A) m x k
// and op(B) k x n (so A is held as k x m when transposed, B as n x k).  C
// must not alias A or B.
void LibraryProductGeneral(Complex* c, const Complex* a, bool transposeA, const Complex* b,
                           bool transposeB, int m, int n, int k);

// LibraryLuFactor for an N x N matrix M held column by column in the
// contiguous array a (element (i, j) at a[j N + i]).
int LibraryLuFactorColumns(Complex* a, int* pivot, int n);

// Solves M X = B for `count` right-hand sides with the factorisation of
// LibraryLuFactorColumns (zgetrs); b holds the columns of B one after
// another (N values each, column j at b + j N), and they become the columns
// of X.
void LibraryLuSolveColumns(const Complex* a, const int* pivot, Complex* b, int n, int count);

} // namespace tessarin
