#include "fit/FitResult.h"

#include <cmath>
#include <limits>

namespace tessarin {

std::vector<double> CorrelationMatrix(const std::vector<double>& covariance, int m) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> correlation(static_cast<size_t>(m) * m, nan);
    if (static_cast<int>(covariance.size()) != m * m) return correlation;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const double ci = covariance[i * m + i], cj = covariance[j * m + j];
            if (!(ci > 0.0) || !(cj > 0.0) || !std::isfinite(ci) || !std::isfinite(cj)) continue;
            correlation[i * m + j] = i == j ? 1.0 : covariance[i * m + j] / std::sqrt(ci * cj);
        }
    return correlation;
}

void PrintDeReport(std::FILE* out, const CFitResult& result,
                   const std::vector<std::string>& names) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto shown = [nan](double value) { return std::isnan(value) ? nan : value; };
    const char* rule = "===============================================\n";
    std::fputs(rule, out);
    std::fputs(" Differential evolution report\n", out);
    std::fprintf(out, " generations: %d\n", result.generations);
    std::fprintf(out, " func eval: %ld\n", result.evaluations);
    std::fprintf(out, " reason: %s\n", result.reason.c_str());
    for (size_t i = 0; i < result.values.size(); ++i) {
        const bool named = i < names.size() && !names[i].empty();
        std::fprintf(out, "  var %zu: %f%s%s\n", i, shown(result.values[i]), named ? "  " : "",
                     named ? names[i].c_str() : "");
    }
    std::fprintf(out, " chi2: %g\n", shown(result.chi2));
    std::fprintf(out, " reduced chi2: %g\n", shown(result.reducedChi2));
    std::fputs(rule, out);
}

} // namespace tessarin
