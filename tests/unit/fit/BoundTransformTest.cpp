#include "fit/BoundTransform.h"
#include "fit/BoundedFit.h"
#include "fit/FitResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tessarin;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Which bounds apply: only an interval lower < upper, only finite bounds
// below 1e10 in magnitude.
TEST(BoundTransform, KindFollowsTheBounds) {
    struct Case {
        double lower, upper;
        BoundKind kind;
    };
    const Case cases[] = {
        {0, 5, BoundKind::Both},        {-1, kInf, BoundKind::Lower},
        {-kInf, 10, BoundKind::Upper},  {-kInf, kInf, BoundKind::None},
        {0, 0, BoundKind::None},        {3, 1, BoundKind::None},
        {-1e10, 1e10, BoundKind::None}, {2, 1e10, BoundKind::Lower},
        {-1e10, -3, BoundKind::Upper},  {-9.9e9, 9.9e9, BoundKind::Both},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeBoundTransform(c.lower, c.upper).kind, c.kind)
            << c.lower << " to " << c.upper;
}

// x -> u -> x returns x (up to the rounding of asin/sqrt, relative to the
// width of the interval), and every u maps into the bounds.
TEST(BoundTransform, RoundTripAndRange) {
    struct Case {
        double lower, upper, x;
    };
    const Case cases[] = {
        {0, 5, 2.5},       {0, 5, 0.001},     {0, 5, 4.999},     {0, 5, 0},
        {0, 5, 5},         {-1, kInf, -0.5},  {-1, kInf, 1e6},   {-1, kInf, -1},
        {-kInf, 10, 9.99}, {-kInf, 10, -1e4}, {100, 200, 187.3}, {-kInf, kInf, -3.25},
    };
    for (const Case& c : cases) {
        const CBoundTransform t = MakeBoundTransform(c.lower, c.upper);
        const double u = ToInternal(t, c.x);
        const double scale =
            t.kind == BoundKind::Both ? c.upper - c.lower : std::max(1.0, std::fabs(c.x));
        EXPECT_NEAR(ToExternal(t, u), c.x, 1e-7 * scale) << c.lower << " " << c.upper << " " << c.x;
        if (t.kind == BoundKind::None) {
            EXPECT_EQ(ToExternal(t, u), c.x); // exactly
        }
        for (double w : {-1e8, -7.0, -1.0, 0.0, 0.3, 1.5707963267948966, 40.0, 1e12}) {
            const double x = ToExternal(t, u + w);
            EXPECT_TRUE(WithinBounds(t, x)) << c.lower << " " << c.upper << " u=" << u + w;
        }
    }
}

// dx/du against a central difference of x(u).
TEST(BoundTransform, DerivativeIsTheSlopeOfXOfU) {
    const CBoundTransform transforms[] = {MakeBoundTransform(-2, 3), MakeBoundTransform(1, kInf),
                                          MakeBoundTransform(-kInf, -4),
                                          MakeBoundTransform(-kInf, kInf)};
    for (const CBoundTransform& t : transforms)
        for (double u : {-2.0, -0.4, 0.1, 0.9, 3.0}) {
            const double h = 1e-6;
            const double slope = (ToExternal(t, u + h) - ToExternal(t, u - h)) / (2 * h);
            EXPECT_NEAR(ExternalDerivative(t, u), slope, 1e-6) << u;
        }
}

