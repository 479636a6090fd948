// Differential evolution: a global minimiser over bounded variables that
// needs nothing but values of the objective.
//
// A population of NP points lives inside the box lower <= x <= upper.  Each
// generation builds one trial point per member i:
// - mutation, rand/1 (the default): v = x_r1 + F (x_r2 - x_r3) with r1, r2, r3
//   distinct members other than i, drawn in this order; best/1:
//   v = x_best + F (x_r1 - x_r2) with x_best the best member when the
//   generation began.  rand/1 explores more and is the safer choice for fits
//   with side minima; best/1 converges faster on a single valley;
// - binomial crossover: coordinate j of the trial is v_j with probability CR,
//   and always for one coordinate j_rand, else the member's own x_ij;
// - bounds: a coordinate v_j below lower_j is replaced by a point drawn
//   uniformly between lower_j and the base point's coordinate (x_r1 or
//   x_best), one above upper_j likewise towards upper_j.  The base point lies
//   inside the box, so no trial point ever leaves it, and points near a
//   bound are not piled up on it as clamping would.
// Then every trial point is evaluated, and a trial replaces its member when
// its value is lower or equal (equal lets the population drift across flat
// regions).  A NaN value counts as +infinity.
//
// Determinism: all random numbers come from one std::mt19937_64 seeded with
// `seed` (its single-integer seeding), drawn in a fixed order while the
// trial points of a generation are built one after the other: for member i
// the indices r1, r2, r3 (best/1: r1, r2; a draw equal to an index already
// taken is drawn again), then j_rand, then one number per coordinate for the
// crossover, then one number per coordinate that left the box.  Uniform
// numbers are (draw >> 11) * 2^-53; an index below N is floor(u * N).  The
// points of a generation are evaluated only after all of them are built and
// the selection follows in member order, so an evaluator that computes them
// in any order or at the same time (threads, ranks) gives the same result.
//
// Start: member 0 is the start point (clamped into the box) when one is
// given, all other members are drawn uniformly in the box, coordinate by
// coordinate, member by member.
//
// Stop: after `generations` generations, or when the values of the
// population lie within max - min <= absoluteTolerance + tolerance * |min|
// (all finite).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

enum class DeStrategy {
    Rand1Bin, // v = x_r1 + F (x_r2 - x_r3)
    Best1Bin, // v = x_best + F (x_r1 - x_r2)
};

struct CDeSettings {
    int populationSize = 0;         // NP; 0 chooses max(15, 10 m); else at least 4
    int generations = 1000;         // at most this many generations after the start
    double mutation = 0.8;          // F, in (0, 2]
    double crossover = 0.9;         // CR, in [0, 1]
    std::uint64_t seed = 1;         // of the random number generator
    double tolerance = 1e-6;        // relative spread of the population's values
    double absoluteTolerance = 0.0; // absolute spread
    DeStrategy strategy = DeStrategy::Rand1Bin;
};

// The state after the start population (generation 0) and after every
// generation.
struct CDeProgress {
    int generation = 0;
    double best = 0.0;         // the lowest value in the population
    long evaluations = 0;      // of the objective so far
    double elapsedSeconds = 0; // since the minimiser started (wall clock)
};

enum DeReason {
    kDeInvalid = 0,         // the problem or the settings were refused; nothing evaluated
    kDeConverged = 1,       // the population's values met the tolerance
    kDeGenerationLimit = 2, // `generations` generations done
};

struct CDeResult {
    std::vector<double> params; // the best point found
    double value = 0.0;         // its value
    long evaluations = 0;
    int generations = 0; // generations done after the start population
    int reason = kDeInvalid;
    std::string message; // why the problem was refused (kDeInvalid)
};

// Values of the objective at points (one std::vector of m coordinates each),
// written into values (resized to points.size() by the caller).  It may
// raise an exception (a script error), which leaves the minimiser.
using DeBatchObjective = std::function<void(const std::vector<std::vector<double>>& points,
                                            std::vector<double>& values)>;

// The value at one point.
using DeObjective = std::function<double(const std::vector<double>& x)>;

using DeProgressCallback = std::function<void(const CDeProgress& progress)>;

// Whether the box lower ... upper of one coordinate can be sampled: both
// bounds finite, lower <= upper, and upper - lower finite (points are drawn
// as lower + u (upper - lower), u in [0, 1)).  Mutation may overshoot the
// box by up to 2 (upper - lower) and give an infinity, but never NaN: such
// a coordinate is drawn back into the box.
bool DeBoundsUsable(double lower, double upper);

// Why the problem cannot be run ("" when it can): bounds of different
// lengths, bounds that are not usable (DeBoundsUsable), a start point of the
// wrong length or not finite, settings out of their ranges.
std::string CheckDeProblem(const std::vector<double>& lower, const std::vector<double>& upper,
                           const std::vector<double>& start, const CDeSettings& settings);

// Minimises over the box [lower, upper] (m = lower.size() coordinates; with
// m = 0 the objective is evaluated once at the empty point).  `start` is
// empty or a start point.  progress, when set, is called after the start
// population and after every generation.  A refused problem returns reason
// kDeInvalid with the message and evaluates nothing.
CDeResult MinimiseDifferentialEvolutionBatch(const DeBatchObjective& objective,
                                             const std::vector<double>& lower,
                                             const std::vector<double>& upper,
                                             const std::vector<double>& start,
                                             const CDeSettings& settings,
                                             const DeProgressCallback& progress = {});

// The same with the points evaluated one after the other in member order.
CDeResult
MinimiseDifferentialEvolution(const DeObjective& objective, const std::vector<double>& lower,
                              const std::vector<double>& upper, const std::vector<double>& start,
                              const CDeSettings& settings, const DeProgressCallback& progress = {});

// The short text of a DeReason for scripts: "invalid", "converged",
// "generation limit".
const char* DeReasonText(int reason);

} // namespace tessarin
