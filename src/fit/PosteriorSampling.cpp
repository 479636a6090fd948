// The posterior of a fit problem's free variables by the ensemble sampler
// (fit/Fitting.h, SampleWithMcmc).
#include "fit/Fitting.h"

#include "fit/ChainStatistics.h"
#include "fit/EnsembleSampler.h"
#include "fit/ErrorCalls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tessarin {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A chain shorter than this many autocorrelation times gives intervals
// whose own uncertainty is more than a few per cent.
constexpr double kChainTauMultiple = 50.0;

// The centre and spread of the start for the free coordinates: the latest
// fit's result and errors, else the values and steps.
void StartAround(const CFit& fit, const CFreeCoordinates& coordinates, CEnsembleStart& start) {
    // Results from the latest fit are used only when both lastValues and lastErrors hold one entry
    // for every variable, fixed ones included, so they can be indexed by j.
    const size_t m = fit.variables.size();
    const bool fitted = fit.lastValues.size() == m && fit.lastErrors.size() == m;
    for (int j : coordinates.free) {
        const CFitVariable& v = fit.variables[j];
        double centre = fitted ? fit.lastValues[j] : v.value;
        // The negated test also catches a NaN centre. CheckMcmcProblem has already put each free
        // value within its bounds, so the fallback always starts inside them.
        if (!(centre >= v.lower && centre <= v.upper)) centre = v.value;
        const double error = fitted ? fit.lastErrors[j] : kNaN;
        const double step = std::fabs(v.step);
        // The first usable of these wins: a positive, finite fit error, then a positive, finite
        // step, then 1e-3 of the centre's size, then 1e-3. For example, with no fit, a step of 0
        // and a centre of 250, the spread is 0.25.
        const double spread = error > 0.0 && std::isfinite(error) ? error
                              : step > 0.0 && std::isfinite(step) ? step
                              : centre != 0.0                     ? 1e-3 * std::fabs(centre)
                                                                  : 1e-3;
        // Each push follows coordinates.free in order, so entry i of every start vector belongs to
        // the sampler's coordinate i.
        start.centre.push_back(centre);
        start.spread.push_back(spread);
        start.lower.push_back(v.lower);
        start.upper.push_back(v.upper);
    }
}

// Gives "variable <j>", with " (<name>)" added for a named variable, for use in messages.
std::string Label(const CFit& fit, int j) {
    std::string label = "variable " + std::to_string(j);
    if (!fit.variables[j].name.empty()) label += " (" + fit.variables[j].name + ")";
    return label;
}

} // namespace

// For example, k = 3 gives max(16, 12) = 16 and k = 5 gives 20. For k >= 1 this default is even
// and at least 2 (k + 1), so it passes CheckMcmcProblem's walker test.
int McmcWalkers(const CMcmcOptions& options, int k) {
    return options.walkers > 0 ? options.walkers : std::max(16, 4 * k);
}

// Only -1 counts as the default, because any negative burn takes steps / 4 in integer division:
// 1000 steps give 250. A value the caller set is passed on unchanged.
int McmcBurn(const CMcmcOptions& options) {
    return options.burn >= 0 ? options.burn : options.steps / 4;
}

