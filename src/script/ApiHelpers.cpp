#include "script/ApiHelpers.h"

#include "script/ScriptContext.h"
#include "script/ScriptError.h"
#include "setup/CSimulation.h"

#include <climits>
#include <cmath>
#include <new>
#include <string>

namespace {

// The boundary of every script function (upvalue 1: its luaL_Reg entry).
// Script errors raised by the interpreter are exceptions of its own type and
// pass untouched; the two kinds caught here are raised again as script
// errors once the handler is left.
int CallThroughBoundary(lua_State* L) {
    const auto* entry = static_cast<const luaL_Reg*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string message;
    int argument = 0;
    bool outOfMemory = false;
    try {
        return entry->func(L);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const CScriptError& error) {
        message = error.what();
        argument = error.Argument();
    }
    if (outOfMemory) {
        lua_pushliteral(L, "out of memory");
        return lua_error(L);
    }
    if (argument > 0) return luaL_argerror(L, argument, message.c_str());
    return luaL_error(L, "%s", message.c_str());
}

} // namespace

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

void PushApiFunction(lua_State* L, const luaL_Reg* entry) {
    lua_pushlightuserdata(L, const_cast<luaL_Reg*>(entry));
    lua_pushcclosure(L, CallThroughBoundary, 1);
}

void AddApiFunctions(lua_State* L, const char* name, const luaL_Reg* functions) {
    lua_getglobal(L, "vovu");
    if (name != nullptr) {
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    }
    for (; functions->name != nullptr; ++functions) {
        PushApiFunction(L, functions);
        lua_setfield(L, -2, functions->name);
    }
    lua_pop(L, 1);
}

void AddGlobalFunctions(lua_State* L, const luaL_Reg* functions) {
    for (; functions->name != nullptr; ++functions) {
        PushApiFunction(L, functions);
        lua_setglobal(L, functions->name);
    }
}
