// Two-dimensional lattice sums of outgoing spherical waves (Kambe's Ewald
// method) and the interaction matrices of one atom's sublattice.
//
// For a complex wave number kappa (Re kappa > 0, Im kappa >= 0), the
// in-plane wave vector k of the incident wave and the lattice
// R = j1 A1 + j2 A2, the lattice sums for l = 0 ... 2 LMAX, l + m even, are
//   D(l, m) = -i kappa s(m) [ sum over R != 0 of h_l(kappa R) conj(Y(l,m)(R^)) e^{+i k.R}
//                             + delta(l, 0) Y(0,0) j_0(0) ],
// R^ the direction of R in the plane, s(m) = (-1)^m for m > 0 and 1 otherwise
// (the Condon-Shortley phase is restored when the interaction matrices are
// assembled).  The last term is the regular part of the wave from the atom
// itself; the "- delta" of the interaction matrices removes it again.  For a
// real wave number the sum is the limit of vanishing absorption.
//
// They are computed by Kambe's Ewald method: a reciprocal-space part DLM1
// over q = k + g, a real-space part DLM2 over R != 0 and a self term DLM3,
// split at the Ewald parameter alpha.  Each part runs over every lattice
// point inside the cut-off its Gaussian factor implies (the reciprocal part
// out to |q| of about 2 kappa with the capped alpha, the real-space part to a
// few cells), so the terms left out are below about 1e-16 of the largest and
// the sums converge for every cell and wave number with Re kappa^2 > 0; the
// number of reciprocal terms grows as (cell area) x kappa^2.
#pragma once

#include "base/Complex.h"
#include "base/ComplexMatrix.h"
#include "base/Messages.h"
#include "base/Vec.h"

namespace tessarin {

// Position of D(l, m) (l + m even) in a lattice-sum array: (l (l + 2) + m) / 2.
inline int LatticeSumIndex(int l, int m) {
    return (l * (l + 2) + m) / 2;
}

// Number of lattice sums for LMAX: (2 LMAX + 1)(LMAX + 1) (120 for LMAX = 7).
inline int LatticeSumCount(int lmax) {
    return (2 * lmax + 1) * (lmax + 1);
}

// The Ewald parameter alpha = |area kappa^2 / (4 pi)|, capped at ln(5e5) =
// 13.122363377404328 so that neither part of the sum needs many shells.
double EwaldParameter(Complex kappa, double area);

// Lattice sums D (output, LatticeSumCount(lmax) values) for l = 0 ... 2 lmax
// with the Ewald parameter alpha (> 0), see the file comment.  kPar (k.x,
// k.y) and the lattice vectors a1, a2 in 1/Angstrom and Angstrom.
// Throws CError: a reciprocal-lattice vector q = k + g with |kappa^2 - q^2|
// below 1e-20 (a beam at grazing emergence): "FATAL ERROR"; CERF failures.
// When Re kappa^2 <= 0 the Gaussian factors do not decay and no cut-off
// bounds the sums (the Ewald split itself fails): each then stops after the
// 30 shells max(|j1|, |j2|) <= 30, reports the warning "**DLM1 S NOT
// COONVERGED BY N1=30\n" or "S not converged by N1 30\n" to messages and goes
// on with the values reached.
void KambeLatticeSums(Complex* d, int lmax, Complex kappa, Vec2 kPar, Vec2 a1, Vec2 a2,
                      double alpha, const MessageHandler& messages);

// The interaction matrices of the sublattice from the lattice sums d and the
// Gaunt table elm (FillElmTable for the same lmax):
//   X(L, L') = (i / kappa) sum over l1 of elm * D(l1, m' - m) - delta(L, L'),
// rows L = (l, m), columns L' = (l', m'), l + m odd in xOdd
// (lmax (lmax + 1) / 2 square, (l, m) at (l^2 + m - 1) / 2) and l + m even in
// xEven ((lmax + 1)(lmax + 2) / 2 square, (l, m) at (l^2 + 2l + m) / 2).
// The sign of D(l, m) for m > 0 is changed by (-1)^m first (d is not changed).
void AssembleInteractionMatrices(ComplexMatrix xOdd, ComplexMatrix xEven, const Complex* d,
                                 int lmax, Complex kappa, const double* elm);

// XMAT: both interaction matrices of the lattice a1, a2 for wave number kappa
// and in-plane wave vector kPar, from KambeLatticeSums with EwaldParameter
// and AssembleInteractionMatrices.  lmax > 7 throws CError
// "FROM XMAT: LMAX > 7"; other failures and warnings as KambeLatticeSums.
void XMAT(ComplexMatrix xOdd, ComplexMatrix xEven, int lmax, Complex kappa, Vec2 kPar, Vec2 a1,
          Vec2 a2, const double* elm, const MessageHandler& messages);

} // namespace tessarin
