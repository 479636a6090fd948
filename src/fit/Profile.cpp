/*
 * Finds the two ends of the profile interval of one parameter: ProfileParameter checks its inputs,
 * then one CProfileSide searches below the best value and then above it, sharing the caller's
 * result. Search walks outward with doubling steps and starts each conditional minimisation from
 * the point found at the previous value. It hands the first bracket around the rise D to Refine,
 * which narrows it by Illinois regula falsi on G. Evaluate is the only caller of the minimiser: it
 * counts every call and records in the shared result any point lower than the given minimum.
 */
#include "fit/Profile.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

// A value of the profile: the parameter value t, the rise P(t) - chi2_min and
// the point where the others were minimised.
struct CProfilePoint {
    double t = 0.0;
    double rise = 0.0;
    std::vector<double> x;
};

class CProfileSide {
public:
    CProfileSide(const ConditionalMinimiser& minimise, const std::vector<double>& best,
                 double bestValue, int index, const CProfileSettings& settings,
                 CProfileResult* result)
        : m_minimise(minimise), m_best(best), m_bestValue(bestValue), m_index(index),
          m_settings(settings), m_result(result) {}

    // The steps add up as they double. From t0 upward with step 0.1 the values are t0+0.1, +0.3,
    // +0.7, +1.5, and so on. A value past the bound is clamped to it, and the next pass then
    // reports atBound. When maxSteps runs out, found stays false and value is the farthest point
    // still below the rise.
    CProfileLimit Search(double direction) {
        CProfileLimit limit;
        CProfilePoint inside{m_best[m_index], 0.0, m_best};
        const double bound = direction > 0 ? m_settings.upper : m_settings.lower;
        double h = m_settings.step;
        for (int s = 0; s < m_settings.maxSteps; ++s) {
            // This is also true before any step when the best value sits on the bound, which ends
            // the side without a minimisation.
            if (inside.t == bound) {
                limit.value = bound;
                limit.atBound = true;
                return limit;
            }
            double t = inside.t + direction * h;
            t = direction > 0 ? std::min(t, bound) : std::max(t, bound);
            CProfilePoint next = Evaluate(t, inside.x);
            if (next.rise >= m_settings.rise) return Refine(inside, next);
            inside = std::move(next);
            h *= 2.0;
        }
        limit.value = inside.t;
        limit.atBound = inside.t == bound;
        return limit;
    }

private:
    // The profile at t, minimising from the start point x.
    CProfilePoint Evaluate(double t, const std::vector<double>& from) {
        CProfilePoint p{t, 0.0, from};
        // x[m_index] is set before the call so the minimiser starts with the held value, and again
        // after it so the stored point carries exactly t whatever the minimiser wrote there.
        p.x[m_index] = t;
        const double value = m_minimise(m_index, p.x);
        p.x[m_index] = t;
        ++m_result->minimisations;
        // A NaN profile value counts as an infinite rise: the model broke down.
        p.rise = std::isnan(value) ? INFINITY : value - m_bestValue;
        // Only a value strictly below bestValue and below any earlier record is kept; its rise is
        // negative, which G treats as zero.
        if (value < m_bestValue &&
            (!m_result->lowerMinimumFound || value < m_result->lowerMinimum)) {
            m_result->lowerMinimumFound = true;
            m_result->lowerMinimum = value;
            m_result->lowerMinimumPoint = p.x;
        }
        return p;
    }

    // Zero at the crossing; for rise = c (t - t0)^2 it is linear in |t - t0|. With D = 1, a rise
    // of 0.25 gives -0.5 and a rise of 4 gives 1.
    double G(double rise) const {
        return std::sqrt(std::max(rise, 0.0)) - std::sqrt(m_settings.rise);
    }

