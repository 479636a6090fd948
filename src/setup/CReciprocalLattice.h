// CReciprocalLattice: the surface lattice and the beam set.
#pragma once

#include "base/CVector.h"
#include "base/Complex.h"
#include "base/Vec.h"

class CReciprocalLattice {
public:
    Vec2 A1{1.0, 0.0};                     // Angstrom
    Vec2 A2{0.0, 1.0};                     // Angstrom
    Vec2 B1{6.283185307179586, 0.0};       // 1/Angstrom
    Vec2 B2{0.0, 6.283185307179586};       // 1/Angstrom
    CVector<int> H;                        // first index of each beam
    CVector<int> K;                        // second index of each beam
    CVector<double> lengths;               // |g| of each beam of the last radius generation
    CVector<Complex> g;                    // in-plane vector of each beam (x re, y im), 1/Angstrom
    double area = 1.0;                     // cell area, square Angstrom
    double A3z = 1.0;                      // out-of-plane period, Angstrom
    int N = 0;                             // number of beams

    // Appends the beam (h, k) and recomputes every g[n] = H[n] B1 + K[n] B2.
    // Duplicates are not detected; lengths is not touched.
    void AddBeam(int h, int k);
    // Recomputes g from H, K, B1 and B2 for all N beams.
    void RecomputeG();
};
