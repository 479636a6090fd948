// The three minimisers of fit/Fitting.h with what surrounds them: fixed
// variables, bounds, errors and the covariance, profiles, the polish.
#include "fit/Fitting.h"

#include "fit/BoundTransform.h"
#include "fit/BoundedFit.h"
#include "fit/ErrorCalls.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/Simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

// Marks unknown errors, covariance entries, profile ranges and reduced chi^2.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> Names(const CFit& fit) {
    std::vector<std::string> names;
    for (const CFitVariable& variable : fit.variables)
        names.push_back(variable.name);
    return names;
}

std::vector<bool> FixedFlags(const CFit& fit) {
    std::vector<bool> fixed;
    for (const CFitVariable& variable : fit.variables)
        fixed.push_back(variable.fixed);
    return fixed;
}

// A result with the problem's names and flags, the values as they are, no
// errors and no covariance.
CFitResult EmptyResult(const CFit& fit, FitMethod method) {
    CFitResult result;
    const size_t m = fit.variables.size();
    result.method = method;
    result.names = Names(fit);
    result.fixed = FixedFlags(fit);
    for (const CFitVariable& variable : fit.variables)
        result.values.push_back(variable.value);
    result.errors.assign(m, kNaN);
    result.covariance.assign(m * m, kNaN);
    result.atBound.assign(m, false);
    // residuals and chi2 stay 0 here, and each run fills them in.
    result.freeVariables = static_cast<int>(FreeVariables(fit.variables).size());
    result.reducedChi2 = kNaN;
    return result;
}

// at_bound of the simplex's and the evolution's results: the plain bounds.
void MarkPlainBounds(const CFit& fit, CFitResult& result) {
    for (size_t j = 0; j < fit.variables.size(); ++j) {
        // A copy, so the bound test can use the result's value without changing the problem's
        // variable.
        CFitVariable variable = fit.variables[j];
        variable.value = result.values[j];
        // A fixed variable is never marked at bound, even when its value lies on one.
        result.atBound[j] = !variable.fixed && AtPlainBound(variable);
    }
}

void RememberResult(CFit& fit, const CFitResult& result) {
    // Only called for a fit that ran: the LM with an empty message, a simplex with evaluations,
    // and each evolution that passed its check.
    fit.lastValues = result.values;
    fit.lastErrors = result.errors;
}

// The first step of the profile of each coordinate: its standard error when
// that is a positive number, else the variable's step, else 1e-3 |value|
// (1e-3 at 0).
std::vector<double> ProfileSteps(const CFit& fit, const std::vector<int>& free,
                                 const CLmResult& lm) {
    // Examples: error NaN and step -0.5 give 0.5. Step 0 with value 200 gives 0.2.
    std::vector<double> steps;
    for (size_t i = 0; i < free.size(); ++i) {
        const double error = lm.standardErrors[i];
        const double step = std::fabs(fit.variables[free[i]].step);
        const double value = std::fabs(lm.params[i]);
        steps.push_back(error > 0.0 && std::isfinite(error) ? error
                        : step > 0.0                        ? step
                        : value > 0.0                       ? 1e-3 * value
                                                            : 1e-3);
    }
    return steps;
}

// The largest change of a coordinate relative to its value: the measure of
// the fit's small-step test.
double RelativeStep(const std::vector<double>& before, const std::vector<double>& after) {
    // Example: before {2, 0}, after {2.2, 0.05} give max(0.1, 0.05) = 0.1. A zero value is
    // measured by its absolute change.
    double largest = 0.0;
    for (size_t j = 0; j < before.size(); ++j) {
        const double change = std::fabs(after[j] - before[j]);
        largest = std::max(largest, before[j] != 0.0 ? change / std::fabs(before[j]) : change);
    }
    return largest;
}

