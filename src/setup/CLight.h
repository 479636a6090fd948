// CLight: the incident light (polarization, filter, direction, wave number).
#pragma once

#include "base/Complex.h"

class CLight {
public:
    char polarization = 'S'; // 'S', 'P', 'L' or 'R' (either case)
    char filter = 'N';       // 'N', 'S', 'P', 'L' or 'R' (either case)
    double theta = 0.0;      // degrees, polar angle of k from +z
    double phi = 0.0;        // degrees, azimuth of k from +x
    Complex amplitudePi = Complex(0.0);    // incident field along e_theta
    Complex amplitudeSigma = Complex(1.0); // incident field along e_phi
    Complex filterPi = Complex(1.0);       // weight of the outgoing pi component
    Complex filterSigma = Complex(1.0);    // weight of the outgoing sigma component
    double scale = 1.0;                    // factor on the incident amplitudes; always 1
    double k0 = 1.0;                       // 1/Angstrom
    double k[3] = {0.0, 0.0, 1.0};         // incident wave vector, 1/Angstrom
    int jobTag = 0;                        // carried along with queue jobs
};
