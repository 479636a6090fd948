/*
 * Turns model values and measured data into per-point residuals of one of three kinds and sums
 * them into chi^2 and its reduced form. ComputeResiduals checks the lengths, each sigma and each y
 * before writing any output. It then picks the scale for each kind, using SmallestPositive to find
 * the fallback weight or floor for points that cannot be weighted by their own value. Messages
 * number points from 1 and print values through ValueText.
 */
#include "fit/Residuals.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tessarin {

namespace {

// A value in messages: "nan", "inf", "-inf", or seven significant digits.
std::string ValueText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[32];
    // Adding 0.0 turns -0.0 into +0.0, so a negative zero prints as 0.
    std::snprintf(text, sizeof text, "%.7g", value + 0.0);
    return text;
}

// The smallest value > 0 of transform(y_j), or 0 when there is none.
template <typename Transform>
double SmallestPositive(const std::vector<double>& y, Transform transform) {
    double smallest = 0.0;
    for (double v : y) {
        const double t = transform(v);
        // Zero can mark "none" because only results above 0 are taken; sqrt weights of y = {4, 0,
        // 9} give 2.
        if (t > 0.0 && (smallest == 0.0 || t < smallest)) smallest = t;
    }
    return smallest;
}

} // namespace

bool ParseResidualKind(const std::string& name, ResidualKind* kind) {
    if (name == "chi2")
        *kind = ResidualKind::ChiSquared;
    else if (name == "log")
        *kind = ResidualKind::Log;
    else if (name == "relative")
        *kind = ResidualKind::Relative;
    else
        return false;
    // On an unknown name *kind is left untouched.
    return true;
}

bool ComputeResiduals(const std::vector<double>& model, const std::vector<double>& y,
                      const std::vector<double>& sigma, ResidualKind kind,
                      std::vector<double>* residuals, std::string* error) {
    const size_t n = y.size();
    if (model.size() != n) {
        *error = "model and data.y differ in length (" + std::to_string(model.size()) + " and " +
                 std::to_string(n) + ")";
        return false;
    }
    if (!sigma.empty() && sigma.size() != n) {
        *error = "data.y and data.sigma differ in length (" + std::to_string(n) + " and " +
                 std::to_string(sigma.size()) + ")";
        return false;
    }
    // These checks come before any output is written, so on their failures residuals keeps its old
    // contents.
    for (size_t i = 0; i < sigma.size(); ++i)
        if (!(sigma[i] > 0.0) || !std::isfinite(sigma[i])) {
            *error = "data.sigma[" + std::to_string(i + 1) + "] must be a finite number > 0, got " +
                     ValueText(sigma[i]);
            return false;
        }
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(y[i])) {
            *error = "data.y[" + std::to_string(i + 1) + "] must be a finite number, got " +
                     ValueText(y[i]);
            return false;
        }

    // From here a failure leaves residuals as n zeros; no data returns an empty vector with true.
    residuals->assign(n, 0.0);
    if (n == 0) return true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto finite = [](double v) { return std::isfinite(v); };
    switch (kind) {
    case ResidualKind::ChiSquared: {
        double fallback = 0.0;
        if (sigma.empty()) {
            fallback = SmallestPositive(y, [](double v) { return v > 0.0 ? std::sqrt(v) : 0.0; });
            if (fallback == 0.0) {
                *error = "chi2 without sigma weights by sqrt(y), but no data value is positive";
                return false;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            // With y = {0, 4, 9} and no sigma, the first point is divided by the fallback 2 and
            // the others by 2 and 3.
            const double s = !sigma.empty() ? sigma[i] : (y[i] > 0.0 ? std::sqrt(y[i]) : fallback);
            (*residuals)[i] = finite(model[i]) ? (model[i] - y[i]) / s : nan;
        }
        break;
    }
    case ResidualKind::Log: {
        const double smallest = SmallestPositive(y, [](double v) { return v; });
        if (smallest == 0.0) {
            *error = "log residuals need positive data values, but none is positive";
            return false;
        }
        // With smallest y 0.5 the floor is 5e-4, so a y of -1 compares as log10(5e-4), about -3.3.
        const double floor = 1e-3 * smallest;
        // The negated comparison also rejects a floor that has underflowed to 0.
        if (!(floor >= std::numeric_limits<double>::min())) {
            // Below 1000 times the smallest normal number the floor would
            // lose its digits or become 0 (y = 5e-324, a denormal number).
            size_t at = 0;
            // This ends because smallest was taken from y; it finds the first point holding that
            // value, for the message.
            while (y[at] != smallest)
                ++at;
            *error = "log residuals need positive data values of at least " +
                     ValueText(1e3 * std::numeric_limits<double>::min()) +
                     " (the floor, 1e-3 times the smallest, must be a normal number), but "
                     "data.y[" +
                     std::to_string(at + 1) + "] is " + ValueText(smallest);
            return false;
        }
        for (size_t i = 0; i < n; ++i)
            (*residuals)[i] = finite(model[i]) ? std::log10(std::fmax(model[i], floor)) -
                                                     std::log10(std::fmax(y[i], floor))
                                               : nan;
        break;
    }
    case ResidualKind::Relative: {
        const double fallback = SmallestPositive(y, [](double v) { return std::fabs(v); });
        if (fallback == 0.0) {
            *error = "relative residuals need non-zero data values, but all are zero";
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            // With y = {0, -2, 5} the zero point is scaled by 2.
            const double scale = y[i] != 0.0 ? std::fabs(y[i]) : fallback;
            (*residuals)[i] = finite(model[i]) ? (model[i] - y[i]) / scale : nan;
        }
        break;
    }
    }
    return true;
}

double ChiSquared(const std::vector<double>& residuals) {
    double sum = 0.0;
    // A single NaN residual makes the sum NaN.
    for (double r : residuals)
        sum += r * r;
    return sum;
}

double ReducedChiSquared(double chi2, int points, int parameters) {
    // chi2 12 over 10 points and 4 parameters gives 2; 4 points with 4 parameters give NaN.
    if (points <= parameters) return std::numeric_limits<double>::quiet_NaN();
    return chi2 / static_cast<double>(points - parameters);
}

} // namespace tessarin
