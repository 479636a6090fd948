/*
 * Computes statistics of sampled chains: interpolated quantiles, means, sample standard deviations
 * and correlations per coordinate, and the integrated autocorrelation time. SummariseSamples sorts
 * a copy of each coordinate's column for SortedQuantile. IntegratedAutocorrelationTime centres
 * each walker's series, pads it for GSL's radix-2 FFT, sums the autocovariances over the walkers
 * and applies the automatic window.
 */
#include "fit/ChainStatistics.h"

#include <gsl/gsl_fft_complex.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Smallest power of two not below n (1 for n of 0 or 1), the length the radix-2 transform
// requires.
size_t PowerOfTwoAtLeast(size_t n) {
    size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

} // namespace

double SortedQuantile(const std::vector<double>& sorted, double p) {
    const size_t n = sorted.size();
    if (n == 0) return kNaN;
    // For n = 5 and p = 0.5, h = 2 and i = 2, so the result is sorted[2]; for p = 1, h = 4 and i +
    // 1 = 5 >= n returns the last value, which also keeps sorted[i + 1] in range.
    const double h = (static_cast<double>(n) - 1.0) * p;
    const size_t i = static_cast<size_t>(std::floor(h));
    if (i + 1 >= n) return sorted[n - 1];
    return sorted[i] + (h - static_cast<double>(i)) * (sorted[i + 1] - sorted[i]);
}

CSampleSummary SummariseSamples(const std::vector<double>& samples, int n) {
    CSampleSummary s;
    // Samples left over when the size is not a multiple of n are ignored; with fewer than two
    // samples every result stays NaN, since the N - 1 divisor needs N >= 2.
    const size_t count = n > 0 ? samples.size() / static_cast<size_t>(n) : 0;
    s.median.assign(n, kNaN);
    s.lower.assign(n, kNaN);
    s.upper.assign(n, kNaN);
    s.mean.assign(n, kNaN);
    s.std.assign(n, kNaN);
    s.correlation.assign(static_cast<size_t>(n) * n, kNaN);
    if (count < 2) return s;
    std::vector<double> column(count);
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i) {
            column[i] = samples[i * n + j];
            sum += column[i];
        }
        s.mean[j] = sum / static_cast<double>(count);
        double squares = 0.0;
        for (double v : column)
            squares += (v - s.mean[j]) * (v - s.mean[j]);
        s.std[j] = std::sqrt(squares / static_cast<double>(count - 1));
        std::sort(column.begin(), column.end());
        s.median[j] = SortedQuantile(column, 0.5);
        s.lower[j] = SortedQuantile(column, kLowerSigmaQuantile);
        s.upper[j] = SortedQuantile(column, kUpperSigmaQuantile);
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b <= a; ++b) {
            // A coordinate with zero or NaN std leaves its whole row and column NaN, diagonal
            // included.
            if (!(s.std[a] > 0.0) || !(s.std[b] > 0.0)) continue;
            double sum = 0.0;
            for (size_t i = 0; i < count; ++i)
                sum += (samples[i * n + a] - s.mean[a]) * (samples[i * n + b] - s.mean[b]);
            const double r =
                a == b ? 1.0 : sum / static_cast<double>(count - 1) / (s.std[a] * s.std[b]);
            s.correlation[static_cast<size_t>(a) * n + b] = r;
            s.correlation[static_cast<size_t>(b) * n + a] = r;
        }
    return s;
}

CAutocorrelationTime IntegratedAutocorrelationTime(const std::vector<double>& series, int walkers,
                                                   int length, double c) {
    CAutocorrelationTime result;
    result.tau = kNaN;
    if (walkers < 1 || length < 2 ||
        series.size() < static_cast<size_t>(walkers) * static_cast<size_t>(length))
        return result;
    // At least 2L points keep the circular correlation from wrapping round: for L = 100 the
    // transform has 256 points.
    const size_t padded = PowerOfTwoAtLeast(2 * static_cast<size_t>(length));
    std::vector<double> data(2 * padded);        // complex, interleaved
    std::vector<double> covariance(length, 0.0); // summed over the walkers
    for (int k = 0; k < walkers; ++k) {
        const double* y = series.data() + static_cast<size_t>(k) * length;
        double mean = 0.0;
        for (int t = 0; t < length; ++t)
            mean += y[t];
        mean /= length;
        std::fill(data.begin(), data.end(), 0.0);
        for (int t = 0; t < length; ++t)
            data[2 * t] = y[t] - mean;
        gsl_fft_complex_radix2_forward(data.data(), 1, padded);
        for (size_t i = 0; i < padded; ++i) {
            // The squared magnitude is the power spectrum; its inverse transform is the
            // autocorrelation of the centred series.
            data[2 * i] = data[2 * i] * data[2 * i] + data[2 * i + 1] * data[2 * i + 1];
            data[2 * i + 1] = 0.0;
        }
        gsl_fft_complex_radix2_inverse(data.data(), 1, padded); // divides by `padded`
        for (int t = 0; t < length; ++t)
            covariance[t] += data[2 * t] / length;
    }
    if (!(covariance[0] > 0.0)) return result;
    double tau = 1.0;
    int m = 1;
    for (; m < length; ++m) {
        tau += 2.0 * covariance[m] / covariance[0];
        // Stops at the first m with m >= c tau; if none is found, m ends at length and the window
        // is clipped to length - 1.
        if (m >= c * tau) {
            result.windowFound = true;
            break;
        }
    }
    result.tau = tau;
    result.window = std::min(m, length - 1);
    return result;
}

} // namespace tessarin
