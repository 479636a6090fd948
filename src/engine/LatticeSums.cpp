#include "engine/LatticeSums.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "engine/WaveFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tessarin {

namespace {

constexpr int kMaxL = 2 * constants::kMaxLmax;          // largest l of a lattice sum
constexpr int kMaxSums = (kMaxL + 1) * (kMaxL + 2) / 2; // 120
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kHalfSqrtPi = 0.8862269254527579;
constexpr double kInvSqrtFourPi = 0.28209479177387814;
// Both sums run over every lattice point whose term the Gaussian factor of
// the Ewald split has not yet brought below e^-kCutOffExponent of the largest
// terms (about 1e-16; with the many terms near the cut-off the neglected rest
// stays near 1e-13 of D).  A sum whose Gaussian does not decay (Re kappa^2
// <= 0, never the case for the wave numbers of a calculation) cannot be
// bounded: it stops after kFallbackShells shells and reports that it did not
// converge.
constexpr double kCutOffExponent = 37.0;
constexpr int kFallbackShells = 30;

// Tables shared by both parts of the sum, for one lmax.
struct SumTables {
    int lmax = 0;
    double factorial[4 * constants::kMaxLmax + 1];
    // sqrt((2l+1)(l+m)!(l-m)!) 2^-l for l + m even, at LatticeSumIndex(l, m), m >= 0
    double norm[kMaxSums];
    // 1 / (n! ((l-m)/2 - n)! ((l+m)/2 - n)!) for n = 0 ... (l-m)/2, starting at start[index]
    double denom[256];
    int start[kMaxSums];
};

void FillTables(int lmax, SumTables* t) {
    t->lmax = lmax;
    t->factorial[0] = 1.0;
    for (int n = 1; n <= 4 * lmax; ++n)
        t->factorial[n] = t->factorial[n - 1] * n;
    int next = 0;
    for (int l = 0; l <= 2 * lmax; ++l)
        for (int m = l % 2; m <= l; m += 2) {
            int i = LatticeSumIndex(l, m);
            t->norm[i] = std::sqrt((2.0 * l + 1.0) * t->factorial[l + m] * t->factorial[l - m]) /
                         std::pow(2.0, l);
            t->start[i] = next;
            for (int n = 0; n <= (l - m) / 2; ++n)
                t->denom[next++] = 1.0 / (t->factorial[n] * t->factorial[(l - m) / 2 - n] *
                                          t->factorial[(l + m) / 2 - n]);
        }
}

// e^{+i m phi} (plus) and e^{-i m phi} (minus) for m = 0 ... 2 lmax: the
// even powers from 1 and the odd ones from e^{i phi}, each step a factor
// e^{2 i phi}.
inline void AnglePowers(Complex eiPhi, int lmax, Complex* plus, Complex* minus) {
    const Complex eMinusPhi = Conj(eiPhi); // |e^{i phi}| = 1 (or 0)
    const Complex twoPlus = eiPhi * eiPhi, twoMinus = eMinusPhi * eMinusPhi;
    plus[0] = minus[0] = Complex(1.0);
    if (2 * lmax >= 1) {
        plus[1] = eiPhi;
        minus[1] = eMinusPhi;
    }
    for (int m = 2; m <= 2 * lmax; ++m) {
        plus[m] = plus[m - 2] * twoPlus;
        minus[m] = minus[m - 2] * twoMinus;
    }
}

// Adds t e^{-i m phi} to D(l, m) and, for m > 0, t e^{+i m phi} to D(l, -m)
// (only the second when onlyMinus); base = l (l + 2), so that D(l, m) is at
// (base + m) / 2.
inline void AddTerm(Complex* d, int base, int m, Complex t, const Complex* plus,
                    const Complex* minus, bool onlyMinus) {
    if (m == 0) {
        d[base / 2] += t;
        return;
    }
    if (!onlyMinus) d[(base + m) / 2] += t * minus[m];
    d[(base - m) / 2] += t * plus[m];
}

// The shell max(|j1|, |j2|) = n of a two-dimensional lattice: calls
// visit(j1, j2) for each of its 8n points (the origin for n = 0).
template <typename Visit> void ForShell(int n, Visit visit) {
    if (n == 0) {
        visit(0, 0);
        return;
    }
    for (int j = -n; j < n; ++j) {
        visit(j, -n);
        visit(n, j);
        visit(-j, n);
        visit(-n, -j);
    }
}

// The cut-off radius |q| of the reciprocal-space sum: its terms carry
// e^{-x}, x = alpha (q^2 - kappa^2) / kappa^2, so |e^{-x}| = e^{alpha} e^{-alpha c q^2}
// with c = Re(kappa^2) / |kappa|^4, times at most (q / |kappa|)^(2 lmax).  Beyond
// the radius returned these factors are below e^-kCutOffExponent.  -1 when
// c <= 0: the terms do not decay and no radius bounds the sum.
double ReciprocalCutOff(Complex kappa, double alpha, int lmax) {
    const double kappa2 = Norm2(kappa);
    const double c = (kappa * kappa).re / (kappa2 * kappa2);
    if (!(c > 0.0)) return -1.0;
    double q2 = (kCutOffExponent + alpha) / (alpha * c);
    for (int i = 0; i < 4; ++i) // the power grows slowly: a few steps settle q
        q2 = (kCutOffExponent + alpha + lmax * std::log(std::max(1.0, q2 / kappa2))) / (alpha * c);
    return std::sqrt(q2);
}

// The cut-off distance |R| of the real-space sum: its terms carry
// P = e^{alpha - z^2 / alpha}, z = kappa R / 2, so |P| = e^{alpha - Re(kappa^2) R^2 /
// (4 alpha)}, times at most |z|^(2 lmax) and alpha^-(2 lmax) (from the
// recursion of G_l).  -1 when Re kappa^2 <= 0 (no decay).
double RealSpaceCutOff(Complex kappa, double alpha, int lmax) {
    const double re = (kappa * kappa).re;
    if (!(re > 0.0)) return -1.0;
    const double kappa2 = Norm2(kappa);
    const double powers = 2.0 * lmax * std::max(0.0, -std::log(alpha));
    double r2 = 4.0 * alpha * (kCutOffExponent + alpha + powers) / re;
    for (int i = 0; i < 4; ++i)
        r2 = 4.0 * alpha *
             (kCutOffExponent + alpha + powers +
              lmax * std::log(std::max(1.0, 0.25 * kappa2 * r2))) /
             re;
    return std::sqrt(r2);
}

// Calls visit(j1, j2) for every lattice point j1 u + j2 v + centre within
// `radius` of the origin: the lines of constant j2 lie h = |u x v| / |u|
// apart, so |j2| <= (radius + |centre|) / h, and on each line the points
// inside form one interval of j1.  The work follows the area of the disc,
// whatever the shape of the cell.
template <typename Visit> void ForDisc(double radius, Vec2 u, Vec2 v, Vec2 centre, Visit visit) {
    const double uu = u.x * u.x + u.y * u.y;
    const double h = std::fabs(u.x * v.y - u.y * v.x) / std::sqrt(uu);
    const int last = static_cast<int>(std::floor((radius + std::hypot(centre.x, centre.y)) / h));
    for (int j2 = -last; j2 <= last; ++j2) {
        const double wx = j2 * v.x + centre.x, wy = j2 * v.y + centre.y;
        const double uw = u.x * wx + u.y * wy;
        const double discriminant = uw * uw - uu * (wx * wx + wy * wy - radius * radius);
        if (discriminant < 0.0) continue;
        const double root = std::sqrt(discriminant);
        const int lo = static_cast<int>(std::ceil((-uw - root) / uu));
        const int hi = static_cast<int>(std::floor((-uw + root) / uu));
        for (int j1 = lo; j1 <= hi; ++j1)
            visit(j1, j2);
    }
}

// Adds a sum's terms through term(j1, j2): with a cut-off (radius >= 0) for
// the points within it (ForDisc).  Without one the terms do not decay and no
// number of terms makes the sum converge: it runs over the shells
// max(|j1|, |j2|) = first ... kFallbackShells and reports the message
// `notConverged` (with that number) to messages.
template <typename Term>
void SumTerms(double radius, Vec2 u, Vec2 v, Vec2 centre, int first, const char* notConverged,
              const MessageHandler& messages, Term term) {
    if (radius >= 0.0) {
        ForDisc(radius, u, v, centre, term);
        return;
    }
    for (int shell = first; shell <= kFallbackShells; ++shell)
        ForShell(shell, term);
    char text[64];
    std::snprintf(text, sizeof text, notConverged, kFallbackShells);
    Report(messages, text);
}

// DLM1: Kambe's reciprocal-space sum over q = k + g, |q| up to its cut-off.
void ReciprocalSum(Complex* d, const SumTables& t, Complex kappa, Vec2 kPar, Vec2 b1, Vec2 b2,
                   double alpha, double area, const MessageHandler& messages) {
    const int lmax = t.lmax;
    const Complex kappa2 = kappa * kappa;
    const Complex invKappa = Complex(1.0) / kappa;
    auto term = [&](int j1, int j2) {
        double qx = kPar.x + j1 * b1.x + j2 * b2.x;
        double qy = kPar.y + j1 * b1.y + j2 * b2.y;
        double q = std::sqrt(qx * qx + qy * qy);
        Complex kappa2MinusQ2 = kappa2 - Complex(q * q);
        if (Modulus(kappa2MinusQ2) < 1e-20) Fail("FATAL ERROR\n");
        Complex gamma = ComplexSqrt(kappa2MinusQ2);
        Complex eiPhi, qOverKappa;
        if (q > constants::kSmallModulus) {
            eiPhi = Complex(qx / q, qy / q);
            qOverKappa = q * invKappa;
        }
        Complex plus[kMaxL + 1], minus[kMaxL + 1];
        AnglePowers(eiPhi, lmax, plus, minus);

        // Gamma(1/2 - n, x), x = -alpha gamma^2 / kappa^2, on the branch of
        // Gamma(1/2, x) = sqrt(pi) e^{-x} w(u), u = sqrt(-x): x^{-1/2} = i / u.
        Complex x = -alpha * gamma * gamma / kappa2;
        Complex u = ComplexSqrt(-x);
        Complex expMinusX = Exp(-x);
        Complex incompleteGamma[constants::kMaxLmax + 1];
        incompleteGamma[0] = kSqrtPi * expMinusX * CERF(u);
        Complex xPower = Complex(0.0, 1.0) / u; // x^(-1/2 - n)
        Complex invX = Complex(1.0) / x;
        for (int n = 0; n < lmax; ++n) {
            double a = 0.5 - n; // Gamma(a - 1) = (Gamma(a) - x^(a-1) e^{-x}) / (a - 1)
            incompleteGamma[n + 1] = (incompleteGamma[n] - xPower * expMinusX) / Complex(a - 1.0);
            xPower *= invX;
        }

        // (Q/kappa)^j for j = 0 ... 2 lmax, and (gamma/kappa)^(2n-1)
        // Gamma(1/2 - n, x) for n = 0 ... lmax.
        Complex gammaOverKappa = gamma * invKappa;
        Complex qPower[kMaxL + 1], gammaTerm[constants::kMaxLmax + 1];
        qPower[0] = Complex(1.0);
        for (int j = 1; j <= 2 * lmax; ++j)
            qPower[j] = qPower[j - 1] * qOverKappa;
        Complex gammaPower = Complex(1.0) / gammaOverKappa; // (gamma/kappa)^(2n-1)
        const Complex gammaSquared = gammaOverKappa * gammaOverKappa;
        for (int n = 0; n <= lmax; ++n) {
            gammaTerm[n] = gammaPower * incompleteGamma[n];
            gammaPower *= gammaSquared;
        }
        for (int l = 0; l <= 2 * lmax; ++l) {
            // c_l = i / kappa (l even), -1 / kappa (l odd)
            Complex cl = (l % 2 == 0) ? Complex(0.0, 1.0) * invKappa : -invKappa;
            const int base = l * (l + 2);
            for (int m = l % 2; m <= l; m += 2) {
                int i = LatticeSumIndex(l, m);
                Complex sum;
                for (int n = 0; n <= (l - m) / 2; ++n) // Kambe's term n
                    sum += t.denom[t.start[i] + n] * (qPower[l - 2 * n] * gammaTerm[n]);
                double sign = ((m / 2) % 2 == 0) ? 1.0 : -1.0; // (-1)^floor(m/2)
                Complex prefactor = (-1.0 / area) * t.norm[i] * sign * cl;
                AddTerm(d, base, m, prefactor * sum, plus, minus, q <= 1e-6);
            }
        }
    };
    SumTerms(ReciprocalCutOff(kappa, alpha, lmax), b1, b2, kPar, 0,
             "**DLM1 S NOT COONVERGED BY N1=%i\n", messages, term);
}

// DLM2: the real-space sum over R = j1 a1 + j2 a2, R != 0, |R| up to its cut-off.
void RealSpaceSum(Complex* d, const SumTables& t, Complex kappa, Vec2 kPar, Vec2 a1, Vec2 a2,
                  double alpha, const MessageHandler& messages) {
    const int lmax = t.lmax;
    const double sqrtAlpha = std::sqrt(alpha);
    double alphaPower[kMaxL + 1]; // alpha^-(l + 1/2)
    alphaPower[0] = 1.0 / sqrtAlpha;
    for (int l = 1; l <= kMaxL; ++l)
        alphaPower[l] = alphaPower[l - 1] / alpha;
    auto term = [&](int j1, int j2) {
        if (j1 == 0 && j2 == 0) return;
        double rx = j1 * a1.x + j2 * a2.x;
        double ry = j1 * a1.y + j2 * a2.y;
        double r = std::sqrt(rx * rx + ry * ry);
        Complex plus[kMaxL + 1], minus[kMaxL + 1];
        AnglePowers(Complex(rx / r, ry / r), lmax, plus, minus);
        Complex z = 0.5 * r * kappa;
        Complex z2 = z * z;
        Complex izOverRoot = Complex(0.0, 1.0) * z / sqrtAlpha;
        Complex w1 = CERF(Complex(-sqrtAlpha) + izOverRoot);
        Complex w2 = CERF(Complex(sqrtAlpha) + izOverRoot);
        Complex p = Exp(Complex(alpha) - z2 / alpha);
        // G_l for l = -1 ... 2 lmax, stored at l + 1.
        Complex g[kMaxL + 2];
        g[0] = Complex(0.0, kHalfSqrtPi) * (w1 - w2) * p;
        g[1] = kHalfSqrtPi * (w1 + w2) * p / z;
        Complex invZ2 = Complex(1.0) / z2;
        for (int l = 0; l < 2 * lmax; ++l)
            g[l + 2] = ((l + 0.5) * g[l + 1] - g[l] + alphaPower[l] * p) * invZ2;

        Complex phase = ExpI(Complex(-(kPar.x * rx + kPar.y * ry))); // e^{-i k.R}
        Complex common = -(1.0 / constants::kFourPi) * kappa * phase;
        Complex zPower(1.0); // z^l
        for (int l = 0; l <= 2 * lmax; ++l) {
            Complex zg = common * zPower * g[l + 1];
            const int base = l * (l + 2);
            for (int m = l % 2; m <= l; m += 2) {
                int i = LatticeSumIndex(l, m);
                double sign = (((l + m) / 2) % 2 == 0) ? 1.0 : -1.0; // (-1)^((l+m)/2)
                Complex term = sign * t.norm[i] * t.denom[t.start[i]] * zg;
                AddTerm(d, base, m, term, plus, minus, false);
            }
            zPower *= z;
        }
    };
    SumTerms(RealSpaceCutOff(kappa, alpha, lmax), a1, a2, Vec2{0.0, 0.0}, 1,
             "S not converged by N1 %i\n", messages, term);
}

} // namespace

