#include "script/api/FitApi.h"

#include "base/Limits.h"
#include "fit/BoundTransform.h"
#include "fit/Fitting.h"
#include "parallel/Mpi.h"
#include "results/TableFile.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Callbacks.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tessarin::lua {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The script name of the fit that runs, or null.
const char* RunningFit(const CFit& fit) {
    switch (fit.stage) {
    case FitStage::Simplex:
        return "Iterate";
    case FitStage::LevenbergMarquardt:
        return "LM";
    case FitStage::DifferentialEvolution:
        return "DE";
    case FitStage::Sampler:
        return "MCMC";
    default:
        return nullptr;
    }
}

// While a fit calls the error function, it keeps one coordinate per free
// variable and names the parameters by position; the simplex (at every
// point) and DE (at the end) also write the variables by position.  An error
// function that adds, removes, fixes or frees variables would pull that
// state from under it (writes past the list, names of other variables).
// Such calls are refused with a script error, which ends the program as an
// error of the error function: "the fit variables cannot change while
// vovu.fit.<name> runs".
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

// A fit with other variables has no latest result to start the sampler from.
void ForgetLastResult(CFit& fit) {
    fit.lastValues.clear();
    fit.lastErrors.clear();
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
        for (size_t i = 0; i < fit.variables.size(); ++i)
            if (fit.variables[i].name == name)
                RaiseArgumentError(
                    L, "AddVariable", "name",
                    ("a name no other variable has (variable " + std::to_string(i) + " has it)")
                        .c_str(),
                    shown);
        variable.name = name;
    }
    CheckNoFitChanging(L);
    if (static_cast<int>(fit.variables.size()) >= limits::kMaxFitVariables)
        return luaL_error(L, "AddVariable: the fit already holds the limit of %d variables",
                          limits::kMaxFitVariables);
    Context(L).fit.variables.push_back(variable);
    ForgetLastResult(Context(L).fit);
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
    ForgetLastResult(Context(L).fit);
    return 0;
}

// The variable the value at idx names: its name, or its index counted from
// 0 (a whole number).  Anything else raises "<function>: <what> must be the
// name or index (0 to <m - 1>) of a fit variable, got <value>".
int CheckVariable(lua_State* L, int idx, const char* function, const char* what) {
    const CFit& fit = Context(L).fit;
    const int m = static_cast<int>(fit.variables.size());
    if (lua_type(L, idx) == LUA_TSTRING) {
        const std::string name = lua_tostring(L, idx);
        for (int j = 0; j < m; ++j)
            if (!name.empty() && fit.variables[j].name == name) return j;
    } else if (lua_type(L, idx) == LUA_TNUMBER) {
        const double index = lua_tonumber(L, idx);
        if (index >= 0 && index < m && index == std::floor(index)) return static_cast<int>(index);
    }
    const std::string rule =
        m > 0 ? "the name or index (0 to " + std::to_string(m - 1) + ") of a fit variable"
              : std::string("a fit variable (there are none)");
    std::string got = ValueText(L, idx);
    if (lua_type(L, idx) == LUA_TSTRING) got = "'" + std::string(lua_tostring(L, idx)) + "'";
    RaiseArgumentError(L, function, what, rule.c_str(), got);
}

// vovu.fit.SetFixed(name_or_index, fixed): holds the variable at its value
// in every fit (true) or frees it again (false).
int SetFixed(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)
        luaL_argerror(L, 1,
                      lua_pushfstring(L, "name or index expected, got %s", luaL_typename(L, 1)));
    luaL_checktype(L, 2, LUA_TBOOLEAN);
    const int j = CheckVariable(L, 1, "SetFixed", "variable");
    CheckNoFitChanging(L);
    Context(L).fit.variables[j].fixed = lua_toboolean(L, 2) != 0;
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
// Else "<function>: <shown> must be <rule>, got <value>" (shown: the name
// unless given).
double OptionNumber(lua_State* L, int arg, const char* function, const char* name, double fallback,
                    double lower, double upper, bool lowerOpen, bool whole, const char* rule,
                    const char* shown = nullptr) {
    double value = fallback;
    if (lua_getfield(L, arg, name) != LUA_TNIL) {
        value = lua_tonumber(L, -1);
        const bool ok = lua_type(L, -1) == LUA_TNUMBER && std::isfinite(value) &&
                        (lowerOpen ? value > lower : value >= lower) && value <= upper &&
                        (!whole || value == std::floor(value));
        if (!ok)
            RaiseArgumentError(L, function, shown != nullptr ? shown : name, rule,
                               ValueText(L, -1));
    }
    lua_pop(L, 1);
    return value;
}

