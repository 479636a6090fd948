// The matrices of one plane from its single scattering: the closed forms of
// one beam, and the unitarity (without absorption) and contraction (with
// it) that flux conservation rests on, for beam bases of several sizes.
#include "engine/PlaneScattering.h"

#include "engine/ScatterMatrix.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

using cplx = std::complex<double>;

cplx C(Complex z) {
    return {z.re, z.im};
}
Complex Z(cplx z) {
    return Complex(z.real(), z.imag());
}

// Element (row, column) of the 2n x 2n block matrix [[Tf, Rb], [Rf, Tb]].
cplx Element(const CScatterMatrix& m, int row, int column) {
    const int n = m.N;
    const ComplexMatrix blocks[2][2] = {{m.Tf, m.Rb}, {m.Rf, m.Tb}};
    return C(blocks[row / n][column / n][row % n][column % n]);
}
void SetElement(CScatterMatrix* m, int row, int column, cplx value) {
    const int n = m->N;
    const ComplexMatrix blocks[2][2] = {{m->Tf, m->Rb}, {m->Rf, m->Tb}};
    blocks[row / n][column / n][row % n][column % n] = Z(value);
}

} // namespace

// One beam, a scalar plane: single scattering s forward and s P backward on
// both sides (P = 1 for sigma, cos 2 alpha for pi).  The even and odd waves
// (forward +- backward) scatter apart: t +- r = (1 + s (1 +- P)/2) / (1 - s (1
// +- P)/2); for sigma t = 1/(1 - s), r = s/(1 - s).
TEST(PlaneScattering, OneBeamClosedForms) {
    struct Case {
        cplx s;
        double P; // pi; sigma is 1
    };
    const Case cases[] = {{{0.0, -7e-5}, 0.36},   // clear plane at a Bragg angle
                          {{-3e-6, -7e-5}, 0.36}, // absorbing
                          {{0.0, -0.8}, 0.9999},  // grazing: a strong plane
                          {{-0.2, -3.0}, -0.5},   // very strong, absorbing
                          {{0.0, -1e-3}, 0.0}};   // pi at 45 degrees
    CPlaneWork work;
    for (const Case& c : cases) {
        CScatterMatrix m(2);
        for (int side = 0; side < 2; ++side) {
            ComplexMatrix t = side == 0 ? m.Tf : m.Tb, r = side == 0 ? m.Rf : m.Rb;
            t[0][0] = t[1][1] = Z(c.s);
            r[0][0] = Z(c.s * c.P);
            r[1][1] = Z(c.s);
        }
        SolvePlane(&m, &work);
        const cplx sigmaT = 1.0 / (1.0 - c.s), sigmaR = c.s / (1.0 - c.s);
        const cplx even = 0.5 * c.s * (1.0 + c.P), odd = 0.5 * c.s * (1.0 - c.P);
        const cplx plus = (1.0 + even) / (1.0 - even), minus = (1.0 + odd) / (1.0 - odd);
        const cplx piT = 0.5 * (plus + minus), piR = 0.5 * (plus - minus);
        SCOPED_TRACE("s " + std::to_string(c.s.real()) + " " + std::to_string(c.s.imag()));
        for (const ComplexMatrix t : {m.Tf, m.Tb}) {
            EXPECT_LT(std::abs(C(t[1][1]) - sigmaT), 1e-14 * std::abs(sigmaT));
            EXPECT_LT(std::abs(C(t[0][0]) - piT), 1e-14 * std::abs(piT));
            EXPECT_EQ(C(t[0][1]), 0.0);
        }
        for (const ComplexMatrix r : {m.Rf, m.Rb}) {
            EXPECT_LT(std::abs(C(r[1][1]) - sigmaR), 1e-14 * std::abs(sigmaR));
            EXPECT_LT(std::abs(C(r[0][0]) - piR), 1e-14 * std::abs(piR) + 1e-16);
            EXPECT_EQ(C(r[1][0]), 0.0);
        }
    }
}

// A single scattering S = i H (H Hermitian) is that of a clear plane in flux
// units: the plane's matrix is then unitary.  With absorption, S = i H - B
// B^+, it is a contraction that takes flux from every wave.  Bases of 1, 3
// and 13 beams; couplings from weak to far beyond those of real planes.
TEST(PlaneScattering, ClearPlanesAreUnitaryAbsorbingOnesContract) {
    std::mt19937 random(20240611);
    std::normal_distribution<double> normal;
    CPlaneWork work;
    for (int beams : {1, 3, 13})
        for (double scale : {1e-5, 0.1, 3.0})
            for (bool absorbing : {false, true}) {
                const int n = 2 * beams, size = 2 * n;
                std::vector<cplx> h(size * size), b(size * size);
                for (int i = 0; i < size; ++i)
                    for (int j = 0; j <= i; ++j) {
                        const cplx x(normal(random), i == j ? 0.0 : normal(random));
                        h[i * size + j] = scale * x;
                        h[j * size + i] = scale * std::conj(x);
                    }
                for (cplx& x : b)
                    x = 0.3 * std::sqrt(scale) * cplx(normal(random), normal(random));
                CScatterMatrix m(n);
                for (int i = 0; i < size; ++i)
                    for (int j = 0; j < size; ++j) {
                        cplx s = cplx(0, 1) * h[i * size + j];
                        if (absorbing)
                            for (int k = 0; k < size; ++k)
                                s -= b[i * size + k] * std::conj(b[j * size + k]);
                        SetElement(&m, i, j, s);
                    }
                SolvePlane(&m, &work);
                SCOPED_TRACE(std::to_string(beams) + " beams, scale " + std::to_string(scale) +
                             (absorbing ? " absorbing" : " clear"));
                // M^+ M: the identity without absorption; with it, every
                // wave keeps less than its flux.
                for (int i = 0; i < size; ++i)
                    for (int j = 0; j < size; ++j) {
                        cplx x = 0.0;
                        for (int k = 0; k < size; ++k)
                            x += std::conj(Element(m, k, i)) * Element(m, k, j);
                        if (!absorbing) {
                            EXPECT_LT(std::abs(x - (i == j ? 1.0 : 0.0)), 1e-12) << i << "," << j;
                        } else if (i == j) {
                            EXPECT_LT(x.real(), 1.0) << i;
                            EXPECT_GT(x.real(), 0.0) << i;
                        }
                    }
            }
}
