// CReciprocalLattice: the surface lattice and the beam set.
//
// The direct lattice A1, A2 (Angstrom) and its reciprocal B1, B2
// (1/Angstrom, Ai.Bj = 2 pi delta_ij) span the plane of every slab; A3z is
// the out-of-plane period.  Beam n is the plane wave whose in-plane wave
// vector differs from the incident one by g[n] = H[n] B1 + K[n] B2.  Beam 0
// is always (0, 0), the specular beam; every engine matrix has two rows per
// beam (index 2n + p, p = 0 pi, 1 sigma).
#pragma once

#include "base/CVector.h"
#include "base/Complex.h"
#include "base/Limits.h"
#include "base/Vec.h"

namespace tessarin {

class CLight;

class CReciprocalLattice {
public:
    Vec2 A1{1.0, 0.0};               // Angstrom
    Vec2 A2{0.0, 1.0};               // Angstrom
    Vec2 B1{6.283185307179586, 0.0}; // 1/Angstrom
    Vec2 B2{0.0, 6.283185307179586}; // 1/Angstrom
    CVector<int> H;                  // first index of each beam
    CVector<int> K;                  // second index of each beam
    CVector<double> lengths;         // |g| of each beam of the last radius generation
    CVector<Complex> g;              // in-plane vector of each beam (x re, y im), 1/Angstrom
    double area = 1.0;               // cell area, square Angstrom
    double A3z = 1.0;                // out-of-plane period, Angstrom
    int N = 0;                       // number of beams

    // A new lattice: B1 = 2 pi / area (A2.y, -A2.x), B2 = 2 pi / area
    // (-A1.y, A1.x), area = |A1 x A2|; the beam set becomes (0, 0) alone and
    // the lengths list empty.  A degenerate cell (A1 parallel to A2, or so
    // small or large that B1, B2 or the beam generation's sizes are not finite
    // numbers > 0) is refused: false, nothing changed.
    // Ai.Bj = 2 pi delta_ij for a right-handed pair (A1 x A2 > 0); a
    // left-handed pair gets the same reciprocal lattice with B1 and B2
    // reversed, so the index pair of every beam changes sign.
    bool SetLattice(Vec2 a1, Vec2 a2, double a3z);

    // Appends the beam (h, k) with g = h B1 + k B2, so that every
    // g[n] = H[n] B1 + K[n] B2.  Duplicates are not detected; lengths is not
    // touched.
    void AddBeam(int h, int k);
    // Recomputes g from H, K, B1 and B2 for all N beams.
    void RecomputeG();
    // The beam set becomes (0, 0), followed by (h, k) unless both are 0.
    void SetSingleBeam(int h, int k);
    // The beam set becomes every beam with |g| <= |radius| (1/Angstrom),
    // sorted by length (see GenerateBeamsInRadius and SortBeamsByLength).
    // The radius must be finite.  When the circle holds more than maxBeams
    // beams, false is returned and nothing changes.
    bool SetRadius(double radius, int maxBeams = limits::kMaxBeams);
    // Index of the first beam (h, k), or -1.
    int FindBeam(int h, int k) const;

    // The incident amplitude vector: 2N entries, all 0 but v[0] = the
    // light's pi and v[1] its sigma amplitude (only the specular beam is
    // incident).  v must already hold 2N entries, else CError is thrown.
    void FillIncidentAmplitudes(const CLight& light, CVector<Complex>& v) const;
};

// Appends every beam (H, K) with |H b1 + K b2| <= |radius| to H, K and
// lengths (its |g|), in generation order, (0, 0) first.  The scan works in
// the basis S (the shorter) and L of b1 and +-b2 (b2 flipped when
// b1.b2 < -1e-6, so that S.L >= 0), with E(k, i) = |k S + i L|^2:
//   rows i = 0, 1, ...: k = 0, 1, ... while E <= r^2, each (k, i) followed
//     by (-k, -i) (except (0, 0));
//   rows j = -1, -2, ... until the row's minimum |j|^2 |S x L|^2 / |S|^2
//     exceeds r^2: k upward from k0 = max(1, trunc(S.L / |S|^2 + 1)) while
//     accepted, then downward from k0 - 1 to 1 while accepted, each (k, j)
//     followed by (-k, -j).  A row where this finds nothing although it holds
//     points (they lie beyond k0 near the rim) is scanned the same way from
//     the integer k >= 1 nearest to its minimum, so no beam is missed; the
//     order of the beams the first scan finds is unchanged.
// A degenerate lattice (|S x L| = 0 or not finite) or a radius that is not
// finite throws CError.  At most maxCount beams are appended: when the
// circle holds more (judged first from its area, pi r^2 / |b1 x b2|, so a
// huge radius costs nothing), false is returned and the lists hold an
// incomplete set.
bool GenerateBeamsInRadius(Vec2 b1, Vec2 b2, double radius, CVector<int>& H, CVector<int>& K,
                           CVector<double>& lengths, int maxCount = 2147483647);

// Sorts the three parallel lists by ascending length (no length may be NaN),
// in O(n log n), into exactly the order of this selection procedure, which
// fixes the order among equal lengths:
//   for p = 0 .. n-1: for j = n-1 down to p: if length[j] <= length[p],
//   swap entries j and p.
// How: call the entry at position p when pass p starts the carried entry
// x_p.  A pass moves the values of the tail's suffix minima that are
// <= x_p one such minimum to the left (the leftmost becomes the pass's
// output) and x_p to the slot of the rightmost one.  So the multiset of the
// values at positions >= t evolves, pass by pass, by "add x_p, remove the
// smallest", and holds the largest n - t values of the original values at
// t .. n-1 together with x_0 .. x_p.  From this the value of the next
// carried entry is
//   x_{p+1} = max(length[p+1], the (p+1)-th smallest of
//                 {length[p+2 ..]} and {x_0 .. x_p}),
// found with a counting tree over the distinct lengths.  Among the entries
// of one length the procedure keeps their relative order, except that a
// carried entry of that length moves behind the others; the entry output is
// the first of the output length after that move.  Both are queue
// operations per length.
void SortBeamsByLength(CVector<int>& H, CVector<int>& K, CVector<double>& lengths);

} // namespace tessarin
