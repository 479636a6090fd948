// Bounds for an unbounded minimiser: each bounded variable x is written as a
// smooth function x(u) of an unbounded internal variable u, so that every u
// gives an x inside the bounds.
//
// - both bounds a < b:  x = a + (b - a) (sin u + 1) / 2,
//                       u = asin(2 (x - a) / (b - a) - 1),
//                       dx/du = (b - a) cos(u) / 2;
// - lower bound a only: x = a - 1 + sqrt(u^2 + 1),
//                       u = sqrt((x - a + 1)^2 - 1),
//                       dx/du = u / sqrt(u^2 + 1);
// - upper bound b only: x = b + 1 - sqrt(u^2 + 1),
//                       u = sqrt((b - x + 1)^2 - 1),
//                       dx/du = -u / sqrt(u^2 + 1);
// - no bound:           x = u (exactly: the fit of such a variable is the
//                       unbounded fit, bit for bit).
// x(u) reaches a bound only at isolated u (sin u = +-1, u = 0), where dx/du
// is 0: a variable whose best value lies on a bound has no covariance error.
//
// Errors in the user's coordinates: with C_u the covariance of u, the
// covariance of x is D C_u D, D = diag(dx/du) at the fitted u (first order,
// the same as the covariance computed from the Jacobian in x).
//
// Which bounds count: a bound applies when it is finite and below 1e10 in
// magnitude (+-1e10 is the fit variable's "no bound" default, and a sine
// stretched over 2e10 could not resolve a parameter of order 1), and only
// when lower < upper.  Bounds with lower >= upper (scripts long wrote
// 0, 0 for variables of the Levenberg-Marquardt fit, which ignored the
// bounds) leave the variable free.
#pragma once

namespace tessarin {

enum class BoundKind { None, Lower, Upper, Both };

struct CBoundTransform {
    BoundKind kind = BoundKind::None;
    double lower = 0.0; // the bounds that apply (meaningful for the kind)
    double upper = 0.0;
};

// The transform for a variable with these bounds (rules above).
CBoundTransform MakeBoundTransform(double lower, double upper);

// True when x lies within the bounds that apply (always for None).
bool WithinBounds(const CBoundTransform& t, double x);

// u for x (x within the bounds; for Lower and Upper u >= 0 is chosen).
double ToInternal(const CBoundTransform& t, double x);

// x(u), always within the bounds (a result of rounding is clamped onto them).
double ToExternal(const CBoundTransform& t, double u);

// dx/du at u (1 for None).
double ExternalDerivative(const CBoundTransform& t, double u);

} // namespace tessarin
