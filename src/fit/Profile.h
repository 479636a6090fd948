// The profile of an objective (chi^2) along one parameter, and the interval
// in which it stays below the minimum plus a chosen rise.
//
// The profile at t is the minimum over all other parameters with parameter k
// held at t: P(t) = min { chi2(x) : x_k = t }.  Its interval of rise D is the
// range of t where P(t) - chi2_min < D.  For chi^2 of data with Gaussian
// errors, D = 1 gives the one-standard-error range of a single parameter
// (about 68 %), D = 4 two standard errors; unlike the covariance, it follows
// the real shape of chi^2 (asymmetric ranges, bounds).  For the quadratic
// chi2(x) = chi2_min + (x - x0)^T H (x - x0) it is x0_k +- sqrt(D (H^-1)_kk).
//
// Search on each side: from the best value, steps of `step`, 2 step,
// 4 step, ... outwards (never past the parameter's bound), each minimising the
// others from the point found at the previous value, until P rises by D or
// more.  The crossing is then located between the last value below and the
// first above by the regula falsi (Illinois variant) on
// g(t) = sqrt(P(t) - chi2_min) - sqrt(D), which is linear in t where chi^2 is
// quadratic, until the bracket is narrower than tolerance * step or g is
// zero within 1e-9 sqrt(D).
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tessarin {

// Minimises the objective over every parameter except `fixed`, starting from
// x with x[fixed] held; writes the minimum point into x (x[fixed] unchanged)
// and returns the value there.  It may raise an exception, which leaves the
// profile search.
using ConditionalMinimiser = std::function<double(int fixed, std::vector<double>& x)>;

struct CProfileSettings {
    double rise = 1.0; // D, > 0
    double step =
        0.0; // first step away from the best value, > 0 (the standard error is a good one)
    double lower = -std::numeric_limits<double>::infinity(); // the parameter's bounds
    double upper = std::numeric_limits<double>::infinity();
    int maxSteps = 40;       // outward steps per side
    double tolerance = 1e-3; // of the crossing, in units of step
    int maxRefinements = 100;
};

// One end of the interval.
struct CProfileLimit {
    double value = 0.0;   // the crossing; without one, the farthest value reached
    bool found = false;   // P rose by D here
    bool atBound = false; // P stayed below the rise up to the parameter's bound
};

struct CProfileResult {
    CProfileLimit below; // the end below the best value
    CProfileLimit above; // the end above it
    int minimisations = 0;
    // A point the profile found with a lower value than the minimum it was
    // given: the minimum was not the global one and the fit should go on
    // from there.
    bool lowerMinimumFound = false;
    double lowerMinimum = 0.0;
    std::vector<double> lowerMinimumPoint;
    std::string message; // why the search was refused ("" when it ran)
};

// The interval of parameter `index` around the minimum `best` (all
// parameters) with value bestValue.  Refused (message, nothing evaluated)
// for an index out of range, a rise or step that is not a positive finite
// number, or a best value outside the bounds.
CProfileResult ProfileParameter(const ConditionalMinimiser& minimise,
                                const std::vector<double>& best, double bestValue, int index,
                                const CProfileSettings& settings);

} // namespace tessarin