// The bounded fit of the free variables from the variables' values into
// `result` (values, errors, covariance, at-bound flags, chi^2 and the
// report's numbers), the profile when asked, then one more call at the
// fitted values.  Not run: no call.
void RunLevenbergMarquardt(CCallableFit& fit, int itmax, int n, double rise,
                           const std::vector<bool>& profiled, const CFitObserver& observer,
                           CFitResult& result) {
    CFitStageScope stage(fit, FitStage::LevenbergMarquardt);
    // Built after the stage is set, from the variables' current values, which become the fit's
    // start and the values of the fixed variables.
    CFreeCoordinates coordinates(fit);
    const std::vector<int>& free = coordinates.free;
    const int m = static_cast<int>(fit.variables.size());
    const int k = coordinates.Count();
    std::vector<CBoundTransform> transforms;
    CBoundedLmHooks hooks;
    // transforms and nearBound follow the order of free, one entry per coordinate.
    for (int j : free) {
        transforms.push_back(MakeBoundTransform(fit.variables[j].lower, fit.variables[j].upper));
        hooks.nearBound.push_back(fit.variables[j].step);
    }
    if (observer.progress)
        hooks.onIteration = [&observer](const CLmIteration& step) {
            CFitProgress p;
            p.kind = FitProgressKind::LevenbergMarquardt;
            p.iteration = step.iteration;
            p.evaluations = step.evaluations;
            p.chi2 = step.sumOfSquares;
            p.step = RelativeStep(step.previous, step.params);
            observer.progress(p);
        };
    // Each call expands the k coordinates to m values through the shared buffer. The profile below
    // reuses the same function.
    const ResidualFunction residuals = [&](const double* x, double* r) {
        fit.vectorError(coordinates.Full(x).data(), m, r, n);
    };
    const CLmResult lm = FitLevenbergMarquardtBounded(
        residuals, coordinates.Pick(coordinates.values), transforms, n, itmax, hooks);

    result.method = FitMethod::LevenbergMarquardt;
    // When every variable is fixed this message replaces the LM's. With no variables at all, the
    // LM's own message is kept.
    result.message = k == 0 && m > 0 ? "every fit variable is fixed" : lm.message;
    // Fixed variables keep their start values and get NaN errors and NaN covariance rows and
    // columns.
    result.values = coordinates.SpreadFixedAtValues(lm.params);
    result.errors = coordinates.Spread(lm.standardErrors, kNaN);
    result.covariance = coordinates.SpreadMatrix(lm.covariance, kNaN);
    result.atBound.assign(m, false);
    for (int i = 0; i < k; ++i)
        result.atBound[free[i]] = lm.atBound[i];
    result.chi2 = lm.finalSumOfSquares;
    result.residuals = n;
    result.freeVariables = k;
    // Example: chi^2 12 with n = 10 and k = 4 gives 2. n <= k gives NaN.
    result.reducedChi2 = n > k ? lm.finalSumOfSquares / (n - k) : kNaN;
    // Added, not assigned, so the profile's calls and the last call below accumulate on top.
    result.evaluations += lm.functionEvaluations;
    result.reason = LmReasonText(lm.reason);
    result.reasonCode = lm.reason;
    result.initialChi2 = lm.initialSumOfSquares;
    result.minimiserEvaluations = lm.functionEvaluations;
    result.jacobianEvaluations = lm.jacobianEvaluations;
    result.profiled = false;
    // A fit that did not run makes no profile and no last call.
    if (lm.reason == kLmNotRun) return;
    if (rise > 0.0) {
        std::vector<bool> which;
        for (int j : free)
            which.push_back(profiled.empty() || profiled[j]);
        const CProfileRanges ranges = ProfileBoundedFit(
            residuals, lm, transforms, ProfileSteps(fit, free, lm), n, itmax, rise, which);
        result.profiled = true;
        result.profile = ranges;
        // The ranges are spread back to m entries, NaN for the fixed variables, as the report
        // indexes them per variable.
        result.profile.lower = coordinates.Spread(ranges.lower, kNaN);
        result.profile.upper = coordinates.Spread(ranges.upper, kNaN);
        result.profile.profiled.assign(m, false);
        for (int i = 0; i < k; ++i)
            result.profile.profiled[free[i]] = which[i];
        result.evaluations += ranges.evaluations;
    }
    std::vector<double> last(n, 0.0);
    // The error function's last call is thus at the fitted values, not at whatever point the LM or
    // the profile probed last.
    fit.vectorError(result.values.data(), m, last.data(), n);
    ++result.evaluations;
}

} // namespace

CFitResult FitWithLevenbergMarquardt(CCallableFit& fit, const CLmOptions& options,
                                     const CFitObserver& observer) {
    // Starts from the problem's values and NaN errors, so a fit that does not run still returns
    // names, flags and values.
    CFitResult result = EmptyResult(fit, FitMethod::LevenbergMarquardt);
    RunLevenbergMarquardt(fit, options.itmax, options.residuals, options.profileRise,
                          options.profiled, observer, result);
    if (result.message.empty()) RememberResult(fit, result);
    // The observer hears of the stage even when the fit did not run.
    if (observer.stageDone) observer.stageDone(result);
    return result;
}

CFitResult FitWithSimplex(CCallableFit& fit, double steps, const CFitObserver& observer) {
    {
        CFitStageScope stage(fit, FitStage::Simplex);
        // Reset so the progress hook and the result count only this run's calls.
        fit.evaluations = 0;
        SimplexStepCallback onStep;
        if (observer.progress)
            onStep = [&fit, &observer](int step, SimplexMove move, double best) {
                CFitProgress p;
                p.kind = FitProgressKind::Simplex;
                p.iteration = step;
                p.evaluations = fit.evaluations;
                p.chi2 = best;
                p.move = SimplexMoveText(move);
                observer.progress(p);
            };
        SimplexIterate(fit, steps, onStep);
    }
    CFitResult result = EmptyResult(fit, FitMethod::Simplex);
    result.evaluations = fit.evaluations;
    // fit.lastError is read only when the run made at least one call. Otherwise chi^2 is NaN.
    result.chi2 = fit.evaluations > 0 ? fit.lastError : kNaN;
    // Errors and covariance stay NaN, since the simplex gives none.
    result.reason = "step limit";
    MarkPlainBounds(fit, result);
    if (fit.evaluations > 0) RememberResult(fit, result); // Iterate(0) is no fit
    if (observer.stageDone) observer.stageDone(result);
    return result;
}

