/*
 * Runs the stretch-move ensemble sampler. CheckEnsembleSettings validates the start and the
 * settings. RunEnsembleSampler then draws start positions with DrawStart, redrawing walkers of
 * zero density in batched rounds, and moves the two halves in turn at every step. For each half it
 * draws the partners, stretch factors and acceptance numbers of all walkers before it evaluates
 * the in-box proposals in one LogDensityBatch call. The positions x, the log densities lp and the
 * random stream are shared by both halves, so the second half moves against the first half's
 * updated positions. Each recorded step appends every walker's state to the flat arrays of the
 * chain.
 */
#include "fit/EnsembleSampler.h"

#include "fit/RandomStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

// Also bounds the redraw rounds after the first start round, so at most 101 rounds run.
constexpr int kMaxDraws = 100; // start draws per coordinate, and rounds of start walkers
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

using Point = std::vector<double>;

// Uses negated comparisons so that a NaN coordinate counts as outside; an infinite bound accepts
// every finite value.
bool Inside(const Point& x, const CEnsembleStart& start) {
    for (size_t j = 0; j < x.size(); ++j)
        if (!(x[j] >= start.lower[j] && x[j] <= start.upper[j])) return false;
    return true;
}

// One start position, drawn as the header describes.
Point DrawStart(CRandomStream& random, const CEnsembleStart& start) {
    // Each coordinate gets up to kMaxDraws normal draws. The fallback interval [max(lo, c - s),
    // min(hi, c + s)] is never empty, because the centre lies within its bounds and s > 0. The
    // final clamp only guards against rounding.
    const size_t n = start.centre.size();
    Point x(n);
    for (size_t j = 0; j < n; ++j) {
        const double c = start.centre[j], s = start.spread[j];
        const double lo = start.lower[j], hi = start.upper[j];
        bool placed = false;
        for (int d = 0; d < kMaxDraws && !placed; ++d) {
            x[j] = c + s * random.Normal();
            placed = x[j] >= lo && x[j] <= hi;
        }
        if (!placed) {
            const double a = std::max(lo, c - s), b = std::min(hi, c + s);
            x[j] = std::min(std::max(a + random.Uniform() * (b - a), lo), hi);
        }
    }
    return x;
}

// A density that is not a finite number counts as zero.
double Checked(double logDensity) {
    // +infinity is mapped as well, so every lp kept after the start is finite and lpY - lp[k]
    // never becomes NaN.
    return std::isfinite(logDensity) ? logDensity : kMinusInf;
}

} // namespace

// The size comparison comes first, so the per-coordinate loop can safely index all four vectors;
// the first failure found is returned.
std::string CheckEnsembleSettings(const CEnsembleStart& start, const CEnsembleSettings& settings) {
    const size_t n = start.centre.size();
    if (start.spread.size() != n || start.lower.size() != n || start.upper.size() != n)
        return "the centre, spread and bounds have different numbers of coordinates";
    if (n == 0) return "there are no coordinates to sample";
    // Example: n = 3 needs at least 8 walkers, and the count must be even so that the two halves
    // are equal.
    const long least = 2 * (static_cast<long>(n) + 1);
    if (settings.walkers < least || settings.walkers % 2 != 0)
        return "the number of walkers must be even and at least " + std::to_string(least) +
               " (twice the coordinates plus one)";
    if (settings.steps < 1) return "the number of steps must be at least 1";
    if (settings.burn < 0 || settings.burn >= settings.steps)
        return "the burn-in must be at least 0 and below the number of steps";
    // The negated form also refuses a NaN stretch.
    if (!(settings.stretch > 1.0) || !std::isfinite(settings.stretch))
        return "the stretch must be a finite number > 1";
    for (size_t j = 0; j < n; ++j) {
        if (!std::isfinite(start.centre[j]) || start.centre[j] < start.lower[j] ||
            start.centre[j] > start.upper[j])
            return "the centre of coordinate " + std::to_string(j + 1) +
                   " is not a finite number within its bounds";
        if (!(start.spread[j] > 0.0) || !std::isfinite(start.spread[j]))
            return "the spread of coordinate " + std::to_string(j + 1) +
                   " is not a finite number > 0";
    }
    return "";
}