// The tests run in a fixed order, and the first that fails gives the message. Later tests rely on
// the earlier ones, so the walker and burn values used are the ones McmcWalkers and McmcBurn give.
std::string CheckMcmcProblem(const CFit& fit, const CMcmcOptions& options) {
    const std::vector<int> free = FreeVariables(fit.variables);
    const int k = static_cast<int>(free.size());
    if (k == 0) return "there are no free variables to sample";
    for (int j : free) {
        const CFitVariable& v = fit.variables[j];
        // The negated comparison also refuses a NaN value or NaN bounds.
        if (!(v.value >= v.lower && v.value <= v.upper))
            return "the value of " + Label(fit, j) + " lies outside its bounds";
    }
    const int walkers = McmcWalkers(options, k);
    if (walkers % 2 != 0 || walkers < 2 * (k + 1) || walkers > kMaxMcmcWalkers)
        return "the walkers must be an even number from 2 (k + 1) = " +
               std::to_string(2 * (k + 1)) + " (k = " + std::to_string(k) + " free variables) to " +
               std::to_string(kMaxMcmcWalkers) + ", got " + std::to_string(walkers);
    if (options.steps < 1) return "the steps must be at least 1";
    const int burn = McmcBurn(options);
    if (burn < 0 || burn >= options.steps)
        return "the burn-in must be at least 0 and below the steps";
    if (options.thin < 1) return "thin must be at least 1";
    // The product is computed in double so that large settings cannot overflow an int. For
    // example, 16 walkers, 1000 steps, a burn of 250 and k = 3 give 16 x 750 x 4 = 48000. Thinning
    // is not counted here.
    const double numbers = static_cast<double>(walkers) * (options.steps - burn) * (k + 1);
    if (numbers > kMaxMcmcChainNumbers) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the chain after the burn-in would hold %.0f numbers (walkers x (steps - "
                      "burn) x (free variables + 1)), more than %.0f",
                      numbers, kMaxMcmcChainNumbers);
        return text;
    }
    return "";
}

