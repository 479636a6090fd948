#include "script/api/FitApi.h"

#include "base/Limits.h"
#include "fit/BoundTransform.h"
#include "fit/BoundedFit.h"
#include "fit/CFit.h"
#include "fit/DifferentialEvolution.h"
#include "fit/FitResult.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/Simplex.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Callbacks.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tessarin::lua {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The name of the fit that runs, or null.
const char* RunningFit(const CFit& fit) {
    if (fit.simplexRunning) return "Iterate";
    if (fit.lmRunning) return "LM";
    if (fit.deRunning) return "DE";
    return nullptr;
}

// While a fit calls the error function, it keeps one coordinate per variable
// and names the parameters by position; the simplex (at every point) and DE
// (at the end) also write the variables by position.  An error function that
// adds or removes variables would pull that state from under it (writes past
// the list, names of other variables).  Such calls are
// refused with a script error, which ends the program as an error of the
// error function: "the fit variables cannot change while vovu.fit.<name> runs".
void CheckNoFitChanging(lua_State* L) {
    if (const char* running = RunningFit(Context(L).fit))
        luaL_error(L, "the fit variables cannot change while vovu.fit.%s runs", running);
}

// A fit started from inside the error function of a running fit would call
// that error function again, which starts it again, until the C stack runs
// out: "cannot run vovu.fit.<name> during a fit".
void CheckNoFitRunning(lua_State* L, const char* name) {
    if (RunningFit(Context(L).fit) != nullptr)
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

std::vector<std::string> VariableNames(const CFit& fit) {
    std::vector<std::string> names;
    for (const CFitVariable& variable : fit.variables)
        names.push_back(variable.name);
    return names;
}

// "variable <i>" or "variable <i> (<name>)", counted from 0 as in the report.
std::string VariableLabel(const CFit& fit, int i) {
    std::string label = "variable " + std::to_string(i);
    if (!fit.variables[i].name.empty()) label += " (" + fit.variables[i].name + ")";
    return label;
}

// A variable name: a Lua identifier that is no reserved word, so that
// p.name reads it, at most 64 characters.
bool IsVariableName(const char* text, size_t length) {
    static const char* const reserved[] = {
        "and",      "break",  "do",   "else", "elseif", "end",   "false", "for",
        "function", "goto",   "if",   "in",   "local",  "nil",   "not",   "or",
        "repeat",   "return", "then", "true", "until",  "while", nullptr};
    if (length == 0 || length > 64 || std::strlen(text) != length) return false;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(std::isalnum(c) || c == '_') || c > 127) return false;
    }
    for (const char* const* word = reserved; *word != nullptr; ++word)
        if (std::strcmp(*word, text) == 0) return false;
    return true;
}

// vovu.fit.AddVariable(value, step, lower, upper [, name]): value and step
// finite; a bound may be infinite (no bound) but not NaN; the name (nil or
// absent for none) a Lua identifier no other variable has; at most
// limits::kMaxFitVariables variables.
int AddVariable(lua_State* L) {
    CFitVariable variable;
    variable.value = CheckFiniteNumber(L, 1, "AddVariable", "value");
    variable.step = CheckFiniteNumber(L, 2, "AddVariable", "step");
    variable.lower = CheckNotNaN(L, 3, "AddVariable", "lower");
    variable.upper = CheckNotNaN(L, 4, "AddVariable", "upper");
    const CCallableFit& fit = Context(L).fit;
    if (!lua_isnoneornil(L, 5)) {
        if (lua_type(L, 5) != LUA_TSTRING) luaL_checktype(L, 5, LUA_TSTRING);
        size_t length = 0;
        const char* name = lua_tolstring(L, 5, &length);
        std::string shown = "'";
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            shown += std::isprint(c) ? std::string(1, name[i]) : "\\" + std::to_string(c);
        }
        shown += "'";
        if (!IsVariableName(name, length))
            RaiseArgumentError(L, "AddVariable", "name",
                               "a Lua name (letters, digits and _, not starting with a digit, "
                               "not a reserved word, at most 64 characters)",
                               shown);
        for (int i = 0; i < fit.variables.size(); ++i)
            if (fit.variables[i].name == name)
                RaiseArgumentError(
                    L, "AddVariable", "name",
                    ("a name no other variable has (variable " + std::to_string(i) + " has it)")
                        .c_str(),
                    shown);
        variable.name = name;
    }
    CheckNoFitChanging(L);
    if (fit.variables.size() >= limits::kMaxFitVariables)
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
    CheckNoFitChanging(L);
    Context(L).fit.variables.clear();
    return 0;
}

