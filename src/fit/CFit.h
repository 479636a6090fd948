// The fit problem: the fit variables, the error to be minimised and the state
// of the simplex search that works on them.
//
// `CFit` leaves the error to a derived class: `CCallableFit` calls the
// callables its owner installs (the script installs calls of its error
// function); tests derive their own with a plain C++ function.  Nothing in
// this folder knows of the interpreter.
//
// There is one fit problem per run, in the run's context
// (script/ScriptContext.h), reset before each script.
#pragma once

#include "base/CVector.h"

#include <functional>
#include <string>
#include <vector>

namespace tessarin {

// One fit variable: its current value, the simplex step, the bounds and an
// optional name.  The step matters only to the simplex search; every
// minimiser keeps to the bounds (each in its own way: see its header).
struct CFitVariable {
    double value = 0.0; // current value; the start value given by the script
    double step = 0.0;  // initial simplex step in this coordinate
    double upper = 1e10;
    double lower = -1e10;
    std::string name; // "" for none; else unique among the fit's variables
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
    bool lmRunning = false;            // a Levenberg-Marquardt fit is under way (FitApi.cpp)
    bool deRunning = false;            // a differential evolution is under way (FitApi.cpp)
    long evaluations = 0;              // calls of Evaluate by the simplex search (Simplex.h)
};

// The error for the m parameters (the variables' values, in list order).
using ScalarErrorFunction = std::function<double(const double* params, int m)>;
// The n residuals for the m parameters, written to residuals[0 .. n-1].
using VectorErrorFunction =
    std::function<void(const double* params, int m, double* residuals, int n)>;

// The error in either form for the m parameters: true with the number in
// *number (residuals emptied), or false with the residuals in *residuals.
using AnyErrorFunction = std::function<bool(const double* params, int m, double* number,
                                            std::vector<double>* residuals)>;

// A fit problem whose error is a set of callables: the scalar form for the
// simplex search, the residual form for the Levenberg-Marquardt fit, either
// form for the differential evolution.  They must be installed before a fit
// runs; whatever they throw propagates.
class CCallableFit : public CFit {
public:
    // scalarError with the variables' values.
    double Evaluate(const CVector<CFitVariable>& variables) override;

    ScalarErrorFunction scalarError;
    VectorErrorFunction vectorError;
    AnyErrorFunction anyError;
};

} // namespace tessarin
