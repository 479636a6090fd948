#include "fit/Profile.h"
#include "fit/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessarin;

namespace {

using Point = std::vector<double>;
using Matrix = std::vector<std::vector<double>>;

// chi2(x) = c + (x - x0)^T H (x - x0) with a correlated H; its profile
// interval is x0_k +- sqrt(D (H^-1)_kk).
struct CQuadratic {
    Matrix h = {{4.0, 1.5, 0.5}, {1.5, 2.0, -0.6}, {0.5, -0.6, 1.0}};
    Point x0 = {1.0, -2.0, 0.5};
    double c = 7.0;

    double operator()(const Point& x) const {
        double s = c;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s += (x[i] - x0[i]) * h[i][j] * (x[j] - x0[j]);
        return s;
    }

    // (H^-1)_kk by the cofactor: det(H without row and column k) / det(H).
    double InverseDiagonal(int k) const {
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        const double minor = h[a][a] * h[b][b] - h[a][b] * h[b][a];
        const double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                           h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                           h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
        return minor / det;
    }

    // The exact minimum over the two free coordinates: solve the 2x2 system
    // H_ff (x_f - x0_f) = -H_fk (t - x0_k).
    double MinimiseOthers(int k, Point& x) const {
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        const double d = x[k] - x0[k];
        const double ra = -h[a][k] * d, rb = -h[b][k] * d;
        const double det = h[a][a] * h[b][b] - h[a][b] * h[b][a];
        x[a] = x0[a] + (ra * h[b][b] - h[a][b] * rb) / det;
        x[b] = x0[b] + (h[a][a] * rb - h[b][a] * ra) / det;
        return (*this)(x);
    }
};

TEST(Profile, QuadraticIntervalsAreTheClosedForm) {
    const CQuadratic q;
    for (double rise : {1.0, 4.0, 2.71}) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(rise);
            SCOPED_TRACE(k);
            CProfileSettings settings;
            settings.rise = rise;
            settings.step = 0.1; // far from the half-width, so steps double a few times
            const CProfileResult r =
                ProfileParameter([&q](int fixed, Point& x) { return q.MinimiseOthers(fixed, x); },
                                 q.x0, q.c, k, settings);
            ASSERT_EQ(r.message, "");
            const double half = std::sqrt(rise * q.InverseDiagonal(k));
            EXPECT_TRUE(r.below.found);
            EXPECT_TRUE(r.above.found);
            EXPECT_NEAR(r.below.value, q.x0[k] - half, 1e-3 * settings.step);
            EXPECT_NEAR(r.above.value, q.x0[k] + half, 1e-3 * settings.step);
            EXPECT_FALSE(r.lowerMinimumFound);
        }
    }
}

// The same with the program's Levenberg-Marquardt fit re-minimising the other
// parameters, as a fit report would do: chi2 as the residuals
// r = L^T (x - x0) (H = L L^T, Cholesky) plus the constant.
TEST(Profile, WithTheLevenbergMarquardtFitAsTheLocalMinimiser) {
    const CQuadratic q;
    double l[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = q.h[i][j];
            for (int k = 0; k < j; ++k)
                s -= l[i][k] * l[j][k];
            l[i][j] = i == j ? std::sqrt(s) : s / l[j][j];
        }
    const double offset = std::sqrt(q.c);
    auto minimise = [&](int fixed, Point& x) {
        const int a = (fixed + 1) % 3, b = (fixed + 2) % 3;
        ResidualFunction residuals = [&](const double* p, double* r) {
            Point y = x;
            y[a] = p[0];
            y[b] = p[1];
            for (int j = 0; j < 3; ++j) {
                r[j] = 0.0;
                for (int i = j; i < 3; ++i)
                    r[j] += l[i][j] * (y[i] - q.x0[i]);
            }
            r[3] = offset;
        };
        std::vector<double> start;
        start.push_back(x[a]);
        start.push_back(x[b]);
        const CLmResult fit = FitLevenbergMarquardt(residuals, start, 4, 100);
        x[a] = fit.params[0];
        x[b] = fit.params[1];
        return fit.finalSumOfSquares;
    };
    for (int k = 0; k < 3; ++k) {
        CProfileSettings settings;
        settings.step = 0.3;
        const CProfileResult r = ProfileParameter(minimise, q.x0, q.c, k, settings);
        const double half = std::sqrt(q.InverseDiagonal(k));
        EXPECT_NEAR(r.below.value, q.x0[k] - half, 1e-3 * settings.step) << k;
        EXPECT_NEAR(r.above.value, q.x0[k] + half, 1e-3 * settings.step) << k;
        EXPECT_GT(r.minimisations, 2) << k;
    }
}

