// BeamWaveVectors: the wave vector of every beam outside the film.
//
// Beam g (in beam-set order) has the in-plane components kx = k.x + g.x and
// ky = k.y + g.y of the incident wave vector k plus the beam's reciprocal
// lattice vector g, and the normal component
//   kz = ComplexSqrt(k0^2 - kx^2 - ky^2)   (real part >= 0, imaginary part >= 0),
// negated (both parts) when the incident k.z < 0.  Propagating beams thus have
// a real kz of the sign of k.z; evanescent beams an imaginary kz.
#pragma once

#include "base/CVector.h"
#include "base/Complex.h"

namespace tessarin {

struct BeamWaveVectors {
    // kx, ky, kz of every beam, one after another (six doubles per beam,
    // re, im each), 1/Angstrom.
    CVector<Complex> k;
    // True when the incident k.z < 0 and every kz has been negated.
    bool reversed = false;

    int Count() const { return k.size() / 3; }
    Complex Kx(int beam) const { return k[3 * beam]; }
    Complex Ky(int beam) const { return k[3 * beam + 1]; }
    Complex Kz(int beam) const { return k[3 * beam + 2]; }
    // The root before the negation: the normal component along the direction
    // of travel through a piece, for light from either side (Im >= 0).
    Complex KzForward(int beam) const { return reversed ? -Kz(beam) : Kz(beam); }
};

// Fills out for the incident wave vector k (1/Angstrom, three components),
// the vacuum wave number k0 (1/Angstrom) and the beams' in-plane vectors g
// (nbeams values, x in the real, y in the imaginary part, 1/Angstrom).
void ComputeBeamWaveVectors(const double k[3], double k0, const Complex* g, int nbeams,
                            BeamWaveVectors* out);

} // namespace tessarin
