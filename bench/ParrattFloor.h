// The floor a reflectivity calculation of a homogeneous stack can reach: the
// plain Parratt recursion, both polarizations, for one specular beam.  The
// scan benchmarks time a scan point against it.
//
// Media 0 ... M: the vacuum in front (eps 1), the layers, the substrate
// (eps[M]; its thickness is not used).  Per point, kz_j = sqrt(eps_j k0^2 -
// Q^2) (Im >= 0) and the phase exp(2 i kz_j d_j) of each layer are shared by
// the two polarizations; then, from the substrate up,
//   X_j = (r_j + X_{j+1} P_{j+1}) / (1 + r_j X_{j+1} P_{j+1}),   R = |X_0|^2,
// with r_j = (a - b) / (a + b), a = kz_j, b = kz_{j+1} (sigma) and a = eps_{j+1}
// kz_j, b = eps_j kz_{j+1} (pi).  Sharp faces.
#pragma once

#include "base/Complex.h"
#include "base/ComplexMatrix.h"

#include <vector>

namespace bench {

using tessarin::Complex;

class CParrattFloor {
public:
    // eps: M + 1 media from the vacuum to the substrate; d: their
    // thicknesses (Angstrom; d[0] and d[M] unused).
    CParrattFloor(std::vector<Complex> eps, std::vector<double> d)
        : m_eps(std::move(eps)), m_d(std::move(d)), m_kz(m_eps.size()), m_phase(m_eps.size()) {}

    // R_sigma and R_pi at glancing angle alpha with sin alpha = s, cos alpha
    // = c, vacuum wave number k0 (1/Angstrom).
    void Reflectivity(double k0, double s, double c, double* sigma, double* pi) {
        const size_t m = m_eps.size() - 1;
        const double q2 = k0 * k0 * c * c;
        for (size_t j = 0; j <= m; ++j) {
            m_kz[j] = tessarin::ComplexSqrt(m_eps[j] * (k0 * k0) - Complex(q2));
            if (j > 0 && j < m) m_phase[j] = tessarin::ExpI(2.0 * m_d[j] * m_kz[j]);
        }
        m_kz[0] = Complex(k0 * s);
        Complex xs, xp; // X_{j+1}: nothing comes up from the substrate
        for (size_t j = m; j-- > 0;) {
            const Complex below = j + 1 < m ? m_phase[j + 1] : Complex(1.0);
            const Complex bs = xs * below, bp = xp * below;
            const Complex rs = (m_kz[j] - m_kz[j + 1]) / (m_kz[j] + m_kz[j + 1]);
            const Complex a = m_eps[j + 1] * m_kz[j], b = m_eps[j] * m_kz[j + 1];
            const Complex rp = (a - b) / (a + b);
            xs = (rs + bs) / (Complex(1.0) + rs * bs);
            xp = (rp + bp) / (Complex(1.0) + rp * bp);
        }
        *sigma = tessarin::Norm2(xs);
        *pi = tessarin::Norm2(xp);
    }

private:
    std::vector<Complex> m_eps;
    std::vector<double> m_d;
    std::vector<Complex> m_kz, m_phase;
};

} // namespace bench
