/*
 * Fills one wave vector per beam outside the film: in-plane parts add the beam's g to k, and the
 * normal part's root is negated when incident k.z is negative.
 */
#include "engine/BeamWaveVectors.h"

#include "base/ComplexMatrix.h"

namespace tessarin {

void ComputeBeamWaveVectors(const double k[3], double k0, const Complex* g, int nbeams,
                            BeamWaveVectors* out) {
    out->reversed = k[2] < 0.0;
    out->k.assign(3 * nbeams, Complex());
    for (int b = 0; b < nbeams; ++b) {
        double kx = k[0] + g[b].re;
        double ky = k[1] + g[b].im;
        // When kx^2 + ky^2 exceeds k0^2 the argument is negative and kz is imaginary, giving an
        // evanescent beam.
        Complex kz = ComplexSqrt(Complex(k0 * k0 - kx * kx - ky * ky));
        out->k[3 * b] = Complex(kx);
        out->k[3 * b + 1] = Complex(ky);
        out->k[3 * b + 2] = out->reversed ? -kz : kz;
    }
}

} // namespace tessarin
