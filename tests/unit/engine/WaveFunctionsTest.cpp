// Angle factors, spherical harmonics, Bessel functions and the Faddeeva
// function, each against an independent calculation written here.
#include "engine/WaveFunctions.h"

#include "base/Constants.h"

#include "support/CollectedMessages.h"
#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace tessarin;

namespace {

using C = std::complex<double>;
constexpr double kPi = constants::kPi;

C ToStd(Complex z) {
    return {z.re, z.im};
}
Complex FromStd(C z) {
    return {z.real(), z.imag()};
}

// Tolerance is relative only when |expected| exceeds 1 and absolute below that: expected 100 with
// relTol 1e-14 allows 1e-12, expected 1e-20 allows 1e-14. A relTol of 0 demands exact equality.
void ExpectNear(C expected, Complex actual, double relTol, const char* what) {
    double scale = std::max(1.0, std::abs(expected));
    EXPECT_LE(std::abs(expected - ToStd(actual)), relTol * scale)
        << what << ": expected " << expected << ", got " << ToStd(actual);
}

// Gauss-Legendre nodes and weights on [-1, 1] by Newton iteration.
void GaussLegendre(int n, std::vector<double>* x, std::vector<double>* w) {
    x->resize(n);
    w->resize(n);
    for (int i = 0; i < n; ++i) {
        // Starting guess near the i-th root of P_n. Increasing i lowers the cosine, so the nodes
        // come out in descending order.
        double t = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        // Newton's method, at most 100 steps, stopping once a step falls below 1e-16.
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = t;
            // Three-term recurrence leaves P_n(t) in p1 and P_(n-1)(t) in p0.
            for (int k = 2; k <= n; ++k) {
                double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            // P_n'(t) = n (t P_n - P_(n-1)) / (t^2 - 1). It is kept outside the loop because the
            // weight below reuses the last derivative computed.
            dp = n * (t * p1 - p0) / (t * t - 1.0);
            double step = p1 / dp;
            t -= step;
            if (std::fabs(step) < 1e-16) break;
        }
        (*x)[i] = t;
        (*w)[i] = 2.0 / ((1.0 - t * t) * dp * dp);
    }
}

// Returns a double and treats any n at or below 1 as 1.
double Factorial(int n) {
    return n <= 1 ? 1.0 : n * Factorial(n - 1);
}

// d^m P_l / dx^m at x from the explicit polynomial
// P_l(x) = 2^-l sum_k (-1)^k C(l,k) C(2l-2k,l) x^(l-2k).
C LegendreDerivative(int l, int m, C x) {
    C sum = 0.0;
    for (int k = 0; 2 * k <= l; ++k) {
        int power = l - 2 * k;
        // After m derivatives, a power below m vanishes.
        if (power < m) continue;
        double coef = ((k % 2) ? -1.0 : 1.0) * Factorial(2 * l - 2 * k) /
                      (Factorial(k) * Factorial(l - k) * Factorial(l - 2 * k)) / std::pow(2.0, l);
        // Differentiating x^p m times gives p!/(p-m)! x^(p-m). For p = 3 and m = 1 that is 3 x^2.
        sum += coef * Factorial(power) / Factorial(power - m) * std::pow(x, power - m);
    }
    return sum;
}

// Y(l,m) from its definition with independent cos, sin and e^{i phi}.
C ReferenceY(int l, int m, C cosT, C sinT, C eiPhi) {
    int am = std::abs(m);
    // Normalisation sqrt((2l+1)/(4 pi) (l-|m|)!/(l+|m|)!).
    double norm = std::sqrt((2 * l + 1) / (4 * kPi) * Factorial(l - am) / Factorial(l + am));
    C value = norm * std::pow(sinT, am) * LegendreDerivative(l, am, cosT);
    // Non-negative m carries the phase (-1)^m. Negative m uses 1/eiPhi rather than a conjugate, so
    // the formula stays analytic at complex angles.
    if (m >= 0) return ((am % 2) ? -1.0 : 1.0) * value * std::pow(eiPhi, am);
    return value * std::pow(1.0 / eiPhi, am);
}

// ===== Direction factors and spherical harmonics =====

TEST(DirectionFactors, AlongZHasNoAzimuth) {
    Complex c, s, e;
    // Zero in-plane components put the direction on the z axis, so the azimuth factor falls back
    // to 1.
    DirectionFactors(Complex(0.0), Complex(0.0), Complex(2.0, 0.1), Complex(2.0, 0.1), &c, &s, &e);
    ExpectNear(1.0, c, 1e-15, "cos");
    ExpectNear(0.0, s, 1e-15, "sin");
    ExpectNear(1.0, e, 1e-15, "e^i phi");
}

TEST(DirectionFactors, ObliqueVectorIgnoresImaginaryInPlaneParts) {
    Complex c, s, e;
    Complex K(5.0, 0.2);
    // From the expected values: cos = kz/K, sin = |(3, -4)|/K = 5/K, and e^i phi = (3 - 4i)/5. The
    // imaginary parts 7 and 1 of the in-plane components play no part.
    DirectionFactors(Complex(3.0, 7.0), Complex(-4.0, 1.0), Complex(1.0, 0.5), K, &c, &s, &e);
    ExpectNear(C(1.0, 0.5) / C(5.0, 0.2), c, 1e-15, "cos");
    ExpectNear(5.0 / C(5.0, 0.2), s, 1e-15, "sin");
    ExpectNear(C(0.6, -0.8), e, 1e-15, "e^i phi");
}

struct Angles {
    C cosT, sinT, eiPhi;
};

std::vector<Angles> ComplexAngles() {
    std::vector<Angles> list;
    // Six complex (theta, phi) pairs, giving consistent cos, sin and e^{i phi}.
    for (C theta : {C(0.4, 0.3), C(2.0, -0.5), C(1.1, 1.2)})
        for (C phi : {C(0.7, 0.2), C(-2.5, -0.4)})
            list.push_back({std::cos(theta), std::sin(theta), std::exp(C(0, 1) * phi)});
    // cos and sin not on the unit circle: the definition still applies.
    list.push_back({C(0.3, 0.2), C(1.7, -0.4), C(0.5, 1.5)});
    return list;
}

TEST(SphericalHarmonics, ClosedFormsUpToL2AtComplexAngles) {
    for (const Angles& a : ComplexAngles()) {
        C c = a.cosT, s = a.sinT, e = a.eiPhi;
        // Entries are ordered by index l*l + l + m, so index 1 is (1, -1) and index 3 is (1, 1).
        const C expected[9] = {
            1.0 / std::sqrt(4 * kPi),
            std::sqrt(3 / (8 * kPi)) * s / e,
            std::sqrt(3 / (4 * kPi)) * c,
            -std::sqrt(3 / (8 * kPi)) * s * e,
            std::sqrt(15 / (32 * kPi)) * s * s / (e * e),
            std::sqrt(15 / (8 * kPi)) * s * c / e,
            std::sqrt(5 / (16 * kPi)) * (3.0 * c * c - 1.0),
            -std::sqrt(15 / (8 * kPi)) * s * c * e,
            std::sqrt(15 / (32 * kPi)) * s * s * e * e,
        };
        // lmax 7 checks that asking for more orders leaves the low ones unchanged.
        for (int lmax : {1, 2, 7}) {
            Complex y[64];
            SphericalHarmonics(FromStd(c), FromStd(s), FromStd(e), lmax, y);
            // Only the orders both computed and tabulated are compared: 4 for lmax 1, 9 otherwise.
            int count = (lmax + 1) * (lmax + 1) < 9 ? (lmax + 1) * (lmax + 1) : 9;
            for (int i = 0; i < count; ++i)
                ExpectNear(expected[i], y[i], 1e-14, "Y");
        }
    }
}

TEST(SphericalHarmonics, AllOrdersMatchLegendrePolynomialsAtComplexAngles) {
    for (const Angles& a : ComplexAngles()) {
        Complex y[64];
        SphericalHarmonics(FromStd(a.cosT), FromStd(a.sinT), FromStd(a.eiPhi), 7, y);
        for (int l = 0; l <= 7; ++l)
            for (int m = -l; m <= l; ++m)
                ExpectNear(ReferenceY(l, m, a.cosT, a.sinT, a.eiPhi), y[l * l + l + m], 1e-12,
                           "Y(l,m)");
    }
}

TEST(SphericalHarmonics, OrthonormalByQuadratureForLmax7) {
    std::vector<double> x, w;
    // Twelve nodes integrate polynomials up to degree 23 in cos theta exactly. Sixteen equally
    // spaced phi integrate e^{i(m-m')phi} exactly for |m-m'| up to 14. A product of two harmonics
    // with l at most 7 fits both limits, so the overlap must equal the identity to rounding.
    GaussLegendre(12, &x, &w);
    const int nPhi = 16;
    const int n = 64;
    // Overlap matrix of all 64 harmonics with l at most 7, flattened as a*n + b.
    std::vector<C> overlap(n * n, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        for (int p = 0; p < nPhi; ++p) {
            double phi = 2 * kPi * p / nPhi;
            Complex y[64];
            SphericalHarmonics(Complex(x[i]), Complex(std::sqrt(1 - x[i] * x[i])),
                               Complex(std::cos(phi), std::sin(phi)), 7, y);
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                    overlap[a * n + b] +=
                        w[i] * (2 * kPi / nPhi) * ToStd(y[a]) * std::conj(ToStd(y[b]));
        }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            EXPECT_LT(std::abs(overlap[a * n + b] - (a == b ? 1.0 : 0.0)), 1e-13) << a << " " << b;
}

// ===== Spherical Bessel functions =====

// j_l by its power series z^l sum_k (-z^2/2)^k / (k! (2l+2k+1)!!), in long double.
C ReferenceJ(int l, C z) {
    using L = std::complex<long double>;
    L zz(z.real(), z.imag());
    // First term z^l/(2l+1)!!, e.g. z^2/15 for l = 2. Each k then multiplies it by
    // -z^2/(2k(2l+2k+1)).
    L term = 1.0L;
    for (int i = 1; i <= l; ++i)
        term *= zz / static_cast<long double>(2 * i + 1);
    L sum = term;
    // A fixed 200 terms, computed in long double so the alternating series loses less to
    // cancellation.
    for (int k = 1; k < 200; ++k) {
        term *= -zz * zz / (2.0L * k * (2 * l + 2 * k + 1));
        sum += term;
    }
    return C(static_cast<double>(sum.real()), static_cast<double>(sum.imag()));
}

// y_l from y_0 = -cos z / z, y_1 = -cos z / z^2 - sin z / z and the upward
// recurrence y_(l+1) = (2l+1)/z y_l - y_(l-1), in long double.
std::vector<C> ReferenceY(int lmax, C z) {
    using L = std::complex<long double>;
    L zz(z.real(), z.imag());
    std::vector<L> y(lmax + 2);
    y[0] = -std::cos(zz) / zz;
    y[1] = -std::cos(zz) / (zz * zz) - std::sin(zz) / zz;
    // Upward recurrence, filling y_2 through y_lmax from the two closed forms.
    for (int l = 1; l < lmax; ++l)
        y[l + 1] = (2.0L * l + 1.0L) / zz * y[l] - y[l - 1];
    std::vector<C> result;
    for (const L& v : y)
        result.push_back(C(static_cast<double>(v.real()), static_cast<double>(v.imag())));
    return result;
}

// h_l(z) = (-i)^(l+1) e^{iz} / z sum_(k=0..l) i^k (l+k)! / (k! (l-k)! (2z)^k).
C ReferenceH(int l, C z) {
    C sum = 0.0;
    for (int k = 0; k <= l; ++k)
        sum += std::pow(C(0, 1), k) * Factorial(l + k) / (Factorial(k) * Factorial(l - k)) /
               std::pow(2.0 * z, k);
    // For l = 0 this is -i e^{iz}/z = e^{iz}/(iz), the form checked directly in
    // OnlyRequestedOutputsAreWritten.
    return std::pow(C(0, -1), l + 1) * std::exp(C(0, 1) * z) / z * sum;
}

TEST(BESSER, MatchesClosedFormsAtComplexArguments) {
    const int lmax = 12;
    // The arguments sit just below and above 1, on the imaginary axis, and at modulus exactly 10
    // (10, 10i, -6-8i), the largest accepted.
    for (C z : {C(0.3, 0.1), C(0.999, 0.0), C(1.001, 0.0), C(2.0, -1.0), C(-3.0, 4.0),
                C(3.1416, 0.0), C(7.0, 7.1), C(0.0, 10.0), C(10.0, 0.0), C(-6.0, -8.0)}) {
        Complex j[13], y[13], h[13];
        BESSER(FromStd(z), lmax, true, true, true, j, y, h);
        // Closed forms of the first orders, as a check of the references too.
        ExpectNear(std::sin(z) / z, j[0], 1e-13, "j0 = sin z / z");
        ExpectNear(std::sin(z) / (z * z) - std::cos(z) / z, j[1], 1e-13, "j1");
        std::vector<C> yRef = ReferenceY(lmax, z);
        for (int l = 0; l <= lmax; ++l) {
            C jRef = ReferenceJ(l, z);
            // j_l and y_l may be tiny and huge; compare relative to the larger of |j|, |y|.
            double scale = std::max(std::abs(jRef), std::abs(yRef[l]));
            EXPECT_LT(std::abs(ToStd(j[l]) - jRef), 1e-12 * scale) << "j" << l << " at " << z;
            EXPECT_LT(std::abs(ToStd(y[l]) - yRef[l]), 1e-10 * scale) << "y" << l << " at " << z;
            C hRef = ReferenceH(l, z);
            EXPECT_LT(std::abs(ToStd(h[l]) - hRef), 1e-10 * std::abs(hRef))
                << "h" << l << " at " << z;
        }
    }
}

TEST(BESSER, OnlyRequestedOutputsAreWritten) {
    // y is filled with 7 so that any write to it would show.
    Complex j[3], y[3] = {Complex(7.0), Complex(7.0), Complex(7.0)};
    // At z = 0 the values j0 = 1 and j1 = j2 = 0 must be exact, hence the zero tolerance.
    BESSER(Complex(0.0), 2, true, false, false, j, nullptr, nullptr);
    ExpectNear(1.0, j[0], 0.0, "j0(0)");
    ExpectNear(0.0, j[1], 0.0, "j1(0)");
    ExpectNear(0.0, j[2], 0.0, "j2(0)");

    Complex h[3];
    BESSER(Complex(1.0, 0.5), 2, false, false, true, nullptr, nullptr, h);
    C z(1.0, 0.5);
    ExpectNear(std::exp(C(0, 1) * z) / (C(0, 1) * z), h[0], 1e-12, "h0 = e^iz / iz");
    ExpectNear(7.0, y[0], 0.0, "y untouched");

    CCollectedMessages warnings;
    // With no output requested, BESSER reports through the handler and the test expects the single
    // line of text collected there.
    BESSER(Complex(1.0), 2, false, false, false, nullptr, nullptr, nullptr, warnings.Handler());
    EXPECT_EQ("****** ERROR WARNING FROM BESSEL: NO OUTPUT\n", warnings.text);
}

TEST(BESSER, AcceptsModulusTenExactly) {
    Complex j[1];
    // |6 - 8i| is exactly 10, the boundary; 10.0000001 below is rejected.
    BESSER(Complex(6.0, -8.0), 0, true, false, false, j, nullptr, nullptr);
    ExpectNear(std::sin(C(6, -8)) / C(6, -8), j[0], 1e-12, "j0");
}

TEST(BESSER, ArgumentAboveTenIsAnError) {
    Complex j[2];
    EXPECT_ERROR(BESSER(Complex(10.0000001), 1, true, false, false, j, nullptr, nullptr),
                 "^LMAX IS HIGHER THAN PREVIOUSLY GIVEN OR ARGUMENT TOO HIGH\\.\\.\\. \n$");
}

TEST(BESSER, OrderAbove24IsAnError) {
    // The array has room for order 25, so the failure comes from the order limit and not from the
    // buffer.
    Complex j[26];
    EXPECT_ERROR(BESSER(Complex(1.0), 25, true, false, false, j, nullptr, nullptr),
                 "^LMAX IS TOO HIGH, ERROR STOP IN BESSER\n$");
}

// ===== Faddeeva function =====

// w(z) = (i/pi) integral e^{-t^2} / (z - t) dt for Im z > 0; the trapezoid
// rule converges geometrically for this analytic integrand.
C ReferenceW(C z) {
    // Step 0.005 over [-9, 9]. Beyond 9, e^{-81} is far below double precision relative to the
    // result.
    const double h = 0.005;
    C sum = 0.0;
    // The extra 1e-9 keeps t = 9 inside the loop despite rounding accumulated in t.
    for (double t = -9.0; t <= 9.0 + 1e-9; t += h)
        sum += std::exp(-t * t) / (z - t);
    return C(0, 1) / kPi * h * sum;
}

TEST(CERF, KnownValues) {
    // w(0) = 1 exactly.
    ExpectNear(1.0, CERF(Complex(0.0)), 1e-15, "w(0)");
    // Im w(x) = 2/sqrt(pi) F(x), Dawson's integral F(1) = 0.5380795069127684.
    EXPECT_NEAR(2 / std::sqrt(kPi) * 0.5380795069127684, CERF(Complex(1.0)).im, 1e-14);
    // On the real axis Re w(x) = e^{-x^2}.
    for (double x : {-3.0, -0.5, 0.0, 0.7, 2.0, 5.0})
        EXPECT_NEAR(std::exp(-x * x), CERF(Complex(x)).re, 1e-15) << x;
    for (double y : {0.2, 1.0, 4.0}) // w(iy) = e^{y^2} erfc(y)
        ExpectNear(std::exp(y * y) * std::erfc(y), CERF(Complex(0.0, y)), 1e-14, "w(iy)");
}

TEST(CERF, UpperHalfPlaneMatchesIntegral) {
    for (C z : {C(0.5, 0.5), C(-2.0, 1.0), C(3.0, 0.3), C(-0.2, 2.5), C(6.0, 4.0)})
        ExpectNear(ReferenceW(z), CERF(FromStd(z)), 1e-13, "w");
}

TEST(CERF, LowerHalfPlaneByReflection) {
    for (C z : {C(0.5, -0.5), C(-2.0, -1.0), C(3.0, -0.3), C(0.0, -26.6)}) {
        // Reflection w(z) = 2 e^{-z^2} - w(-z) moves the lower-half-plane case onto the integral,
        // which only holds for Im z > 0.
        C expected = 2.0 * std::exp(-z * z) - ReferenceW(-z);
        Complex w;
        // Code 0 means the value was computed.
        ASSERT_EQ(0, FaddeevaChecked(FromStd(z), &w)) << z;
        EXPECT_LT(std::abs(ToStd(w) - expected), 1e-12 * std::abs(expected)) << z;
    }
}

TEST(CERF, OverflowCodesInLowerHalfPlane) {
    struct Case {
        C z;
        int code;
    } cases[] = {
        {C(0.0, -27.0), -1},     // y^2 - x^2 = 729
        {C(10.0, -28.5), -1},    // 812 - 100
        {C(27.0, -27.0), 0},     // y^2 = x^2: no overflow
        {C(0.0, 27.0), 0},       // upper half plane is always fine
        {C(5e7, -5e7), 1},       // phase 2xy = 5e15
        {C(-4.3e7, -4.2e7), 1},  // x^2 > y^2 but phase too large
        {C(4e7, -4e7 + 0.5), 0}, // phase 3.2e15: still representable
    };
    // Code -1 marks y^2 - x^2 too large for e^{y^2 - x^2}. Code 1 marks a phase 2xy too large to
    // reduce.
    for (const Case& c : cases) {
        Complex w;
        EXPECT_EQ(c.code, FaddeevaChecked(FromStd(c.z), &w)) << c.z;
    }
}

TEST(CERF, FailureIsAnErrorWithItsCode) {
    // CERF turns a nonzero code from the checked routine into an error naming that code.
    EXPECT_ERROR(CERF(Complex(0.0, -30.0)), "^Error in CERF: return code -1\n$");
    EXPECT_ERROR(CERF(Complex(5e7, -5e7)), "^Error in CERF: return code 1\n$");
}

} // namespace
