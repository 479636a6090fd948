// CScatterMatrix: how plane waves are transmitted through and reflected by a
// piece of film (a slab, a homogeneous layer, a group, the whole stack), in
// the beam basis (index 2g + p; column = incoming, row = outgoing), and the
// operations that build stacks from pieces.
//
//            front plane                         back plane
//   Rf <--      |                                    |      --> Tf
//   -------->   |            piece                   |   <--------
//   Tb <--      |                                    |      --> Rb
//       frontOffset <-|-> backOffset    (distances moved by ShiftReferencePlanes)
//
// Light enters the stack at the front; the first element of a stack is its
// front.  Waves travel as exp(+i kz z) with Im kz >= 0 along their direction.
#pragma once

#include "base/CVector.h"
#include "base/ComplexMatrix.h"
#include "base/Vec.h"
#include "engine/BeamWaveVectors.h"
#include "engine/Modes.h"

namespace tessarin {

class CScatterMatrix {
public:
    ComplexMatrix Tf = nullptr; // front -> back transmission
    ComplexMatrix Rb = nullptr; // back -> back reflection
    ComplexMatrix Rf = nullptr; // front -> front reflection
    ComplexMatrix Tb = nullptr; // back -> front transmission
    int N = 0;                  // dimension, 2 * number of beams
    ComplexMatrix work[6] = {}; // scratch of PAIR, allocated on first need, then kept
    CVector<int> pivots;        // 2N pivot records of PAIR's two factorisations
    CVector<Complex> column;    // N values: one column in PAIR's solves
    double frontOffset = 0.0;   // Angstrom moved by ShiftReferencePlanes at the front
    double backOffset = 0.0;    // Angstrom moved at the back

    CScatterMatrix() = default;
    explicit CScatterMatrix(int n);
    CScatterMatrix(const CScatterMatrix& other);
    ~CScatterMatrix();

    // Copies the four main matrices (reallocating them when N differs) and
    // the offsets; the work matrices stay as they are.
    CScatterMatrix& operator=(const CScatterMatrix& other);

    void Zero();        // all elements of the four main matrices 0
    void SetIdentity(); // Tf = Tb = 1, Rf = Rb = 0

    // Allocates the six work matrices (and PAIR's pivot and column buffers)
    // if they are absent.
    void EnsureWork();

private:
    void Allocate(int n);
    void FreeMain();
    void FreeWork();
};

// Moves the front reference plane of the piece outward by a = dF.z and the
// back plane by b = dB.z (Angstrom; in-plane components are ignored), with
// the propagation phase of each beam: with kz+ = beams.KzForward(g), the
// 2 x 2 block (rows of beam g', columns of beam g) of
//   Tf is multiplied by exp(+i (a kz+_g + b kz+_g')),
//   Rb by exp(+i b (kz+_g + kz+_g')),  Rf by exp(+i a (kz+_g + kz+_g')),
//   Tb by exp(+i (b kz+_g + a kz+_g')),
// so an empty piece moved by a and b transmits exp(+i kz+ (a + b)) and
// evanescent beams decay, for light arriving from either side.  a is added
// to frontOffset, b to backOffset.  beams must have N / 2 beams.
void ShiftReferencePlanes(CScatterMatrix* piece, const Vec3& dF, const Vec3& dB,
                          const BeamWaveVectors& beams);

// Appends piece B behind stack A (A in front), in the mode's scattering:
//  KINEMATIC: single scatterings with consistent phases.  A's back plane
//    moves behind B (by B.frontOffset + B.backOffset), a copy of B has its
//    front plane moved to A's front (by A.frontOffset + A.backOffset), and
//    the four matrices are added.  A.backOffset grows by B's total.
//  NONE: one pass through each piece, Tf = B.Tf A.Tf, Tb = A.Tb B.Tb,
//    Rf = A.Rf + A.Tb B.Rf A.Tf, Rb = B.Rb + B.Tf A.Rb B.Tb; products by
//    MatMul, or MatMulDiagonal when the mode's product is DIAGONAL.
//  LAYER, INTERATOMIC: all multiple reflections,
//    Tf = B.Tf (I - A.Rb B.Rf)^-1 A.Tf,  Tb = A.Tb (I - B.Rf A.Rb)^-1 B.Tb,
//    Rf = A.Rf + A.Tb B.Rf (I - A.Rb B.Rf)^-1 A.Tf,
//    Rb = B.Rb + B.Tf A.Rb (I - B.Rf A.Rb)^-1 B.Tb,
//    by DoubleLayers (a singular I - A.Rb B.Rf gives non-finite values).
// The mode's product chooses the kernels: BLAS always the library's (zgemm,
// zgetrf/zgetrs); DIAGONAL (in the NONE mode the first-order product) and
// FULL the fastest for the size (ChoosePairingKernel: closed form for one
// beam, hand-written loops for few beams, the library's from
// kLibraryPairingThreshold on); REFERENCE, which no script constant names,
// the hand-written pairing of earlier versions, for benchmarks and
// comparisons.
// Offsets of A change only in the KINEMATIC mode.  B is read completely before A is
// written, so B may be A.  A's work matrices are allocated on first use and
// reused.  Different dimensions throw CError
// "Error in PAIR: Dimensions do not match.".
void PAIR(CScatterMatrix* a, const CScatterMatrix& b, const BeamWaveVectors& beams,
          CPairMode mode = CPairMode());

// Appends piece B behind stack A with all multiple reflections (the pairing
// of PAIR in the LAYER mode), by the kernel the product chooses.  B may be A.
void PairLayers(CScatterMatrix* a, const CScatterMatrix& b,
                EMatrixProduct product = EMatrixProduct::kFull);

// Replaces the piece by n copies of itself, front to back, by repeated
// doubling (about 2 log2(n) pairings) in the mode.  n < 1 leaves it unchanged.
// power: a matrix of the piece's dimension for the doublings (overwritten),
// or null for one of its own.
void Repeat(CScatterMatrix* piece, int n, const BeamWaveVectors& beams,
            CPairMode mode = CPairMode(), CScatterMatrix* power = nullptr);

} // namespace tessarin