// Option `name` as true or false; `fallback` when absent.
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

std::uint64_t OptionSeed(lua_State* L, int arg, const char* function) {
    return static_cast<std::uint64_t>(OptionNumber(L, arg, function, "seed", 1.0, 0.0,
                                                   9007199254740992.0, false, true,
                                                   "a whole number from 0 to 2^53"));
}

// The output options every fit has: `quiet` silences the reports and the
// progress lines, `progress` asks for the progress lines of LM and Iterate
// (by default they are written when standard error is a terminal, unless
// quiet).
struct COutputOptions {
    bool quiet = false;
    bool progress = false;
};

COutputOptions OptionOutput(lua_State* L, int arg, const char* function, bool given) {
    COutputOptions output;
    if (given) output.quiet = OptionBoolean(L, arg, function, "quiet", false);
    const bool terminal = !output.quiet && isatty(fileno(stderr)) != 0;
    output.progress = given ? OptionBoolean(L, arg, function, "progress", terminal) : terminal;
    return output;
}

// profile = D (every free variable) or profile = {"name" or index, ...,
// rise = D} (the listed ones, D = 1 unless given): the rise of chi^2 that
// bounds the ranges (0: none) and which variables.
struct CProfileChoice {
    double rise = 0.0;
    std::vector<bool> which; // empty: every free variable
};

CProfileChoice OptionProfile(lua_State* L, int arg, const char* function) {
    static const char* const kRiseRule = "a finite number > 0 (the rise of chi2)";
    CProfileChoice choice;
    const int type = lua_getfield(L, arg, "profile");
    if (type == LUA_TNIL) {
        lua_pop(L, 1);
        return choice;
    }
    if (type != LUA_TTABLE) {
        lua_pop(L, 1);
        choice.rise =
            OptionNumber(L, arg, function, "profile", 0.0, 0.0, 1e300, true, false, kRiseRule);
        return choice;
    }
    const int t = lua_gettop(L);
    const CFit& fit = Context(L).fit;
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, t));
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        lua_pop(L, 1);
        const bool listed =
            lua_isinteger(L, -1) && lua_tointeger(L, -1) >= 1 && lua_tointeger(L, -1) <= count;
        const bool rise =
            lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), "rise") == 0;
        if (!listed && !rise) {
            const std::string key = ValueText(L, -1);
            luaL_argerror(L, arg,
                          lua_pushfstring(L,
                                          "option 'profile' holds variables at 1, 2, ... and "
                                          "'rise', not %s",
                                          key.c_str()));
        }
    }
    if (count == 0)
        RaiseArgumentError(L, function, "profile", "a number, or a list of at least one variable",
                           "an empty table");
    choice.rise = OptionNumber(L, t, function, "rise", 1.0, 0.0, 1e300, true, false, kRiseRule,
                               "profile.rise");
    choice.which.assign(fit.variables.size(), false);
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, t, i);
        const std::string what = "profile entry " + std::to_string(i);
        const int j = CheckVariable(L, -1, function, what.c_str());
        if (fit.variables[j].fixed)
            RaiseArgumentError(L, function, what.c_str(), "a variable that is not fixed",
                               lua_type(L, -1) == LUA_TSTRING
                                   ? "'" + std::string(lua_tostring(L, -1)) + "'"
                                   : ValueText(L, -1));
        choice.which[j] = true;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return choice;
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

