#include "fit/Residuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

using Values = std::vector<double>;

struct Case {
    const char* name;
    ResidualKind kind;
    Values model, y, sigma, expected;
};

// Worked by hand from the definitions, including the rules for y <= 0.
TEST(Residuals, KindsAndTheRulesForNonPositiveData) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"chi2 with sigma",
         ResidualKind::ChiSquared,
         {3, 1, -2},
         {1, 2, -1},
         {2, 0.5, 4},
         {1, -2, -0.25}},
        {"chi2 with sqrt(y)", ResidualKind::ChiSquared, {6, 13, 9}, {4, 16, 9}, {}, {1, -0.75, 0}},
        // y <= 0 takes the smallest sqrt(y) of positive data: sqrt(4) = 2.
        {"chi2, zero and negative counts",
         ResidualKind::ChiSquared,
         {1, 3, 8, 3},
         {0, 4, 16, -1},
         {},
         {0.5, -0.5, -2, 2}},
        {"log", ResidualKind::Log, {10, 1, 0.5}, {1, 100, 0.5}, {}, {1, -2, 0}},
        // The floor is 1e-3 of the smallest positive y (0.1): 1e-4.
        {"log, non-positive data and model",
         ResidualKind::Log,
         {1e-4, 0, -1, 1e-5},
         {0, 0.1, 1, 0.1},
         {},
         {0, -3, -4, -3}},
        {"relative", ResidualKind::Relative, {3, 1, -3}, {2, 4, -2}, {}, {0.5, -0.75, -0.5}},
        // y = 0 divides by the smallest |y| != 0: 0.5.
        {"relative, zero data", ResidualKind::Relative, {1, 1, -1}, {0, -0.5, 2}, {}, {2, 3, -1.5}},
        {"a model that broke down",
         ResidualKind::ChiSquared,
         {nan, INFINITY, 1},
         {1, 1, 1},
         {},
         {nan, nan, 0}},
        {"no points", ResidualKind::Log, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Values r;
        std::string error;
        ASSERT_TRUE(ComputeResiduals(c.model, c.y, c.sigma, c.kind, &r, &error)) << error;
        ASSERT_EQ(r.size(), c.expected.size());
        for (size_t i = 0; i < r.size(); ++i) {
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(r[i])) << i;
            else
                EXPECT_NEAR(r[i], c.expected[i], 1e-12) << i;
        }
    }
}

TEST(Residuals, RefusedInput) {
    const struct {
        ResidualKind kind;
        Values model, y, sigma;
        const char* message;
    } cases[] = {
        {ResidualKind::ChiSquared,
         {1, 2},
         {1, 2, 3},
         {},
         "model and data.y differ in length (2 and 3)"},
        {ResidualKind::ChiSquared,
         {1, 2},
         {1, 2},
         {1},
         "data.y and data.sigma differ in length (2 and 1)"},
        {ResidualKind::ChiSquared,
         {1, 2},
         {1, 2},
         {1, 0},
         "data.sigma[2] must be a finite number > 0, got 0"},
        {ResidualKind::ChiSquared,
         {1},
         {1},
         {INFINITY},
         "data.sigma[1] must be a finite number > 0, got inf"},
        {ResidualKind::Log, {1}, {NAN}, {}, "data.y[1] must be a finite number, got nan"},
        {ResidualKind::ChiSquared,
         {1, 2},
         {0, -1},
         {},
         "chi2 without sigma weights by sqrt(y), but no data value is positive"},
        {ResidualKind::Log,
         {1, 2},
         {0, -1},
         {},
         "log residuals need positive data values, but none is positive"},
        {ResidualKind::Relative,
         {1, 2},
         {0, 0},
         {},
         "relative residuals need non-zero data values, but all are zero"},
        // The smallest denormal number: its floor 1e-3 y rounds to 0.
        {ResidualKind::Log,
         {1, 2, 3},
         {1, 5e-324, 0},
         {},
         "log residuals need positive data values of at least 2.225074e-305 (the floor, 1e-3 "
         "times the smallest, must be a normal number), but data.y[2] is 4.940656e-324"},
        // Just below the limit the floor would be a denormal number.
        {ResidualKind::Log,
         {1},
         {2e-305},
         {},
         "log residuals need positive data values of at least 2.225074e-305 (the floor, 1e-3 "
         "times the smallest, must be a normal number), but data.y[1] is 2e-305"},
    };
    for (const auto& c : cases) {
        Values r;
        std::string error;
        EXPECT_FALSE(ComputeResiduals(c.model, c.y, c.sigma, c.kind, &r, &error));
        EXPECT_EQ(error, c.message);
    }
    // Just above the limit the floor is a normal number: log residuals of
    // hundreds of decades, exact to the rounding of log10.
    Values r;
    std::string error;
    ASSERT_TRUE(ComputeResiduals({1, 0}, {3e-305, 1}, {}, ResidualKind::Log, &r, &error)) << error;
    EXPECT_NEAR(r[0], 305.0 - std::log10(3.0), 1e-12);
    EXPECT_NEAR(r[1], std::log10(3e-308), 1e-12); // the model value 0 counts as the floor
}

TEST(Residuals, KindNames) {
    ResidualKind kind = ResidualKind::Log;
    EXPECT_TRUE(ParseResidualKind("chi2", &kind));
    EXPECT_EQ(kind, ResidualKind::ChiSquared);
    EXPECT_TRUE(ParseResidualKind("log", &kind));
    EXPECT_EQ(kind, ResidualKind::Log);
    EXPECT_TRUE(ParseResidualKind("relative", &kind));
    EXPECT_EQ(kind, ResidualKind::Relative);
    EXPECT_FALSE(ParseResidualKind("Chi2", &kind));
    EXPECT_FALSE(ParseResidualKind("", &kind));
}

// With Gaussian noise of the stated sigma around the true curve, the reduced
// chi^2 of the true model is about 1: the figure of merit users read.
TEST(Residuals, ReducedChiSquaredOfTheTrueModelIsAboutOne) {
    const int n = 4000, p = 3;
    Values model(n), y(n), sigma(n);
    unsigned state = 12345u;
    auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state + 0.5) / 4294967296.0;
    };
    for (int i = 0; i < n; ++i) {
        model[i] = 1.0 / (1.0 + i);
        sigma[i] = 0.1 * model[i];
        // Box-Muller normal deviate.
        const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
        y[i] = model[i] + sigma[i] * g;
    }
    Values r;
    std::string error;
    ASSERT_TRUE(ComputeResiduals(model, y, sigma, ResidualKind::ChiSquared, &r, &error));
    const double chi2 = ChiSquared(r);
    const double reduced = ReducedChiSquared(chi2, n, p);
    EXPECT_DOUBLE_EQ(reduced, chi2 / (n - p));
    // The standard deviation of chi^2/(n - p) is sqrt(2/(n - p)) = 0.022.
    EXPECT_NEAR(reduced, 1.0, 4 * std::sqrt(2.0 / (n - p)));
    EXPECT_TRUE(std::isnan(ReducedChiSquared(chi2, 3, 3)));
    EXPECT_TRUE(std::isnan(ReducedChiSquared(chi2, 2, 3)));
    EXPECT_EQ(ChiSquared({}), 0.0);
    EXPECT_EQ(ChiSquared({3, -4}), 25.0);
}

} // namespace
