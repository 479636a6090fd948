// How the fits call a problem's error function: in the coordinates of its
// free variables (the fixed ones filled in), with the problem's stage set
// while they run, and with the kind of result checked from call to call.
#pragma once

#include "fit/CFit.h"

#include <vector>

namespace tessarin {

// Sets fit.stage for the lifetime of the object and restores the stage it
// found, also when an exception leaves the fit.
class CFitStageScope {
public:
    CFitStageScope(CFit& fit, FitStage stage) : m_fit(fit), m_previous(fit.stage) {
        fit.stage = stage;
    }
    ~CFitStageScope() { m_fit.stage = m_previous; }
    CFitStageScope(const CFitStageScope&) = delete;
    CFitStageScope& operator=(const CFitStageScope&) = delete;

private:
    CFit& m_fit;
    FitStage m_previous;
};

// The free variables of a problem as coordinates: free[i] is the variable of
// coordinate i; Full turns k coordinates into the m values the error
// function receives (the fixed variables at their values).
class CFreeCoordinates {
public:
    explicit CFreeCoordinates(const CFit& fit);

    int Count() const { return static_cast<int>(free.size()); }
    // The m values for the coordinates x (k of them); the returned reference
    // stays valid until the next call.
    const std::vector<double>& Full(const double* x);
    // The coordinates' entries of a per-variable list.
    std::vector<double> Pick(const std::vector<double>& perVariable) const;
    // A per-variable list of m entries: `fill` for the fixed ones and the
    // coordinates' values for the free ones.
    std::vector<double> Spread(const std::vector<double>& perCoordinate, double fill) const;
    std::vector<double> SpreadFixedAtValues(const std::vector<double>& perCoordinate) const;
    // An m x m matrix from a k x k one: `fill` in the rows and columns of the
    // fixed variables.
    std::vector<double> SpreadMatrix(const std::vector<double>& perCoordinate, double fill) const;

    std::vector<int> free;
    std::vector<double> values; // of all m variables when the object was made

private:
    std::vector<double> m_full;
};

// chi^2 from the error function in either form: a number is taken as it is,
// residuals are summed in squares.  Every call must return the same kind,
// and residuals the same count, as the first; otherwise CFitCallError
// ("the error function returned a number before and a table now",
// "returned array of error function must have size <n> but got <k>").
class CChiSquareCall {
public:
    explicit CChiSquareCall(CCallableFit& fit) : m_fit(fit) {}

    // chi^2 for the m values.
    double operator()(const std::vector<double>& values);

    bool Known() const { return m_count != kUnknown; }
    bool Number() const { return m_count == kNumber; }
    int Residuals() const { return m_count >= 0 ? m_count : 0; } // 0 for a number

private:
    static constexpr int kUnknown = -1, kNumber = -2;
    CCallableFit& m_fit;
    int m_count = kUnknown;
    std::vector<double> m_residuals;
};

// Whether a free variable's value lies at one of its bounds or within its
// step of one (finite bounds only; the simplex's and the evolution's bounds).
bool AtPlainBound(const CFitVariable& variable);

} // namespace tessarin
