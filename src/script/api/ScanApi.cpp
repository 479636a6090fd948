#include "script/api/ScanApi.h"

#include "script/ApiHelpers.h"
#include "script/ArrayArguments.h"
#include "setup/CSimulation.h"
#include "setup/ReflectionGeometry.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace tessarin::lua {

namespace {

// Applies convert to argument 1, a number or an array of numbers, and
// returns the same shape.  convert returns false for a value it refuses and
// then fills `reason`, which becomes the argument error (prefixed with the
// element number for arrays).
template <typename Convert> int MapArgument(lua_State* L, Convert convert) {
    char reason[160];
    if (lua_type(L, 1) == LUA_TTABLE) {
        std::vector<double> values = CheckNumberArray(L, 1);
        for (size_t i = 0; i < values.size(); ++i)
            if (!convert(values[i], &values[i], reason))
                return luaL_argerror(
                    L, 1, lua_pushfstring(L, "element %d: %s", static_cast<int>(i + 1), reason));
        PushNumberArray(L, values);
        return 1;
    }
    if (!lua_isnumber(L, 1))
        return luaL_argerror(
            L, 1, lua_pushfstring(L, "number or array expected, got %s", luaL_typename(L, 1)));
    double value = lua_tonumber(L, 1);
    if (!convert(value, &value, reason)) return luaL_argerror(L, 1, reason);
    lua_pushnumber(L, value);
    return 1;
}

// QzToTheta(qz): theta (degrees) of the specular beam at the current energy.
int ScanQzToTheta(lua_State* L) {
    const double k0 = Sim(L).light.k0;
    return MapArgument(L, [k0](double qz, double* theta, char* reason) {
        if (QzToTheta(qz, k0, theta)) return true;
        if (std::isnan(qz)) {
            std::snprintf(reason, 160, "q_z is not a number (nan)");
            return false;
        }
        std::snprintf(reason, 160, "q_z %g 1/Angstrom is beyond 2 k0 = %g at the current energy",
                      qz, 2.0 * k0);
        return false;
    });
}

// ThetaToQz(theta): q_z (1/Angstrom) of the specular beam at the current energy.
int ScanThetaToQz(lua_State* L) {
    const double k0 = Sim(L).light.k0;
    return MapArgument(L, [k0](double theta, double* qz, char* reason) {
        if (!std::isfinite(theta)) {
            std::snprintf(reason, 160, "theta %g is not a finite angle", theta);
            return false;
        }
        *qz = ThetaToQz(theta, k0);
        return true;
    });
}

} // namespace

void OpenScanApi(lua_State* L) {
    static const luaL_Reg scan[] = {
        {"QzToTheta", ScanQzToTheta}, {"ThetaToQz", ScanThetaToQz}, {nullptr, nullptr}};
    AddApiFunctions(L, "scan", scan);
}

} // namespace tessarin::lua
