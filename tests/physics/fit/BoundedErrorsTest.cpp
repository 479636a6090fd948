// The standard errors of the bounded Levenberg-Marquardt fit against the
// scatter of the fitted values over many data sets drawn with Gaussian
// noise of known sigma: the errors it reports (through the bound transforms'
// Jacobian, scaled by the reduced chi^2) must be the real spread of the
// results, and the profile range for a chi^2 rise of 1 the same +- 1 error
// for a model that is nearly linear in its parameters.
#include "fit/BoundTransform.h"
#include "fit/BoundedFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace tessarin;

namespace {

constexpr int kPoints = 40;
constexpr double kTrue[3] = {5.0, 0.3, 1.0}; // amplitude, rate, background

double Model(const double* p, double t) {
    return p[0] * std::exp(-p[1] * t) + p[2];
}

double Time(int i) {
    return 0.25 * i;
}

double Sigma(int i) {
    return 0.05 + 0.01 * i;
}

struct CDataSet {
    std::vector<double> y;
    ResidualFunction residuals() const {
        return [this](const double* p, double* r) {
            for (int i = 0; i < kPoints; ++i)
                r[i] = (Model(p, Time(i)) - y[i]) / Sigma(i);
        };
    }
};

CDataSet Draw(std::mt19937_64& random) {
    std::normal_distribution<double> noise(0.0, 1.0);
    CDataSet data;
    for (int i = 0; i < kPoints; ++i)
        data.y.push_back(Model(kTrue, Time(i)) + Sigma(i) * noise(random));
    return data;
}

const std::vector<CBoundTransform> kBounds = {
    MakeBoundTransform(0, 20), MakeBoundTransform(0, INFINITY), MakeBoundTransform(-5, 5)};

std::vector<double> Start() {
    std::vector<double> start;
    start.push_back(3.0);
    start.push_back(0.5);
    start.push_back(0.0);
    return start;
}

TEST(BoundedFitErrors, AgreeWithTheScatterOfRepeatedFits) {
    std::mt19937_64 random(20261214);
    const int fits = 400;
    double sum[3] = {}, sumSquares[3] = {}, reported[3] = {};
    for (int k = 0; k < fits; ++k) {
        const CDataSet data = Draw(random);
        const CLmResult result =
            FitLevenbergMarquardtBounded(data.residuals(), Start(), kBounds, kPoints, 200);
        ASSERT_NE(result.reason, kLmNotRun);
        for (int j = 0; j < 3; ++j) {
            sum[j] += result.params[j];
            sumSquares[j] += result.params[j] * result.params[j];
            reported[j] += result.standardErrors[j] / fits;
        }
    }
    for (int j = 0; j < 3; ++j) {
        const double mean = sum[j] / fits;
        const double spread = std::sqrt((sumSquares[j] - fits * mean * mean) / (fits - 1));
        // 400 fits: the spread itself is known to about 4 %
        EXPECT_NEAR(reported[j] / spread, 1.0, 0.12) << "parameter " << j;
        EXPECT_NEAR(mean, kTrue[j], 4.0 * spread / std::sqrt(fits)) << "parameter " << j;
    }
}

TEST(BoundedFitErrors, ProfileRangeOfOneIsOneStandardError) {
    std::mt19937_64 random(7);
    const CDataSet data = Draw(random);
    const ResidualFunction residuals = data.residuals();
    const CLmResult fit = FitLevenbergMarquardtBounded(residuals, Start(), kBounds, kPoints, 200);
    // The profile's rise of 1 is the unscaled error sqrt((J^T J)^-1_jj).
    const double scale = std::sqrt(fit.finalSumOfSquares / (kPoints - 3));
    const CProfileRanges ranges = ProfileBoundedFit(
        residuals, fit, kBounds,
        {fit.standardErrors[0], fit.standardErrors[1], fit.standardErrors[2]}, kPoints, 200, 1.0);
    EXPECT_FALSE(ranges.lowerMinimumFound);
    for (int j = 0; j < 3; ++j) {
        const double error = fit.standardErrors[j] / scale;
        EXPECT_NEAR(fit.params[j] - ranges.lower[j], error, 0.1 * error) << j;
        EXPECT_NEAR(ranges.upper[j] - fit.params[j], error, 0.1 * error) << j;
    }
}

} // namespace