double EwaldParameter(Complex kappa, double area) {
    double alpha = Modulus(area * kappa * kappa / constants::kFourPi);
    if (std::exp(alpha) * 1e-10 > 5e-5) alpha = 13.122363377404328;
    return alpha;
}

void KambeLatticeSums(Complex* d, int lmax, Complex kappa, Vec2 kPar, Vec2 a1, Vec2 a2,
                      double alpha, const MessageHandler& messages) {
    SumTables tables;
    FillTables(lmax, &tables);
    const int count = LatticeSumCount(lmax);
    for (int i = 0; i < count; ++i)
        d[i] = Complex();

    double area = std::fabs(a1.x * a2.y - a1.y * a2.x);
    double scale = 2.0 * constants::kPi / area;
    Vec2 b1{scale * a2.y, -scale * a2.x};
    Vec2 b2{-scale * a1.y, scale * a1.x};

    ReciprocalSum(d, tables, kappa, kPar, b1, b2, alpha, area, messages);
    RealSpaceSum(d, tables, kappa, kPar, a1, a2, alpha, messages);

    // DLM3, the self term of D(0, 0).
    double sqrtAlpha = std::sqrt(alpha);
    double expAlpha = std::exp(alpha);
    Complex w = CERF(Complex(sqrtAlpha));
    Complex bracket = Complex(0.0, 1.0) - Complex(0.0, expAlpha) * w -
                      Complex(expAlpha / std::sqrt(constants::kPi * alpha));
    d[0] += -kInvSqrtFourPi * kappa * bracket;
}