// A weighted straight line fitted with bounds around the answer gives the
// unbounded fit's values, errors and covariance: the errors of the internal
// fit come back to the user's coordinates through dx/du.
TEST(BoundedFit, ErrorsThroughTheJacobianMatchTheUnboundedFit) {
    const int n = 9;
    ResidualFunction residuals = [](const double* p, double* r) {
        for (int i = 0; i < n; ++i) {
            const double x = i, sigma = 0.1 + 0.03 * i;
            r[i] = (p[0] + p[1] * x - (2.0 - 0.4 * x + 0.1 * std::sin(2.0 * i))) / sigma;
        }
    };
    std::vector<double> start;
    start.push_back(0.0);
    start.push_back(0.0);
    const CLmResult free = FitLevenbergMarquardt(residuals, start, n, 100);
    const std::vector<std::vector<CBoundTransform>> boundSets = {
        {MakeBoundTransform(-10, 10), MakeBoundTransform(-1, 1)},
        {MakeBoundTransform(-5, kInf), MakeBoundTransform(-kInf, 0.5)},
        {MakeBoundTransform(-kInf, kInf), MakeBoundTransform(-3, 0.2)},
    };
    for (const auto& bounds : boundSets) {
        const CLmResult bounded = FitLevenbergMarquardtBounded(residuals, start, bounds, n, 100);
        for (int j = 0; j < 2; ++j) {
            EXPECT_NEAR(bounded.params[j], free.params[j], 1e-8);
            EXPECT_NEAR(bounded.standardErrors[j], free.standardErrors[j],
                        1e-5 * free.standardErrors[j]);
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(bounded.covariance[k], free.covariance[k],
                        1e-5 * std::fabs(free.covariance[0]));
    }
}

// Without bounds that apply the bounded fit is the unbounded one, bit for bit
// (both in this process: the transform must add no arithmetic at all).
TEST(BoundedFit, NoBoundsIsTheUnboundedFitExactly) {
    ResidualFunction residuals = [](const double* p, double* r) {
        for (int i = 0; i < 20; ++i)
            r[i] = p[0] * std::exp(-p[1] * i) - 3 * std::exp(-0.25 * i) + 0.01 * std::cos(i);
    };
    std::vector<double> start;
    start.push_back(1.0);
    start.push_back(0.1);
    const CLmResult free = FitLevenbergMarquardt(residuals, start, 20, 100);
    const CLmResult same = FitLevenbergMarquardtBounded(
        residuals, start, {MakeBoundTransform(0, 0), MakeBoundTransform(-1e10, 1e10)}, 20, 100);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(same.params[j], free.params[j]);
        EXPECT_EQ(same.standardErrors[j], free.standardErrors[j]);
    }
    EXPECT_EQ(same.functionEvaluations, free.functionEvaluations);
    EXPECT_EQ(same.finalSumOfSquares, free.finalSumOfSquares);
}

// A minimum beyond a bound: the fit ends on the bound, never evaluates
// outside, and gives that variable no error (NaN) while the free one keeps
// its error.
TEST(BoundedFit, MinimumBeyondTheBound) {
    double lowest = kInf, highest = -kInf;
    ResidualFunction residuals = [&](const double* p, double* r) {
        lowest = std::min(lowest, p[0]);
        highest = std::max(highest, p[0]);
        r[0] = p[0] - 7;
        r[1] = p[1] + 2;
        r[2] = 0.5 * (p[0] - p[1]);
        r[3] = 0.1;
    };
    std::vector<double> start;
    start.push_back(1.0);
    start.push_back(0.0);
    const CLmResult result = FitLevenbergMarquardtBounded(
        residuals, start, {MakeBoundTransform(0, 5), MakeBoundTransform(-kInf, kInf)}, 4, 200);
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 5.0);
    EXPECT_NEAR(result.params[0], 5.0, 1e-6);
    EXPECT_TRUE(std::isnan(result.standardErrors[0]));
    EXPECT_TRUE(std::isfinite(result.standardErrors[1]));
    // with x0 on the bound: minimise (x1 + 2)^2 + 0.25 (5 - x1)^2
    EXPECT_NEAR(result.params[1], (-2.0 + 0.25 * 5.0) / 1.25, 1e-6);
}

// The correlation of a covariance, NaN in rows and columns without a
// positive variance.
TEST(FitResult, CorrelationMatrix) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> covariance = {4, -3, 0, -3, 9, 0, 0, 0, nan};
    const std::vector<double> r = CorrelationMatrix(covariance, 3);
    EXPECT_DOUBLE_EQ(r[0], 1.0);
    EXPECT_DOUBLE_EQ(r[1], -0.5);
    EXPECT_DOUBLE_EQ(r[3], -0.5);
    EXPECT_DOUBLE_EQ(r[4], 1.0);
    for (int k : {2, 5, 6, 7, 8})
        EXPECT_TRUE(std::isnan(r[k])) << k;
}

} // namespace
