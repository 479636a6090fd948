// What a sampled chain says: quantiles, means, standard deviations and
// correlations of the samples, and the integrated autocorrelation time that
// tells how many of them are independent.
#pragma once

#include <vector>

namespace tessarin {

// The quantiles that bound one standard deviation of a normal distribution:
// Phi(-1) and Phi(1).
constexpr double kLowerSigmaQuantile = 0.15865525393145705;
constexpr double kUpperSigmaQuantile = 0.84134474606854295;

// The p-quantile (0 <= p <= 1) of the values sorted ascending (at least
// one): linear interpolation between the order statistics at h = (N - 1) p,
// x[floor h] + (h - floor h) (x[floor h + 1] - x[floor h]).
double SortedQuantile(const std::vector<double>& sorted, double p);

// Per coordinate of N samples of n coordinates (samples[s * n + j], N >= 2).
struct CSampleSummary {
    std::vector<double> median, lower, upper; // quantiles 0.5, Phi(-1), Phi(1)
    std::vector<double> mean, std;            // std with the divisor N - 1
    std::vector<double> correlation;          // n x n, row-major; NaN for a constant coordinate
};

CSampleSummary SummariseSamples(const std::vector<double>& samples, int n);

// The integrated autocorrelation time of one coordinate of an ensemble of
// chains, in steps:
//   tau = 1 + 2 sum_{t=1}^{M} rho(t),
// where rho is the autocorrelation function averaged over the walkers: the
// autocovariance of each walker's series about its own mean,
// C_k(t) = (1/L) sum_{s=0}^{L-1-t} y_k(s) y_k(s + t), averaged over k and
// divided by its value at t = 0.  The window M is the smallest M >= 1 with
// M >= c tau(M) (Sokal's automatic window, c = 5): summed further, the noise
// of rho at large t only adds variance.  The autocovariances are computed by
// FFT (GSL's radix-2 transform of the series padded with zeros to a power of
// two at least 2L), in O(L log L) per walker.
//
// For an AR(1) series x(t) = phi x(t - 1) + noise, rho(t) = phi^t and
// tau = (1 + phi) / (1 - phi).
struct CAutocorrelationTime {
    double tau = 0.0;         // NaN for a series that does not vary
    int window = 0;           // M
    bool windowFound = false; // false: no M < L met the rule (tau is then tau(L - 1),
                              // and the chain is too short to tell)
};

// series[k * length + t]: step t of walker k (walkers >= 1, length >= 2).
CAutocorrelationTime IntegratedAutocorrelationTime(const std::vector<double>& series, int walkers,
                                                   int length, double c = 5.0);

} // namespace tessarin