// ---- options tables --------------------------------------------------------

// The options table at argument arg (nil or absent: none), with the names it
// may hold; any other key is the bad-argument error "unknown option '<key>'".
bool CheckOptionsTable(lua_State* L, int arg, const char* const* known) {
    if (lua_isnoneornil(L, arg)) return false;
    if (lua_type(L, arg) != LUA_TTABLE)
        luaL_argerror(
            L, arg, lua_pushfstring(L, "table of options expected, got %s", luaL_typename(L, arg)));
    CheckKnownNames(L, arg, arg, "option", known);
    return true;
}

// Option `name` of the table at arg as a number with lower <= value <= upper
// (lowerOpen: lower < value), whole when `whole`; `fallback` when absent.
// Else "<function>: <name> must be <rule>, got <value>".
double OptionNumber(lua_State* L, int arg, const char* function, const char* name, double fallback,
                    double lower, double upper, bool lowerOpen, bool whole, const char* rule) {
    double value = fallback;
    if (lua_getfield(L, arg, name) != LUA_TNIL) {
        value = lua_tonumber(L, -1);
        const bool ok = lua_type(L, -1) == LUA_TNUMBER && std::isfinite(value) &&
                        (lowerOpen ? value > lower : value >= lower) && value <= upper &&
                        (!whole || value == std::floor(value));
        if (!ok) RaiseArgumentError(L, function, name, rule, ValueText(L, -1));
    }
    lua_pop(L, 1);
    return value;
}

bool OptionBoolean(lua_State* L, int arg, const char* function, const char* name, bool fallback) {
    bool value = fallback;
    const int type = lua_getfield(L, arg, name);
    if (type != LUA_TNIL) {
        if (type != LUA_TBOOLEAN)
            RaiseArgumentError(L, function, name, "true or false", ValueText(L, -1));
        value = lua_toboolean(L, -1) != 0;
    }
    lua_pop(L, 1);
    return value;
}

// profile = D: the rise of chi^2 that bounds the profile ranges (0: none).
double OptionProfile(lua_State* L, int arg, const char* function) {
    return OptionNumber(L, arg, function, "profile", 0.0, 0.0, 1e300, true, false,
                        "a finite number > 0 (the rise of chi2)");
}

// ---- results ----------------------------------------------------------------

// Pushes an array of values 1 ... m that also holds each named variable's
// value under its name.
void PushVariableArray(lua_State* L, const std::vector<double>& values,
                       const std::vector<std::string>& names) {
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        if (i < names.size() && !names[i].empty()) {
            lua_pushnumber(L, values[i]);
            lua_setfield(L, -2, names[i].c_str());
        }
    }
}

