// The posterior the ensemble sampler reports (fit/Fitting.h, SampleWithMcmc)
// against closed forms.
//
// 1. A straight line y = a + b x fitted to data with Gaussian noise of known
//    sigma, flat priors far wider than the posterior: the posterior is the
//    normal distribution around the weighted least-squares solution with
//    covariance (J^T W J)^-1, so the median of a is a_hat, its 15.87 % and
//    84.13 % quantiles a_hat -+ sqrt(var a), and the correlation that of the
//    covariance.  The x values lie far from 0, so a and b are strongly
//    correlated (-0.98): a target that only an affine-invariant move samples
//    well.
// 2. A chi^2 with two separated minima: walkers started between them find
//    both, and each mode's samples have its mean and width.
#include "fit/Fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace tessarin;

namespace {

constexpr int kPoints = 20;

// The standard error of a p-quantile estimated from N independent samples of
// a normal distribution of width sigma: sqrt(p (1 - p) / N) / phi(z_p)
// sigma; 1.2533 sigma / sqrt(N) for the median, 1.5097 sigma / sqrt(N) at
// the one-sigma quantiles.
constexpr double kMedianError = 1.2533;
constexpr double kSigmaQuantileError = 1.5097;

TEST(Posterior, StraightLineIntervalsMatchTheNormalPosterior) {
    std::vector<double> x(kPoints), y(kPoints), sigma(kPoints);
    std::mt19937_64 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int i = 0; i < kPoints; ++i) {
        x[i] = 10.0 + 0.5 * i;
        sigma[i] = 0.2 + 0.02 * i;
        y[i] = 1.5 - 0.3 * x[i] + sigma[i] * noise(random);
    }
    // Weighted normal equations: the posterior's centre and covariance.
    double S = 0, Sx = 0, Sxx = 0, Sy = 0, Sxy = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double w = 1.0 / (sigma[i] * sigma[i]);
        S += w, Sx += w * x[i], Sxx += w * x[i] * x[i], Sy += w * y[i], Sxy += w * x[i] * y[i];
    }
    const double det = S * Sxx - Sx * Sx;
    const double centre[2] = {(Sxx * Sy - Sx * Sxy) / det, (S * Sxy - Sx * Sy) / det};
    const double width[2] = {std::sqrt(Sxx / det), std::sqrt(S / det)};
    const double rho = -Sx / std::sqrt(S * Sxx);

    // A third, fixed variable (an offset held at 0) stays out of the sampling.
    CCallableFit fit;
    for (double start : {0.0, 0.0, 0.0}) {
        CFitVariable v;
        v.value = start;
        v.step = 0.1;
        v.lower = -100.0;
        v.upper = 100.0;
        fit.variables.push_back(v);
    }
    fit.variables[2].fixed = true;
    fit.anyError = [&](const double* p, int m, double*, std::vector<double>* r) {
        EXPECT_EQ(m, 3);
        EXPECT_EQ(p[2], 0.0);
        r->resize(kPoints);
        for (int i = 0; i < kPoints; ++i)
            (*r)[i] = (p[0] + p[1] * x[i] + p[2] - y[i]) / sigma[i];
        return false;
    };
    // Start around the least-squares fit, as after vovu.fit.LM.
    fit.lastValues = {centre[0], centre[1], 0.0};
    fit.lastErrors = {width[0], width[1], NAN};
    CMcmcOptions options;
    options.walkers = 32;
    options.steps = 3000;
    options.burn = 500;
    options.seed = 2;
    const CMcmcResult result = SampleWithMcmc(fit, options);
    ASSERT_EQ(result.message, "");
    EXPECT_EQ(result.samples, 32 * 2500);
    EXPECT_EQ(result.residuals, kPoints);
    EXPECT_GT(result.acceptance, 0.2);
    EXPECT_LT(result.acceptance, 0.9);
    EXPECT_EQ(result.median[2], 0.0);
    EXPECT_EQ(result.std[2], 0.0);

    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        // Independent samples: the kept ones over the autocorrelation time.
        ASSERT_TRUE(result.tauWindowFound[j]);
        ASSERT_LT(result.tau[j], 2500.0 / 50.0) << "the chain is long enough";
        const double independent = result.samples / result.tau[j];
        const double s = width[j] / std::sqrt(independent);
        // 5 standard errors: chance alone exceeds that with probability 6e-7.
        EXPECT_NEAR(result.median[j], centre[j], 5 * kMedianError * s);
        EXPECT_NEAR(result.lower[j], centre[j] - width[j], 5 * kSigmaQuantileError * s);
        EXPECT_NEAR(result.upper[j], centre[j] + width[j], 5 * kSigmaQuantileError * s);
        EXPECT_NEAR(result.mean[j], centre[j], 5 * s);
        // The sample standard deviation: standard error sigma / sqrt(2 N).
        EXPECT_NEAR(result.std[j], width[j], 5 * width[j] / std::sqrt(2 * independent));
    }
    // The sample correlation: standard error (1 - rho^2) / sqrt(N), with N
    // from the longer autocorrelation time.
    const double independent = result.samples / std::max(result.tau[0], result.tau[1]);
    EXPECT_NEAR(result.correlation[0 * 3 + 1], rho, 5 * (1 - rho * rho) / std::sqrt(independent));
    EXPECT_LT(rho, -0.95);
    // The sampler leaves the variables as they were.
    EXPECT_EQ(fit.variables[0].value, 0.0);
}