CMcmcResult SampleWithMcmc(CCallableFit& fit, const CMcmcOptions& options,
                           const CFitObserver& observer) {
    // names and fixed are filled before the checks, so a refused run still reports every variable.
    CMcmcResult result;
    const int m = static_cast<int>(fit.variables.size());
    for (const CFitVariable& v : fit.variables) {
        result.names.push_back(v.name);
        result.fixed.push_back(v.fixed);
    }
    result.message = CheckMcmcProblem(fit, options);
    if (!result.message.empty()) return result;

    CFreeCoordinates coordinates(fit);
    const int k = coordinates.Count();
    CEnsembleStart start;
    StartAround(fit, coordinates, start);
    CEnsembleSettings settings;
    settings.walkers = McmcWalkers(options, k);
    settings.steps = options.steps;
    settings.burn = McmcBurn(options);
    settings.seed = options.seed;

    CChiSquareCall chi2(fit);
    CEnsembleChain chain;
    {
        // The stage is set only while the sampler runs, and the scope ends it again on the way
        // out, also when the error function throws.
        CFitStageScope stage(fit, FitStage::Sampler);
        const LogDensityBatch logDensity = [&](const std::vector<std::vector<double>>& points,
                                               std::vector<double>& values) {
            // Each point holds only the free coordinates. Full fills in the fixed ones at their
            // values, and the log density is -chi2 / 2.
            for (size_t i = 0; i < points.size(); ++i)
                values[i] = -0.5 * chi2(coordinates.Full(points[i].data()));
        };
        EnsembleProgressCallback progress;
        if (observer.progress)
            progress = [&observer](const CEnsembleProgress& e) {
                CFitProgress p;
                p.kind = FitProgressKind::Sampler;
                p.iteration = e.step;
                p.total = e.steps;
                p.evaluations = e.evaluations;
                p.acceptance = e.acceptance;
                p.elapsedSeconds = e.elapsedSeconds;
                observer.progress(p);
            };
        chain = RunEnsembleSampler(logDensity, start, settings, progress);
    }
    result.evaluations = chain.evaluations;
    // The evaluations are copied first, so a failed start still counts the calls it made.
    if (!chain.message.empty()) {
        result.message = "no start position of a walker near the start values has a finite chi2 "
                         "(" +
                         chain.message + ")";
        return result;
    }

    result.walkers = settings.walkers;
    result.steps = settings.steps;
    result.burn = settings.burn;
    result.thin = options.thin;
    result.residuals = chi2.Residuals();
    // When no moves were proposed, the acceptance is NaN instead of a division by zero.
    result.acceptance =
        chain.proposed > 0 ? static_cast<double>(chain.accepted) / chain.proposed : kNaN;

    // The kept samples and the rows of the chain file.
    const int walkers = chain.walkers;
    std::vector<double> samples;
    result.bestChi2 = std::numeric_limits<double>::infinity();
    // Starting at t = thin - 1 keeps every thin-th recorded step. The step written to a row is
    // burn + t + 1: with a burn of 250 and thin 2, the first kept row is step 252.
    for (int t = options.thin - 1; t < chain.length; t += options.thin)
        for (int w = 0; w < walkers; ++w) {
            // Positions are stored step by step, then walker by walker within a step, with k
            // coordinates for each walker.
            const double* x = &chain.positions[(static_cast<size_t>(t) * walkers + w) * k];
            // Multiplying by -2 turns the stored log density back into the chi2 of that sample.
            const double c = -2.0 * chain.logDensity[static_cast<size_t>(t) * walkers + w];
            samples.insert(samples.end(), x, x + k);
            const std::vector<double> full =
                coordinates.SpreadFixedAtValues(std::vector<double>(x, x + k));
            result.rows.push_back(settings.burn + t + 1);
            result.rows.push_back(w + 1);
            result.rows.insert(result.rows.end(), full.begin(), full.end());
            result.rows.push_back(c);
            result.bestChi2 = std::min(result.bestChi2, c);
            ++result.samples;
        }
    // The summaries cover only the free coordinates. Fixed variables then get their values, a std
    // of 0 and NaN correlation rows.
    const CSampleSummary summary = SummariseSamples(samples, k);
    result.median = coordinates.SpreadFixedAtValues(summary.median);
    result.lower = coordinates.SpreadFixedAtValues(summary.lower);
    result.upper = coordinates.SpreadFixedAtValues(summary.upper);
    result.mean = coordinates.SpreadFixedAtValues(summary.mean);
    result.std = coordinates.Spread(summary.std, 0.0);
    result.correlation = coordinates.SpreadMatrix(summary.correlation, kNaN);

    // The autocorrelation time of each coordinate from the whole recorded chain.
    std::vector<double> tau(k), series(static_cast<size_t>(walkers) * chain.length);
    // found is indexed by variable and stays false for each fixed one.
    std::vector<bool> found(m, false);
    std::string shortest;
    for (int i = 0; i < k; ++i) {
        // The series is rearranged so that each walker's steps are contiguous, in the walker-major
        // form IntegratedAutocorrelationTime is given.
        for (int w = 0; w < walkers; ++w)
            for (int t = 0; t < chain.length; ++t)
                series[static_cast<size_t>(w) * chain.length + t] =
                    chain.positions[(static_cast<size_t>(t) * walkers + w) * k + i];
        // A chain with fewer than two steps gets a NaN tau and no window, without calling the
        // estimator.
        const CAutocorrelationTime a =
            chain.length >= 2 ? IntegratedAutocorrelationTime(series, walkers, chain.length)
                              : CAutocorrelationTime{kNaN, 0, false};
        tau[i] = a.tau;
        found[coordinates.free[i]] = a.windowFound;
        const int j = coordinates.free[i];
        // Only the first variable that fails gives the warning, but the loop still runs on to fill
        // in every tau. For example, 750 steps with tau = 20 is below 50 x 20 = 1000, so this
        // warns.
        if (!a.windowFound || chain.length < kChainTauMultiple * a.tau) {
            if (!shortest.empty()) continue;
            char text[300];
            if (a.windowFound)
                std::snprintf(text, sizeof text,
                              "the chain after the burn-in (%d steps) is shorter than %.0f "
                              "autocorrelation times of %s (tau = %.1f steps): run more steps",
                              chain.length, kChainTauMultiple, Label(fit, j).c_str(), a.tau);
            else
                std::snprintf(text, sizeof text,
                              "the chain after the burn-in (%d steps) is too short to find the "
                              "autocorrelation time of %s: run more steps",
                              chain.length, Label(fit, j).c_str());
            shortest = text;
        }
    }
    result.tau = coordinates.Spread(tau, kNaN);
    result.tauWindowFound = found;
    result.warning = shortest;

    // The model is left at the medians.
    {
        // The stage is set again for the final call at the medians. That call is counted by hand,
        // because chain.evaluations has already been copied.
        CFitStageScope stage(fit, FitStage::Sampler);
        chi2(result.median);
        ++result.evaluations;
    }
    return result;
}

} // namespace tessarin
