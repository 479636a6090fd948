/*
 * Binds two script functions. Read checks a path and an option table into CDataOptions, passes
 * them to ReadData and returns the scan as a table of number arrays. Residuals pulls y and
 * optionally sigma back out of such a table and returns ComputeResiduals' result as an array. Most
 * options are checked here with errors of the form "Read: <name> must be <rule>, got <value>". The
 * options x, y, sigma, monitor and time are passed on as raw COptionValue. FieldNumber,
 * FieldChoice and Interval work on a value the caller pushed and leave it for the caller to pop.
 */
#include "script/api/DataApi.h"

#include "base/Constants.h"
#include "base/Limits.h"
#include "data/ReadData.h"
#include "fit/Residuals.h"
#include "script/ApiHelpers.h"
#include "script/ArrayArguments.h"
#include "setup/CSimulation.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tessarin::lua {

namespace {

// A column number 1 ... limits::kMaxDataFields from field `name` of the
// columns table at t; `none` is returned for a missing field, and 0 for 0 or
// false when allowZero.  Else "Read: columns.<name> must be ...".
int CheckColumn(lua_State* L, int t, const char* name, int none, bool allowZero) {
    // lua_getfield pushes the field even when it is nil, and the single pop at the end balances it
    // on every path that returns.
    const int type = lua_getfield(L, t, name);
    int column = none;
    // false means "no column" only for optional columns. true, or false given for x or y, falls
    // through and is refused as not a number.
    if (allowZero && type == LUA_TBOOLEAN && !lua_toboolean(L, -1)) {
        column = 0;
    } else if (type != LUA_TNIL) {
        const double value = lua_tonumber(L, -1);
        const double lowest = allowZero ? 0 : 1;
        // The negated equality refuses NaN. For example, 2.5 fails the whole-number test, and 0
        // fails the lower bound unless allowZero is set.
        if (type != LUA_TNUMBER || !(value == std::floor(value)) || value < lowest ||
            value > limits::kMaxDataFields) {
            const std::string field = std::string("columns.") + name;
            const std::string rule = "a whole number from " + ArgumentValueText(lowest) + " to " +
                                     ArgumentValueText(limits::kMaxDataFields) +
                                     (allowZero ? " (0 or false: none)" : "");
            RaiseArgumentError(L, "Read", field.c_str(), rule.c_str(), ValueText(L, -1));
        }
        column = static_cast<int>(value);
    }
    lua_pop(L, 1);
    return column;
}

// A value whose meaning depends on the file's format (a name, a number, a
// flag), for the reader to check.
COptionValue OptionValue(lua_State* L, int index) {
    COptionValue value;
    // nil or an absent field keeps the default value and sets no shown text. Tables, functions and
    // other types become Kind::Other with only their shown text.
    switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
        return value;
    case LUA_TSTRING:
        value.kind = COptionValue::Kind::Text;
        value.text = lua_tostring(L, index);
        break;
    case LUA_TNUMBER:
        value.kind = COptionValue::Kind::Number;
        value.number = lua_tonumber(L, index);
        break;
    case LUA_TBOOLEAN:
        value.kind = COptionValue::Kind::Boolean;
        value.flag = lua_toboolean(L, index) != 0;
        break;
    default:
        value.kind = COptionValue::Kind::Other;
        break;
    }
    value.shown = ValueText(L, index);
    return value;
}

// A finite number from the option table's field on the stack top, else
// "Read: <name> must be <rule>, got <value>".
double FieldNumber(lua_State* L, const char* name, double lower, double upper, const char* unit) {
    const double value = lua_tonumber(L, -1);
    // The checks are written as negated comparisons so that NaN fails both. Numeric strings are
    // refused too. With an empty unit the rule ends at the upper bound without a trailing space.
    if (lua_type(L, -1) != LUA_TNUMBER || !(value >= lower) || !(value <= upper)) {
        const std::string rule = "a finite number from " + ArgumentValueText(lower) + " to " +
                                 ArgumentValueText(upper) + (*unit ? " " : "") + unit;
        RaiseArgumentError(L, "Read", name, rule.c_str(), ValueText(L, -1));
    }
    return value;
}