// chi^2 = -2 ln(exp(-|p - m1|^2 / 2) + exp(-|p - m2|^2 / 2)) in two
// dimensions, minima at (-3, 0) and (3, 0): two unit-width modes of equal
// weight, separated by a barrier of exp(-4.5) at the midpoint.  The walkers
// start at the midpoint with a spread of 0.5, in neither mode.  Both modes
// are found: each holds between 20 % and 80 % of the samples (walkers seldom
// cross the barrier once settled, so the share is that of the first steps'
// split, 50 % on average), and each mode's samples have its centre and unit
// width (tolerances a few standard errors of some thousand independent
// samples).
TEST(Posterior, BothModesOfABimodalChi2AreVisited) {
    CCallableFit fit;
    for (int j = 0; j < 2; ++j) {
        CFitVariable v;
        v.step = 0.5;
        v.lower = -20.0;
        v.upper = 20.0;
        fit.variables.push_back(v);
    }
    fit.anyError = [](const double* p, int, double* number, std::vector<double>* r) {
        r->clear();
        const double left = (p[0] + 3) * (p[0] + 3) + p[1] * p[1];
        const double right = (p[0] - 3) * (p[0] - 3) + p[1] * p[1];
        *number = -2.0 * std::log(std::exp(-0.5 * left) + std::exp(-0.5 * right));
        return true;
    };
    CMcmcOptions options;
    options.walkers = 40;
    options.steps = 2000;
    options.burn = 500;
    options.seed = 9;
    const CMcmcResult result = SampleWithMcmc(fit, options);
    ASSERT_EQ(result.message, "");
    EXPECT_EQ(result.residuals, 0);
    const size_t width = 2 + 2 + 1; // step, walker, p0, p1, chi2
    double count[2] = {0, 0}, sum[2] = {0, 0}, squares[2] = {0, 0}, ySquares = 0;
    for (size_t r = 0; r < result.rows.size(); r += width) {
        const double p0 = result.rows[r + 2], p1 = result.rows[r + 3];
        const int mode = p0 > 0.0 ? 1 : 0;
        const double d = p0 - (mode == 1 ? 3.0 : -3.0);
        count[mode] += 1;
        sum[mode] += d;
        squares[mode] += d * d;
        ySquares += p1 * p1;
    }
    const double total = count[0] + count[1];
    ASSERT_EQ(total, result.samples);
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode);
        EXPECT_GT(count[mode] / total, 0.2);
        EXPECT_LT(count[mode] / total, 0.8);
        // Mean offset and width within the mode; some thousand independent
        // samples per mode (tau of a few tens of steps): 0.15 and 10 % are
        // over 5 standard errors.
        const double mean = sum[mode] / count[mode];
        EXPECT_NEAR(mean, 0.0, 0.15);
        EXPECT_NEAR(std::sqrt(squares[mode] / count[mode] - mean * mean), 1.0, 0.1);
    }
    EXPECT_NEAR(std::sqrt(ySquares / total), 1.0, 0.1);
    EXPECT_NEAR(result.bestChi2, -2.0 * std::log(1.0 + std::exp(-18.0)), 0.1);
}

} // namespace
