// The fit problem: the fit variables, the error to be minimised and the state
// of the simplex search that works on them.
//
// `CFit` leaves the error to a derived class: `CCallableFit` calls the
// callables its owner installs (the script installs calls of its error
// function); tests derive their own with a plain C++ function.  Nothing in
// this folder knows of the interpreter, and this header needs nothing but
// the standard library.
//
// There is one fit problem per script run, in the run's context
// (script/ScriptContext.h), reset before each script.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessarin {

// One fit variable: its current value, the simplex step, the bounds, an
// optional name and whether it is held fixed.  The step is the simplex's
// first move in this coordinate, the spread of the sampler's start and the
// distance from a bound within which a result counts as "at the bound"
// (fit/Fitting.h).  Every minimiser keeps to the bounds, each in its own way
// (see its header).  A fixed variable keeps its value: no minimiser moves
// it, the sampler does not sample it, and it has no error.
struct CFitVariable {
    double value = 0.0; // current value; the start value given by the script
    double step = 0.0;  // initial simplex step in this coordinate
    double upper = 1e10;
    double lower = -1e10;
    std::string name;   // "" for none; else unique among the fit's variables
    bool fixed = false; // held at value by every fit
};

// Which fit is running on a problem (fit/Fitting.h sets it while it runs).
enum class FitStage { None, Simplex, LevenbergMarquardt, DifferentialEvolution, Sampler };

class CFit {
public:
    CFit() = default;
    CFit(const CFit&) = default;
    CFit& operator=(const CFit&) = default;
    virtual ~CFit() = default;

    // The error for the value fields of `variables` (the fit's own list).
    virtual double Evaluate(const std::vector<CFitVariable>& variables) = 0;

    std::vector<CFitVariable> variables; // in the order they were added

    // Simplex state (Simplex.h) over the k free (not fixed) variables, in
    // their order, when it was built.
    std::vector<double> params;                // the current point, k coordinates
    double lastError = 0.0;                    // error of the latest simplex evaluation
    std::vector<std::vector<double>> vertices; // k + 1 points of k coordinates
    std::vector<double> vertexErrors;          // the error at each vertex
    std::vector<double> sums;                  // per coordinate, the sum over the vertices
    bool restart = true;                       // the next step builds a new simplex
    long evaluations = 0;                      // calls of Evaluate by the simplex search

    FitStage stage = FitStage::None; // the fit that runs now (its error function may not
                                     // change the variables or start another fit)

    // The values and standard errors of the latest fit's result (m each, the
    // errors NaN where unknown); empty when there is none for the current
    // variable list.  The sampler starts around them.
    std::vector<double> lastValues, lastErrors;
};

// The indices of the variables that are not fixed, in order.
std::vector<int> FreeVariables(const std::vector<CFitVariable>& variables);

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
// form for the differential evolution and the sampler.  The ones a fit uses
// must be installed before it runs; whatever they throw propagates.
class CCallableFit : public CFit {
public:
    // scalarError with the variables' values.
    double Evaluate(const std::vector<CFitVariable>& variables) override;

    ScalarErrorFunction scalarError;
    VectorErrorFunction vectorError;
    AnyErrorFunction anyError;

    // Installs all three from one function of n residuals (n >= 0): the
    // scalar form is their sum of squares, the other two are the residuals.
    void SetResiduals(const VectorErrorFunction& residuals, int n);
};

} // namespace tessarin
