// Fitting from C++: the fit problem (fit/CFit.h: variables with bounds,
// steps, names and fixed flags, and the error as std::function callables),
// the three minimisers with what surrounds them (fixed variables, bounds,
// the covariance, profiles, the differential evolution's polish), the
// ensemble sampler of the posterior, and the reports.  This is the face of
// fitting for every front: the script layer (script/api/FitApi.cpp) only
// converts arguments and results and prints, and a binding of another
// language calls the same functions.  With its three companions
// (fit/CFit.h, fit/FitResult.h, fit/DifferentialEvolution.h) it needs
// nothing but the standard library.
//
// Common rules:
// - Fixed variables (CFitVariable::fixed) keep their values: the minimisers
//   and the sampler work on the free ones only, the error function still
//   receives all m values.  A fixed variable has a NaN error and NaN
//   covariance; the degrees of freedom are n - k for k free variables.
// - A free variable that ends at a bound, or within its step of one, is at
//   the bound (CFitResult::atBound; fit/BoundedFit.h for the
//   Levenberg-Marquardt fit, the plain bounds for the others): no error, no
//   covariance, and the others' covariance is that with it held there.
// - The problem's stage (CFit::stage) is set while a function runs.  While
//   it is not FitStage::None the error function must not change the
//   variables or start another fit: fronts refuse both.
// - What the error function throws propagates, the stage is reset on the
//   way out.  A result the error function gives that the fit cannot use (a
//   number after residuals, another count of residuals) is a CFitCallError.
// - None of these functions prints or ends anything: progress and the
//   results of stages come through a CFitObserver.
#pragma once

#include "fit/CFit.h"
#include "fit/DifferentialEvolution.h"
#include "fit/FitResult.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarin {

// The error function returned something the fit cannot use: "the error
// function returned a number before and a table now", "returned array of
// error function must have size <n> but got <k>".
class CFitCallError : public std::runtime_error {
public:
    explicit CFitCallError(const std::string& message) : std::runtime_error(message) {}
};

// ---- progress ----------------------------------------------------------------

enum class FitProgressKind { LevenbergMarquardt, Simplex, DifferentialEvolution, Sampler };

// The state after one iteration of a fit.
struct CFitProgress {
    FitProgressKind kind = FitProgressKind::LevenbergMarquardt;
    int iteration = 0;           // LM iteration, simplex step, DE generation (0: the start
                                 // population), sampler step (0: the start)
    int total = 0;               // the sampler's steps; 0 for the others
    long evaluations = 0;        // calls of the error function so far
    double chi2 = 0.0;           // LM: after the step; simplex: its lowest vertex; DE: its best
    double step = 0.0;           // LM: the largest change of a free variable relative to its
                                 // value, max |dx_j| / |x_j| (|dx_j| where x_j = 0)
    const char* move = "";       // simplex: "reflection", "expansion", "contraction", "shrink"
    double acceptance = 0.0;     // sampler: accepted / proposed moves so far
    double elapsedSeconds = 0.0; // DE, sampler: since the start (wall clock)
};

// The progress line (with its line end):
// - "LM iteration <i>: <e> evaluations, chi2 <%.6g>, step <%.3g>"
// - "Iterate step <i>: <e> evaluations, chi2 <%.6g>, <move>"
// - "DE generation <g>: best chi2 <%.6g>, <e> evaluations, <%.2f> s"
// - "MCMC step <s> of <total>: acceptance <%.3f>, <e> evaluations, <%.2f> s"
std::string FormatFitProgress(const CFitProgress& progress);

struct CFitObserver {
    // After every iteration (the sampler: after every step).
    std::function<void(const CFitProgress&)> progress;
    // Every result as soon as it is known: the differential evolution's
    // before its polish starts, then the polish's Levenberg-Marquardt
    // result; the Levenberg-Marquardt fit's own after its last call.
    std::function<void(const CFitResult&)> stageDone;
};

// ---- Levenberg-Marquardt ---------------------------------------------------------

struct CLmOptions {
    int itmax = 100;            // iterations at most (<= 0: none)
    int residuals = 0;          // n, the count the error function returns
    double profileRise = 0.0;   // > 0: profile ranges where chi^2 rises by this much
    std::vector<bool> profiled; // per variable, which to profile (empty: all free)
};

// The bounded Levenberg-Marquardt fit of the free variables to the n
// residuals of fit.vectorError (fit/BoundedFit.h; a start value outside the
// bounds that apply is taken to the nearest one: fronts refuse it with a
// message of their own), the profiles when asked,
// then one more call at the fitted values, so that the caller's model shows
// the fit.  The variables keep their values (a following fit starts where
// this one did); fit.lastValues and lastErrors take the result.  No free
// variables, or fewer residuals than free variables: not run, no call,
// result.message says why ("there are no fit variables", "every fit
// variable is fixed", "cannot fit <k> variables with <n> residuals").
CFitResult FitWithLevenbergMarquardt(CCallableFit& fit, const CLmOptions& options,
                                     const CFitObserver& observer = {});

// ---- simplex ---------------------------------------------------------------------

// `steps` steps of the bounded simplex over the free variables
// (fit/Simplex.h) on fit.scalarError.  The variables are left at the
// vertex that was lowest when the last step began, where the last call was
// made; the result has no errors.  It becomes the latest result
// (fit.lastValues) unless no call was made (steps <= 0).
CFitResult FitWithSimplex(CCallableFit& fit, double steps, const CFitObserver& observer = {});

// ---- differential evolution --------------------------------------------------------

struct CDeOptions {
    CDeSettings settings;       // fit/DifferentialEvolution.h
    bool polish = true;         // then the Levenberg-Marquardt fit, when residuals come back
    int itmax = 100;            // of the polish
    double profileRise = 0.0;   // of the polished result
    std::vector<bool> profiled; // as for CLmOptions
};

