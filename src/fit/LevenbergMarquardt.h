// Least-squares fit by the Levenberg-Marquardt method (GSL's trust-region
// nonlinear least squares), with a finite-difference Jacobian and no bounds,
// and the report that vovu.fit.LM prints.
#pragma once

#include "base/CVector.h"

#include <cstdio>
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
    double initialSumOfSquares = 0.0; // |f|^2 at the start values
    double finalSumOfSquares = 0.0;   // |f|^2 at the fitted values
    int reason = kLmNotRun;           // an LmReason
    int functionEvaluations = 0;      // every call of the residual function
    int jacobianEvaluations = 0;      // every finite-difference Jacobian
    CVector<double> params;           // the fitted values (the start values if not run)
    CVector<double> standardErrors;   // sqrt of the covariance diagonal
    CVector<double> covariance;       // m x m, row-major; NaN where it cannot be computed
    int residuals = 0;                // n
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
// run: a message goes to standard error, the residual function is never
// called, and the result holds the start values, NaN sums and errors and
// reason 0.  GSL's abort-on-error handler is switched off, and OpenBLAS,
// where GSL's linear algebra runs, is set to one thread
// (UseOneLibraryThread), so the result's last bits do not depend on the
// core count.
CLmResult FitLevenbergMarquardt(const ResidualFunction& residuals, const CVector<double>& start,
                                int n, int itmax);

// What the report adds to the fit's own numbers.
struct CLmReportNotes {
    std::vector<std::string> names; // per variable; "" (or missing) for none
    double profileRise = 0.0;       // > 0: print the profile ranges below
    std::vector<double> profileLower, profileUpper;
};

// Writes the report: a line of 47 '=', " Levenberg Marquardt report", the
// initial and final |f|^2 (as "||e||_2"), the reason, the evaluation counts,
// one line "  var %i: %f +-%f" per variable (followed by two blanks and the
// name for a named variable), " chi2: %g" (the final |f|^2) and
// " reduced chi2: %g (%d residuals, %d variables)", with a profile one line
// "  var %i range: %f to %f (chi2 + %g)" per variable (again with the name),
// and the line of '=' again.  NaN values print as "nan".
void PrintLmReport(std::FILE* out, const CLmResult& result, const CLmReportNotes& notes = {});

// The short text of an LmReason for scripts: "not run", "small gradient",
// "small step", "iteration limit", "singular", "no reduction",
// "small residual", "not finite".
const char* LmReasonText(int reason);

} // namespace tessarin
