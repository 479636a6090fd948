#include "script/api/DataApi.h"

#include "base/Constants.h"
#include "base/Limits.h"
#include "fit/DataFile.h"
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
    const int type = lua_getfield(L, t, name);
    int column = none;
    if (allowZero && type == LUA_TBOOLEAN && !lua_toboolean(L, -1)) {
        column = 0;
    } else if (type != LUA_TNIL) {
        const double value = lua_tonumber(L, -1);
        const double lowest = allowZero ? 0 : 1;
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

struct CReadOptions {
    CDataColumns columns;
    XQuantity quantity = XQuantity::Qz;
    const char* quantityName = "qz";
    double energy = 0.0; // eV; 0: the current energy
};

CReadOptions CheckReadOptions(lua_State* L, int arg) {
    CReadOptions options;
    if (lua_isnoneornil(L, arg)) return options;
    if (!lua_istable(L, arg))
        luaL_argerror(
            L, arg, lua_pushfstring(L, "table of options expected, got %s", luaL_typename(L, arg)));
    static const char* const known[] = {"columns", "x", "energy", nullptr};
    CheckKnownNames(L, arg, arg, "option", known);

    if (lua_getfield(L, arg, "columns") != LUA_TNIL) {
        if (!lua_istable(L, -1))
            luaL_argerror(
                L, arg,
                lua_pushfstring(L, "option columns must be a table, got %s", luaL_typename(L, -1)));
        const int t = lua_gettop(L);
        static const char* const names[] = {"x", "y", "sigma", "resolution", nullptr};
        CheckKnownNames(L, arg, t, "column", names);
        options.columns.x = CheckColumn(L, t, "x", 1, false);
        options.columns.y = CheckColumn(L, t, "y", 2, false);
        options.columns.sigma = CheckColumn(L, t, "sigma", 0, true);
        options.columns.resolution = CheckColumn(L, t, "resolution", 0, true);
    }
    lua_pop(L, 1);

    if (lua_getfield(L, arg, "x") != LUA_TNIL) {
        const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
        if (!ParseXQuantity(name, &options.quantity))
            RaiseArgumentError(L, "Read", "x", "\"qz\", \"theta\", \"2theta\" or \"energy\"",
                               ValueText(L, -1));
        static const char* const quantityNames[] = {"qz", "theta", "2theta", "energy"};
        options.quantityName = quantityNames[static_cast<int>(options.quantity)];
    }
    lua_pop(L, 1);

    if (lua_getfield(L, arg, "energy") != LUA_TNIL) {
        options.energy = lua_tonumber(L, -1);
        if (lua_type(L, -1) != LUA_TNUMBER || !(options.energy >= limits::kMinEnergy) ||
            !(options.energy <= limits::kMaxEnergy)) {
            const std::string rule = "a finite number from " +
                                     ArgumentValueText(limits::kMinEnergy) + " to " +
                                     ArgumentValueText(limits::kMaxEnergy) + " eV";
            RaiseArgumentError(L, "Read", "energy", rule.c_str(), ValueText(L, -1));
        }
    }
    lua_pop(L, 1);
    return options;
}

// Read(path [, options]): the columns of a measured data file.
int Read(lua_State* L) {
    const std::string path = CheckText(L, 1, "Read", "path");
    const CReadOptions options = CheckReadOptions(L, 2);

    CMeasuredData data;
    std::string error;
    if (!ReadDataFile(path, options.columns, &data, &error))
        return luaL_error(L, "Read: %s", error.c_str());

    std::vector<double> qz, qzResolution;
    const bool angles =
        options.quantity == XQuantity::Theta || options.quantity == XQuantity::TwoTheta;
    const double k0 = options.energy > 0.0
                          ? 2.0 * constants::kPi * options.energy / constants::kHcEvAngstrom
                          : Sim(L).light.k0;
    if (options.quantity != XQuantity::Energy &&
        !ConvertToQz(data, options.quantity, k0, path, &qz, &qzResolution, &error))
        return luaL_error(L, "Read: %s", error.c_str());

    lua_createtable(L, 0, 8);
    PushNumberArray(L, data.x);
    lua_setfield(L, -2, "x");
    PushNumberArray(L, data.y);
    lua_setfield(L, -2, "y");
    if (!data.sigma.empty()) {
        PushNumberArray(L, data.sigma);
        lua_setfield(L, -2, "sigma");
    }
    if (!data.resolution.empty()) {
        PushNumberArray(L, data.resolution);
        lua_setfield(L, -2, "resolution");
    }
    lua_pushstring(L, options.quantityName);
    lua_setfield(L, -2, "quantity");
    if (options.quantity != XQuantity::Energy) {
        PushNumberArray(L, qz);
        lua_setfield(L, -2, "qz");
        if (!qzResolution.empty()) {
            PushNumberArray(L, qzResolution);
            lua_setfield(L, -2, "qz_resolution");
        }
    }
    if (angles) {
        lua_pushnumber(L, k0 * constants::kHcEvAngstrom / (2.0 * constants::kPi));
        lua_setfield(L, -2, "energy");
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
    bool present = false;
    const std::vector<double> y = CheckDataArray(L, 2, "y", false, &present);
    const std::vector<double> sigma = CheckDataArray(L, 2, "sigma", true, &present);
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
    if (!ComputeResiduals(model, y, sigma, kind, &residuals, &error))
        return luaL_error(L, "Residuals: %s", error.c_str());
    PushNumberArray(L, residuals);
    return 1;
}

} // namespace

void OpenDataApi(lua_State* L) {
    static const luaL_Reg data[] = {{"Read", Read}, {nullptr, nullptr}};
    AddApiFunctions(L, "data", data);
    static const luaL_Reg fit[] = {{"Residuals", Residuals}, {nullptr, nullptr}};
    AddApiFunctions(L, "fit", fit);
}

} // namespace tessarin::lua
