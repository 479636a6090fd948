#include "fit/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace tessarin;

namespace {

std::vector<double> Start(std::initializer_list<double> values) {
    std::vector<double> start;
    for (double v : values)
        start.push_back(v);
    return start;
}

// Zero-residual problems with known minima: the fit must reach them and stop
// on the small residual, and its counts must be those of the calls made.
TEST(LevenbergMarquardt, RecoversKnownMinima) {
    struct Case {
        const char* name;
        int n;
        std::function<void(const double*, double*)> residuals;
        std::initializer_list<double> start, solution;
    };
    const Case cases[] = {
        {"noise-free decay 3 exp(-0.25 t), t = 0..19",
         20,
         [](const double* p, double* r) {
             for (int i = 0; i < 20; ++i)
                 r[i] = p[0] * std::exp(-p[1] * i) - 3 * std::exp(-0.25 * i);
         },
         {1, 0.1},
         {3, 0.25}},
        {"Rosenbrock valley",
         2,
         [](const double* p, double* r) {
             r[0] = 10 * (p[1] - p[0] * p[0]);
             r[1] = 1 - p[0];
         },
         {-1.2, 1},
         {1, 1}},
    };
    for (const Case& c : cases) {
        int calls = 0;
        ResidualFunction residuals = [&](const double* p, double* r) {
            ++calls;
            c.residuals(p, r);
        };
        CLmResult result = FitLevenbergMarquardt(residuals, Start(c.start), c.n, 200);
        int j = 0;
        for (double want : c.solution)
            EXPECT_NEAR(result.params[j++], want, 1e-7) << c.name;
        EXPECT_EQ(result.reason, kLmSmallResidual) << c.name;
        EXPECT_LE(result.finalSumOfSquares, 1e-17) << c.name;
        EXPECT_GT(result.initialSumOfSquares, 1.0) << c.name;
        EXPECT_EQ(result.functionEvaluations, calls) << c.name;
        // each Jacobian costs m = 2 calls beyond the points themselves
        EXPECT_GE(result.functionEvaluations, 3 * result.jacobianEvaluations) << c.name;
    }
}

// A straight line through scattered points: the fit must give the
// least-squares line and the textbook standard errors
//   s^2 = SS / (n - 2),  se(b)^2 = s^2 / Sxx,  se(a)^2 = s^2 (1/n + mean(x)^2 / Sxx).
TEST(LevenbergMarquardt, StraightLineStandardErrorsAreTheAnalyticOnes) {
    const std::vector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<double> y = {1.10,  2.93,  5.21,  6.85,  9.17,  10.96,
                                   13.08, 14.89, 17.22, 18.95, 21.13, 22.84};
    const int n = static_cast<int>(x.size());
    double meanX = 0, meanY = 0;
    for (int i = 0; i < n; ++i) {
        meanX += x[i] / n;
        meanY += y[i] / n;
    }
    double sxx = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sxx += (x[i] - meanX) * (x[i] - meanX);
        sxy += (x[i] - meanX) * (y[i] - meanY);
    }
    double b = sxy / sxx;
    double a = meanY - b * meanX;
    double ss = 0;
    for (int i = 0; i < n; ++i)
        ss += (a + b * x[i] - y[i]) * (a + b * x[i] - y[i]);
    double s2 = ss / (n - 2);

    ResidualFunction residuals = [&](const double* p, double* r) {
        for (int i = 0; i < n; ++i)
            r[i] = p[0] + p[1] * x[i] - y[i];
    };
    CLmResult result = FitLevenbergMarquardt(residuals, Start({0, 0}), n, 100);
    EXPECT_NEAR(result.params[0], a, 1e-9);
    EXPECT_NEAR(result.params[1], b, 1e-9);
    EXPECT_NEAR(result.finalSumOfSquares, ss, 1e-9 * ss);
    EXPECT_NEAR(result.standardErrors[0], std::sqrt(s2 * (1.0 / n + meanX * meanX / sxx)),
                1e-6 * std::sqrt(s2));
    EXPECT_NEAR(result.standardErrors[1], std::sqrt(s2 / sxx), 1e-6 * std::sqrt(s2));
    EXPECT_NE(result.reason, kLmIterationLimit);
}

TEST(LevenbergMarquardt, NoIterationsStillEvaluatesStartAndJacobian) {
    ResidualFunction residuals = [](const double* p, double* r) {
        r[0] = p[0] - 1;
        r[1] = p[1] - 2;
        r[2] = p[0] + p[1];
    };
    CLmResult result = FitLevenbergMarquardt(residuals, Start({0.5, 0.25}), 3, 0);
    EXPECT_EQ(result.reason, kLmIterationLimit);
    EXPECT_EQ(result.jacobianEvaluations, 1);
    EXPECT_EQ(result.functionEvaluations, 3); // the start point and one step per variable
    EXPECT_EQ(result.params[0], 0.5);
    EXPECT_EQ(result.params[1], 0.25);
    double ss = 0.25 + 3.0625 + 0.5625;
    EXPECT_DOUBLE_EQ(result.initialSumOfSquares, ss);
    EXPECT_DOUBLE_EQ(result.finalSumOfSquares, ss);
    // J = [[1, 0], [0, 1], [1, 1]]: (J^T J)^-1 = [[2, -1], [-1, 2]] / 3, n - m = 1
    EXPECT_NEAR(result.standardErrors[0], std::sqrt(2.0 / 3 * ss), 1e-5);
    EXPECT_NEAR(result.standardErrors[1], std::sqrt(2.0 / 3 * ss), 1e-5);
}

