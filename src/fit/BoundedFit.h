// The Levenberg-Marquardt fit within the variables' bounds, and the chi^2
// profile of each variable around its result.
//
// Bounds by transformation (BoundTransform.h): the fit runs on unbounded
// internal variables u, the residual function always sees x(u) inside the
// bounds.  Results come back in the user's coordinates: the values x(u), the
// covariance D C_u D (D = diag dx/du at the fitted u), so the errors are
// those of the Jacobian in x.  A variable without bounds that apply is
// fitted exactly as by FitLevenbergMarquardt (when no variable has bounds
// that is what runs).  A variable that ends on a bound (|dx/du| at most 1e-4
// of its largest value: within about 5e-9 of a single bound, 2.5e-9 (b - a)
// of either of two) gets a NaN error and NaN covariance entries: there C_u
// is rounding noise, and the curvature at a bound says nothing of the range
// the data allow, which its profile does.
#pragma once

#include "fit/BoundTransform.h"
#include "fit/LevenbergMarquardt.h"

#include <vector>

namespace tessarin {

// The fit from `start` (m values, each within its transform's bounds: the
// caller refuses others; a value outside is taken to the nearest bound).
CLmResult FitLevenbergMarquardtBounded(const ResidualFunction& residuals,
                                       const CVector<double>& start,
                                       const std::vector<CBoundTransform>& bounds, int n,
                                       int itmax);

// The interval of each variable in which the profile chi^2 (the minimum of
// |f|^2 over the other variables, by FitLevenbergMarquardtBounded with itmax
// iterations) stays below the fit's chi^2 + rise (fit/Profile.h).
struct CProfileRanges {
    double rise = 0.0;
    // Per variable: the crossing; the bound when chi^2 stays below the rise
    // all the way to it; -inf (lower) or +inf (upper) when no crossing was
    // found within the search's steps; NaN when the profile could not run.
    std::vector<double> lower, upper;
    long evaluations = 0; // calls of the residual function
    // A point with a lower chi^2 than the fit's was met on the way: the fit
    // had not found the minimum.
    bool lowerMinimumFound = false;
    double lowerMinimum = 0.0;
};

// The ranges around the fitted `fit` (its params and finalSumOfSquares; a
// fit that did not run, or a non-finite chi^2, gives NaN ranges).  steps[k]
// is the first step away from the fitted value of variable k (> 0).
CProfileRanges ProfileBoundedFit(const ResidualFunction& residuals, const CLmResult& fit,
                                 const std::vector<CBoundTransform>& bounds,
                                 const std::vector<double>& steps, int n, int itmax, double rise);

} // namespace tessarin
