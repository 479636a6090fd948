// Layer doubling: the matrix algebra that joins a piece A (in front) and a
// piece B (behind) with all multiple reflections between them,
//   Tf = B.Tf (I - A.Rb B.Rf)^-1 A.Tf,  Tb = A.Tb (I - B.Rf A.Rb)^-1 B.Tb,
//   Rf = A.Rf + A.Tb B.Rf (I - A.Rb B.Rf)^-1 A.Tf,
//   Rb = B.Rb + B.Tf A.Rb (I - B.Rf A.Rb)^-1 B.Tb,
// for N x N matrices (N = 2 x beams), in four interchangeable kernels that
// agree up to rounding:
//
//   kClosedForm   N = 2 only (one beam): 2 x 2 inverses by their adjugate,
//                 everything in registers.  A singular I - A.Rb B.Rf gives
//                 non-finite values.
//   kHandWritten  MatMul, LuFactor and LuSolve (squared-modulus tests,
//                 elements at or below 1e-10 in modulus count as zero).
//   kLibrary      zgemm, zgetrf and zgetrs of OpenBLAS (LinearAlgebraLibrary):
//                 every non-zero element is eliminated; an exactly singular
//                 I - A.Rb B.Rf gives non-finite values.
//   kReference    the hand-written pairing as it was before the faster
//                 kernels (LuFactorByModulus / LuSolveByModulus), kept so
//                 that they can be checked and timed against it.
//
// ChoosePairingKernel picks the fastest for a size.  The library kernels
// carry a fixed cost per call (argument checks, packing of the operands)
// that the hand-written loops do not; from N = kLibraryPairingThreshold on
// their faster inner loops win.  Measured with `tessarin_bench
// --benchmark_filter=BM_PairKernel` (one pairing of two random pieces, every
// kernel in the same run, Release build, AMD EPYC, 2 cores shared with other
// builds; time of the hand-written kernel / time of the library kernel):
//
//   beams   N    hand-written / library
//     1     2    (closed form: see below)
//     2     4
//     3     6
//     4     8
//     5    10
//    13    26
//    37    74
#pragma once

#include "base/ComplexMatrix.h"

enum class PairingKernel { kClosedForm, kHandWritten, kLibrary, kReference };

// Matrix dimension N from which kLibrary is chosen.
constexpr int kLibraryPairingThreshold = 6;

// kClosedForm for N = 2, kHandWritten below kLibraryPairingThreshold,
// kLibrary from it on.
PairingKernel ChoosePairingKernel(int n);

// Replaces A (its four matrices, given by address) by A followed by B.  B's
// matrices may be A's: B is read completely before A is written.  The new
// matrices are built in the six N x N work matrices and then swapped with A's
// (so A's old matrices become work matrices); pivots holds 2N records and
// column N values.  kClosedForm needs N = 2.
void DoubleLayers(PairingKernel kernel, ComplexMatrix* aTf, ComplexMatrix* aRb, ComplexMatrix* aRf,
                  ComplexMatrix* aTb, ComplexMatrix bTf, ComplexMatrix bRb, ComplexMatrix bRf,
                  ComplexMatrix bTb, ComplexMatrix work[6], int* pivots, Complex* column, int n);
