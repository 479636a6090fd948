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
// (one pairing of two pieces, every kernel in the same run, interleaved, in
// CPU time of the thread; Release build, AMD EPYC, 2 cores shared with other
// builds at a load of about 8; medians of 3 runs, microseconds per pairing):
//
//   beams   N   reference  hand-written  library  closed form  hand/library
//     1     2      0.25        0.22        1.00       0.14         0.22
//     2     4      1.31        1.07        1.77                    0.60
//     3     6      3.93        3.25        2.95                    1.10
//     4     8      9.22        7.32        5.05                    1.45
//     5    10     17.8        14.0         8.79                    1.59
//     6    12     34.6        27.4        14.1                     1.94
//    13    26    343         269          85.1                     3.03
//    37    74   6570        4952        1143                       4.33
//
// (reference / hand-written is the gain of the squared-modulus tests.)
#pragma once

#include "base/ComplexMatrix.h"

namespace tessarin {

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

} // namespace tessarin
