// ComplexMatrix and the matrix kernels of the scattering engine.
//
// A ComplexMatrix of R rows and C columns is an array of R row pointers into
// one contiguous, zero-initialised block of R * C Complex, row after row
// (row-major), so m[i][j] is row i, column j and m[0] is also the whole matrix
// as one flat array.  Whoever allocates a matrix frees it.
//
// Beam-basis convention: in a matrix of dimension N = 2 * nbeams, index
// 2g + p is beam g, polarization component p (0 pi, 1 sigma).
#pragma once

#include "base/Complex.h"

namespace tessarin {

using ComplexMatrix = Complex**;

// New zeroed R x C matrix.  A row count above 532676608 or more than
// 133169152 elements is refused with std::bad_array_new_length; nothing is
// allocated.  R = 0 gives an empty row array.
ComplexMatrix AllocComplexMatrix(long rows, long columns);

// Releases the element block (through the first row pointer) and the row
// array.  A null matrix is ignored.
void FreeComplexMatrix(ComplexMatrix m);

// Every element of the N x N matrix set to 0.
void ZeroMatrix(ComplexMatrix m, int n);
// The N x N identity.
void IdentityMatrix(ComplexMatrix m, int n);

// X = A * B for N x N matrices, each element summed over k = 0 ... N-1 in
// increasing order.  X must not alias A or B.
void MatMul(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n);

// First-order product for nearly diagonal matrices: X(i,i) = A(i,i) B(i,i),
// X(i,j) = A(i,i) B(i,j) + A(i,j) B(j,j) for i != j.  Exact for diagonal
// matrices.  X must not alias A or B.
void MatMulDiagonal(ComplexMatrix x, ComplexMatrix a, ComplexMatrix b, int n);

// In-place LU factorisation with partial pivoting (multipliers stored below
// the diagonal).  pivot[i] (1-based row numbers, N entries) records the row
// swapped with row i+1.  Elements of modulus at or below 1e-10 count as zero:
// such a pivot skips its column, such an element is not eliminated.  There is
// no singularity error; N = 1 leaves A and pivot untouched.
//
// Sizes are compared as squared moduli re^2 + im^2 (no square root): the
// pivot is the first row whose squared modulus is strictly the largest, and
// an element counts as zero when its squared modulus is at or below
// 1e-10 * 1e-10.  This is the modulus order and the modulus threshold, up to
// the rounding of the last bit; it differs from comparing moduli only where
// re^2 + im^2 leaves the double range: above about 1.3e154 every squared
// modulus is infinite (the upper of such rows wins the pivot search), and
// below about 1.5e-154 it loses precision or becomes 0, far below the zero
// threshold (such a column is skipped either way; only which row is swapped
// up may differ).
void LuFactor(ComplexMatrix a, int* pivot, int n);

// Solves A x = b with the factorisation of LuFactor; b (N values) becomes x.
// A stored multiplier counts as zero by the same squared-modulus test.  A
// zero diagonal element makes the affected components non-finite.
void LuSolve(ComplexMatrix a, const int* pivot, Complex* b, int n);

// LuSolve for `count` right-hand sides at once: b holds N rows of `count`
// values (row-major, row i at b + i * count), column j one right-hand side,
// which becomes its solution.  Every column gets exactly the arithmetic of
// LuSolve, so the results are the same bit for bit; the columns run side by
// side in the inner loops.
void LuSolveMany(ComplexMatrix a, const int* pivot, Complex* b, int n, int count);

// LuFactor and LuSolve as they were before the squared-modulus test: every
// size is the overflow-safe Modulus (a square root per element).  Kept as
// the reference the faster pairing kernels are checked and timed against.
void LuFactorByModulus(ComplexMatrix a, int* pivot, int n);
void LuSolveByModulus(ComplexMatrix a, const int* pivot, Complex* b, int n);

// Principal square root: the real part is never negative; a negative real
// argument (also with imaginary part -0) gives a positive imaginary root.
Complex ComplexSqrt(Complex z);

} // namespace tessarin
