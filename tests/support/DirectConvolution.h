// The reference for resolution tests: the Gaussian convolution
//   int f(q') N(q' - q; sigma) dq'
// by the trapezoid rule on `points` equally spaced nodes over +-range sigma,
// fine enough that its own error is far below the tolerances it checks.
#pragma once

#include <cmath>

template <class F>
double DirectGaussianConvolution(const F& f, double q, double sigma, int points, double range) {
    const double h = 2 * range * sigma / (points - 1);
    double sum = 0;
    for (int i = 0; i < points; ++i) {
        const double x = -range * sigma + i * h;
        const double w = (i == 0 || i == points - 1) ? 0.5 : 1.0;
        sum += w * f(q + x) * std::exp(-x * x / (2 * sigma * sigma));
    }
    return sum * h / (std::sqrt(2 * M_PI) * sigma);
}