// A choice among names, else "Read: <option> must be <names>, got <value>".
template <typename T>
void FieldChoice(lua_State* L, const char* option, const char* names,
                 bool (*parse)(const std::string&, T*), T* out) {
    if (lua_type(L, -1) != LUA_TSTRING || !parse(lua_tostring(L, -1), out))
        RaiseArgumentError(L, "Read", option, names, ValueText(L, -1));
}

// The pair {a, b} at the stack top, finite with a <= b; false otherwise.
bool Interval(lua_State* L, double* a, double* b) {
    // luaL_len honours a __len metamethod, and the length must be exactly 2. After element 1 is
    // pushed the table sits at -2, hence that index for element 2.
    if (!lua_istable(L, -1) || luaL_len(L, -1) != 2) return false;
    int ok1 = 0, ok2 = 0;
    lua_rawgeti(L, -1, 1);
    *a = lua_tonumberx(L, -1, &ok1);
    lua_rawgeti(L, -2, 2);
    *b = lua_tonumberx(L, -1, &ok2);
    // For example, {1, 1} passes and {3, 1} fails on a <= b; numeric strings convert. Both pushed
    // elements are popped, so the table is left where the caller had it.
    lua_pop(L, 2);
    return ok1 && ok2 && std::isfinite(*a) && std::isfinite(*b) && *a <= *b;
}

