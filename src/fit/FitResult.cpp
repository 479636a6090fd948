/*
 * Derives correlations from a row-major m x m covariance. A diagonal variance that is not positive
 * and finite leaves its row and column NaN. A covariance of the wrong size gives an all-NaN
 * matrix.
 */
#include "fit/FitResult.h"

#include <cmath>
#include <limits>

namespace tessarin {

std::vector<double> CorrelationMatrix(const std::vector<double>& covariance, int m) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> correlation(static_cast<size_t>(m) * m, nan);
    if (covariance.size() != static_cast<size_t>(m) * m) return correlation;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double ci = covariance[static_cast<size_t>(i) * m + i];
            const double cj = covariance[static_cast<size_t>(j) * m + j];
            // !(c > 0.0) also catches NaN. Example: C = [[4, 2], [2, 9]] gives 2/sqrt(36) = 1/3
            // off the diagonal.
            if (!(ci > 0.0) || !(cj > 0.0) || !std::isfinite(ci) || !std::isfinite(cj)) continue;
            correlation[static_cast<size_t>(i) * m + j] =
                i == j ? 1.0 : covariance[static_cast<size_t>(i) * m + j] / std::sqrt(ci * cj);
        }
    return correlation;
}

} // namespace tessarin
