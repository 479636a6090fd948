#include "script/api/FitApi.h"

#include "base/Limits.h"
#include "fit/CFit.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/Simplex.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Callbacks.h"
#include "script/ScriptContext.h"

#include <cstdio>
#include <string>

namespace {

// While it calls the error function, the simplex search writes into the
// variable list by position and keeps a simplex of fixed size; an error
// function that adds or removes variables, or starts another simplex search,
// would pull that state from under it (writes past the list).  Such calls are
// refused with a script error, which ends the program as an error of the
// error function.
void CheckNoSimplexRunning(lua_State* L) {
    if (Context(L).fit.simplexRunning)
        luaL_error(L, "the fit variables cannot change while vovu.fit.Iterate runs");
}

// A fit started from inside the error function of a running fit would call
// that error function again, which starts it again, until the C stack runs
// out: "cannot run vovu.fit.<name> during a fit".
void CheckNoFitRunning(lua_State* L, const char* name) {
    const CFit& fit = Context(L).fit;
    if (fit.lmRunning || fit.simplexRunning)
        luaL_error(L, "cannot run vovu.fit.%s during a fit", name);
}

// Sets one of the fit's running flags for the lifetime of the object, also
// when a script error leaves the fit.
class CFitRunning {
public:
    explicit CFitRunning(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFitRunning() { m_flag = false; }
    CFitRunning(const CFitRunning&) = delete;
    CFitRunning& operator=(const CFitRunning&) = delete;

private:
    bool& m_flag;
};

// vovu.fit.AddVariable(value, step, lower, upper): value and step finite;
// a bound may be infinite (no bound) but not NaN; at most
// limits::kMaxFitVariables variables.
int AddVariable(lua_State* L) {
    CFitVariable variable;
    variable.value = CheckFiniteNumber(L, 1, "AddVariable", "value");
    variable.step = CheckFiniteNumber(L, 2, "AddVariable", "step");
    variable.lower = CheckNotNaN(L, 3, "AddVariable", "lower");
    variable.upper = CheckNotNaN(L, 4, "AddVariable", "upper");
    CheckNoSimplexRunning(L);
    if (Context(L).fit.variables.size() >= limits::kMaxFitVariables)
        return luaL_error(L, "AddVariable: the fit already holds the limit of %d variables",
                          limits::kMaxFitVariables);
    Context(L).fit.variables.push_back(variable);
    return 0;
}

// vovu.fit.SetErrorFunction(fn): keeps the last argument (not type-checked).
// Called without an argument it unsets the function.
int SetErrorFunction(lua_State* L) {
    if (lua_gettop(L) == 0) lua_pushnil(L);
    InstallErrorFunction(Context(L).fit, L, StoreCallback(L));
    return 0;
}

// vovu.fit.Clear(): removes the variables; error function and simplex stay.
int Clear(lua_State* L) {
    CheckNoSimplexRunning(L);
    Context(L).fit.variables.clear();
    return 0;
}

// vovu.fit.LM(itmax, n): fits the variables (which keep their values) to the
// n residuals of the error function and prints the report on standard output.
//
// itmax (truncated; <= 0 makes no iteration) is within
// +-limits::kMaxFitIterations; n (truncated) 0 to
// limits::kMaxResiduals, and n times the number of variables (the Jacobian
// the fit keeps) at most limits::kMaxJacobianEntries: both are refused
// before the fit allocates anything.
int LM(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.LM");
    int itmax = CheckIntegerInRange(L, 1, "LM", "itmax", -limits::kMaxFitIterations,
                                    limits::kMaxFitIterations);
    int n = CheckIntegerInRange(L, 2, "LM", "n", 0, limits::kMaxResiduals);
    const CCallableFit& fit = Context(L).fit;
    CVector<double> start;
    for (const CFitVariable& variable : fit.variables)
        start.push_back(variable.value);
    int m = start.size();
    if (static_cast<double>(n) * m > limits::kMaxJacobianEntries) {
        const std::string rule = "at most " + ArgumentValueText(limits::kMaxJacobianEntries) +
                                 " divided by the number of variables (" + std::to_string(m) + ")";
        RaiseArgumentError(L, "LM", "n", rule.c_str(), n);
    }
    CCallableFit* problem = &Context(L).fit;
    ResidualFunction residuals = [problem, m, n](const double* params, double* values) {
        problem->vectorError(params, m, values, n);
    };
    CheckNoFitRunning(L, "LM");
    CFitRunning running(Context(L).fit.lmRunning);
    CLmResult result = FitLevenbergMarquardt(residuals, start, n, itmax);
    PrintLmReport(stdout, result);
    return 0;
}

// vovu.fit.Iterate(N): N simplex steps from the variables' current values;
// steps run while the step counter is below N (N <= 0 makes none), and N is
// at most limits::kMaxFitIterations.
int Iterate(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.Iterate");
    double steps = CheckFiniteNumber(L, 1, "Iterate", "N");
    if (steps > limits::kMaxFitIterations)
        RaiseArgumentError(L, "Iterate", "N",
                           ("at most " + std::to_string(limits::kMaxFitIterations)).c_str(), steps);
    if (Context(L).fit.lmRunning) CheckNoFitRunning(L, "Iterate");
    CheckNoSimplexRunning(L);
    CFitRunning running(Context(L).fit.simplexRunning);
    SimplexIterate(Context(L).fit, steps);
    return 0;
}

} // namespace

void InstallErrorFunction(CCallableFit& fit, lua_State* caller, int ref) {
    // The calls run on the main thread of the interpreter, whichever
    // coroutine installed the function.
    lua_State* L = Context(caller).lua;
    fit.scalarError = [L, ref](const double* params, int m) {
        return CallScalarErrorFunction(L, ref, params, m);
    };
    fit.vectorError = [L, ref](const double* params, int m, double* residuals, int n) {
        CallVectorErrorFunction(L, ref, params, m, residuals, n);
    };
}

void OpenFitApi(lua_State* L) {
    static const luaL_Reg fit[] = {{"AddVariable", AddVariable},
                                   {"SetErrorFunction", SetErrorFunction},
                                   {"LM", LM},
                                   {"Iterate", Iterate},
                                   {"Clear", Clear},
                                   {nullptr, nullptr}};
    AddApiFunctions(L, "fit", fit);
}