// The differential evolution over the free variables on fit.anyError (a
// number, or the sum of squares of residuals: the same kind and count at
// every call), then the polish from its best member when asked and
// residuals came back (at least as many as free variables), then one more
// call at the result, where the variables are left.  A polish that ends
// above the evolution's best is discarded (result.polishDiscarded).  Every
// free variable needs two finite bounds a finite distance apart
// (DeBoundsUsable); otherwise, as for settings out of their ranges, nothing
// runs and result.message says why (CheckDeProblem).
CFitResult FitWithDifferentialEvolution(CCallableFit& fit, const CDeOptions& options,
                                        const CFitObserver& observer = {});

// ---- the posterior by the ensemble sampler -------------------------------------------

struct CMcmcOptions {
    int walkers = 0;        // 0: max(16, 4 k) for k free variables
    int steps = 1000;       // steps of the ensemble
    int burn = -1;          // steps not kept; -1: steps / 4
    int thin = 1;           // keep every thin-th step after the burn-in
    std::uint64_t seed = 1; // of the random numbers (fit/EnsembleSampler.h)
};

// The walkers, burn-in and limits the options come to, for k free variables.
int McmcWalkers(const CMcmcOptions& options, int k);
int McmcBurn(const CMcmcOptions& options);
constexpr int kMaxMcmcWalkers = 100000;
// The recorded chain holds walkers (steps - burn) (k + 1) numbers at most
// (160 MB).
constexpr double kMaxMcmcChainNumbers = 2e7;

// Why the sampler cannot start ("" when it can): no free variables, a free
// variable's value outside its bounds, walkers that are odd or fewer than
// 2 (k + 1) or more than kMaxMcmcWalkers, steps below 1, a burn-in outside
// [0, steps), thin below 1, a chain beyond kMaxMcmcChainNumbers.
std::string CheckMcmcProblem(const CFit& fit, const CMcmcOptions& options);

struct CMcmcResult {
    std::vector<std::string> names;
    std::vector<bool> fixed;
    // Per variable over the kept samples (a fixed variable: its value, std 0):
    std::vector<double> median, lower, upper; // quantiles 0.5, 0.1587, 0.8413
    std::vector<double> mean, std;
    std::vector<double> correlation;  // m x m; NaN in the rows of fixed variables
    std::vector<double> tau;          // integrated autocorrelation time, steps; NaN when fixed
    std::vector<bool> tauWindowFound; // false: the chain was too short to find it
    double acceptance = 0.0;          // accepted / proposed moves after the burn-in
    int walkers = 0, steps = 0, burn = 0, thin = 0;
    long samples = 0;      // kept: walkers * number of kept steps
    long evaluations = 0;  // calls of the error function, the one at the medians included
    double bestChi2 = 0.0; // the lowest chi^2 of the kept samples
    int residuals = 0;     // n, 0 when the error function returns a number
    // One row per kept sample, in step then walker order: the step (burn + thin,
    // burn + 2 thin, ...), the walker (1 ... walkers), the m values, chi^2.
    std::vector<double> rows;
    // "" or why the intervals may not be reliable: the chain after the
    // burn-in is shorter than 50 autocorrelation times of some variable, or
    // no window was found for one.
    std::string warning;
    std::string message; // why the sampler did not run ("" when it ran)
};

// Samples the posterior of the free variables, exp(-chi^2 / 2) with chi^2
// from fit.anyError (a number is chi^2 itself; residuals are summed in
// squares) times a uniform prior within their bounds, with the ensemble
// sampler (fit/EnsembleSampler.h) from walkers drawn around the latest fit's
// result (fit.lastValues, spread by its errors) or, without one, around the
// variables' values (spread by their steps; by 1e-3 |value|, or 1e-3 at 0,
// when the step is 0).  Then one more call at the medians, so that the
// caller's model shows them; the variables keep their values.
CMcmcResult SampleWithMcmc(CCallableFit& fit, const CMcmcOptions& options,
                           const CFitObserver& observer = {});

// ---- reports ----------------------------------------------------------------------

// The Levenberg-Marquardt report of a result (method LevenbergMarquardt): a
// line of 47 '=', " Levenberg Marquardt report", the initial and final
// chi^2 (as "||e||_2"), " final reason %i", " func eval: %i", " jac eval:  %i",
// one line per variable: "  var %i: %f +-%f" (fixed: "  var %i: %f fixed";
// at a bound: "  var %i: %f at bound"), followed by two blanks and the name
// for a named variable; " chi2: %g", " reduced chi2: %g (%d residuals, %d
// variables)" (free variables; ", %d fixed" before the parenthesis closes
// when some are fixed); with a profile one line
// "  var %i range: %f to %f (chi2 + %g)" per profiled variable (again with
// the name); and the line of '=' again.  NaN prints as "nan".
std::string FormatLmReport(const CFitResult& result);

// The report of a differential evolution: the line of '=',
// " Differential evolution report", " generations: %d", " func eval: %ld",
// " reason: %s", one line "  var %i: %f" per variable (with " fixed" for a
// fixed one, and two blanks and the name for a named one), " chi2: %g",
// " reduced chi2: %g" and the line of '=' again.
std::string FormatDeReport(const CFitResult& result);

// The sampler's report: the line of '=', " MCMC report",
// " walkers: %d, steps: %d, burn: %d, thin: %d", " func eval: %ld",
// " acceptance: %.3f", one line per variable
// "  var %i: %f -%f +%f (tau %.1f)" (the median and its distances to the
// lower and upper quantiles; fixed: "  var %i: %f fixed"), with the name
// as above, and the line of '=' again.
std::string FormatMcmcReport(const CMcmcResult& result);

} // namespace tessarin
