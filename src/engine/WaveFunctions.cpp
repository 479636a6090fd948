#include "engine/WaveFunctions.h"

#include "base/Constants.h"
#include "base/Error.h"

#include <cerf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tessarin {

namespace {

// Wigner 3j symbol (j1 j2 j3; m1 m2 m3) by Racah's formula; the caller has
// checked m1 + m2 + m3 = 0, the triangle condition and |mi| <= ji.
double Wigner3j(int j1, int j2, int j3, int m1, int m2, int m3, const std::vector<double>& f) {
    int kmin = std::max({0, j2 - j3 - m1, j1 - j3 + m2});
    int kmax = std::min({j1 + j2 - j3, j1 - m1, j2 + m2});
    double sum = 0.0;
    for (int k = kmin; k <= kmax; ++k) {
        double term = 1.0 / (f[k] * f[j3 - j2 + k + m1] * f[j3 - j1 + k - m2] *
                             f[j1 + j2 - j3 - k] * f[j1 - k - m1] * f[j2 - k + m2]);
        sum += (k % 2 == 0) ? term : -term;
    }
    double triangle = f[j1 + j2 - j3] * f[j1 - j2 + j3] * f[-j1 + j2 + j3] / f[j1 + j2 + j3 + 1];
    double norm = std::sqrt(triangle * f[j1 + m1] * f[j1 - m1] * f[j2 + m2] * f[j2 - m2] *
                            f[j3 + m3] * f[j3 - m3]);
    int phase = j1 - j2 - m3;
    return ((phase % 2 == 0) ? 1.0 : -1.0) * norm * sum;
}

} // namespace

double GauntIntegral(int l1, int m1, int l2, int m2, int l3, int m3, int lmax) {
    if (m1 + m2 + m3 != 0) return 0.0;
    if (l1 > 2 * lmax || l2 > lmax || l3 > lmax || std::abs(m1) > l1 || std::abs(m2) > l2 ||
        std::abs(m3) > l3)
        FailProgramFault("Error\n");
    if ((l1 + l2 + l3) % 2 != 0) return 0.0;
    if (l1 < std::abs(l2 - l3) || l1 > l2 + l3) return 0.0;

    std::vector<double> factorial(4 * lmax + 2 > 2 ? 4 * lmax + 2 : 2);
    factorial[0] = 1.0;
    for (size_t n = 1; n < factorial.size(); ++n)
        factorial[n] = factorial[n - 1] * n;

    return std::sqrt((2 * l1 + 1) * (2 * l2 + 1) * (2 * l3 + 1) / constants::kFourPi) *
           Wigner3j(l1, l2, l3, 0, 0, 0, factorial) * Wigner3j(l1, l2, l3, m1, m2, m3, factorial);
}

int FillElmTable(double* elm, int lmax) {
    int written = 0;
    for (int pass = (lmax >= 1 ? 0 : 1); pass <= 1; ++pass) {
        int L = lmax + pass;
        for (int k = 1; k <= L; ++k) {
            int l3 = k - pass;
            for (int t = 1; t <= k; ++t) {
                int m3 = k + 1 - 2 * t;
                for (int m = 1; m <= L; ++m) {
                    int l2 = m - pass;
                    for (int s = 1; s <= m; ++s) {
                        int m2 = 2 * s - m - 1;
                        int m1 = -(m2 + m3);
                        for (int l1 = std::max(std::abs(m1), std::abs(k - m));
                             l1 <= k + m - 2 * pass; l1 += 2) {
                            int e = (k - m - l1) / 2 + 1 - k + 2 * (t - 1);
                            double sign = (e % 2 == 0) ? 1.0 : -1.0;
                            elm[written++] = constants::kFourPi * sign *
                                             GauntIntegral(l1, m1, l2, m2, l3, m3, lmax);
                        }
                    }
                }
            }
        }
    }
    return written;
}

// ===== Angle factors and spherical harmonics =====

