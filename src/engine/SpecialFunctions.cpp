/*
 * Computes Gaunt integrals, the integrals of three spherical harmonics, from Wigner 3j symbols by
 * Racah's formula, and fills a flat table of them, each scaled by 4 pi with a sign. FillElmTable
 * fixes the order of the entries through its nested loops, so any reader of the table must walk
 * the same order.
 */
#include "engine/SpecialFunctions.h"

#include "base/Constants.h"
#include "base/Fatal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Wigner 3j symbol (j1 j2 j3; m1 m2 m3) by Racah's formula; the caller has
// checked m1 + m2 + m3 = 0, the triangle condition and |mi| <= ji.
double Wigner3j(int j1, int j2, int j3, int m1, int m2, int m3, const std::vector<double>& f)
{
    // The sum runs only over the k for which every factorial argument below is non-negative.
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

double GauntIntegral(int l1, int m1, int l2, int m2, int l3, int m3, int lmax)
{
    if (m1 + m2 + m3 != 0) return 0.0;
    // l1 may reach 2 lmax, which is the largest l2 + l3 can give.
    if (l1 > 2 * lmax || l2 > lmax || l3 > lmax || std::abs(m1) > l1 || std::abs(m2) > l2 ||
        std::abs(m3) > l3)
        FatalToStdout("Error\n");
    // The symbol with all m = 0 vanishes for an odd l1 + l2 + l3, so the result is zero.
    if ((l1 + l2 + l3) % 2 != 0) return 0.0;
    if (l1 < std::abs(l2 - l3) || l1 > l2 + l3) return 0.0;

    // The largest index used is j1 + j2 + j3 + 1 <= 4 lmax + 1; for lmax = 2 that is 9, within 10
    // entries.
    std::vector<double> factorial(4 * lmax + 2 > 2 ? 4 * lmax + 2 : 2);
    factorial[0] = 1.0;
    for (size_t n = 1; n < factorial.size(); ++n) factorial[n] = factorial[n - 1] * n;

    return std::sqrt((2 * l1 + 1) * (2 * l2 + 1) * (2 * l3 + 1) / constants::kFourPi) *
           Wigner3j(l1, l2, l3, 0, 0, 0, factorial) * Wigner3j(l1, l2, l3, m1, m2, m3, factorial);
}

int FillElmTable(double* elm, int lmax)
{
    int written = 0;
    // Pass 0 covers l2 and l3 from 1 to lmax, and pass 1 covers them from 0 to lmax; lmax 0 runs
    // pass 1 alone.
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
                        // l1 steps by 2 up to l2 + l3; entries of the wrong parity come out as
                        // zero.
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
    // elm must hold at least this many entries.
    return written;
}
