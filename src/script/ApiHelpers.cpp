#include "script/ApiHelpers.h"

#include "script/ScriptContext.h"
#include "setup/CSimulation.h"

#include <climits>
#include <cmath>

CSimulation& Sim() {
    return *g_script.simulation;
}

int CheckTruncatedInt(lua_State* L, int arg) {
    double value = luaL_checknumber(L, arg);
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

int CheckIndex(lua_State* L, int arg, int count) {
    int index = CheckTruncatedInt(L, arg);
    luaL_argcheck(L, index >= 0 && index < count, arg, "index out of range");
    return index;
}

CAtom* CheckAtom(lua_State* L, int arg, const char* message) {
    if (!lua_islightuserdata(L, arg)) luaL_error(L, "%s", message);
    return static_cast<CAtom*>(lua_touserdata(L, arg));
}

void AddApiFunctions(lua_State* L, const char* name, const luaL_Reg* functions) {
    lua_getglobal(L, "vovu");
    if (name != nullptr) {
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    }
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

void AddGlobalFunctions(lua_State* L, const luaL_Reg* functions) {
    for (; functions->name != nullptr; ++functions)
        lua_register(L, functions->name, functions->func);
}
