/*
 * Implements the transforms whose formulas the header gives. MakeBoundTransform settles the kind
 * once, and the other four functions switch on that kind alone, so the transform it returns is all
 * they need. Within the bounds, ToInternal and ToExternal are inverses, and ExternalDerivative is
 * the slope of ToExternal.
 */
#include "fit/BoundTransform.h"

#include <algorithm>
#include <cmath>

namespace tessarin {

namespace {

constexpr double kNoBound = 1e10; // bounds at or beyond this magnitude do not count

bool Applies(double bound) {
    return std::isfinite(bound) && std::fabs(bound) < kNoBound;
}

} // namespace

CBoundTransform MakeBoundTransform(double lower, double upper) {
    CBoundTransform t;
    // A NaN bound also fails this test, so a NaN or reversed pair returns kind None with lower and
    // upper left at 0.
    if (!(lower < upper)) return t;
    const bool hasLower = Applies(lower), hasUpper = Applies(upper);
    // Both bounds are stored even when only one applies (an upper of 1e10 is kept with kind
    // Lower); the functions below read only the bounds the kind names.
    t.lower = lower;
    t.upper = upper;
    if (hasLower && hasUpper)
        t.kind = BoundKind::Both;
    else if (hasLower)
        t.kind = BoundKind::Lower;
    else if (hasUpper)
        t.kind = BoundKind::Upper;
    return t;
}

bool WithinBounds(const CBoundTransform& t, double x) {
    switch (t.kind) {
    case BoundKind::None:
        return true;
    case BoundKind::Lower:
        return x >= t.lower;
    case BoundKind::Upper:
        return x <= t.upper;
    case BoundKind::Both:
        return x >= t.lower && x <= t.upper;
    }
    return true;
}

double ToInternal(const CBoundTransform& t, double x) {
    switch (t.kind) {
    case BoundKind::None:
        return x;
    case BoundKind::Lower: {
        const double s = x - t.lower + 1.0;
        // The max handles x at or below the lower bound, where s <= 1: u is then 0, and ToExternal
        // maps 0 back to exactly the bound.
        return std::sqrt(std::max(s * s - 1.0, 0.0));
    }
    case BoundKind::Upper: {
        const double s = t.upper - x + 1.0;
        return std::sqrt(std::max(s * s - 1.0, 0.0));
    }
    case BoundKind::Both: {
        const double s = 2.0 * (x - t.lower) / (t.upper - t.lower) - 1.0;
        // Clamping s keeps asin defined for x a little outside the bounds. With a = 0, b = 4 and x
        // = 3: s = 0.5, u = asin 0.5 ≈ 0.5236, and 4 (0.5 + 1) / 2 maps back to 3.
        return std::asin(std::min(std::max(s, -1.0), 1.0));
    }
    }
    return x;
}

double ToExternal(const CBoundTransform& t, double u) {
    double x = u;
    switch (t.kind) {
    case BoundKind::None:
        return u;
    case BoundKind::Lower:
        x = t.lower - 1.0 + std::sqrt(u * u + 1.0);
        break;
    case BoundKind::Upper:
        x = t.upper + 1.0 - std::sqrt(u * u + 1.0);
        break;
    case BoundKind::Both:
        x = t.lower + (t.upper - t.lower) * (std::sin(u) + 1.0) / 2.0;
        break;
    }
    // The kind decides which clamps apply; a Lower kind's unused upper is never read here.
    if (t.kind != BoundKind::Upper) x = std::max(x, t.lower);
    if (t.kind != BoundKind::Lower) x = std::min(x, t.upper);
    return x;
}

double ExternalDerivative(const CBoundTransform& t, double u) {
    switch (t.kind) {
    case BoundKind::None:
        return 1.0;
    case BoundKind::Lower:
        return u / std::sqrt(u * u + 1.0);
    case BoundKind::Upper:
        return -u / std::sqrt(u * u + 1.0);
    case BoundKind::Both:
        return (t.upper - t.lower) * std::cos(u) / 2.0;
    }
    return 1.0;
}

} // namespace tessarin
