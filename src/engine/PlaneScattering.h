// The scattering of one plane of atoms with the multiple scattering between
// its atoms solved within the beam basis (modes NONE and LAYER).
//
// Waves.  A wave of the basis is w = (d, g, p): direction d (+ along the
// light, - against it), beam g, polarization component p.  Index W = d n + i
// with i = 2g + p and n = 2 x beams, so the four beam-basis matrices of a
// piece are the blocks of one 2n x 2n matrix of outgoing (row) against
// incoming (column) waves:
//
//        in +   in -
//   out + [ Tf    Rb ]
//   out - [ Rf    Tb ]
//
// Single scattering.  The slab routine's sum over the atoms of the plane
// (ComputeSlabIndependent without its unit transmission) is the matrix S of
// the waves e = S v the atoms emit when the field v, expanded in the waves,
// falls on them: each atom answers the field at its site with its t-matrix
// and radiates into every wave on both sides.
//
// The field at the plane.  The atoms are driven by the incident waves u and
// by the waves the plane itself emits.  The emitted wave e(+, g, p) exists
// behind the plane, e(-, g, p) in front of it; at the plane the atoms see the
// mean of the two limits,
//   v = u + e / 2.
// The emitted field splits into a part even under the mirror z -> -z of the
// plane, continuous across it, and an odd part that changes sign across it
// (the normal field of the in-plane dipoles, the in-plane field of the
// normal ones) and vanishes at the plane itself: the mean of the two sides
// is the field at the plane.  (The contact field of each point dipole and
// the near field beyond the beams of the basis are the local-field terms of
// the lattice sums, mode INTERATOMIC.)  So e = S (u + e / 2), and the plane
// sends out u + e = M u with
//   M = I + (I - S/2)^-1 S = (I + S/2) (I - S/2)^-1
// (S commutes with (I - S/2)^-1).  To first order M = I + S, the single
// scattering of every atom.  For one beam, scalar atoms of plane amplitude
// s (Tf - 1 = s, Rf = s P in the single scattering, P = 1 for sigma and
// cos 2 alpha for pi):
//   sigma:  t = 1 / (1 - s),  r = s / (1 - s);
//   pi:     t + r = (1 + s (1 + P) / 2) / (1 - s (1 + P) / 2),
//           t - r = (1 + s (1 - P) / 2) / (1 - s (1 - P) / 2).
//
// Flux.  With the flux weights K = diag |kz| of the propagating waves, the
// weighted matrix S' = K^1/2 S K^-1/2 has the elements
//   S'(w', w) = -2 pi i r_e (e_w' . F . e_w) exp(i (q - q').r) / (A sqrt(kz kz'))
// summed over the atoms (F the factor tensor of an atom at r, q and q' the
// wave vectors and e the real polarization vectors of w and w', A the cell
// area).  For atoms without absorption (real scalar factors, Hermitian
// tensors) S' is anti-Hermitian, so M' = K^1/2 M K^-1/2 =
// (I + S'/2)(I - S'/2)^-1 is unitary (a Cayley transform): the plane
// conserves flux exactly, |r|^2 + |t|^2 = 1 for every beam set, polarization
// and tensor.  With absorption the Hermitian part of S' is negative
// semi-definite and the plane takes flux, never adds it.  The single
// scattering I + S alone gains flux of second order in S for a clear plane
// (|1 + s|^2 + |s|^2 = 1 + 2 |s|^2 for sigma), which compounds over the
// millions of planes of a thick crystal.  Evanescent waves carry no flux;
// in M they carry the near field of the plane's own atoms as far as the
// beam basis holds it, as between the planes of a stack.
#pragma once

#include "base/CVector.h"
#include "base/ComplexMatrix.h"

namespace tessarin {

class CScatterMatrix;

// Scratch of SolvePlane for one dimension: the 2n x 2n system, its pivots
// and the library's work array.  Allocated on first need, kept.
class CPlaneWork {
public:
    CPlaneWork() = default;
    ~CPlaneWork();
    CPlaneWork(const CPlaneWork&) = delete;
    CPlaneWork& operator=(const CPlaneWork&) = delete;

    // Makes the scratch fit pieces of dimension n (2 x beams).
    void Fit(int n);

    int n = 0;                      // dimension of the pieces it serves
    ComplexMatrix system = nullptr; // I - S/2, then its inverse
    CVector<int> pivots;            // 2n pivot records
    CVector<Complex> work;          // the library's scratch for the inverse
};

// Replaces the single scattering S of one plane, held in the four matrices
// of plane (Tf and Tb without the unit transmission), by the plane's
// matrices M = (I + S/2)(I - S/2)^-1 = 2 (I - S/2)^-1 - I in the block
// layout above.  The inverse by Gauss-Jordan elimination with partial
// pivoting for one and two beams, from the library (zgetrf, zgetri) for
// more; both eliminate every element.  An exactly singular I - S/2 (impossible for
// atoms that absorb or are clear, with propagating waves) makes every
// element NaN.  work is fitted to plane->N.
void SolvePlane(CScatterMatrix* plane, CPlaneWork* work);

} // namespace tessarin
