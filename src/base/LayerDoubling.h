// Layer doubling: the matrix algebra that joins a piece A (in front) and a
// piece B (behind) with all multiple reflections between them,
//   Tf = B.Tf (I - A.Rb B.Rf)^-1 A.Tf,  Tb = A.Tb (I - B.Rf A.Rb)^-1 B.Tb,
//   Rf = A.Rf + A.Tb B.Rf (I - A.Rb B.Rf)^-1 A.Tf,
//   Rb = B.Rb + B.Tf A.Rb (I - B.Rf A.Rb)^-1 B.Tb,
// for N x N matrices (N = 2 x beams), in four interchangeable kernels.  They
// agree up to rounding, except that the hand-written LU counts elements at
// or below 1e-10 in modulus as zero while the library and the closed form
// eliminate them: where I - A.Rb B.Rf has such elements (many beams, far or
// evanescent ones), results differ by that approximation (up to some 1e-10
// relative over a whole film; the library's are the accurate ones).
//
//   kClosedForm   N = 2 only (one beam): 2 x 2 inverses by their adjugate,
//                 everything in registers; when no matrix mixes the two
//                 polarizations (no off-diagonal element), the two
//                 polarizations as numbers.  A singular I - A.Rb B.Rf gives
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
// their faster inner loops win.  Measured with
//   tessarin_bench --benchmark_filter=BM_PairKernels --benchmark_repetitions=3
// (one pairing of two pieces, every kernel in the same run, interleaved;
// Release build, AMD EPYC, 2 cores shared with other builds at a load of
// about 7; medians of 3 runs, microseconds per pairing):
//
//   beams   N   reference  hand-written  library  closed form  hand/library
//     1     2      0.65        0.49        2.53       0.39         0.19
//     2     4      3.3         2.5         3.9                     0.66
//     3     6      8.1         6.4         5.3                     1.22
//     4     8     17.2        14.3         9.3                     1.50
//     5    10     34.7        26.1        13.5                     1.92
//     6    12     56.8        44.5        18.6                     2.16
//    13    26    503         371         130                       2.85
//    37    74  11238        8079        1909                       4.39
//
// (reference / hand-written is the gain of the squared-modulus tests.)
#pragma once

#include "base/ComplexMatrix.h"

enum class PairingKernel { kClosedForm, kHandWritten, kLibrary, kReference };

// Matrix dimension N from which kLibrary is chosen.
constexpr int kLibraryPairingThreshold = 6;

// kClosedForm for N = 2, kHandWritten below kLibraryPairingThreshold,
// kLibrary from it on.
PairingKernel ChoosePairingKernel(int n);

// Replaces A (its four matrices, given by address) by A followed by B.  B's
// matrices may be A's: B is read completely before A is written.  The
// closed form writes A's matrices in place; the other kernels build the new
// matrices in the six N x N work matrices and swap them with A's (so A's old
// matrices become work matrices).  pivots holds 2N records and column N
// values.  kClosedForm needs N = 2.
void DoubleLayers(PairingKernel kernel, ComplexMatrix* aTf, ComplexMatrix* aRb, ComplexMatrix* aRf,
                  ComplexMatrix* aTb, ComplexMatrix bTf, ComplexMatrix bRb, ComplexMatrix bRf,
                  ComplexMatrix bTb, ComplexMatrix work[6], int* pivots, Complex* column, int n);
