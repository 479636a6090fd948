/*
 * Minimises an objective over a box by differential evolution. CheckDeProblem validates the input.
 * MinimiseDifferentialEvolutionBatch then seeds a population, and in each generation it builds
 * every trial point from one CRandomStream, passes them all to the batch objective in a single
 * call, and selects member by member. The population, its values and the random stream carry over
 * between generations, so the order of draws in the build loop fixes the result for a given seed.
 * MinimiseDifferentialEvolution wraps a one-point objective as a batch evaluated in member order,
 * and DeReasonText turns a result's reason code into text.
 */
#include "fit/DifferentialEvolution.h"

#include "fit/RandomStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

// The largest explicit population size that CheckDeProblem accepts; the default max(15, 10 m) is
// not checked against it.
constexpr int kMaxPopulation = 1000000;

// Maps NaN to +infinity so that every value can take part in ordered comparisons. A NaN would
// upset min_element and the selection test v <= values[i], while +infinity simply loses to any
// finite value.
double Finite(double value) {
    return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
}

// Index of the lowest value, taking the first one on ties. The vector must not be empty, which
// holds here because np is at least 4.
int BestIndex(const std::vector<double>& values) {
    return static_cast<int>(std::min_element(values.begin(), values.end()) - values.begin());
}

// True when the spread of the values meets the tolerance; any infinite value (including a NaN
// already mapped to +infinity) blocks convergence. Example: min 2, max 2.000001, tolerance 1e-6,
// absolute 0 gives 1e-6 <= 2e-6, so the population has converged.
bool Converged(const std::vector<double>& values, const CDeSettings& settings) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    if (!std::isfinite(*lo) || !std::isfinite(*hi)) return false;
    return *hi - *lo <= settings.absoluteTolerance + settings.tolerance * std::fabs(*lo);
}

} // namespace

// The last test catches finite bounds whose difference overflows. For example, lower = -1e308 and
// upper = 1e308 give upper - lower = +infinity, which would make sampled points infinite.
bool DeBoundsUsable(double lower, double upper) {
    return std::isfinite(lower) && std::isfinite(upper) && lower <= upper &&
           std::isfinite(upper - lower);
}

// Returns only the first problem found, checked in a fixed order, with variables numbered from 1.
// The specific bound tests come before DeBoundsUsable so that the message names the actual cause.
std::string CheckDeProblem(const std::vector<double>& lower, const std::vector<double>& upper,
                           const std::vector<double>& start, const CDeSettings& settings) {
    if (lower.size() != upper.size())
        return std::to_string(lower.size()) + " lower bounds but " + std::to_string(upper.size()) +
               " upper bounds";
    for (size_t j = 0; j < lower.size(); ++j) {
        if (!std::isfinite(lower[j]) || !std::isfinite(upper[j]))
            return "the bounds of variable " + std::to_string(j + 1) + " are not finite";
        if (lower[j] > upper[j])
            return "the lower bound of variable " + std::to_string(j + 1) +
                   " is above its upper bound";
        if (!DeBoundsUsable(lower[j], upper[j]))
            return "the bounds of variable " + std::to_string(j + 1) +
                   " are further apart than the largest finite number";
    }
    // An empty start means there is no start point; only a non-empty one must match the variable
    // count.
    if (!start.empty()) {
        if (start.size() != lower.size())
            return "a start point of " + std::to_string(start.size()) + " values for " +
                   std::to_string(lower.size()) + " variables";
        for (size_t j = 0; j < start.size(); ++j)
            if (!std::isfinite(start[j]))
                return "start value " + std::to_string(j + 1) + " is not finite";
    }
    // 0 selects the default size inside the minimiser, so it is exempt from the minimum of 4. That
    // minimum is what rand/1 needs: member i plus three other distinct members.
    if (settings.populationSize != 0 &&
        (settings.populationSize < 4 || settings.populationSize > kMaxPopulation))
        return "the population size must be 4 to " + std::to_string(kMaxPopulation) +
               " (or 0 for the default)";
    if (settings.generations < 0) return "the number of generations must not be negative";
    // The range tests are written in negated form so that a NaN setting fails them and is refused.
    if (!(settings.mutation > 0.0 && settings.mutation <= 2.0))
        return "the mutation constant must lie in (0, 2]";
    if (!(settings.crossover >= 0.0 && settings.crossover <= 1.0))
        return "the crossover constant must lie in [0, 1]";
    if (!(settings.tolerance >= 0.0) || !(settings.absoluteTolerance >= 0.0))
        return "the tolerances must not be negative";
    return "";
}

