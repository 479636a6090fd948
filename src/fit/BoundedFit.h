// The Levenberg-Marquardt fit within the variables' bounds, and the chi^2
// profile of each variable around its result.
//
// Bounds by transformation (BoundTransform.h): the fit runs on unbounded
// internal variables u, the residual function always sees x(u) inside the
// bounds.  Results come back in the user's coordinates: the values x(u), the
// covariance D C_u D (D = diag dx/du at the fitted u), so the errors are
// those of the Jacobian in x.  A variable without bounds that apply is
// fitted exactly as by FitLevenbergMarquardt (when no variable has bounds
// that is what runs).
//
// Variables at a bound.  A variable that ends at a bound, or within its
// `nearBound` distance of one (the fit variable's step), or where |dx/du| is
// at most 1e-4 of its largest value (within about 5e-9 of a single bound,
// 2.5e-9 (b - a) of either of two), is "at the bound": it gets a NaN error
// and NaN covariance entries, and the covariance of the others is computed
// with it held where it is, from the Jacobian's other columns.  At a bound
// chi^2 need not be flat (the data may pull beyond it), dx/du is small or 0,
// and C_u in its direction is rounding noise that would leak into every
// correlated error; held, it leaves the others' errors those of the
// conditional fit, which do not depend on how close to the bound the fit
// happened to stop.  Its own range is what its profile shows.
#pragma once

#include "fit/BoundTransform.h"
#include "fit/FitResult.h"
#include "fit/LevenbergMarquardt.h"

#include <functional>
#include <vector>

namespace tessarin {

// What the bounded fit adds to a plain one: per variable the distance from a
// bound within which it counts as at the bound (empty: 0 for all), and a
// call after every accepted step with the points in the user's coordinates.
struct CBoundedLmHooks {
    std::vector<double> nearBound;
    std::function<void(const CLmIteration&)> onIteration;
};

// The fit from `start` (m values, each within its transform's bounds: the
// caller refuses others; a value outside is taken to the nearest bound).
// result.atBound says which variables ended at a bound (all false when no
// bound applies).
CLmResult FitLevenbergMarquardtBounded(const ResidualFunction& residuals,
                                       const std::vector<double>& start,
                                       const std::vector<CBoundTransform>& bounds, int n, int itmax,
                                       const CBoundedLmHooks& hooks = {});

// The interval of each chosen variable in which the profile chi^2 (the
// minimum of |f|^2 over the other variables, by FitLevenbergMarquardtBounded
// with itmax iterations) stays below the fit's chi^2 + rise
// (fit/Profile.h).  `profiled` says which variables (empty: all); the others
// get NaN ends.
CProfileRanges ProfileBoundedFit(const ResidualFunction& residuals, const CLmResult& fit,
                                 const std::vector<CBoundTransform>& bounds,
                                 const std::vector<double>& steps, int n, int itmax, double rise,
                                 const std::vector<bool>& profiled = {});

} // namespace tessarin
