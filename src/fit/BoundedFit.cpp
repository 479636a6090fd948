/*
 * Fits with Levenberg-Marquardt on the unbounded internal variables of the bound transforms, then
 * converts the result back. The residuals are evaluated at ToExternal of each trial u. The
 * covariance is scaled by dx/du on both sides, and a variable found at a bound gets NaN covariance
 * entries and a NaN error. ProfileBoundedFit profiles the chosen parameters through
 * ProfileParameter. For each fixed value it refits the other parameters with the same bounded fit,
 * keeps the ends of the ranges found, and keeps the lowest sum of squares met below the fit's
 * minimum.
 */
#include "fit/BoundedFit.h"

#include "fit/Profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// |dx/du| at or below this fraction of its largest value marks a variable
// at its bound: within about 5e-9 of the bound for one bound, 2.5e-9 (b - a)
// for two.
constexpr double kOnBound = 1e-4;

// The largest |dx/du|: (b - a) / 2 at cos u = +-1 for two bounds; for one bound, u / sqrt(u^2 + 1)
// approaches 1 only as u grows.
double MaximalDerivative(const CBoundTransform& t) {
    return t.kind == BoundKind::Both ? (t.upper - t.lower) / 2.0 : 1.0;
}

bool AnyBound(const std::vector<CBoundTransform>& bounds) {
    for (const CBoundTransform& t : bounds)
        if (t.kind != BoundKind::None) return true;
    return false;
}

// The distance of x from the nearer of the bounds that apply.
double DistanceFromBound(const CBoundTransform& t, double x) {
    double distance = kInf;
    // For Both, the lower distance is set first and the upper one takes the min; x outside a bound
    // gives a negative distance.
    if (t.kind == BoundKind::Lower || t.kind == BoundKind::Both) distance = x - t.lower;
    if (t.kind == BoundKind::Upper || t.kind == BoundKind::Both)
        distance = std::min(distance, t.upper - x);
    return distance;
}

} // namespace

CLmResult FitLevenbergMarquardtBounded(const ResidualFunction& residuals,
                                       const std::vector<double>& start,
                                       const std::vector<CBoundTransform>& bounds, int n, int itmax,
                                       const CBoundedLmHooks& hooks) {
    const int m = static_cast<int>(start.size());
    // With no applying bound, or a bounds list of the wrong size, the plain fit runs. Only
    // onIteration is passed on, and atBound is all false.
    if (!AnyBound(bounds) || static_cast<int>(bounds.size()) != m) {
        CLmHooks plain;
        plain.onIteration = hooks.onIteration;
        CLmResult result = FitLevenbergMarquardt(residuals, start, n, itmax, plain);
        result.atBound.assign(m, false);
        return result;
    }

    // ToInternal clamps, so a start outside its bounds begins at the u of the bound it crosses.
    std::vector<double> internalStart(m);
    for (int j = 0; j < m; ++j)
        internalStart[j] = ToInternal(bounds[j], start[j]);
    // Scratch shared by every residual call through the reference capture; the lambda must not
    // outlive this call.
    std::vector<double> x(m, 0.0);
    const ResidualFunction internal = [&](const double* u, double* r) {
        for (int j = 0; j < m; ++j)
            x[j] = ToExternal(bounds[j], u[j]);
        residuals(x.data(), r);
    };
    // At the bound: within nearBound of it, or dx/du about 0 there.
    auto atBound = [&](int j, double u) {
        const CBoundTransform& t = bounds[j];
        if (t.kind == BoundKind::None) return false;
        // A missing nearBound entry counts as 0, which leaves only the derivative test; the sign
        // of an entry is ignored.
        const double near =
            j < static_cast<int>(hooks.nearBound.size()) ? std::fabs(hooks.nearBound[j]) : 0.0;
        // Example, lower bound only: u = 1e-5 gives dx/du ≈ 1e-5 <= 1e-4 and x - a ≈ 5e-11, so the
        // variable counts as at its bound.
        return DistanceFromBound(t, ToExternal(t, u)) <= near ||
               std::fabs(ExternalDerivative(t, u)) <= kOnBound * MaximalDerivative(t);
    };
    CLmHooks internalHooks;
    // The mask handed to the fit is computed from internal u; true marks a variable away from its
    // bounds.
    internalHooks.covarianceVariables = [&](const std::vector<double>& u) {
        std::vector<bool> kept(m);
        for (int j = 0; j < m; ++j)
            kept[j] = !atBound(j, u[j]);
        return kept;
    };
    if (hooks.onIteration)
        internalHooks.onIteration = [&](const CLmIteration& step) {
            // The callback receives previous and params in the caller's coordinates, not internal
            // ones.
            CLmIteration outside = step;
            for (int j = 0; j < m; ++j) {
                outside.previous[j] = ToExternal(bounds[j], step.previous[j]);
                outside.params[j] = ToExternal(bounds[j], step.params[j]);
            }
            hooks.onIteration(outside);
        };
    CLmResult result = FitLevenbergMarquardt(internal, internalStart, n, itmax, internalHooks);
    result.atBound.assign(m, false);
    // params would hold internal values here, so the caller's start is returned instead.
    if (result.reason == kLmNotRun) {
        result.params = start;
        return result;
    }

    std::vector<double> derivative(m);
    for (int j = 0; j < m; ++j) {
        // atBound and the derivative read the internal u, so they must run before the next line
        // overwrites params with x.
        result.atBound[j] = atBound(j, result.params[j]);
        derivative[j] = result.atBound[j] ? 0.0 : ExternalDerivative(bounds[j], result.params[j]);
        result.params[j] = ToExternal(bounds[j], result.params[j]);
    }
    // The matrix product D C_u D, entry by entry: c_ij d_i d_j. Any entry whose row or column is
    // at a bound becomes NaN; for a None variable d = 1, so its entries are unchanged.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            double& c = result.covariance[static_cast<size_t>(i) * m + j];
            c = derivative[i] == 0.0 || derivative[j] == 0.0 ? kNaN
                                                             : derivative[i] * c * derivative[j];
        }
    for (int j = 0; j < m; ++j) {
        if (bounds[j].kind == BoundKind::None) continue; // exactly the unbounded error
        const double c = result.covariance[static_cast<size_t>(j) * m + j];
        // A NaN or non-positive variance gives a NaN error, because c > 0 is false for both.
        result.standardErrors[j] = c > 0.0 ? std::sqrt(c) : kNaN;
    }
    return result;
}