// A profile that is not quadratic: quartic with another curvature on each
// side, P(t) = c_side (t - t0)^4, crossing at t0 -+ (D / c_side)^(1/4).
TEST(Profile, AsymmetricQuarticProfile) {
    const double t0 = 2.0, cBelow = 0.5, cAbove = 20.0;
    auto minimise = [&](int, Point& x) {
        const double d = x[0] - t0;
        return 3.0 + (d < 0 ? cBelow : cAbove) * std::pow(d, 4);
    };
    CProfileSettings settings;
    settings.rise = 1.0;
    settings.step = 0.05;
    const CProfileResult r = ProfileParameter(minimise, {t0}, 3.0, 0, settings);
    EXPECT_NEAR(r.below.value, t0 - std::pow(1.0 / cBelow, 0.25), 1e-3 * settings.step);
    EXPECT_NEAR(r.above.value, t0 + std::pow(1.0 / cAbove, 0.25), 1e-3 * settings.step);
}

TEST(Profile, BoundsAndDeeperMinima) {
    auto parabola = [](int, Point& x) { return x[0] * x[0]; };
    CProfileSettings settings;
    settings.step = 0.1;
    settings.upper = 0.5; // the crossing at +1 lies beyond the bound
    settings.lower = -3.0;
    CProfileResult r = ProfileParameter(parabola, {0.0}, 0.0, 0, settings);
    EXPECT_TRUE(r.below.found);
    EXPECT_NEAR(r.below.value, -1.0, 1e-4);
    EXPECT_FALSE(r.above.found);
    EXPECT_TRUE(r.above.atBound);
    EXPECT_EQ(r.above.value, 0.5);

    // The step limit: a flat profile never rises.
    settings.upper = INFINITY;
    settings.maxSteps = 5;
    r = ProfileParameter([](int, Point&) { return 1.0; }, {0.0}, 1.0, 0, settings);
    EXPECT_FALSE(r.above.found);
    EXPECT_FALSE(r.above.atBound);
    EXPECT_NEAR(r.above.value, 0.1 * (1 + 2 + 4 + 8 + 16), 1e-12);
    EXPECT_EQ(r.minimisations, 5 + 5); // the lower bound -3 is reached within 5 steps
    EXPECT_TRUE(r.below.atBound);

    // A narrow, deeper well at 0.6 that the outward steps land in.
    auto wells = [](int, Point& x) {
        return 0.1 * x[0] * x[0] - 5.0 * std::exp(-std::pow((x[0] - 0.6) / 0.05, 2));
    };
    settings = CProfileSettings();
    settings.step = 0.2;
    r = ProfileParameter(wells, {0.0}, 0.0, 0, settings);
    EXPECT_TRUE(r.lowerMinimumFound);
    EXPECT_LT(r.lowerMinimum, -4.0);
    ASSERT_EQ(r.lowerMinimumPoint.size(), 1u);
    EXPECT_NEAR(r.lowerMinimumPoint[0], 0.6, 1e-12);
}

TEST(Profile, RefusedSearchesEvaluateNothing) {
    int calls = 0;
    auto count = [&](int, Point&) { return static_cast<double>(++calls); };
    auto with = [](auto change) {
        CProfileSettings s;
        s.step = 1.0;
        change(s);
        return s;
    };
    const struct {
        Point best;
        double bestValue;
        int index;
        CProfileSettings settings;
        const char* message;
    } cases[] = {
        {{0.0}, 0.0, 1, with([](CProfileSettings&) {}), "parameter 1 does not exist"},
        {{0.0}, 0.0, -1, with([](CProfileSettings&) {}), "parameter -1 does not exist"},
        {{0.0},
         0.0,
         0,
         with([](CProfileSettings& s) { s.rise = 0; }),
         "the rise must be a positive finite number"},
        {{0.0},
         0.0,
         0,
         with([](CProfileSettings& s) { s.step = NAN; }),
         "the step must be a positive finite number"},
        {{0.0}, NAN, 0, with([](CProfileSettings&) {}), "the minimum is not finite"},
        {{2.0},
         0.0,
         0,
         with([](CProfileSettings& s) { s.upper = 1.0; }),
         "the best value lies outside the parameter's bounds"},
    };
    for (const auto& c : cases) {
        const CProfileResult r = ProfileParameter(count, c.best, c.bestValue, c.index, c.settings);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.minimisations, 0);
    }
    EXPECT_EQ(calls, 0);
}

} // namespace
