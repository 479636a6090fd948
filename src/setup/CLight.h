// CLight: the incident light (polarization, filter, direction, wave number)
// and the quantities derived from it.
//
// Directions: k = k0 (sin theta cos phi, sin theta sin phi, cos theta); the
// field is written in the basis e_theta = (cos theta cos phi,
// cos theta sin phi, -sin theta), e_phi = (-sin phi, cos phi, 0).  Every
// setter ends with Update, so the amplitudes, the filter weights and k match
// the letters and angles (except after ApplyScatteringPlane, whose values
// stay until the next Update).
#pragma once

#include "base/Complex.h"

namespace tessarin {

class CReciprocalLattice;

class CLight {
public:
    char polarization = 'S';               // 'S', 'P', 'L' or 'R' (either case)
    char filter = 'N';                     // 'N', 'S', 'P', 'L' or 'R' (either case)
    double theta = 0.0;                    // degrees, polar angle of k from +z
    double phi = 0.0;                      // degrees, azimuth of k from +x
    Complex amplitudePi = Complex(0.0);    // incident field along e_theta
    Complex amplitudeSigma = Complex(1.0); // incident field along e_phi
    Complex filterPi = Complex(1.0);       // weight of the outgoing pi component
    Complex filterSigma = Complex(1.0);    // weight of the outgoing sigma component
    double scale = 1.0;                    // factor on the incident amplitudes; always 1
    double k0 = 1.0;                       // 1/Angstrom
    double k[3] = {0.0, 0.0, 1.0};         // incident wave vector, 1/Angstrom
    int jobTag = 0;                        // carried along with queue jobs

    // k0 = 2 pi / (12398.326 / energy), energy in eV; then Update.
    void SetEnergy(double energy);
    // Both angles in degrees; then Update.
    void SetThetaPhi(double thetaDeg, double phiDeg);
    // Stores the letter; then Update.  An unknown letter throws CError (as
    // Update does) and changes nothing.
    void SetPolarization(char letter);
    void SetFilter(char letter);

    // Recomputes the amplitudes from the polarization letter, the filter
    // weights from the filter letter and k from k0, theta and phi.  An unknown
    // letter throws CError ("Error: Polarization unknown",
    // "Error: Polarization filter unknown").
    void Update();

    // Re-expresses amplitudes and filter weights for the scattering plane
    // that holds k and the reflected wave vector k' of the beam with in-plane
    // vector g (x real, y imaginary part, 1/Angstrom):
    //   k' = (k.x + g.x, k.y + g.y, Re kz'),  kz' = -sqrt(k0^2 - kx'^2 - ky'^2)
    // (sign reversed when k.z < 0), n = k x k' / |k x k'|,
    // p_in = k x n / |k x n|, p_out = k' x n / |k' x n|.
    // 'S' is the field along n, 'P' along p_in (p_out for the filter), 'L'
    // c (n + i p) and 'R' c (n - i p), c = 1/sqrt 2, each written in the
    // basis (e_theta, e_phi) of k (of k' for the filter weights); the scale
    // is not applied.  When k and k' are parallel (the specular beam at
    // normal incidence) no plane is defined: the values of Update stay.
    void ApplyScatteringPlane(Complex g);
};

// Bragg incidence for the reciprocal lattice vector G = H B1 + K B2 + L B3:
// finds the incidence, at azimuth psi (degrees) about G, for which the wave
// k + G again has length k0 and travels towards +z while k itself travels
// towards -z (or along the surface), stores theta and phi in the light and
// runs Update.  Returns the index of the first beam (H, K) of the lattice, or
// -1 with nothing changed when that beam is not in the beam set, when
// |G| > 2 k0, when the geometry cannot be met, or when L = 0 (G in the
// surface plane, where the construction has no solution).  A G of (almost)
// zero length throws CError ("Cannot find scattering plane").
int SetBraggIncidence(CLight& light, const CReciprocalLattice& lattice, int h, int k, double l,
                      double psiDeg);

} // namespace tessarin