// Pushes the result table of a fit.
void PushFitResult(lua_State* L, const CFitResult& result, const std::vector<std::string>& names) {
    const int m = static_cast<int>(result.values.size());
    lua_createtable(L, 0, 12);
    PushVariableArray(L, result.values, names);
    lua_setfield(L, -2, "values");
    PushVariableArray(L, result.errors, names);
    lua_setfield(L, -2, "errors");
    const std::vector<double> correlation = CorrelationMatrix(result.covariance, m);
    lua_createtable(L, m, 0);
    for (int i = 0; i < m; ++i) {
        lua_createtable(L, m, 0);
        for (int j = 0; j < m; ++j) {
            lua_pushnumber(L, correlation[i * m + j]);
            lua_rawseti(L, -2, j + 1);
        }
        lua_rawseti(L, -2, i + 1);
    }
    lua_setfield(L, -2, "correlation");
    lua_pushnumber(L, result.chi2);
    lua_setfield(L, -2, "chi2");
    lua_pushnumber(L, result.reducedChi2);
    lua_setfield(L, -2, "reduced_chi2");
    lua_pushinteger(L, static_cast<lua_Integer>(result.evaluations));
    lua_setfield(L, -2, "evaluations");
    lua_pushstring(L, result.reason.c_str());
    lua_setfield(L, -2, "reason");
    if (result.profiled) {
        lua_createtable(L, 0, 4);
        lua_pushnumber(L, result.profile.rise);
        lua_setfield(L, -2, "rise");
        PushVariableArray(L, result.profile.lower, names);
        lua_setfield(L, -2, "lower");
        PushVariableArray(L, result.profile.upper, names);
        lua_setfield(L, -2, "upper");
        if (result.profile.lowerMinimumFound) {
            lua_pushnumber(L, result.profile.lowerMinimum);
            lua_setfield(L, -2, "lower_minimum");
        }
        lua_setfield(L, -2, "profile");
    }
    if (result.evolution) {
        lua_pushinteger(L, result.generations);
        lua_setfield(L, -2, "generations");
        lua_pushboolean(L, result.polished);
        lua_setfield(L, -2, "polished");
        if (!result.polishReason.empty()) {
            lua_pushstring(L, result.polishReason.c_str());
            lua_setfield(L, -2, "polish_reason");
        }
    }
}

// ---- Levenberg-Marquardt ------------------------------------------------------

std::vector<CBoundTransform> Transforms(const CFit& fit) {
    std::vector<CBoundTransform> transforms;
    for (const CFitVariable& variable : fit.variables)
        transforms.push_back(MakeBoundTransform(variable.lower, variable.upper));
    return transforms;
}

// Refuses a start value outside the bounds that apply to the fit:
// "<function>: the start value of variable <i> (<name>) must be within its
// bounds <lower> to <upper>, got <value>".
void CheckStartWithinBounds(lua_State* L, const char* function, const CFit& fit,
                            const std::vector<CBoundTransform>& transforms) {
    for (int i = 0; i < fit.variables.size(); ++i) {
        const double value = fit.variables[i].value;
        if (WithinBounds(transforms[i], value)) continue;
        const CBoundTransform& t = transforms[i];
        const std::string rule =
            "within its bounds " +
            (t.kind == BoundKind::Upper ? std::string("-inf") : ArgumentValueText(t.lower)) +
            " to " + (t.kind == BoundKind::Lower ? std::string("inf") : ArgumentValueText(t.upper));
        const std::string what = "the start value of " + VariableLabel(fit, i);
        RaiseArgumentError(L, function, what.c_str(), rule.c_str(), value);
    }
}

// The first step of the profile of each variable: its standard error when
// that is a positive number, else its simplex step, else 1e-3 |value| (1e-3
// at 0).
std::vector<double> ProfileSteps(const CFit& fit, const CLmResult& lm) {
    std::vector<double> steps;
    for (int i = 0; i < fit.variables.size(); ++i) {
        const double error = lm.standardErrors[i];
        const double step = std::fabs(fit.variables[i].step);
        const double value = std::fabs(lm.params[i]);
        steps.push_back(error > 0.0 && std::isfinite(error) ? error
                        : step > 0.0                        ? step
                        : value > 0.0                       ? 1e-3 * value
                                                            : 1e-3);
    }
    return steps;
}

