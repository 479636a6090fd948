#include "fit/FitApi.h"

#include "fit/CFit.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/Simplex.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Callbacks.h"
#include "script/ScriptContext.h"

#include <cstdio>

namespace {

// While it calls the error function, the simplex search writes into the
// variable list by position and keeps a simplex of fixed size; an error
// function that adds or removes variables, or starts another simplex search,
// would pull that state from under it (writes past the list).  Such calls are
// refused with a script error, which ends the program as an error of the
// error function.
void CheckNoSimplexRunning(lua_State* L) {
    if (g_script.fit.simplexRunning)
        luaL_error(L, "the fit variables cannot change while vovu.fit.Iterate runs");
}

// Marks the simplex search as running for the lifetime of the object, also
// when a script error leaves the search.
class CSimplexRunning {
public:
    explicit CSimplexRunning(CFit& fit) : m_fit(fit) { m_fit.simplexRunning = true; }
    ~CSimplexRunning() { m_fit.simplexRunning = false; }
    CSimplexRunning(const CSimplexRunning&) = delete;
    CSimplexRunning& operator=(const CSimplexRunning&) = delete;

private:
    CFit& m_fit;
};

// vovu.fit.AddVariable(value, step, lower, upper)
int AddVariable(lua_State* L) {
    CFitVariable variable;
    variable.value = luaL_checknumber(L, 1);
    variable.step = luaL_checknumber(L, 2);
    variable.lower = luaL_checknumber(L, 3);
    variable.upper = luaL_checknumber(L, 4);
    CheckNoSimplexRunning(L);
    g_script.fit.variables.push_back(variable);
    return 0;
}

// vovu.fit.SetErrorFunction(fn): keeps the last argument (not type-checked).
// Called without an argument it unsets the function.
int SetErrorFunction(lua_State* L) {
    if (lua_gettop(L) == 0) lua_pushnil(L);
    g_script.fit.errorFunction = StoreCallback(L);
    return 0;
}

// vovu.fit.Clear(): removes the variables; error function and simplex stay.
int Clear(lua_State* L) {
    CheckNoSimplexRunning(L);
    g_script.fit.variables.clear();
    return 0;
}

// vovu.fit.LM(itmax, n): fits the variables (which keep their values) to the
// n residuals of the error function and prints the report on standard output.
int LM(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.LM");
    int itmax = CheckTruncatedInt(L, 1);
    int n = CheckTruncatedInt(L, 2);
    const CLuaFit& fit = g_script.fit;
    CVector<double> start;
    for (const CFitVariable& variable : fit.variables)
        start.push_back(variable.value);
    int m = start.size();
    ResidualFunction residuals = [L, m, n](const double* params, double* values) {
        CallVectorErrorFunction(L, g_script.fit.errorFunction, params, m, values, n);
    };
    CLmResult result = FitLevenbergMarquardt(residuals, start, n, itmax);
    PrintLmReport(stdout, result);
    return 0;
}

// vovu.fit.Iterate(N): N simplex steps from the variables' current values.
int Iterate(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.Iterate");
    double steps = luaL_checknumber(L, 1);
    CheckNoSimplexRunning(L);
    CSimplexRunning running(g_script.fit);
    SimplexIterate(g_script.fit, steps);
    return 0;
}

} // namespace

void OpenFitApi(lua_State* L) {
    static const luaL_Reg fit[] = {{"AddVariable", AddVariable},
                                   {"SetErrorFunction", SetErrorFunction},
                                   {"LM", LM},
                                   {"Iterate", Iterate},
                                   {"Clear", Clear},
                                   {nullptr, nullptr}};
    AddApiFunctions(L, "fit", fit);
}