CDataOptions CheckReadOptions(lua_State* L, int arg) {
    CDataOptions options;
    // k0 is set before the early return, so even a call with no options carries the simulation's
    // current k0.
    options.lightK0 = Sim(L).light.k0;
    if (lua_isnoneornil(L, arg)) return options;
    if (!lua_istable(L, arg))
        luaL_argerror(
            L, arg, lua_pushfstring(L, "table of options expected, got %s", luaL_typename(L, arg)));
    static const char* const known[] = {"columns", "x",     "energy",  "wavelength", "format",
                                        "x_unit",  "scan",  "y",       "sigma",      "monitor",
                                        "time",    "range", "exclude", nullptr};
    CheckKnownNames(L, arg, arg, "option", known);

    // Each lua_getfield below pushes one value, nil included. The pop after each block removes it
    // whether or not the branch ran.
    if (lua_getfield(L, arg, "columns") != LUA_TNIL) {
        if (!lua_istable(L, -1))
            luaL_argerror(
                L, arg,
                lua_pushfstring(L, "option columns must be a table, got %s", luaL_typename(L, -1)));
        const int t = lua_gettop(L);
        static const char* const names[] = {"x",       "y",    "sigma", "resolution",
                                            "monitor", "time", nullptr};
        CheckKnownNames(L, arg, t, "column", names);
        // columnsGiven is set only when the table exists. A field missing from it takes its
        // default: x = 1, y = 2, and none for the optional columns.
        options.columnsGiven = true;
        options.columns.x = CheckColumn(L, t, "x", 1, false);
        options.columns.y = CheckColumn(L, t, "y", 2, false);
        options.columns.sigma = CheckColumn(L, t, "sigma", 0, true);
        options.columns.resolution = CheckColumn(L, t, "resolution", 0, true);
        options.columns.monitor = CheckColumn(L, t, "monitor", 0, true);
        options.columns.time = CheckColumn(L, t, "time", 0, true);
    }
    lua_pop(L, 1);

    const struct {
        const char* name;
        COptionValue* value;
    } values[] = {{"x", &options.x},
                  {"y", &options.y},
                  {"sigma", &options.sigma},
                  {"monitor", &options.monitor},
                  {"time", &options.time}};
    // These five options are stored unchecked as COptionValue. They are top-level option fields,
    // separate from the column fields of the same names.
    for (const auto& v : values) {
        lua_getfield(L, arg, v.name);
        *v.value = OptionValue(L, -1);
        lua_pop(L, 1);
    }

    if (lua_getfield(L, arg, "energy") != LUA_TNIL)
        options.energy = FieldNumber(L, "energy", limits::kMinEnergy, limits::kMaxEnergy, "eV");
    lua_pop(L, 1);
    // The both-given check works only because energy is read first, and it refuses only when that
    // energy is positive.
    if (lua_getfield(L, arg, "wavelength") != LUA_TNIL) {
        if (options.energy > 0.0) luaL_error(L, "Read: give energy or wavelength, not both");
        // The bounds are hc divided by the energy bounds, so the highest energy gives the shortest
        // allowed wavelength.
        options.wavelength =
            FieldNumber(L, "wavelength", constants::kHcEvAngstrom / limits::kMaxEnergy,
                        constants::kHcEvAngstrom / limits::kMinEnergy, "Angstrom");
    }
    lua_pop(L, 1);
    if (lua_getfield(L, arg, "format") != LUA_TNIL)
        FieldChoice(L, "format", "\"text\", \"xrdml\", \"ras\", \"spec\" or \"hdf5\"",
                    ParseDataFormat, &options.format);
    lua_pop(L, 1);
    if (lua_getfield(L, arg, "x_unit") != LUA_TNIL)
        FieldChoice(L, "x_unit", "\"q\", \"theta\" or \"2theta\"", ParseAxisUnit, &options.xUnit);
    lua_pop(L, 1);
    if (lua_getfield(L, arg, "scan") != LUA_TNIL) {
        const double scan = lua_tonumber(L, -1);
        // NaN fails the range test, and the upper bound keeps the cast to int in range.
        if (lua_type(L, -1) != LUA_TNUMBER || !(scan >= 1 && scan <= 1e9) ||
            scan != std::floor(scan))
            RaiseArgumentError(L, "Read", "scan", "a whole number from 1 to 1000000000",
                               ValueText(L, -1));
        options.scan = static_cast<int>(scan);
    }
    lua_pop(L, 1);
    if (lua_getfield(L, arg, "range") != LUA_TNIL) {
        if (!Interval(L, &options.xMin, &options.xMax))
            RaiseArgumentError(L, "Read", "range",
                               "{x_min, x_max} of finite numbers, x_min <= x_max",
                               ValueText(L, -1));
        options.rangeGiven = true;
    }
    lua_pop(L, 1);
    if (lua_getfield(L, arg, "exclude") != LUA_TNIL) {
        if (!lua_istable(L, -1))
            RaiseArgumentError(L, "Read", "exclude", "a list of intervals {a, b}",
                               ValueText(L, -1));
        // Each element is fetched with lua_rawgeti from the table at the top and popped before the
        // next one, so the table stays at -1 for the whole loop.
        const lua_Integer n = CheckArrayLength(L, arg, lua_gettop(L), "exclude");
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            double a, b;
            if (!Interval(L, &a, &b)) {
                // The failing element is named by its 1-based index, for example exclude[2].
                const std::string name = "exclude[" + std::to_string(i) + "]";
                RaiseArgumentError(L, "Read", name.c_str(), "{a, b} of finite numbers, a <= b",
                                   ValueText(L, -1));
            }
            options.exclude.emplace_back(a, b);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return options;
}

void SetArray(lua_State* L, const char* name, const std::vector<double>& values) {
    // An empty vector leaves the field absent, so the script sees nil rather than an empty table.
    // The result table must be at the top of the stack.
    if (values.empty()) return;
    PushNumberArray(L, values);
    lua_setfield(L, -2, name);
}

// Read(path [, options]): a measured scan from a data file.
int Read(lua_State* L) {
    const std::string path = CheckText(L, 1, "Read", "path");
    const CDataOptions options = CheckReadOptions(L, 2);

    CDataSet data;
    std::string error;
    // When the reader fails, the script gets the error "Read: <message>" and no table.
    if (!ReadData(path, options, &data, &error)) return luaL_error(L, "Read: %s", error.c_str());

    // The 12 is only a size hint. quantity is always set; the arrays are set only when non-empty,
    // energy and wavelength only when positive, and kept and total only when data.selected is set.
    lua_createtable(L, 0, 12);
    SetArray(L, "x", data.x);
    SetArray(L, "y", data.y);
    SetArray(L, "sigma", data.sigma);
    SetArray(L, "resolution", data.resolution);
    lua_pushstring(L, data.quantity.c_str());
    lua_setfield(L, -2, "quantity");
    SetArray(L, "qz", data.qz);
    SetArray(L, "qz_resolution", data.qzResolution);
    SetArray(L, "angle", data.angle);
    if (!data.axis.empty()) {
        lua_pushstring(L, data.axis.c_str());
        lua_setfield(L, -2, "axis");
    }
    if (data.energy > 0.0) {
        lua_pushnumber(L, data.energy);
        lua_setfield(L, -2, "energy");
    }
    if (data.fileWavelength > 0.0) {
        lua_pushnumber(L, data.fileWavelength);
        lua_setfield(L, -2, "wavelength");
    }
    if (data.selected) {
        lua_pushinteger(L, data.kept);
        lua_setfield(L, -2, "kept");
        lua_pushinteger(L, data.total);
        lua_setfield(L, -2, "total");
    }
    return 1;
}

// The array in field `name` of the data table at arg; `present` false (and
// nothing read) when the field is nil and optional.
std::vector<double> CheckDataArray(lua_State* L, int arg, const char* name, bool optional,
                                   bool* present) {
    std::vector<double> values;
    const int type = lua_getfield(L, arg, name);
    *present = type != LUA_TNIL;
    if (type == LUA_TNIL && !optional)
        luaL_argerror(L, arg, lua_pushfstring(L, "the data have no array %s", name));
    if (*present) {
        if (type != LUA_TTABLE)
            luaL_argerror(
                L, arg,
                lua_pushfstring(L, "data.%s must be an array, got %s", name, luaL_typename(L, -1)));
        const std::string what = std::string("data.") + name;
        const lua_Integer n = CheckArrayLength(L, arg, lua_gettop(L), what.c_str());
        // Elements 1 to n are read raw, without metamethods, and numeric strings count as numbers.
        // A bad element reports its index, for example "data.y element 3 is not a number, got
        // boolean".
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            int isNumber = 0;
            const double v = lua_tonumberx(L, -1, &isNumber);
            if (!isNumber)
                luaL_argerror(L, arg,
                              lua_pushfstring(L, "data.%s element %d is not a number, got %s", name,
                                              static_cast<int>(i), luaL_typename(L, -1)));
            lua_pop(L, 1);
            values.push_back(v);
        }
    }
    lua_pop(L, 1);
    return values;
}