CDeResult MinimiseDifferentialEvolutionBatch(const DeBatchObjective& objective,
                                             const std::vector<double>& lower,
                                             const std::vector<double>& upper,
                                             const std::vector<double>& start,
                                             const CDeSettings& settings,
                                             const DeProgressCallback& progress) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    CDeResult result;
    // A refused problem returns here with the default reason kDeInvalid, before any evaluation.
    result.message = CheckDeProblem(lower, upper, start, settings);
    if (!result.message.empty()) return result;

    const int m = static_cast<int>(lower.size());
    // With m == 0 the objective sees a single empty point, and since there is nothing to vary the
    // run counts as converged.
    std::vector<double> values(1);
    if (m == 0) {
        objective({std::vector<double>()}, values);
        result.value = Finite(values[0]);
        result.evaluations = 1;
        result.reason = kDeConverged;
        return result;
    }
    // Example: m = 1 gives 15 members, and m = 3 gives 30.
    const int np = settings.populationSize != 0 ? settings.populationSize : std::max(15, 10 * m);

    CRandomStream random(settings.seed);
    std::vector<std::vector<double>> population(np, std::vector<double>(m));
    // Draws run member by member, then coordinate by coordinate. When a start point is given,
    // member 0 takes the clamped start and consumes no random numbers.
    for (int i = 0; i < np; ++i)
        for (int j = 0; j < m; ++j) {
            if (i == 0 && !start.empty())
                population[i][j] = std::min(std::max(start[j], lower[j]), upper[j]);
            else
                population[i][j] = lower[j] + random.Uniform() * (upper[j] - lower[j]);
        }
    // values is sized to np before the call because the batch objective expects its output to be
    // sized by the caller.
    values.assign(np, 0.0);
    objective(population, values);
    for (double& v : values)
        v = Finite(v);
    result.evaluations = np;

    // Captures values and result by reference, so each call reports the state after the latest
    // selection.
    auto report = [&](int generation) {
        if (!progress) return;
        CDeProgress p;
        p.generation = generation;
        p.best = values[BestIndex(values)];
        p.evaluations = result.evaluations;
        p.elapsedSeconds = std::chrono::duration<double>(Clock::now() - began).count();
        progress(p);
    };
    report(0);

    // This is the default until the loop ends. It is overwritten below when the final population
    // meets the tolerance, which also covers convergence at generation 0 and generations == 0.
    result.reason = kDeGenerationLimit;
    // The trial buffers are allocated once and reused. After a swap in selection a buffer holds an
    // old member, but every coordinate is rewritten before it is used again.
    std::vector<std::vector<double>> trials(np, std::vector<double>(m));
    std::vector<double> trialValues(np);
    int generation = 0;
    while (!Converged(values, settings) && generation < settings.generations) {
        // The best member stays fixed for the whole generation, because the population changes
        // only during selection, after all trials are built.
        const int best = BestIndex(values);
        for (int i = 0; i < np; ++i) {
            // taken[0] = i excludes the member itself. IndexOtherThan avoids the first d entries,
            // so the drawn indices are distinct from each other and from i.
            int taken[4] = {i, 0, 0, 0};
            const int draws = settings.strategy == DeStrategy::Rand1Bin ? 3 : 2;
            for (int d = 1; d <= draws; ++d)
                taken[d] = random.IndexOtherThan(np, taken, d);
            const std::vector<double>* base;
            const std::vector<double>* a;
            const std::vector<double>* b;
            if (settings.strategy == DeStrategy::Rand1Bin) {
                base = &population[taken[1]];
                a = &population[taken[2]];
                b = &population[taken[3]];
            } else {
                base = &population[best];
                a = &population[taken[1]];
                b = &population[taken[2]];
            }
            // jRand guarantees at least one mutated coordinate, so even with crossover 0 the trial
            // takes one coordinate from the mutant.
            const int jRand = random.Index(m);
            std::vector<double>& trial = trials[i];
            for (int j = 0; j < m; ++j) {
                const bool mutate = random.Uniform() < settings.crossover || j == jRand;
                trial[j] = mutate ? (*base)[j] + settings.mutation * ((*a)[j] - (*b)[j])
                                  : population[i][j];
            }
            // A coordinate outside the box is redrawn between the violated bound and the base
            // point's coordinate. For example, lower 0, base 0.4 and trial -0.3 give u * 0.4,
            // which lies in [0, 0.4). Only coordinates that left the box consume a draw.
            for (int j = 0; j < m; ++j) {
                if (trial[j] < lower[j])
                    trial[j] = lower[j] + random.Uniform() * ((*base)[j] - lower[j]);
                else if (trial[j] > upper[j])
                    trial[j] = upper[j] - random.Uniform() * (upper[j] - (*base)[j]);
                // Rounding in the lines above cannot leave the box, but make sure.
                trial[j] = std::min(std::max(trial[j], lower[j]), upper[j]);
            }
        }
        // All trials are evaluated in one batch after every draw is made, and selection then runs
        // in member order, so the evaluation order inside the batch cannot change the result.
        objective(trials, trialValues);
        result.evaluations += np;
        for (int i = 0; i < np; ++i) {
            const double v = Finite(trialValues[i]);
            if (v <= values[i]) {
                // Swaps instead of copying; the member's old coordinates move into the trial
                // buffer, which the next generation overwrites.
                population[i].swap(trials[i]);
                values[i] = v;
            }
        }
        ++generation;
        report(generation);
    }
    if (Converged(values, settings)) result.reason = kDeConverged;
    // Selection never raises a member's value, so the population's best is the lowest value ever
    // evaluated (with NaN counted as +infinity).
    const int best = BestIndex(values);
    result.params = population[best];
    result.value = values[best];
    result.generations = generation;
    return result;
}

CDeResult
MinimiseDifferentialEvolution(const DeObjective& objective, const std::vector<double>& lower,
                              const std::vector<double>& upper, const std::vector<double>& start,
                              const CDeSettings& settings, const DeProgressCallback& progress) {
    // Adapts a one-point objective to the batch interface, evaluating points in member order. It
    // captures objective by reference, and is used only during the call below.
    const DeBatchObjective inOrder = [&objective](const std::vector<std::vector<double>>& points,
                                                  std::vector<double>& values) {
        for (size_t i = 0; i < points.size(); ++i)
            values[i] = objective(points[i]);
    };
    return MinimiseDifferentialEvolutionBatch(inOrder, lower, upper, start, settings, progress);
}

// Any code other than the two success reasons, kDeInvalid included, yields "invalid".
const char* DeReasonText(int reason) {
    switch (reason) {
    case kDeConverged:
        return "converged";
    case kDeGenerationLimit:
        return "generation limit";
    default:
        return "invalid";
    }
}

} // namespace tessarin
