// Quantiles, sample summaries and the integrated autocorrelation time of
// sampled chains.
#include "fit/ChainStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace tessarin;

namespace {

TEST(ChainStatistics, QuantilesInterpolateBetweenOrderStatistics) {
    const std::vector<double> sorted = {1.0, 2.0, 4.0, 8.0, 16.0};
    const struct {
        double p, want;
    } cases[] = {{0.0, 1.0}, {1.0, 16.0}, {0.5, 4.0}, {0.25, 2.0}, {0.125, 1.5}, {0.9, 12.8}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SortedQuantile(sorted, c.p), c.want) << c.p;
    EXPECT_EQ(SortedQuantile({3.0}, 0.3), 3.0);
    EXPECT_TRUE(std::isnan(SortedQuantile({}, 0.5)));
}

// Four samples of two coordinates, y = 2 x exactly: correlation 1; a third,
// constant coordinate has no correlation.
TEST(ChainStatistics, SummaryOfSamples) {
    const std::vector<double> samples = {1, 2, 5, 2, 4, 5, 3, 6, 5, 6, 12, 5};
    const CSampleSummary s = SummariseSamples(samples, 3);
    EXPECT_DOUBLE_EQ(s.mean[0], 3.0);
    EXPECT_DOUBLE_EQ(s.mean[1], 6.0);
    // Deviations -2, -1, 0, 3: squares 14, divided by N - 1 = 3.
    EXPECT_DOUBLE_EQ(s.std[0], std::sqrt(14.0 / 3.0));
    EXPECT_DOUBLE_EQ(s.median[0], 2.5);
    EXPECT_DOUBLE_EQ(s.lower[1], SortedQuantile({2, 4, 6, 12}, kLowerSigmaQuantile));
    EXPECT_DOUBLE_EQ(s.correlation[0 * 3 + 1], 1.0);
    EXPECT_DOUBLE_EQ(s.correlation[1 * 3 + 0], 1.0);
    EXPECT_EQ(s.std[2], 0.0);
    EXPECT_TRUE(std::isnan(s.correlation[2 * 3 + 0]));
    EXPECT_TRUE(std::isnan(s.correlation[2 * 3 + 2]));
}

// AR(1) series x(t) = phi x(t - 1) + e(t) have rho(t) = phi^t and
// tau = (1 + phi) / (1 - phi).  The estimate's relative standard deviation
// is about sqrt(2 (2 M + 1) / N) for a window M and N = walkers x length
// samples (Sokal's estimate of the variance of the windowed sum); with M
// about 5 tau that is 3.5 % for phi = 0.9 and below that for the others.
// The tolerance is 4 of those plus the bias of subtracting each walker's
// own mean, about 2 tau / length.
TEST(ChainStatistics, AutocorrelationTimeOfAutoregressiveSeries) {
    const int walkers = 32, length = 10000;
    for (double phi : {0.0, 0.5, 0.9}) {
        SCOPED_TRACE(phi);
        std::mt19937_64 random(42);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<double> series(static_cast<size_t>(walkers) * length);
        for (int k = 0; k < walkers; ++k) {
            // Start in the stationary distribution, variance 1 / (1 - phi^2).
            double x = noise(random) / std::sqrt(1.0 - phi * phi);
            for (int t = 0; t < length; ++t) {
                series[static_cast<size_t>(k) * length + t] = x;
                x = phi * x + noise(random);
            }
        }
        const double tau = (1.0 + phi) / (1.0 - phi);
        const CAutocorrelationTime a = IntegratedAutocorrelationTime(series, walkers, length);
        ASSERT_TRUE(a.windowFound);
        const double relative = std::sqrt(2.0 * (2.0 * a.window + 1.0) / (walkers * length));
        EXPECT_NEAR(a.tau, tau, (4.0 * relative + 2.0 * tau / length) * tau);
        EXPECT_GE(a.window, 5.0 * a.tau);
    }
}

TEST(ChainStatistics, AutocorrelationTimeOfShortOrConstantSeries) {
    // phi = 0.99 (tau 199) over 100 steps: each walker's mean takes up the
    // slow drift, so the estimate falls far below 199 (about 10 here), but
    // it stays above 100 / 50 steps: the sampler's warning about a chain
    // shorter than 50 autocorrelation times is given.
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> series(4 * 100);
    for (int k = 0; k < 4; ++k) {
        double x = 0.0;
        for (int t = 0; t < 100; ++t)
            series[k * 100 + t] = x = 0.99 * x + noise(random);
    }
    const CAutocorrelationTime s = IntegratedAutocorrelationTime(series, 4, 100);
    EXPECT_GT(s.tau, 100.0 / 50.0);
    EXPECT_LT(s.tau, 199.0);
    const std::vector<double> constant(200, 1.5);
    const CAutocorrelationTime flat = IntegratedAutocorrelationTime(constant, 2, 100);
    EXPECT_TRUE(std::isnan(flat.tau));
    EXPECT_FALSE(flat.windowFound);
}

} // namespace