// The same for flags.
void PushVariableFlags(lua_State* L, const std::vector<bool>& flags,
                       const std::vector<std::string>& names) {
    lua_createtable(L, static_cast<int>(flags.size()), 0);
    for (size_t i = 0; i < flags.size(); ++i) {
        lua_pushboolean(L, flags[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        if (i < names.size() && !names[i].empty()) {
            lua_pushboolean(L, flags[i]);
            lua_setfield(L, -2, names[i].c_str());
        }
    }
}

// Pushes an m x m matrix as nested arrays.
void PushMatrix(lua_State* L, const std::vector<double>& matrix, int m) {
    lua_createtable(L, m, 0);
    for (int i = 0; i < m; ++i) {
        lua_createtable(L, m, 0);
        for (int j = 0; j < m; ++j) {
            lua_pushnumber(L, matrix[static_cast<size_t>(i) * m + j]);
            lua_rawseti(L, -2, j + 1);
        }
        lua_rawseti(L, -2, i + 1);
    }
}

// Pushes the result table of a fit.
void PushFitResult(lua_State* L, const CFitResult& result) {
    const int m = static_cast<int>(result.values.size());
    const std::vector<std::string>& names = result.names;
    lua_createtable(L, 0, 14);
    PushVariableArray(L, result.values, names);
    lua_setfield(L, -2, "values");
    PushVariableArray(L, result.errors, names);
    lua_setfield(L, -2, "errors");
    PushMatrix(L, CorrelationMatrix(result.covariance, m), m);
    lua_setfield(L, -2, "correlation");
    PushVariableFlags(L, result.fixed, names);
    lua_setfield(L, -2, "fixed");
    PushVariableFlags(L, result.atBound, names);
    lua_setfield(L, -2, "at_bound");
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
    if (result.method == FitMethod::DifferentialEvolution) {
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

// ---- output of the fits ---------------------------------------------------------

void PrintToStandardError(const std::string& text) {
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void PrintToStandardOutput(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// What the script shows while a fit runs: progress lines on standard error
// when asked, the reports of its stages on standard output unless quiet,
// and why a Levenberg-Marquardt fit did not run (always).
CFitObserver ScriptObserver(bool progress, bool reports) {
    CFitObserver observer;
    if (progress)
        observer.progress = [](const CFitProgress& p) {
            PrintToStandardError(FormatFitProgress(p));
        };
    observer.stageDone = [reports](const CFitResult& result) {
        if (result.method == FitMethod::LevenbergMarquardt && !result.message.empty())
            PrintToStandardError("Levenberg-Marquardt: " + result.message + "\n");
        if (!reports) return;
        if (result.method == FitMethod::LevenbergMarquardt)
            PrintToStandardOutput(FormatLmReport(result));
        else if (result.method == FitMethod::DifferentialEvolution)
            PrintToStandardOutput(FormatDeReport(result));
    };
    return observer;
}

// A number as "%g" writes it.
std::string ShortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void WarnLowerMinimum(const char* function, const CFitResult& result) {
    if (result.profiled && result.profile.lowerMinimumFound)
        PrintToStandardError(std::string(function) + ": the profile met chi2 = " +
                             ShortNumber(result.profile.lowerMinimum) + ", below the fit's " +
                             ShortNumber(result.chi2) + ": the fit has not reached the minimum\n");
}

// Runs a library fit; an error function result the fit cannot use becomes a
// script error of the script function.
template <typename Run> auto CallingErrorFunction(Run run) -> decltype(run()) {
    try {
        return run();
    } catch (const CFitCallError& error) {
        throw CScriptError(error.what());
    }
}

// ---- Levenberg-Marquardt ------------------------------------------------------

// Refuses a free variable's start value outside the bounds that apply to the
// fit: "<function>: the start value of variable <i> (<name>) must be within
// its bounds <lower> to <upper>, got <value>".
void CheckStartWithinBounds(lua_State* L, const char* function, const CFit& fit) {
    for (size_t i = 0; i < fit.variables.size(); ++i) {
        const CFitVariable& v = fit.variables[i];
        const CBoundTransform t = MakeBoundTransform(v.lower, v.upper);
        if (v.fixed || WithinBounds(t, v.value)) continue;
        const std::string rule =
            "within its bounds " +
            (t.kind == BoundKind::Upper ? std::string("-inf") : ArgumentValueText(t.lower)) +
            " to " + (t.kind == BoundKind::Lower ? std::string("inf") : ArgumentValueText(t.upper));
        const std::string what = "the start value of " + VariableLabel(fit, static_cast<int>(i));
        RaiseArgumentError(L, function, what.c_str(), rule.c_str(), v.value);
    }
}

// vovu.fit.LM(itmax, n [, options]): fits the free variables within their
// bounds to the n residuals of the error function, prints the report on
// standard output and returns the result table.  The error function's last
// call is at the fitted values (the model shows the fit), while the
// variables keep their start values: a following fit starts where this one
// did.  Options: profile, quiet, progress.
//
// itmax (truncated; <= 0 makes no iteration) is within
// +-limits::kMaxFitIterations; n (truncated) 0 to limits::kMaxResiduals, and
// n times the number of variables (the Jacobian the fit keeps) at most
// limits::kMaxJacobianEntries: both are refused before the fit allocates
// anything.
int LM(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.LM");
    CLmOptions options;
    options.itmax = CheckIntegerInRange(L, 1, "LM", "itmax", -limits::kMaxFitIterations,
                                        limits::kMaxFitIterations);
    options.residuals = CheckIntegerInRange(L, 2, "LM", "n", 0, limits::kMaxResiduals);
    static const char* const known[] = {"profile", "quiet", "progress", nullptr};
    const bool given = CheckOptionsTable(L, 3, known);
    if (given) {
        const CProfileChoice profile = OptionProfile(L, 3, "LM");
        options.profileRise = profile.rise;
        options.profiled = profile.which;
    }
    const COutputOptions output = OptionOutput(L, 3, "LM", given);
    CCallableFit& fit = Context(L).fit;
    const int m = static_cast<int>(fit.variables.size());
    if (static_cast<double>(options.residuals) * m > limits::kMaxJacobianEntries) {
        const std::string rule = "at most " + ArgumentValueText(limits::kMaxJacobianEntries) +
                                 " divided by the number of variables (" + std::to_string(m) + ")";
        RaiseArgumentError(L, "LM", "n", rule.c_str(), options.residuals);
    }
    CheckNoFitRunning(L, "LM");
    CheckStartWithinBounds(L, "LM", fit);
    const CFitResult result = CallingErrorFunction([&] {
        return FitWithLevenbergMarquardt(fit, options,
                                         ScriptObserver(output.progress, !output.quiet));
    });
    WarnLowerMinimum("LM", result);
    PushFitResult(L, result);
    return 1;
}

// vovu.fit.Iterate(N [, options]): N simplex steps from the variables'
// current values; steps run while the step counter is below N (N <= 0 makes
// none), and N is at most limits::kMaxFitIterations.  Returns the result
// table: the values where the simplex left the variables, chi2 the error
// there, no errors.  Options: quiet, progress.
int Iterate(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.Iterate");
    const double steps = CheckFiniteNumber(L, 1, "Iterate", "N");
    if (steps > limits::kMaxFitIterations)
        RaiseArgumentError(L, "Iterate", "N",
                           ("at most " + std::to_string(limits::kMaxFitIterations)).c_str(), steps);
    static const char* const known[] = {"quiet", "progress", nullptr};
    const COutputOptions output = OptionOutput(L, 2, "Iterate", CheckOptionsTable(L, 2, known));
    const FitStage stage = Context(L).fit.stage;
    if (stage != FitStage::None && stage != FitStage::Simplex) CheckNoFitRunning(L, "Iterate");
    CheckNoFitChanging(L);
    const CFitResult result =
        FitWithSimplex(Context(L).fit, steps, ScriptObserver(output.progress, false));
    PushFitResult(L, result);
    return 1;
}

// ---- differential evolution -----------------------------------------------------

struct CDeScriptOptions {
    CDeOptions fit;
    COutputOptions output;
};

// The options table of DE at argument 1.
CDeScriptOptions CheckDeOptions(lua_State* L) {
    static const char* const known[] = {
        "population",         "generations", "mutation", "crossover", "seed",    "tolerance",
        "absolute_tolerance", "strategy",    "polish",   "itmax",     "profile", "quiet",
        "progress",           nullptr};
    CDeScriptOptions options;
    const bool given = CheckOptionsTable(L, 1, known);
    options.output = OptionOutput(L, 1, "DE", given);
    if (!given) return options;
    CDeSettings& s = options.fit.settings;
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
    s.seed = OptionSeed(L, 1, "DE");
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
    options.fit.polish = OptionBoolean(L, 1, "DE", "polish", true);
    options.fit.itmax = static_cast<int>(OptionNumber(L, 1, "DE", "itmax", options.fit.itmax, 0,
                                                      limits::kMaxFitIterations, false, false,
                                                      "a finite number from 0 to 1000000000"));
    const CProfileChoice profile = OptionProfile(L, 1, "DE");
    options.fit.profileRise = profile.rise;
    options.fit.profiled = profile.which;
    if (options.fit.profileRise > 0.0 && !options.fit.polish)
        luaL_argerror(L, 1, "option 'profile' needs the polish (polish = false given)");
    return options;
}

// Refuses free variables without two finite bounds lower < upper whose
// distance is a finite number too (the population is drawn as lower + u
// (upper - lower); -1e308 to 1e308 would draw infinities and NaN):
// "DE: the bounds of variable <i> (<name>) must be finite with lower < upper
// and upper - lower finite, got <lower> to <upper>".
void CheckDeBounds(lua_State* L, const CFit& fit) {
    for (size_t i = 0; i < fit.variables.size(); ++i) {
        const CFitVariable& v = fit.variables[i];
        if (v.fixed || (DeBoundsUsable(v.lower, v.upper) && v.lower < v.upper)) continue;
        const std::string what = "the bounds of " + VariableLabel(fit, static_cast<int>(i));
        RaiseArgumentError(L, "DE", what.c_str(),
                           "finite with lower < upper and upper - lower finite",
                           ArgumentValueText(v.lower) + " to " + ArgumentValueText(v.upper));
    }
}

// vovu.fit.DE([options]): differential evolution over the free, bounded
// variables (fit/Fitting.h), then by default the Levenberg-Marquardt polish,
// the profile when asked, one more call at the result, which the variables
// take, and the result table.  Progress lines on standard error (the
// evolution's always, the polish's when asked) and the reports on standard
// output unless quiet.
int DE(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.DE");
    const CDeScriptOptions options = CheckDeOptions(L);
    CheckNoFitRunning(L, "DE");
    CCallableFit& fit = Context(L).fit;
    CheckDeBounds(L, fit);
    const bool quiet = options.output.quiet;
    CFitObserver observer = ScriptObserver(options.output.progress, !quiet);
    // The evolution's lines come unless quiet; the polish's as LM's do.
    const auto polishProgress = observer.progress;
    observer.progress = [quiet, polishProgress](const CFitProgress& p) {
        if (p.kind == FitProgressKind::DifferentialEvolution) {
            if (!quiet) PrintToStandardError(FormatFitProgress(p));
        } else if (polishProgress) {
            polishProgress(p);
        }
    };
    const CFitResult result = CallingErrorFunction(
        [&] { return FitWithDifferentialEvolution(fit, options.fit, observer); });
    if (!result.message.empty()) luaL_error(L, "DE: %s", result.message.c_str());
    if (!quiet && !result.polishSkipped.empty())
        PrintToStandardError("DE: no polish: " + result.polishSkipped + "\n");
    if (!quiet && result.polishDiscarded)
        PrintToStandardError("DE: the polish ended at chi2 = " + ShortNumber(result.polishChi2) +
                             ", above the evolution's " + ShortNumber(result.chi2) +
                             ": its result is discarded\n");
    WarnLowerMinimum("DE", result);
    PushFitResult(L, result);
    return 1;
}

// ---- the posterior ----------------------------------------------------------------

struct CMcmcScriptOptions {
    CMcmcOptions sampler;
    std::string chainFile; // "" for none
    bool quiet = false;
};

// The options table of MCMC at argument 1; the walkers' rule depends on the
// k free variables.
CMcmcScriptOptions CheckMcmcOptions(lua_State* L, int k) {
    static const char* const known[] = {"walkers", "steps",      "burn",  "thin",
                                        "seed",    "chain_file", "quiet", nullptr};
    CMcmcScriptOptions options;
    if (!CheckOptionsTable(L, 1, known)) return options;
    CMcmcOptions& o = options.sampler;
    const int least = 2 * (k + 1);
    const std::string walkersRule = "0 (for max(16, 4 k)) or an even whole number from " +
                                    std::to_string(least) +
                                    " (2 (k + 1) for k = " + std::to_string(k) +
                                    " free variables) to " + std::to_string(kMaxMcmcWalkers);
    o.walkers = static_cast<int>(OptionNumber(L, 1, "MCMC", "walkers", 0, 0, kMaxMcmcWalkers, false,
                                              true, walkersRule.c_str()));
    if (o.walkers != 0 && (o.walkers < least || o.walkers % 2 != 0))
        RaiseArgumentError(L, "MCMC", "walkers", walkersRule.c_str(), o.walkers);
    o.steps =
        static_cast<int>(OptionNumber(L, 1, "MCMC", "steps", o.steps, 1, limits::kMaxFitIterations,
                                      false, true, "a whole number from 1 to 1000000000"));
    const std::string burnRule =
        "a whole number from 0 to " + std::to_string(o.steps - 1) + " (below steps)";
    o.burn = static_cast<int>(
        OptionNumber(L, 1, "MCMC", "burn", -1, 0, o.steps - 1, false, true, burnRule.c_str()));
    o.thin = static_cast<int>(OptionNumber(L, 1, "MCMC", "thin", 1, 1, limits::kMaxFitIterations,
                                           false, true, "a whole number from 1 to 1000000000"));
    o.seed = OptionSeed(L, 1, "MCMC");
    if (lua_getfield(L, 1, "chain_file") != LUA_TNIL) {
        size_t length = 0;
        const char* path = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        if (path == nullptr || length == 0 || std::strlen(path) != length)
            RaiseArgumentError(L, "MCMC", "chain_file",
                               "a file name (a string without NUL characters)", ValueText(L, -1));
        options.chainFile.assign(path, length);
    }
    lua_pop(L, 1);
    options.quiet = OptionBoolean(L, 1, "MCMC", "quiet", false);
    return options;
}

// The folder of the chain file must exist and be writable before the chain
// is sampled, so that a mistyped path does not cost the run.
void CheckChainFolder(lua_State* L, const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK) != 0)
        luaL_error(L, "MCMC: cannot write the chain file '%s' (its folder '%s': %s)", path.c_str(),
                   folder.c_str(), std::strerror(errno));
}

// The kept samples as a table: step, walker, one column per variable (its
// name, or var<i>), chi2.
void WriteChainFile(lua_State* L, const std::string& path, const CMcmcResult& result) {
    const size_t m = result.names.size(), width = m + 3;
    std::vector<std::string> names = {"step", "walker"};
    for (size_t i = 0; i < m; ++i)
        names.push_back(result.names[i].empty() ? "var" + std::to_string(i) : result.names[i]);
    names.push_back("chi2");
    std::vector<std::vector<double>> columns(width);
    for (size_t r = 0; r + width <= result.rows.size(); r += width)
        for (size_t c = 0; c < width; ++c)
            columns[c].push_back(result.rows[r + c]);
    std::string error;
    if (!WriteFileAtomically(path, FormatTable("", names, columns), &error))
        luaL_error(L, "MCMC: %s", error.c_str());
}

void PushMcmcResult(lua_State* L, const CMcmcResult& result) {
    const int m = static_cast<int>(result.names.size());
    const std::vector<std::string>& names = result.names;
    lua_createtable(L, 0, 20);
    const struct {
        const char* field;
        const std::vector<double>* values;
    } arrays[] = {{"median", &result.median}, {"lower", &result.lower}, {"upper", &result.upper},
                  {"mean", &result.mean},     {"std", &result.std},     {"tau", &result.tau}};
    for (const auto& a : arrays) {
        PushVariableArray(L, *a.values, names);
        lua_setfield(L, -2, a.field);
    }
    PushMatrix(L, result.correlation, m);
    lua_setfield(L, -2, "correlation");
    PushVariableFlags(L, result.fixed, names);
    lua_setfield(L, -2, "fixed");
    lua_pushnumber(L, result.acceptance);
    lua_setfield(L, -2, "acceptance");
    lua_pushnumber(L, result.bestChi2);
    lua_setfield(L, -2, "best_chi2");
    const struct {
        const char* field;
        long value;
    } counts[] = {{"walkers", result.walkers}, {"steps", result.steps},
                  {"burn", result.burn},       {"thin", result.thin},
                  {"samples", result.samples}, {"evaluations", result.evaluations}};
    for (const auto& c : counts) {
        lua_pushinteger(L, static_cast<lua_Integer>(c.value));
        lua_setfield(L, -2, c.field);
    }
    if (!result.warning.empty()) {
        lua_pushstring(L, result.warning.c_str());
        lua_setfield(L, -2, "warning");
    }
}

// vovu.fit.MCMC([options]): samples the posterior exp(-chi^2 / 2) of the
// free variables within their bounds (fit/Fitting.h, SampleWithMcmc) and
// returns its summary; the chain file when asked, progress lines (every
// twentieth of the steps) on standard error, the report on standard output
// and the warning about a short chain on standard error, unless quiet.
int MCMC(lua_State* L) {
    RefuseDuringCalculation(L, "run vovu.fit.MCMC");
    CCallableFit& fit = Context(L).fit;
    const int k = static_cast<int>(FreeVariables(fit.variables).size());
    const CMcmcScriptOptions options = CheckMcmcOptions(L, k);
    CheckNoFitRunning(L, "MCMC");
    const std::string refused = CheckMcmcProblem(fit, options.sampler);
    if (!refused.empty()) luaL_error(L, "MCMC: %s", refused.c_str());
    const bool writer = MpiRank() == 0;
    if (!options.chainFile.empty() && writer) CheckChainFolder(L, options.chainFile);
    CFitObserver observer;
    if (!options.quiet) {
        const int every = std::max(1, options.sampler.steps / 20);
        observer.progress = [every](const CFitProgress& p) {
            if (p.iteration > 0 && (p.iteration % every == 0 || p.iteration == p.total))
                PrintToStandardError(FormatFitProgress(p));
        };
    }
    const CMcmcResult result =
        CallingErrorFunction([&] { return SampleWithMcmc(fit, options.sampler, observer); });
    if (!result.message.empty()) luaL_error(L, "MCMC: %s", result.message.c_str());
    if (!options.chainFile.empty() && writer) WriteChainFile(L, options.chainFile, result);
    if (!options.quiet) {
        PrintToStandardOutput(FormatMcmcReport(result));
        if (!result.warning.empty()) PrintToStandardError("MCMC: " + result.warning + "\n");
    }
    PushMcmcResult(L, result);
    return 1;
}

} // namespace

void InstallErrorFunction(CCallableFit& fit, lua_State* caller, int ref) {
    // The calls run on the main thread of the interpreter, whichever
    // coroutine installed the function.  The parameter table holds the names
    // the variables have at the time of the call.
    lua_State* L = Context(caller).lua;
    const CFit* problem = &fit;
    auto names = [problem] {
        ParameterNames names;
        for (const CFitVariable& variable : problem->variables)
            names.push_back(variable.name);
        return names;
    };
    fit.scalarError = [L, ref, names](const double* params, int m) {
        const ParameterNames current = names();
        return CallScalarErrorFunction(L, ref, params, m, &current);
    };
    fit.vectorError = [L, ref, names](const double* params, int m, double* residuals, int n) {
        const ParameterNames current = names();
        CallVectorErrorFunction(L, ref, params, m, residuals, n, &current);
    };
    fit.anyError = [L, ref, names](const double* params, int m, double* number,
                                   std::vector<double>* residuals) {
        const ParameterNames current = names();
        return CallAnyErrorFunction(L, ref, params, m, &current, limits::kMaxResiduals, number,
                                    residuals);
    };
}

void OpenFitApi(lua_State* L) {
    static const luaL_Reg fit[] = {{"AddVariable", AddVariable},
                                   {"SetErrorFunction", SetErrorFunction},
                                   {"SetFixed", SetFixed},
                                   {"LM", LM},
                                   {"Iterate", Iterate},
                                   {"DE", DE},
                                   {"MCMC", MCMC},
                                   {"Clear", Clear},
                                   {nullptr, nullptr}};
    AddApiFunctions(L, "fit", fit);
}

} // namespace tessarin::lua