CEnsembleChain RunEnsembleSampler(const LogDensityBatch& logDensity, const CEnsembleStart& start,
                                  const CEnsembleSettings& settings,
                                  const EnsembleProgressCallback& progress) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    CEnsembleChain chain;
    chain.message = CheckEnsembleSettings(start, settings);
    if (!chain.message.empty()) return chain;

    const int n = static_cast<int>(start.centre.size());
    const int walkers = settings.walkers;
    const int half = walkers / 2;
    CRandomStream random(settings.seed);

    // The start: every walker drawn, then those with zero density again.
    std::vector<Point> x(walkers);
    // lp starts at -infinity so that walkers not yet filled look like zero density; pending lists
    // the walkers that still need a start.
    std::vector<double> lp(walkers, kMinusInf);
    std::vector<int> pending(walkers);
    for (int k = 0; k < walkers; ++k)
        pending[k] = k;
    std::vector<Point> batch;
    std::vector<double> values;
    // Each round draws one start per pending walker, in walker order, and evaluates them as one
    // batch. Walkers whose density is not finite stay pending for the next round.
    for (int round = 0; round <= kMaxDraws && !pending.empty(); ++round) {
        batch.clear();
        for (size_t b = 0; b < pending.size(); ++b)
            batch.push_back(DrawStart(random, start));
        values.assign(batch.size(), kMinusInf);
        logDensity(batch, values);
        chain.evaluations += static_cast<long>(batch.size());
        std::vector<int> still;
        for (size_t b = 0; b < pending.size(); ++b) {
            x[pending[b]] = batch[b];
            lp[pending[b]] = Checked(values[b]);
            if (!std::isfinite(lp[pending[b]])) still.push_back(pending[b]);
        }
        pending.swap(still);
    }
    // Names the lowest-numbered walker (counted from 1) that still has no finite density. The
    // chain keeps walkers = 0 and holds no positions.
    if (!pending.empty()) {
        chain.message = "no start position of walker " + std::to_string(pending.front() + 1) +
                        " in " + std::to_string(kMaxDraws + 1) + " draws has a non-zero density";
        return chain;
    }

    chain.walkers = walkers;
    chain.dimension = n;
    // Only steps burn + 1 through steps are recorded; for example, steps 1000 and burn 200 give a
    // length of 800.
    chain.length = settings.steps - settings.burn;
    chain.positions.reserve(static_cast<size_t>(chain.length) * walkers * n);
    chain.logDensity.reserve(static_cast<size_t>(chain.length) * walkers);
    // These counters span all steps, burn-in included, and feed the progress reports;
    // chain.accepted and chain.proposed count only recorded steps.
    long acceptedAll = 0, proposedAll = 0;
    auto report = [&](int step) {
        if (!progress) return;
        CEnsembleProgress p;
        p.step = step;
        p.steps = settings.steps;
        p.acceptance = proposedAll > 0 ? static_cast<double>(acceptedAll) / proposedAll
                                       : std::numeric_limits<double>::quiet_NaN();
        p.evaluations = chain.evaluations;
        p.elapsedSeconds = std::chrono::duration<double>(Clock::now() - began).count();
        progress(p);
    };
    report(0);

    const double a = settings.stretch;
    std::vector<Point> proposals(half, Point(n));
    std::vector<double> lnFactor(half), lnU(half);
    std::vector<int> inside;
    for (int step = 1; step <= settings.steps; ++step) {
        const bool recorded = step > settings.burn;
        for (int h = 0; h < 2; ++h) {
            // With h = 0, [0, half) moves against [half, walkers). With h = 1, the second half
            // moves against the first half, which x already holds at its new positions.
            const int first = h * half, other = (1 - h) * half;
            inside.clear();
            batch.clear();
            for (int i = 0; i < half; ++i) {
                const int k = first + i;
                // Per walker, the draws are the partner, then z, then the acceptance number. They
                // are made even when the proposal ends up outside the box, so the random stream
                // does not depend on the bounds.
                const int partner = other + random.Index(half);
                const double u = random.Uniform();
                // z covers [1/a, a). For example, a = 2 and u = 0.5 give z = 1.5^2 / 2 = 1.125,
                // and lnFactor = (n - 1) ln 1.125.
                const double z = ((a - 1.0) * u + 1.0) * ((a - 1.0) * u + 1.0) / a;
                lnU[i] = std::log(random.Uniform());
                lnFactor[i] = (n - 1) * std::log(z);
                for (int j = 0; j < n; ++j)
                    proposals[i][j] = x[partner][j] + z * (x[k][j] - x[partner][j]);
                // A proposal outside the box is neither evaluated nor accepted; inside maps each
                // batch entry back to its index within the half.
                if (Inside(proposals[i], start)) {
                    inside.push_back(i);
                    batch.push_back(proposals[i]);
                }
            }
            values.assign(batch.size(), kMinusInf);
            if (!batch.empty()) logDensity(batch, values);
            chain.evaluations += static_cast<long>(batch.size());
            for (size_t b = 0; b < inside.size(); ++b) {
                const int i = inside[b], k = first + i;
                const double lpY = Checked(values[b]);
                // The Metropolis test in log form. lp[k] is finite here and lnFactor is finite
                // because z > 0, so a lpY of -infinity always fails and lp stays finite.
                if (lnU[i] < lnFactor[i] + lpY - lp[k]) {
                    x[k] = proposals[i];
                    lp[k] = lpY;
                    ++acceptedAll;
                    if (recorded) ++chain.accepted;
                }
            }
            // The proposal count includes every walker of the half, those rejected for leaving the
            // box too.
            proposedAll += half;
            if (recorded) chain.proposed += half;
        }
        // Appends each walker's coordinates and ln pi after both halves have moved, which gives
        // the layout positions[(t * walkers + k) * n + j].
        if (recorded)
            for (int k = 0; k < walkers; ++k) {
                chain.positions.insert(chain.positions.end(), x[k].begin(), x[k].end());
                chain.logDensity.push_back(lp[k]);
            }
        report(step);
    }
    return chain;
}

} // namespace tessarin