CProfileRanges ProfileBoundedFit(const ResidualFunction& residuals, const CLmResult& fit,
                                 const std::vector<CBoundTransform>& bounds,
                                 const std::vector<double>& steps, int n, int itmax, double rise,
                                 const std::vector<bool>& profiled) {
    const int m = static_cast<int>(fit.params.size());
    CProfileRanges ranges;
    ranges.rise = rise;
    ranges.lower.assign(m, kNaN);
    ranges.upper.assign(m, kNaN);
    // On these early returns every range stays NaN.
    if (fit.reason == kLmNotRun || !std::isfinite(fit.finalSumOfSquares) ||
        static_cast<int>(bounds.size()) != m || static_cast<int>(steps.size()) != m)
        return ranges;

    const std::vector<double>& best = fit.params;
    std::vector<double> values(n, 0.0);
    // The minimum of |f|^2 over the variables other than `fixed`, from x.
    const ConditionalMinimiser minimise = [&](int fixed, std::vector<double>& x) {
        // With a single variable nothing remains to fit, so the sum of squares at the fixed value
        // is computed directly and counted as one evaluation.
        if (m == 1) {
            ++ranges.evaluations;
            residuals(x.data(), values.data());
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += values[i] * values[i];
            return sum;
        }
        std::vector<double> start;
        std::vector<CBoundTransform> others;
        for (int j = 0; j < m; ++j)
            if (j != fixed) {
                start.push_back(x[j]);
                others.push_back(bounds[j]);
            }
        // full keeps the fixed value; each residual call overwrites only the other entries.
        std::vector<double> full = x;
        const ResidualFunction conditional = [&](const double* p, double* r) {
            for (int j = 0, k = 0; j < m; ++j)
                if (j != fixed) full[j] = p[k++];
            residuals(full.data(), r);
        };
        const CLmResult part = FitLevenbergMarquardtBounded(conditional, start, others, n, itmax);
        ranges.evaluations += part.functionEvaluations;
        // The conditional optimum is written back into x.
        for (int j = 0, k = 0; j < m; ++j)
            if (j != fixed) x[j] = part.params[k++];
        return part.finalSumOfSquares;
    };

    for (int k = 0; k < m; ++k) {
        // An empty profiled list means every parameter is profiled.
        if (!profiled.empty() && !profiled[k]) continue;
        CProfileSettings settings;
        settings.rise = rise;
        settings.step = steps[k];
        const CBoundTransform& t = bounds[k];
        // The profile is confined to the bounds that apply to this parameter.
        if (t.kind == BoundKind::Lower || t.kind == BoundKind::Both) settings.lower = t.lower;
        if (t.kind == BoundKind::Upper || t.kind == BoundKind::Both) settings.upper = t.upper;
        const CProfileResult profile =
            ProfileParameter(minimise, best, fit.finalSumOfSquares, k, settings);
        // A profile that returns a message is skipped, so its range stays NaN.
        if (!profile.message.empty()) continue;
        auto end = [](const CProfileLimit& limit, double open) {
            // A limit neither found nor stopped at a bound leaves that side open, at -infinity or
            // +infinity.
            return limit.found || limit.atBound ? limit.value : open;
        };
        ranges.lower[k] = end(profile.below, -kInf);
        ranges.upper[k] = end(profile.above, kInf);
        // Lower only by the rounding of the conditional fits does not count.
        if (profile.lowerMinimumFound &&
            profile.lowerMinimum < fit.finalSumOfSquares - 1e-3 * rise &&
            (!ranges.lowerMinimumFound || profile.lowerMinimum < ranges.lowerMinimum)) {
            ranges.lowerMinimumFound = true;
            ranges.lowerMinimum = profile.lowerMinimum;
        }
    }
    return ranges;
}

} // namespace tessarin