// Residuals(model, data [, kind]): the residuals of the model values against
// the data (a table with the arrays y and optionally sigma).
int Residuals(lua_State* L) {
    const std::vector<double> model = CheckNumberArray(L, 1);
    if (!lua_istable(L, 2))
        return luaL_argerror(
            L, 2, lua_pushfstring(L, "data table expected, got %s", luaL_typename(L, 2)));
    // present is only written to here. A missing sigma reaches ComputeResiduals as an empty
    // vector.
    bool present = false;
    const std::vector<double> y = CheckDataArray(L, 2, "y", false, &present);
    const std::vector<double> sigma = CheckDataArray(L, 2, "sigma", true, &present);
    // kind defaults to "chi2" when argument 3 is nil or missing.
    const std::string kindName = luaL_optstring(L, 3, "chi2");
    ResidualKind kind;
    if (!ParseResidualKind(kindName, &kind))
        return luaL_argerror(L, 3,
                             lua_pushfstring(L,
                                             "unknown kind '%s' (\"chi2\", \"log\" or "
                                             "\"relative\")",
                                             kindName.c_str()));
    std::vector<double> residuals;
    std::string error;
    // The lengths of model, y and sigma are not compared here. A refusal from ComputeResiduals is
    // raised as "Residuals: <error>".
    if (!ComputeResiduals(model, y, sigma, kind, &residuals, &error))
        return luaL_error(L, "Residuals: %s", error.c_str());
    PushNumberArray(L, residuals);
    return 1;
}

} // namespace

void OpenDataApi(lua_State* L) {
    // Read is added under "data" and Residuals under "fit", each from its own luaL_Reg list that
    // ends in the null sentinel.
    static const luaL_Reg data[] = {{"Read", Read}, {nullptr, nullptr}};
    AddApiFunctions(L, "data", data);
    static const luaL_Reg fit[] = {{"Residuals", Residuals}, {nullptr, nullptr}};
    AddApiFunctions(L, "fit", fit);
}

} // namespace tessarin::lua