CFitResult FitWithDifferentialEvolution(CCallableFit& fit, const CDeOptions& options,
                                        const CFitObserver& observer) {
    CFitResult result = EmptyResult(fit, FitMethod::DifferentialEvolution);
    CFreeCoordinates coordinates(fit);
    const int k = coordinates.Count();
    std::vector<double> lower, upper;
    for (int j : coordinates.free) {
        lower.push_back(fit.variables[j].lower);
        upper.push_back(fit.variables[j].upper);
    }
    const std::vector<double> start = coordinates.Pick(coordinates.values);
    // A non-empty message returns before any call. No stage is reported and nothing is remembered.
    result.message = CheckDeProblem(lower, upper, start, options.settings);
    if (!result.message.empty()) return result;

    // One checker spans the evolution and the last call below, so both must return the same kind
    // of result.
    CChiSquareCall chi2(fit);
    CDeResult de;
    {
        CFitStageScope stage(fit, FitStage::DifferentialEvolution);
        const DeObjective objective = [&](const std::vector<double>& x) {
            return chi2(coordinates.Full(x.data()));
        };
        DeProgressCallback progress;
        if (observer.progress)
            progress = [&observer](const CDeProgress& d) {
                CFitProgress p;
                p.kind = FitProgressKind::DifferentialEvolution;
                p.iteration = d.generation;
                p.evaluations = d.evaluations;
                p.chi2 = d.best;
                p.elapsedSeconds = d.elapsedSeconds;
                observer.progress(p);
            };
        de = MinimiseDifferentialEvolution(objective, lower, upper, start, options.settings,
                                           progress);
    }
    // The residual count is learned from the evolution's calls. It is 0 when the function returns
    // a number.
    const int n = chi2.Residuals();
    result.evaluations = de.evaluations;
    result.generations = de.generations;
    result.reason = DeReasonText(de.reason);
    result.values = coordinates.SpreadFixedAtValues(de.params);
    result.chi2 = de.value;
    result.residuals = n;
    result.reducedChi2 = n > k ? de.value / (n - k) : kNaN;
    MarkPlainBounds(fit, result);
    // The evolution is reported as its own stage before any polish.
    if (observer.stageDone) observer.stageDone(result);

    // The variables get the evolution's best, so the polish's CFreeCoordinates starts from there.
    for (int i = 0; i < k; ++i)
        fit.variables[coordinates.free[i]].value = de.params[i];
    // Example: n = 3 residuals and k = 4 free variables skip the polish with "fewer residuals than
    // variables".
    const bool canPolish = options.polish && n >= k && k > 0 && !chi2.Number();
    if (options.polish && !canPolish)
        result.polishSkipped = k == 0 ? "there are no free variables"
                               : chi2.Number()
                                   ? "the error function returns a number, not residuals"
                                   : "fewer residuals than variables";
    bool keepEvolution = !canPolish;
    if (canPolish) {
        CFitResult polished = EmptyResult(fit, FitMethod::LevenbergMarquardt);
        RunLevenbergMarquardt(fit, options.itmax, n, options.profileRise, options.profiled,
                              observer, polished);
        if (observer.stageDone) observer.stageDone(polished);
        result.polishReason = polished.reason;
        result.polishChi2 = polished.chi2;
        // A tie goes to the polish.
        if (polished.chi2 <= de.value) {
            for (int i = 0; i < k; ++i)
                fit.variables[coordinates.free[i]].value = polished.values[coordinates.free[i]];
            // The merged result keeps the polish's errors, covariance and profile. It takes the
            // evolution's method and reason, and its polish fields describe the LM run.
            polished.method = FitMethod::DifferentialEvolution;
            // The polish's count already holds its profile and last call. The evolution's calls
            // are added to it.
            polished.evaluations += result.evaluations;
            polished.generations = result.generations;
            polished.polished = true;
            polished.polishReason = polished.reason;
            polished.polishChi2 = polished.chi2;
            polished.reason = result.reason;
            polished.polishSkipped.clear();
            result = polished;
        } else {
            // A polish that ended above the evolution's best (at a point
            // where a residual is not finite) is discarded.
            keepEvolution = true;
            result.evaluations += polished.evaluations;
            result.polishDiscarded = true;
        }
    }
    // The variables are reset to the evolution's best. One call at the result's values, under the
    // evolution's stage, makes that the error function's last call. It also checks the kind of
    // result once more.
    if (keepEvolution) {
        for (int i = 0; i < k; ++i)
            fit.variables[coordinates.free[i]].value = de.params[i];
        CFitStageScope stage(fit, FitStage::DifferentialEvolution);
        chi2(result.values);
        ++result.evaluations;
    }
    // Reached by every run past the check, whether the polish was taken, discarded or skipped.
    RememberResult(fit, result);
    return result;
}

} // namespace tessarin