// The fit from the variables' values (already checked), the profile when
// rise > 0, then one more call of the error function at the fitted values,
// so that the model shows the fit.  The variables are not changed.  Fills
// result with the fit's numbers and returns the LM result for the report.
// Not run (no variables, n < m): no call.
CLmResult RunBoundedLm(lua_State* L, int itmax, int n, double rise, CFitResult& result) {
    CCallableFit* problem = &Context(L).fit;
    const int m = problem->variables.size();
    CVector<double> start;
    for (const CFitVariable& variable : problem->variables)
        start.push_back(variable.value);
    const std::vector<CBoundTransform> transforms = Transforms(*problem);
    ResidualFunction residuals = [problem, m, n](const double* params, double* values) {
        problem->vectorError(params, m, values, n);
    };
    const CLmResult lm = FitLevenbergMarquardtBounded(residuals, start, transforms, n, itmax);
    result.values.assign(lm.params.data(), lm.params.data() + m);
    result.errors.assign(lm.standardErrors.data(), lm.standardErrors.data() + m);
    result.covariance.assign(lm.covariance.data(), lm.covariance.data() + m * m);
    result.chi2 = lm.finalSumOfSquares;
    result.reducedChi2 = n > m ? lm.finalSumOfSquares / (n - m) : kNaN;
    result.evaluations += lm.functionEvaluations;
    result.reason = LmReasonText(lm.reason);
    if (lm.reason == kLmNotRun) return lm;
    if (rise > 0.0) {
        result.profiled = true;
        result.profile = ProfileBoundedFit(residuals, lm, transforms, ProfileSteps(*problem, lm), n,
                                           itmax, rise);
        result.evaluations += result.profile.evaluations;
    }
    CVector<double> final;
    final.assign(n, 0.0);
    problem->vectorError(lm.params.data(), m, final.data(), n);
    ++result.evaluations;
    return lm;
}

void PrintLm(const CLmResult& lm, const CFitResult& result, const std::vector<std::string>& names) {
    CLmReportNotes notes;
    notes.names = names;
    if (result.profiled) {
        notes.profileRise = result.profile.rise;
        notes.profileLower = result.profile.lower;
        notes.profileUpper = result.profile.upper;
    }
    PrintLmReport(stdout, lm, notes);
    std::fflush(stdout);
}

void WarnLowerMinimum(const char* function, const CFitResult& result) {
    if (result.profiled && result.profile.lowerMinimumFound)
        std::fprintf(stderr,
                     "%s: the profile met chi2 = %g, below the fit's %g: the fit has not "
                     "reached the minimum\n",
                     function, result.profile.lowerMinimum, result.chi2);
}

// vovu.fit.LM(itmax, n [, options]): fits the variables within their bounds
// to the n residuals of the error function, prints the report on standard
// output and returns the result table.  The error function's last call is
// at the fitted values (the model shows the fit), while the variables keep
// their start values: a following fit starts where this one did.  Options:
// profile = D, quiet = true.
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
    static const char* const known[] = {"profile", "quiet", nullptr};
    double rise = 0.0;
    bool quiet = false;
    if (CheckOptionsTable(L, 3, known)) {
        rise = OptionProfile(L, 3, "LM");
        quiet = OptionBoolean(L, 3, "LM", "quiet", false);
    }
    const CCallableFit& fit = Context(L).fit;
    int m = fit.variables.size();
    if (static_cast<double>(n) * m > limits::kMaxJacobianEntries) {
        const std::string rule = "at most " + ArgumentValueText(limits::kMaxJacobianEntries) +
                                 " divided by the number of variables (" + std::to_string(m) + ")";
        RaiseArgumentError(L, "LM", "n", rule.c_str(), n);
    }
    CheckNoFitRunning(L, "LM");
    CheckStartWithinBounds(L, "LM", fit, Transforms(fit));
    const std::vector<std::string> names = VariableNames(fit);
    CFitRunning running(Context(L).fit.lmRunning);
    CFitResult result;
    const CLmResult lm = RunBoundedLm(L, itmax, n, rise, result);
    if (!quiet) PrintLm(lm, result, names);
    WarnLowerMinimum("LM", result);
    PushFitResult(L, result, names);
    return 1;
}

