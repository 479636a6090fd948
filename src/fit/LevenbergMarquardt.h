// Least-squares fit by the Levenberg-Marquardt method (GSL's trust-region
// nonlinear least squares), with a finite-difference Jacobian and no bounds.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessarin {

// Writes the n residuals for the m parameters: residuals(params, out) with
// params[0 .. m-1] and out[0 .. n-1].  It may raise a script error (a C++
// exception); the fit's GSL resources are then freed on the way out.
using ResidualFunction = std::function<void(const double* params, double* residuals)>;

// Why the fit stopped.  The numbering follows the codes users of classic
// Levenberg-Marquardt drivers know; 0 marks a fit that did not run.
enum LmReason {
    kLmNotRun = 0,
    kLmSmallGradient = 1,  // the scaled gradient J^T f is below 1e-17
    kLmSmallStep = 2,      // |dx_i| <= 1e-17 * (|x_i| + 1e-17) for every i
    kLmIterationLimit = 3, // itmax iterations done
    kLmSingular = 4,       // a step could not be computed (GSL returned an error)
    kLmNoReduction = 5,    // no step reduced the residuals (GSL_ENOPROG)
    kLmSmallResidual = 6,  // |f|^2 <= 1e-17
    kLmNonFinite = 7,      // a residual is not finite
};

struct CLmResult {
    double initialSumOfSquares = 0.0;   // |f|^2 at the start values
    double finalSumOfSquares = 0.0;     // |f|^2 at the fitted values
    int reason = kLmNotRun;             // an LmReason
    int functionEvaluations = 0;        // every call of the residual function
    int jacobianEvaluations = 0;        // every finite-difference Jacobian
    std::vector<double> params;         // the fitted values (the start values if not run)
    std::vector<double> standardErrors; // sqrt of the covariance diagonal
    std::vector<double> covariance;     // m x m, row-major; NaN where it cannot be computed
    int residuals = 0;                  // n
    std::string message;                // why the fit did not run ("" when it ran)
    // Per variable, the bounded fit only (fit/BoundedFit.h): it ended at a
    // bound; empty otherwise.
    std::vector<bool> atBound;
};

// One accepted step of the fit.
struct CLmIteration {
    int iteration = 0;            // 1, 2, ...
    int evaluations = 0;          // calls of the residual function so far
    double sumOfSquares = 0.0;    // |f|^2 at the new point
    std::vector<double> previous; // the point before the step
    std::vector<double> params;   // the point after it
};

// What a caller may add to the fit: a call after every accepted step, and
// the choice of the variables the covariance describes.
struct CLmHooks {
    std::function<void(const CLmIteration&)> onIteration;
    // Called once with the fitted point: true for each variable the
    // covariance keeps.  The covariance is then that of the kept variables
    // with the others held at their values, (J_k^T J_k)^-1 |f|^2 / (n - m)
    // with J_k the Jacobian's kept columns, and NaN in the rows and columns
    // of the others.  Unset: all are kept.
    std::function<std::vector<bool>(const std::vector<double>& params)> covarianceVariables;
};

// Minimises |f(p)|^2 over p, starting from `start` (m values), for a
// residual function of n residuals; at most itmax iterations (accepted
// steps; itmax <= 0 makes none).
//
// GSL's trust-region method with the Levenberg-Marquardt step, its default
// damping update, Moré scaling and QR solver.  The Jacobian is taken by
// forward differences with the step 1e-6 * |p_j| (1e-6 where p_j = 0), m calls
// of the residual function each.  The fit stops at the first of: a non-finite
// residual sum (7), |f|^2 <= 1e-17 (6, also tested before the first
// iteration), a failed step (GSL_ENOPROG: 5, any other GSL error: 4), a small
// step (2) or a small gradient (1) by GSL's convergence test
// (gsl_multifit_nlinear_test with xtol = gtol = 1e-17), the iteration limit (3).
//
// The covariance of the fitted values is (J^T J)^-1 * |f|^2 / (n - m) with J
// the Jacobian at the fitted values; the standard errors are the square roots
// of its diagonal.  They are NaN for a variable on which the residuals do not
// depend (singular J^T J), and all NaN when n = m (no residual variance).
// The covariance is NaN throughout in those cases and when the fit did not
// run; a variable left out as dependent has zero rows and columns.
//
// A fit that stops because a step reached a point with a non-finite residual
// (7) returns the last point whose residuals were finite, with its |f|^2,
// and NaN errors and covariance: the model broke down beyond it.
//
// With no variables (m = 0) or fewer residuals than variables the fit is not
// run: the residual function is never called, and the result holds the
// start values, NaN sums and errors, reason 0 and the message "there are no
// fit variables" or "cannot fit <m> variables with <n> residuals".  GSL's
// abort-on-error handler is switched off, and OpenBLAS, where GSL's linear
// algebra runs, is set to one thread (UseOneLibraryThread), so the result's
// last bits do not depend on the core count.
CLmResult FitLevenbergMarquardt(const ResidualFunction& residuals, const std::vector<double>& start,
                                int n, int itmax, const CLmHooks& hooks = {});

// The short text of an LmReason for scripts: "not run", "small gradient",
// "small step", "iteration limit", "singular", "no reduction",
// "small residual", "not finite".
const char* LmReasonText(int reason);

} // namespace tessarin