    // The crossing between `in` (rise below D) and `out` (rise D or more).
    CProfileLimit Refine(CProfilePoint in, CProfilePoint out) {
        CProfileLimit limit;
        limit.found = true;
        const double small = 1e-9 * std::sqrt(m_settings.rise);
        double gIn = G(in.rise);
        double gOut = std::isfinite(out.rise) ? G(out.rise) : INFINITY;
        int kept = 0; // +1: `in` was kept last time, -1: `out`
        for (int r = 0; r < m_settings.maxRefinements; ++r) {
            if (std::fabs(out.t - in.t) <= m_settings.tolerance * m_settings.step) break;
            // Secant of G between the ends: in at 1.3 with gIn -0.5 and out at 1.7 with gOut 1
            // gives 1.3 + 0.4 * 0.5 / 1.5, about 1.433. An infinite gOut (NaN or infinite rise)
            // falls back to bisection.
            double t = std::isfinite(gOut) ? in.t + (out.t - in.t) * (-gIn) / (gOut - gIn)
                                           : 0.5 * (in.t + out.t);
            const double lo = std::min(in.t, out.t), hi = std::max(in.t, out.t);
            // A guess on or outside the open bracket, as rounding can give, is replaced by the
            // midpoint so that each evaluation shrinks the bracket.
            if (!(t > lo && t < hi)) t = 0.5 * (in.t + out.t);
            CProfilePoint p = Evaluate(t, in.x);
            const double g = std::isfinite(p.rise) ? G(p.rise) : INFINITY;
            if (std::fabs(g) <= small) {
                limit.value = t;
                return limit;
            }
            if (p.rise >= m_settings.rise) {
                out = std::move(p);
                gOut = g;
                // When the same end survives twice, halving its stored g pulls the next secant
                // toward it; without this, plain regula falsi can keep moving only one end.
                if (kept == 1) gIn *= 0.5; // Illinois: the kept end moves the next guess
                kept = 1;
            } else {
                in = std::move(p);
                gIn = g;
                if (kept == -1 && std::isfinite(gOut)) gOut *= 0.5;
                kept = -1;
            }
        }
        // The halved weights only steer the guesses; the final estimate interpolates the true G
        // values of the last bracket.
        const double gInTrue = G(in.rise);
        const double gOutTrue = std::isfinite(out.rise) ? G(out.rise) : INFINITY;
        limit.value = std::isfinite(gOutTrue)
                          ? in.t + (out.t - in.t) * (-gInTrue) / (gOutTrue - gInTrue)
                          : 0.5 * (in.t + out.t);
        return limit;
    }

    const ConditionalMinimiser& m_minimise;
    const std::vector<double>& m_best;
    double m_bestValue;
    int m_index;
    const CProfileSettings& m_settings;
    CProfileResult* m_result;
};

} // namespace

CProfileResult ProfileParameter(const ConditionalMinimiser& minimise,
                                const std::vector<double>& best, double bestValue, int index,
                                const CProfileSettings& settings) {
    CProfileResult result;
    // The negated comparisons make NaN settings fail too; on refusal nothing is evaluated and
    // minimisations stays 0.
    if (index < 0 || index >= static_cast<int>(best.size()))
        result.message = "parameter " + std::to_string(index) + " does not exist";
    else if (!(settings.rise > 0.0) || !std::isfinite(settings.rise))
        result.message = "the rise must be a positive finite number";
    else if (!(settings.step > 0.0) || !std::isfinite(settings.step))
        result.message = "the step must be a positive finite number";
    else if (!std::isfinite(bestValue) || !std::isfinite(best[index]))
        result.message = "the minimum is not finite";
    else if (!(best[index] >= settings.lower && best[index] <= settings.upper))
        result.message = "the best value lies outside the parameter's bounds";
    if (!result.message.empty()) return result;

    CProfileSide side(minimise, best, bestValue, index, settings, &result);
    // Below is searched first. Both sides add to the same minimisation count and lower-minimum
    // record, and an exception from the minimiser leaves before above is searched.
    result.below = side.Search(-1.0);
    result.above = side.Search(+1.0);
    return result;
}

} // namespace tessarin