// vovu.fit.Iterate(N): N simplex steps from the variables' current values;
// steps run while the step counter is below N (N <= 0 makes none), and N is
// at most limits::kMaxFitIterations.  Returns the result table: the values
// where the simplex left the variables, chi2 the error there, no errors.
int Iterate(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.Iterate");
    double steps = CheckFiniteNumber(L, 1, "Iterate", "N");
    if (steps > limits::kMaxFitIterations)
        RaiseArgumentError(L, "Iterate", "N",
                           ("at most " + std::to_string(limits::kMaxFitIterations)).c_str(), steps);
    if (Context(L).fit.lmRunning || Context(L).fit.deRunning) CheckNoFitRunning(L, "Iterate");
    CheckNoFitChanging(L);
    CCallableFit& fit = Context(L).fit;
    {
        CFitRunning running(fit.simplexRunning);
        fit.evaluations = 0;
        SimplexIterate(fit, steps);
    }
    const int m = fit.variables.size();
    CFitResult result;
    for (const CFitVariable& variable : fit.variables)
        result.values.push_back(variable.value);
    result.errors.assign(m, kNaN);
    result.covariance.assign(static_cast<size_t>(m) * m, kNaN);
    result.evaluations = fit.evaluations;
    result.chi2 = fit.evaluations > 0 ? fit.lastError : kNaN;
    result.reducedChi2 = kNaN;
    result.reason = "step limit";
    PushFitResult(L, result, VariableNames(fit));
    return 1;
}

// ---- differential evolution -----------------------------------------------------

struct CDeOptions {
    CDeSettings settings;
    bool polish = true;
    int itmax = 100; // of the polish
    double rise = 0.0;
    bool quiet = false;
};

// The options table of DE at argument 1.
CDeOptions CheckDeOptions(lua_State* L) {
    static const char* const known[] = {"population",
                                        "generations",
                                        "mutation",
                                        "crossover",
                                        "seed",
                                        "tolerance",
                                        "absolute_tolerance",
                                        "strategy",
                                        "polish",
                                        "itmax",
                                        "profile",
                                        "quiet",
                                        nullptr};
    CDeOptions options;
    if (!CheckOptionsTable(L, 1, known)) return options;
    CDeSettings& s = options.settings;
    s.populationSize =
        static_cast<int>(OptionNumber(L, 1, "DE", "population", 0, 0, 1000000, false, true,
                                      "a whole number from 4 to 1000000, or 0 for max(15, 10 m)"));
    if (s.populationSize > 0 && s.populationSize < 4)
        RaiseArgumentError(L, "DE", "population",
                           "a whole number from 4 to 1000000, or 0 for max(15, 10 m)",
                           s.populationSize);
    s.generations = static_cast<int>(OptionNumber(L, 1, "DE", "generations", s.generations, 0,
                                                  limits::kMaxFitIterations, false, true,
                                                  "a whole number from 0 to 1000000000"));
    s.mutation = OptionNumber(L, 1, "DE", "mutation", s.mutation, 0.0, 2.0, true, false,
                              "a number > 0 and at most 2");
    s.crossover = OptionNumber(L, 1, "DE", "crossover", s.crossover, 0.0, 1.0, false, false,
                               "a number from 0 to 1");
    s.seed =
        static_cast<std::uint64_t>(OptionNumber(L, 1, "DE", "seed", 1.0, 0.0, 9007199254740992.0,
                                                false, true, "a whole number from 0 to 2^53"));
    s.tolerance = OptionNumber(L, 1, "DE", "tolerance", s.tolerance, 0.0, 1e300, false, false,
                               "a finite number >= 0");
    s.absoluteTolerance = OptionNumber(L, 1, "DE", "absolute_tolerance", s.absoluteTolerance, 0.0,
                                       1e300, false, false, "a finite number >= 0");
    if (lua_getfield(L, 1, "strategy") != LUA_TNIL) {
        const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        if (std::strcmp(text, "rand1bin") == 0)
            s.strategy = DeStrategy::Rand1Bin;
        else if (std::strcmp(text, "best1bin") == 0)
            s.strategy = DeStrategy::Best1Bin;
        else
            RaiseArgumentError(L, "DE", "strategy", "\"rand1bin\" or \"best1bin\"",
                               ValueText(L, -1));
    }
    lua_pop(L, 1);
    options.polish = OptionBoolean(L, 1, "DE", "polish", true);
    options.itmax = static_cast<int>(OptionNumber(L, 1, "DE", "itmax", options.itmax, 0,
                                                  limits::kMaxFitIterations, false, false,
                                                  "a finite number from 0 to 1000000000"));
    options.rise = OptionProfile(L, 1, "DE");
    if (options.rise > 0.0 && !options.polish)
        luaL_argerror(L, 1, "option 'profile' needs the polish (polish = false given)");
    options.quiet = OptionBoolean(L, 1, "DE", "quiet", false);
    return options;
}