void AssembleInteractionMatrices(ComplexMatrix xOdd, ComplexMatrix xEven, const Complex* d,
                                 int lmax, Complex kappa, const double* elm) {
    // (-1)^m for m > 0.
    Complex signed_[kMaxSums];
    for (int l = 0; l <= 2 * lmax; ++l)
        for (int m = -l + (l % 2); m <= l; m += 2) {
            int i = LatticeSumIndex(l, m);
            signed_[i] = (m > 0 && m % 2 == 1) ? -d[i] : d[i];
        }
    const Complex iOverKappa = Complex(0.0, 1.0) / kappa;
    int e = 0; // position in elm, walked exactly as FillElmTable wrote it
    for (int pass = (lmax >= 1 ? 0 : 1); pass <= 1; ++pass) {
        ComplexMatrix x = (pass == 0) ? xOdd : xEven;
        int L = lmax + pass;
        int column = 0;
        for (int k = 1; k <= L; ++k)
            for (int tt = 1; tt <= k; ++tt, ++column) {
                int m3 = k + 1 - 2 * tt;
                int row = 0;
                for (int m = 1; m <= L; ++m)
                    for (int s = 1; s <= m; ++s, ++row) {
                        int m2 = 2 * s - m - 1;
                        int m1 = -(m2 + m3);
                        Complex sum;
                        for (int l1 = std::max(std::abs(m1), std::abs(k - m));
                             l1 <= k + m - 2 * pass; l1 += 2)
                            sum += elm[e++] * signed_[LatticeSumIndex(l1, m1)];
                        x[row][column] = iOverKappa * sum - Complex(row == column ? 1.0 : 0.0);
                    }
            }
    }
}

void XMAT(ComplexMatrix xOdd, ComplexMatrix xEven, int lmax, Complex kappa, Vec2 kPar, Vec2 a1,
          Vec2 a2, const double* elm, const MessageHandler& messages) {
    if (lmax > constants::kMaxLmax) Fail("FROM XMAT: LMAX > 7");
    double area = std::fabs(a1.x * a2.y - a1.y * a2.x);
    Complex d[kMaxSums];
    KambeLatticeSums(d, lmax, kappa, kPar, a1, a2, EwaldParameter(kappa, area), messages);
    AssembleInteractionMatrices(xOdd, xEven, d, lmax, kappa, elm);
}

} // namespace tessarin