// One variable, two residuals, 50 iterations allowed.
TEST(LevenbergMarquardt, StopReasons) {
    struct Case {
        const char* name;
        ResidualFunction residuals;
        double start;
        int reason;
        int calls; // error-function calls, or -1 when not fixed
    };
    const Case cases[] = {
        // no iteration: the start point and one Jacobian
        {"residuals zero at the start", [](const double* p, double* r) { r[0] = r[1] = p[0] - 2; },
         2.0, kLmSmallResidual, 2},
        {"non-finite residual at the start",
         [](const double* p, double* r) {
             r[0] = std::log(p[0] - 2); // log of a negative number
             r[1] = 0;
         },
         1.0, kLmNonFinite, 2},
        // minimum at 2 with |f|^2 = 2: once there no trial step reduces it
        {"converged with non-zero residuals",
         [](const double* p, double* r) {
             r[0] = p[0] - 1;
             r[1] = p[0] - 3;
         },
         7.0, kLmNoReduction, -1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        ResidualFunction residuals = [&](const double* p, double* r) {
            ++calls;
            c.residuals(p, r);
        };
        CLmResult result = FitLevenbergMarquardt(residuals, Start({c.start}), 2, 50);
        EXPECT_EQ(result.reason, c.reason) << c.name;
        if (c.calls >= 0) {
            EXPECT_EQ(calls, c.calls) << c.name;
        }
    }
}

// A step onto a point where the model breaks down (residuals NaN beyond
// x = 0.8, minimum at 0.9): the fit stops with reason 7 at the last point
// with finite residuals, not at the broken one, and gives no errors.
TEST(LevenbergMarquardt, NonFiniteStepKeepsTheLastFinitePoint) {
    ResidualFunction residuals = [](const double* p, double* r) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        r[0] = p[0] > 0.8 ? nan : p[0] - 0.9;
        r[1] = 0.1;
    };
    CLmResult result = FitLevenbergMarquardt(residuals, Start({0.2}), 2, 50);
    EXPECT_EQ(result.reason, kLmNonFinite);
    EXPECT_LE(result.params[0], 0.8);
    EXPECT_GE(result.params[0], 0.2);
    const double x = result.params[0];
    EXPECT_DOUBLE_EQ(result.finalSumOfSquares, (x - 0.9) * (x - 0.9) + 0.01);
    EXPECT_TRUE(std::isnan(result.standardErrors[0]));
}

// A variable the residuals do not depend on has no finite standard error;
// the other one is still fitted and has its error.
TEST(LevenbergMarquardt, UndeterminedVariableGetsNaNError) {
    const double data[] = {1.0, 1.2, 0.9, 1.1};
    ResidualFunction residuals = [&](const double* p, double* r) {
        for (int i = 0; i < 4; ++i)
            r[i] = p[0] - data[i];
    };
    CLmResult result = FitLevenbergMarquardt(residuals, Start({0, 5}), 4, 100);
    EXPECT_NEAR(result.params[0], 1.05, 1e-9);
    EXPECT_EQ(result.params[1], 5.0);
    EXPECT_TRUE(std::isfinite(result.standardErrors[0]));
    EXPECT_TRUE(std::isnan(result.standardErrors[1]));
}

TEST(LevenbergMarquardt, RefusesTooFewResidualsWithoutCalling) {
    struct Case {
        std::initializer_list<double> start;
        int n;
        const char* message;
    };
    const Case cases[] = {
        {{1, 2, 3}, 2, "cannot fit 3 variables with 2 residuals"},
        {{}, 4, "there are no fit variables"},
    };
    for (const Case& c : cases) {
        int calls = 0;
        ResidualFunction residuals = [&calls](const double*, double*) { ++calls; };
        testing::internal::CaptureStderr();
        CLmResult result = FitLevenbergMarquardt(residuals, Start(c.start), c.n, 10);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the library prints nothing";
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(result.reason, kLmNotRun);
        EXPECT_EQ(result.params.size(), c.start.size());
        EXPECT_TRUE(std::isnan(result.finalSumOfSquares));
    }
}

// An exception from the residual function (a script error, in the program)
// leaves the fit through GSL's frames.
TEST(LevenbergMarquardt, ExceptionFromResidualsPropagates) {
    int calls = 0;
    ResidualFunction residuals = [&calls](const double* p, double* r) {
        if (++calls == 5) throw std::runtime_error("stop");
        r[0] = p[0] - 1;
        r[1] = p[0] + 1;
    };
    EXPECT_THROW(FitLevenbergMarquardt(residuals, Start({3}), 2, 100), std::runtime_error);
    EXPECT_EQ(calls, 5);
    // and the next fit runs normally
    calls = 100;
    CLmResult result = FitLevenbergMarquardt(residuals, Start({3}), 2, 100);
    EXPECT_NEAR(result.params[0], 0.0, 1e-9);
}

} // namespace