// Refuses variables without two finite bounds lower < upper whose distance
// is a finite number too (the population is drawn as lower + u (upper -
// lower); -1e308 to 1e308 would draw infinities and NaN):
// "DE: the bounds of variable <i> (<name>) must be finite with lower < upper
// and upper - lower finite, got <lower> to <upper>".
void CheckDeBounds(lua_State* L, const CFit& fit) {
    for (int i = 0; i < fit.variables.size(); ++i) {
        const CFitVariable& v = fit.variables[i];
        if (DeBoundsUsable(v.lower, v.upper) && v.lower < v.upper) continue;
        const std::string what = "the bounds of " + VariableLabel(fit, i);
        RaiseArgumentError(L, "DE", what.c_str(),
                           "finite with lower < upper and upper - lower finite",
                           ArgumentValueText(v.lower) + " to " + ArgumentValueText(v.upper));
    }
}

// vovu.fit.DE([options]): differential evolution over the bounded variables
// (fit/DifferentialEvolution.h), from a population whose first member is the
// variables' values (clamped into the bounds), minimising the number the
// error function returns or the sum of squares of the residuals it returns
// (the same kind and count at every call).  Then, by default, the
// Levenberg-Marquardt fit from the best member (residuals only), the
// profile when asked, one more call at the result, which the variables take,
// and the result table.  Progress lines on standard error and the report on
// standard output unless quiet.
int DE(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.DE");
    const CDeOptions options = CheckDeOptions(L);
    CheckNoFitRunning(L, "DE");
    CCallableFit* problem = &Context(L).fit;
    CheckDeBounds(L, *problem);
    const int m = problem->variables.size();
    std::vector<double> lower, upper, start;
    for (const CFitVariable& v : problem->variables) {
        lower.push_back(v.lower);
        upper.push_back(v.upper);
        start.push_back(v.value);
    }
    const std::string refused = CheckDeProblem(lower, upper, start, options.settings);
    if (!refused.empty()) luaL_error(L, "DE: %s", refused.c_str());
    const std::vector<std::string> names = VariableNames(*problem);

    CFitResult result;
    result.evolution = true;
    // What the error function returns: residualCount residuals, or a number.
    constexpr int kUnknown = -1, kNumber = -2;
    int residualCount = kUnknown;
    CDeResult de;
    {
        CFitRunning running(problem->deRunning);
        std::vector<double> residuals;
        const DeObjective objective = [&](const std::vector<double>& x) {
            double number = 0.0;
            const int kind = problem->anyError(x.data(), m, &number, &residuals)
                                 ? kNumber
                                 : static_cast<int>(residuals.size());
            if (residualCount == kUnknown) residualCount = kind;
            if (kind != residualCount) {
                if (kind == kNumber || residualCount == kNumber)
                    throw CScriptError(std::string("the error function returned ") +
                                       (residualCount == kNumber ? "a number" : "a table") +
                                       " before and " + (kind == kNumber ? "a number" : "a table") +
                                       " now");
                throw CScriptError("returned array of error function must have size " +
                                   std::to_string(residualCount) + " but got " +
                                   std::to_string(kind));
            }
            if (kind == kNumber) return number;
            double sum = 0.0;
            for (double r : residuals)
                sum += r * r;
            return sum;
        };
        DeProgressCallback progress;
        if (!options.quiet) progress = [](const CDeProgress& p) { PrintDeProgress(stderr, p); };
        de = MinimiseDifferentialEvolution(objective, lower, upper, start, options.settings,
                                           progress);
    }
    result.evaluations = de.evaluations;
    result.generations = de.generations;
    result.reason = DeReasonText(de.reason);
    result.values = de.params;
    result.errors.assign(m, kNaN);
    result.covariance.assign(static_cast<size_t>(m) * m, kNaN);
    result.chi2 = de.value;
    result.reducedChi2 = residualCount > m ? de.value / (residualCount - m) : kNaN;
    if (!options.quiet) {
        std::fflush(stdout);
        PrintDeReport(stdout, result, names);
    }

    for (int i = 0; i < m; ++i)
        problem->variables[i].value = de.params[i];
    const bool canPolish = options.polish && residualCount >= m && m > 0;
    if (options.polish && !canPolish && !options.quiet)
        std::fprintf(stderr, "DE: no polish: %s\n",
                     residualCount == kNumber ? "the error function returns a number, not residuals"
                                              : "fewer residuals than variables");
    bool keepEvolution = !canPolish;
    if (canPolish) {
        CFitRunning running(problem->lmRunning);
        CFitResult polished;
        const CLmResult lm = RunBoundedLm(L, options.itmax, residualCount, options.rise, polished);
        if (!options.quiet) PrintLm(lm, polished, names);
        if (polished.chi2 <= de.value) {
            for (int i = 0; i < m; ++i)
                problem->variables[i].value = polished.values[i];
            polished.evolution = true;
            polished.evaluations += result.evaluations;
            polished.generations = result.generations;
            polished.polished = true;
            polished.polishReason = polished.reason;
            polished.reason = result.reason;
            result = polished;
            WarnLowerMinimum("DE", result);
        } else {
            // A polish that ended above the evolution's best (at a point
            // where a residual is not finite) is discarded.
            keepEvolution = true;
            result.evaluations += polished.evaluations;
            result.polishReason = polished.reason;
            if (!options.quiet)
                std::fprintf(stderr,
                             "DE: the polish ended at chi2 = %g, above the evolution's "
                             "%g: its result is discarded\n",
                             polished.chi2, de.value);
        }
    }
    if (keepEvolution) {
        for (int i = 0; i < m; ++i)
            problem->variables[i].value = de.params[i];
        CFitRunning running(problem->deRunning);
        std::vector<double> residuals;
        double number = 0.0;
        problem->anyError(de.params.data(), m, &number, &residuals);
        ++result.evaluations;
    }
    PushFitResult(L, result, names);
    return 1;
}

} // namespace

