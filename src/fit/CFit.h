// The fit problem: the fit variables, the error to be minimised and the state
// of the simplex search that works on them.
//
// `CFit` leaves the error to a derived class: `CLuaFit` calls the script's
// error function; tests derive their own with a plain C++ function.  The
// minimisers (Simplex.h, LevenbergMarquardt.h) know nothing of Lua.
//
// There is one fit problem per run, `g_script.fit` (script/ScriptContext.h),
// reset to a freshly constructed `CLuaFit` before each script.
#pragma once

#include "base/CVector.h"
#include "script/Callbacks.h"

// One fit variable: its current value, the simplex step and the bounds.  The
// bounds and the step matter only to the simplex search.
struct CFitVariable {
    double value = 0.0; // current value; the start value given by the script
    double step = 0.0;  // initial simplex step in this coordinate
    double upper = 1e10;
    double lower = -1e10;
};

class CFit {
public:
    CFit() = default;
    CFit(const CFit&) = default;
    CFit& operator=(const CFit&) = default;
    virtual ~CFit() = default;

    // The error for the value fields of `variables` (the fit's own list).
    virtual double Evaluate(const CVector<CFitVariable>& variables) = 0;

    CVector<CFitVariable> variables; // in the order they were added

    // Simplex state (Simplex.h); m = variables.size() when it was built.
    CVector<double> params;            // the current point, m coordinates
    double lastError = 0.0;            // error of the latest simplex evaluation
    CVector<CVector<double>> vertices; // m + 1 points of m coordinates
    CVector<double> vertexErrors;      // the error at each vertex
    CVector<double> sums;              // per coordinate, the sum over the vertices
    bool restart = true;               // the next step builds a new simplex
    bool simplexRunning = false;       // a simplex search is under way (FitApi.cpp)
};

// The fit problem of a script: the error is the script's error function,
// called with the table {[0] = value0, [1] = value1, ...}.
class CLuaFit : public CFit {
public:
    // The scalar error-function call (script/Callbacks.h): the function's
    // single result must be a number.  A failing function ends the program
    // ("Error running lua function: %s"); a non-number raises a script error
    // through the running script function.  With no function set (reference
    // -1) the call fails like a call of nil.
    double Evaluate(const CVector<CFitVariable>& variables) override;

    int errorFunction = kNoCallback; // registry reference of the error function
};