void DirectionFactors(Complex kx, Complex ky, Complex kz, Complex K, Complex* cosTheta,
                      Complex* sinTheta, Complex* eiPhi) {
    *cosTheta = kz / K;
    double q = std::sqrt(kx.re * kx.re + ky.re * ky.re);
    *sinTheta = Complex(q) / K;
    *eiPhi = (q > constants::kSmallModulus) ? Complex(kx.re / q, ky.re / q) : Complex(1.0);
}

void SphericalHarmonics(Complex cosTheta, Complex sinTheta, Complex eiPhi, int lmax, Complex* y) {
    constexpr double kY00 = 0.28209479177387814; // 1 / sqrt(4 pi)
    constexpr double kY10 = 0.4886025119029199;  // sqrt(3 / (4 pi))
    constexpr double kY11 = 0.3454941494713355;  // sqrt(3 / (8 pi))
    Complex eMinusPhi = Complex(1.0) / eiPhi;
    y[0] = Complex(kY00);
    if (lmax <= 1) {
        if (lmax == 1) {
            y[1] = kY11 * sinTheta * eMinusPhi;
            y[2] = kY10 * cosTheta;
            y[3] = -kY11 * sinTheta * eiPhi;
        }
        return;
    }

    // Y(l,+-l) and Y(l,+-(l-1)) in closed form.
    double norm = kY00; // N_l = sqrt((2l+1)! / (4 pi)) / (2^l l!), starting at l = 0
    Complex sinPower(1.0), plusPhi(1.0), minusPhi(1.0); // sin^(l-1), e^{+-i(l-1)phi}
    for (int l = 1; l <= lmax; ++l) {
        norm *= std::sqrt((2.0 * l) * (2.0 * l + 1.0)) / (2.0 * l);
        double sign = (l % 2 == 0) ? 1.0 : -1.0; // (-1)^l
        double s2l = std::sqrt(2.0 * l);
        Complex* row = y + l * l + l; // row[m] = Y(l,m)
        row[l - 1] = -s2l * sign * norm * cosTheta * sinPower * plusPhi;
        row[-(l - 1)] = s2l * norm * cosTheta * sinPower * minusPhi;
        sinPower *= sinTheta;
        plusPhi *= eiPhi;
        minusPhi *= eMinusPhi;
        row[l] = sign * norm * sinPower * plusPhi;
        row[-l] = norm * sinPower * minusPhi;
    }

    // cos(theta) Y(l,m) = a(l,m) Y(l+1,m) + a(l-1,m) Y(l-1,m), upward in l.
    auto a = [](int l, int m) {
        return std::sqrt((l + 1.0 - m) * (l + 1.0 + m) / ((2.0 * l + 1.0) * (2.0 * l + 3.0)));
    };
    for (int l = 1; l <= lmax - 1; ++l)
        for (int m = -(l - 1); m <= l - 1; ++m)
            y[(l + 1) * (l + 1) + (l + 1) + m] =
                (cosTheta * y[l * l + l + m] - a(l - 1, m) * y[(l - 1) * (l - 1) + (l - 1) + m]) /
                Complex(a(l, m));
}

// ===== Spherical Bessel functions =====

namespace {

constexpr int kBesselMaxL = 24;

// j_l(z), l = 0 ... lmax.  For |z| <= 1 the power series
// z^l / (2l+1)!! sum_k (-z^2/2)^k / (k! (2l+3)(2l+5)...(2l+2k+1)); otherwise
// Miller's downward recurrence f_(l-1) = (2l+1)/z f_l - f_(l+1), started well
// above lmax and |z| and scaled to j_0 = sin z / z and j_1 = sin z / z^2 - cos z / z
// (least squares over both, so a zero of either does not spoil the scale).
void BesselJ(Complex z, int lmax, Complex* j) {
    if (Modulus(z) <= 1.0) {
        Complex z2 = -0.5 * z * z;
        Complex lead(1.0); // z^l / (2l+1)!!
        for (int l = 0; l <= lmax; ++l) {
            if (l > 0) lead = lead * z / (2.0 * l + 1.0);
            Complex term(1.0), sum(1.0);
            for (int k = 1; k <= 30; ++k) {
                term = term * z2 / (k * (2.0 * l + 2.0 * k + 1.0));
                sum += term;
            }
            j[l] = lead * sum;
        }
        return;
    }
    int start = lmax + static_cast<int>(Modulus(z)) + 40;
    Complex next(0.0), current(1e-30); // f_(l+1), f_l
    Complex invZ = Complex(1.0) / z;
    for (int l = start; l >= 1; --l) {
        Complex previous = (2.0 * l + 1.0) * invZ * current - next;
        next = current;
        current = previous;
        if (l - 1 <= lmax) j[l - 1] = current;
        if (Modulus(current) > 1e250) { // rescale everything kept so far
            for (int k = l - 1; k <= lmax; ++k)
                j[k] = j[k] * 1e-250;
            current = current * 1e-250;
            next = next * 1e-250;
        }
    }
    // next = f_1, current = f_0 (also when lmax = 0)
    Complex sinZ = Complex(std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im));
    Complex cosZ = Complex(std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im));
    Complex j0 = sinZ * invZ;
    Complex j1 = (sinZ * invZ - cosZ) * invZ;
    Complex scale = (Conj(current) * j0 + Conj(next) * j1) / (Norm2(current) + Norm2(next));
    for (int l = 0; l <= lmax; ++l)
        j[l] = j[l] * scale;
}

} // namespace

