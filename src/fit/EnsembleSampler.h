// The affine-invariant ensemble sampler with the stretch move (Goodman and
// Weare, Comm. App. Math. Comp. Sci. 5 (2010) 65), in its form that moves
// one half of the ensemble at a time: a Markov chain of K walkers (points in
// n dimensions) whose stationary distribution is the target density pi(x),
// here known as its logarithm up to a constant.
//
// Stretch move of walker X_k: pick a walker X_j of the other half, draw z
// from g(z) ~ 1/sqrt(z) on [1/a, a] (a = the stretch, 2 by default), and
// propose Y = X_j + z (X_k - X_j); accept it with the probability
// min(1, z^(n-1) pi(Y) / pi(X_k)).  The factor z^(n-1) makes the move
// satisfy detailed balance; the move does not change under any affine map of
// the coordinates, so strongly correlated or badly scaled targets mix as
// well as round ones.  The walkers of one half are all moved against the
// other half's current positions, so their proposals are independent of
// each other and are evaluated together; the first half [0, K/2) moves
// first, then the second half [K/2, K) against the first one's new
// positions.  A step moves both halves.
//
// The target is zero outside the box lower <= x <= upper (a uniform prior
// within bounds): a proposal outside it is rejected without evaluating the
// density.  A log density that is not a finite number (NaN, an infinity)
// counts as zero density.
//
// Random numbers: one std::mt19937_64 seeded with `seed` (its single-integer
// seeding); a uniform number is (draw >> 11) * 2^-53, in [0, 1); a normal
// number is sqrt(-2 ln(1 - u1)) cos(2 pi u2) from two uniforms (Box and
// Muller), drawn u1 first.  The order of the draws:
// - the start: for each walker k = 0 ... K-1, each coordinate j = 0 ... n-1,
//   x = centre_j + spread_j * normal, drawn again while it lies outside
//   [lower_j, upper_j] (at most 100 times; after that one uniform number
//   places it between max(lower_j, centre_j - spread_j) and
//   min(upper_j, centre_j + spread_j));
// - walkers whose density is zero at the start are drawn again in rounds
//   (at most 100), in walker order as above, each round evaluated together;
// - each step, each half, each walker k of the half in order: the index of
//   its partner in the other half (floor(u K/2)), z = ((a - 1) u + 1)^2 / a,
//   then the uniform number of the acceptance test (u < the acceptance
//   probability, compared as ln u < (n - 1) ln z + ln pi(Y) - ln pi(X_k)).
// Every draw is made before the points of a batch are evaluated, so an
// evaluator that computes them in any order or at the same time (threads,
// ranks) gives the same chain: a seed gives the same chain, bit for bit, on
// one machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

struct CEnsembleSettings {
    int walkers = 0;        // K: even, at least 2 (n + 1)
    int steps = 1000;       // steps after the start
    int burn = 0;           // the first steps, not recorded (0 <= burn < steps)
    std::uint64_t seed = 1; // of the random number generator
    double stretch = 2.0;   // a > 1
};

// The start of the ensemble: a centre inside the box and a spread (> 0) per
// coordinate, and the box itself (lower <= centre <= upper; a bound may be
// infinite).
struct CEnsembleStart {
    std::vector<double> centre, spread, lower, upper;
};

// ln pi at each point (one vector of n coordinates each), written into
// logDensity (resized to points.size() by the caller); -infinity (or NaN)
// where pi is zero.  It may raise an exception, which leaves the sampler.
using LogDensityBatch = std::function<void(const std::vector<std::vector<double>>& points,
                                           std::vector<double>& logDensity)>;

struct CEnsembleProgress {
    int step = 0;              // steps done, 0 for the start
    int steps = 0;             // of all
    double acceptance = 0.0;   // accepted proposals / proposals so far (NaN at the start)
    long evaluations = 0;      // of the density so far
    double elapsedSeconds = 0; // since the sampler started (wall clock)
};

using EnsembleProgressCallback = std::function<void(const CEnsembleProgress& progress)>;

// The recorded chain: the positions after each step burn + 1 ... steps.
struct CEnsembleChain {
    int walkers = 0;
    int dimension = 0; // n
    int length = 0;    // recorded steps, steps - burn
    // positions[(t * walkers + k) * n + j]: coordinate j of walker k after
    // recorded step t; logDensity[t * walkers + k] its ln pi.
    std::vector<double> positions, logDensity;
    long accepted = 0; // of the proposals in the recorded steps
    long proposed = 0;
    long evaluations = 0; // of the density, the start included
    std::string message;  // why the sampler did not run or stopped ("" when it ran)
};

// Why the settings and the start cannot be used ("" when they can):
// coordinates of different counts, no coordinates, a walker count that is
// odd or below 2 (n + 1), steps below 1, a burn outside [0, steps), a
// stretch not > 1, a centre outside its box or not finite, a spread not
// finite and > 0.
std::string CheckEnsembleSettings(const CEnsembleStart& start, const CEnsembleSettings& settings);

// Runs the sampler.  A refused problem evaluates nothing and returns the
// message; when no start position with a non-zero density was found for a
// walker, the chain is empty and the message says which walker.  progress,
// when set, is called after the start and after every step.
CEnsembleChain RunEnsembleSampler(const LogDensityBatch& logDensity, const CEnsembleStart& start,
                                  const CEnsembleSettings& settings,
                                  const EnsembleProgressCallback& progress = {});

} // namespace tessarin
