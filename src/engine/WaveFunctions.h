// Wave functions of the layer method (spherical harmonics, spherical Bessel
// and Hankel functions, the Faddeeva function) and the Gaunt-coefficient table.
#pragma once

#include "base/Complex.h"
#include "base/Messages.h"

namespace tessarin {

// Integral over the unit sphere of Y(l1,m1) Y(l2,m2) Y(l3,m3) (no complex
// conjugation): sqrt((2l1+1)(2l2+1)(2l3+1)/(4 pi)) times the Wigner 3j symbols
// (l1 l2 l3; 0 0 0) (l1 l2 l3; m1 m2 m3), from Racah's closed sum.
// Zero when m1 + m2 + m3 != 0 (checked first), when l1 + l2 + l3 is odd or
// when the triangle condition fails.  l1 > 2 LMAX, l2 > LMAX, l3 > LMAX or
// |mi| > li is a program error: CError "Error" (for standard output).
double GauntIntegral(int l1, int m1, int l2, int m2, int l3, int m3, int lmax);

// Fills the table ELM (room for 7680 doubles, enough for LMAX = 7) with
// 4 pi (-1)^e Gaunt integrals in the order the lattice sums consume them:
// a pass P = 0 (only for LMAX >= 1) and a pass P = 1, each with L = LMAX + P,
// over k = 1..L (l3 = k - P), t = 1..k (m3 = k + 1 - 2t), m = 1..L (l2 = m - P),
// s = 1..m (m2 = 2s - m - 1), m1 = -(m2 + m3), and l1 from max(|m1|, |k - m|)
// in steps of 2 up to k + m - 2P, with e = (k - m - l1)/2 + 1 - k + 2(t - 1).
// Returns the number of entries written (13 for LMAX = 1, 7680 for LMAX = 7).
int FillElmTable(double* elm, int lmax);

// Angle factors of a complex wave vector k = (kx, ky, kz) for wave number K:
// cos(theta) = kz / K, sin(theta) = q / K with q = sqrt(Re(kx)^2 + Re(ky)^2)
// (imaginary parts of kx, ky ignored), and e^{i phi} = (Re kx + i Re ky) / q,
// or 1 when q <= 1e-10 (wave vector along z).  No failure.
void DirectionFactors(Complex kx, Complex ky, Complex kz, Complex K, Complex* cosTheta,
                      Complex* sinTheta, Complex* eiPhi);

// Orthonormal spherical harmonics with the Condon-Shortley phase for complex
// angle factors: for m >= 0
//   Y(l,m)  = (-1)^m sqrt((2l+1)/(4 pi) (l-m)!/(l+m)!) P_l^m(cos theta) e^{i m phi},
//   Y(l,-m) =        sqrt((2l+1)/(4 pi) (l-m)!/(l+m)!) P_l^m(cos theta) e^{-i m phi},
// where P_l^m = sin^m(theta) d^m P_l / dx^m at x = cos theta.  cos theta,
// sin theta and e^{i phi} are independent inputs (sin theta is never derived
// from cos theta; e^{-i phi} is the reciprocal of e^{i phi}, not its conjugate).
// y (output): (lmax+1)^2 values, Y(l,m) at index l^2 + l + m.  lmax 0 ... 7.
void SphericalHarmonics(Complex cosTheta, Complex sinTheta, Complex eiPhi, int lmax, Complex* y);

// Spherical Bessel j_l, Neumann y_l and Hankel h_l = j_l + i y_l functions of
// complex argument z, |z| <= 10, orders l = 0 ... lmax (lmax <= 24).  j_l by
// its power series (|z| <= 1) or Miller's downward recurrence scaled to the
// closed forms of j_0 and j_1; h_l by upward recurrence from its closed forms
// (h_0 = -i e^{iz} / z), and y_l = -i (h_l - j_l), so j_l is accurate to
// about 1e-13 and y_l to about 1e-10 of max(|j_l|, |y_l|), h_l to about 1e-10
// of |h_l| (worst at |z| near 10 and l near 12), also where h_l is
// exponentially smaller than j_l.
// (A twenty-term Chebyshev series in z^2 loses up to several digits near
// |z| = 10 and is not used.)
// j, y, h (output): lmax + 1 values each, written only when wantJ, wantY,
// wantH (a pointer not wanted may be null).  y_l and h_l at z = 0 are not finite.
// Throws CError: lmax > 24 gives "LMAX IS TOO HIGH, ERROR STOP IN BESSER",
// |z| > 10 "LMAX IS HIGHER THAN PREVIOUSLY GIVEN OR ARGUMENT TOO HIGH... ".
// Asking for nothing reports the warning "****** ERROR WARNING FROM BESSEL: NO
// OUTPUT\n" to messages and returns.
void BESSER(Complex z, int lmax, bool wantJ, bool wantY, bool wantH, Complex* j, Complex* y,
            Complex* h, const MessageHandler& messages = MessageHandler());

// Faddeeva function w(z) = exp(-z^2) erfc(-i z) to double accuracy (libcerf),
// with the overflow checks of the lower half plane, where
// w(z) = 2 exp(-z^2) - w(-z): returns -1 when y^2 - x^2 > 708 (exp(-z^2) too
// large), 1 when the phase 2|x y| exceeds 59473682^2, otherwise 0 and *w set.
int FaddeevaChecked(Complex z, Complex* w);

// w(z) as FaddeevaChecked; a failure throws CError
// "Error in CERF: return code %i".
Complex CERF(Complex z);

} // namespace tessarin