void BESSER(Complex z, int lmax, bool wantJ, bool wantY, bool wantH, Complex* j, Complex* y,
            Complex* h, const MessageHandler& messages) {
    if (lmax > kBesselMaxL) Fail("LMAX IS TOO HIGH, ERROR STOP IN BESSER\n");
    if (Modulus(z) > 10.0) Fail("LMAX IS HIGHER THAN PREVIOUSLY GIVEN OR ARGUMENT TOO HIGH... \n");
    if (!wantJ && !wantY && !wantH) {
        Report(messages, "****** ERROR WARNING FROM BESSEL: NO OUTPUT\n");
        return;
    }
    Complex jl[kBesselMaxL + 1];
    if (wantJ || wantY) BesselJ(z, lmax, jl);
    if (wantJ)
        for (int l = 0; l <= lmax; ++l)
            j[l] = jl[l];
    if (!wantY && !wantH) return;

    // h_0 = -i e^{iz} / z, h_1 = -e^{iz} (i / z + 1) / z, upward: h_l is the
    // dominant solution.  y_l = -i (h_l - j_l) then stays accurate where the
    // y_l recurrence alone would not (y_l ~ i j_l for large Im z).
    Complex hl[kBesselMaxL + 1];
    Complex invZ = Complex(1.0) / z;
    Complex e = ExpI(z);
    hl[0] = Complex(0.0, -1.0) * e * invZ;
    if (lmax >= 1) hl[1] = -e * (Complex(0.0, 1.0) * invZ + Complex(1.0)) * invZ;
    for (int l = 1; l < lmax; ++l)
        hl[l + 1] = (2.0 * l + 1.0) * invZ * hl[l] - hl[l - 1];
    for (int l = 0; l <= lmax; ++l) {
        if (wantH) h[l] = hl[l];
        if (wantY) y[l] = Complex(0.0, -1.0) * (hl[l] - jl[l]);
    }
}

// ===== Faddeeva function =====

int FaddeevaChecked(Complex z, Complex* w) {
    if (z.im < 0.0) {
        // w(z) = 2 exp(-z^2) - w(-z); |exp(-z^2)| = exp(y^2 - x^2), phase 2xy.
        double xa = std::fabs(z.re), ya = std::fabs(z.im);
        if (ya > xa && ya - (xa / ya) * xa > 708.0 / ya) return -1;
        constexpr double kRootMaxPhase = 59473682.0;
        if ((xa / kRootMaxPhase) * (2.0 * ya / kRootMaxPhase) > 1.0) return 1;
    }
    double _Complex arg;
    __real__ arg = z.re;
    __imag__ arg = z.im;
    double _Complex value = w_of_z(arg);
    *w = Complex(__real__ value, __imag__ value);
    return 0;
}

Complex CERF(Complex z) {
    Complex w;
    int code = FaddeevaChecked(z, &w);
    if (code != 0) Fail("Error in CERF: return code %i\n", code);
    return w;
}

} // namespace tessarin