void InstallErrorFunction(CCallableFit& fit, lua_State* caller, int ref) {
    // The calls run on the main thread of the interpreter, whichever
    // coroutine installed the function.  The parameter table holds the names
    // the variables have at the time of the call.
    lua_State* L = Context(caller).lua;
    const CFit* problem = &fit;
    fit.scalarError = [L, ref, problem](const double* params, int m) {
        const ParameterNames names = VariableNames(*problem);
        return CallScalarErrorFunction(L, ref, params, m, &names);
    };
    fit.vectorError = [L, ref, problem](const double* params, int m, double* residuals, int n) {
        const ParameterNames names = VariableNames(*problem);
        CallVectorErrorFunction(L, ref, params, m, residuals, n, &names);
    };
    fit.anyError = [L, ref, problem](const double* params, int m, double* number,
                                     std::vector<double>* residuals) {
        const ParameterNames names = VariableNames(*problem);
        return CallAnyErrorFunction(L, ref, params, m, &names, limits::kMaxResiduals, number,
                                    residuals);
    };
}

void OpenFitApi(lua_State* L) {
    static const luaL_Reg fit[] = {{"AddVariable", AddVariable},
                                   {"SetErrorFunction", SetErrorFunction},
                                   {"LM", LM},
                                   {"Iterate", Iterate},
                                   {"DE", DE},
                                   {"Clear", Clear},
                                   {nullptr, nullptr}};
    AddApiFunctions(L, "fit", fit);
}

} // namespace tessarin::lua
