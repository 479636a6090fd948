// The Ewald lattice sums against a direct sum of outgoing spherical waves
// over the lattice, their independence of the Ewald split, and the limit of
// a real wave number.
//
// With the Condon-Shortley phase restored (D(l, m) times (-1)^m for m > 0),
// the sums are
//   D(l, m) = -i kappa [ sum over R != 0 of h_l(kappa R) conj(Y(l,m)(R^)) e^{+i k.R}
//                        + delta(l, 0) Y(0,0) j_0(0) ],
// R^ in the plane (theta = pi/2); the last term, the regular part of the
// R = 0 wave, is removed again by the "- delta" of the interaction matrices.
#include "engine/LatticeSums.h"

#include "base/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace tessarin;

namespace {

using C = std::complex<double>;
constexpr double kPi = constants::kPi;

double Factorial(int n) {
    return n <= 1 ? 1.0 : n * Factorial(n - 1);
}

// Y(l, m) at theta = pi/2 from the explicit Legendre polynomial:
// P_l^|m|(0) = d^|m| P_l / dx^|m| at 0, sign (-1)^m for m > 0.
C PlanarHarmonic(int l, int m, double phi) {
    int am = std::abs(m);
    double derivative = 0.0; // only the x^|m| term of P_l survives at x = 0
    for (int k = 0; 2 * k <= l; ++k)
        if (l - 2 * k == am)
            derivative = ((k % 2) ? -1.0 : 1.0) * Factorial(2 * l - 2 * k) /
                         (Factorial(k) * Factorial(l - k) * Factorial(l - 2 * k)) /
                         std::pow(2.0, l) * Factorial(am);
    double norm = std::sqrt((2 * l + 1) / (4 * kPi) * Factorial(l - am) / Factorial(l + am));
    double sign = (m > 0 && am % 2 == 1) ? -1.0 : 1.0;
    return sign * norm * derivative * std::exp(C(0, m * phi));
}

// h_l(z), l = 0 ... lmax, upward from h_0 = -i e^{iz} / z, h_1 = -e^{iz}(z + i) / z^2.
std::vector<C> Hankel(int lmax, C z) {
    std::vector<C> h(lmax + 2);
    C e = std::exp(C(0, 1) * z);
    h[0] = C(0, -1) * e / z;
    h[1] = -e * (z + C(0, 1)) / (z * z);
    for (int l = 1; l < lmax; ++l)
        h[l + 1] = (2.0 * l + 1.0) / z * h[l] - h[l - 1];
    return h;
}

struct Lattice {
    Vec2 a1, a2;
    C kappa;
    Vec2 k;
    int lmax;
};

// The direct sum over all R != 0 with |j1|, |j2| <= shells, in the
// normalisation of the file comment (Condon-Shortley phase restored).
std::vector<C> DirectSum(const Lattice& t, int shells) {
    int lsum = 2 * t.lmax;
    std::vector<C> d(LatticeSumCount(t.lmax), 0.0);
    for (int j1 = -shells; j1 <= shells; ++j1)
        for (int j2 = -shells; j2 <= shells; ++j2) {
            if (j1 == 0 && j2 == 0) continue;
            double rx = j1 * t.a1.x + j2 * t.a2.x, ry = j1 * t.a1.y + j2 * t.a2.y;
            double r = std::hypot(rx, ry), phi = std::atan2(ry, rx);
            std::vector<C> h = Hankel(lsum, t.kappa * r);
            C phase = std::exp(C(0, t.k.x * rx + t.k.y * ry));
            for (int l = 0; l <= lsum; ++l)
                for (int m = -l; m <= l; m += 2)
                    d[LatticeSumIndex(l, m)] += h[l] * std::conj(PlanarHarmonic(l, m, phi)) * phase;
        }
    for (C& v : d)
        v *= -C(0, 1) * t.kappa;
    d[0] += -C(0, 1) * t.kappa / std::sqrt(4 * kPi);
    return d;
}

// KambeLatticeSums with the Condon-Shortley phase restored.
std::vector<C> EwaldSum(const Lattice& t, C kappa, double alphaScale) {
    double area = std::fabs(t.a1.x * t.a2.y - t.a1.y * t.a2.x);
    Complex k(kappa.real(), kappa.imag());
    std::vector<Complex> d(LatticeSumCount(t.lmax));
    KambeLatticeSums(d.data(), t.lmax, k, t.k, t.a1, t.a2, alphaScale * EwaldParameter(k, area),
                     {});
    std::vector<C> result;
    for (int l = 0; l <= 2 * t.lmax; ++l)
        for (int m = -l; m <= l; m += 2) {
            Complex v = d[LatticeSumIndex(l, m)];
            double sign = (m > 0 && m % 2 != 0) ? -1.0 : 1.0;
            result.push_back(sign * C(v.re, v.im));
        }
    return result;
}

// Largest difference of a and b relative to the largest |a| of the same l
// (the sums grow quickly with l).
double RelativeDifference(const std::vector<C>& a, const std::vector<C>& b, int lmax) {
    double worst = 0.0;
    for (int l = 0, i = 0; l <= 2 * lmax; ++l) {
        double scale = 0.0, difference = 0.0;
        for (int m = -l; m <= l; m += 2, ++i) {
            scale = std::max(scale, std::abs(a[i]));
            difference = std::max(difference, std::abs(a[i] - b[i]));
        }
        worst = std::max(worst, difference / scale);
    }
    return worst;
}

const Lattice kLattices[] = {
    // oblique cell, small wave number: the Ewald parameter |A kappa^2 / 4 pi|
    {{3.0, 0.0}, {1.0, 2.8}, C(2.0, 0.3), {0.4, -0.2}, 3},
    // hexagonal cell, X-ray wave number: the capped Ewald parameter, LMAX 7
    {{4.0, 0.0}, {2.0, 3.4641016151377544}, C(4.0, 0.3), {1.1, 0.3}, 7},
    // rectangular cell, strong absorption
    {{2.5, 0.0}, {0.0, 3.5}, C(3.0, 0.8), {-0.7, 0.9}, 2},
    // large oblique cell at 7 keV with Im kappa = 1e-3 Re kappa: the
    // reciprocal sum needs some sixty shells.  (Many of its beams run close
    // to grazing, so the limit of a real wave number is not approached
    // linearly; the last test leaves it out.)
    {{50.0, 0.0}, {4.0, 46.0}, C(3.5474, 3.5474e-3), {1.9, -0.8}, 3},
};
constexpr int kSmallCells = 3; // the first three lattices

TEST(LatticeSums, AbsorbingWaveNumberMatchesDirectSum) {
    for (const Lattice& t : kLattices) {
        // Terms fall as e^{-Im kappa R}: sum until they are below 1e-14.
        double spacing = std::min(std::hypot(t.a1.x, t.a1.y), std::hypot(t.a2.x, t.a2.y));
        int shells = static_cast<int>(34.0 / t.kappa.imag() / spacing) + 2;
        std::vector<C> direct = DirectSum(t, shells);
        std::vector<C> ewald = EwaldSum(t, t.kappa, 1.0);
        ASSERT_EQ(direct.size(), ewald.size());
        EXPECT_LT(RelativeDifference(direct, ewald, t.lmax), 1e-9) << "kappa " << t.kappa;
    }
}

TEST(LatticeSums, IndependentOfTheEwaldSplit) {
    for (const Lattice& t : kLattices) {
        std::vector<C> reference = EwaldSum(t, t.kappa, 1.0);
        double area = std::fabs(t.a1.x * t.a2.y - t.a1.y * t.a2.x);
        double alpha = EwaldParameter(Complex(t.kappa.real(), t.kappa.imag()), area);
        for (double scale : {0.4, 0.7, 1.5}) {
            // The self term cancels terms of size e^alpha: above the cap of
            // ln(5e5) about 13 digits would no longer be enough.
            if (alpha * scale > 13.2) continue;
            EXPECT_LT(RelativeDifference(reference, EwaldSum(t, t.kappa, scale), t.lmax), 1e-9)
                << "kappa " << t.kappa << " alpha " << alpha << " scale " << scale;
        }
    }
}

// For a real wave number the lattice sum converges only conditionally; the
// Ewald form gives its value as the limit of vanishing absorption.
TEST(LatticeSums, RealWaveNumberIsTheLimitOfSmallAbsorption) {
    for (int i = 0; i < kSmallCells; ++i) {
        const Lattice& t = kLattices[i];
        C real(t.kappa.real(), 0.0);
        std::vector<C> limit = EwaldSum(t, real, 1.0);
        double previous = 0.0;
        for (double eps : {1e-2, 1e-3, 1e-4}) {
            double difference =
                RelativeDifference(limit, EwaldSum(t, real + C(0, eps), 1.0), t.lmax);
            EXPECT_LT(difference, 50.0 * eps) << real << " eps " << eps;
            if (previous > 0.0) {
                EXPECT_LT(difference, 0.2 * previous) << real << " eps " << eps;
            }
            previous = difference;
        }
    }
}

} // namespace
