// Special functions of the layer method and the Gaunt-coefficient table.
#pragma once

// Integral over the unit sphere of Y(l1,m1) Y(l2,m2) Y(l3,m3) (no complex
// conjugation): sqrt((2l1+1)(2l2+1)(2l3+1)/(4 pi)) times the Wigner 3j symbols
// (l1 l2 l3; 0 0 0) (l1 l2 l3; m1 m2 m3), from Racah's closed sum.
// Zero when m1 + m2 + m3 != 0 (checked first), when l1 + l2 + l3 is odd or
// when the triangle condition fails.  l1 > 2 LMAX, l2 > LMAX, l3 > LMAX or
// |mi| > li is a program error: "Error" on standard output, exit status 1.
double GauntIntegral(int l1, int m1, int l2, int m2, int l3, int m3, int lmax);

// Fills the table ELM (room for 7680 doubles, enough for LMAX = 7) with
// 4 pi (-1)^e Gaunt integrals in the order the lattice sums consume them:
// a pass P = 0 (only for LMAX >= 1) and a pass P = 1, each with L = LMAX + P,
// over k = 1..L (l3 = k - P), t = 1..k (m3 = k + 1 - 2t), m = 1..L (l2 = m - P),
// s = 1..m (m2 = 2s - m - 1), m1 = -(m2 + m3), and l1 from max(|m1|, |k - m|)
// in steps of 2 up to k + m - 2P, with e = (k - m - l1)/2 + 1 - k + 2(t - 1).
// Returns the number of entries written (13 for LMAX = 1, 7680 for LMAX = 7).
int FillElmTable(double* elm, int lmax);
