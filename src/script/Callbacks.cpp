#include "script/Callbacks.h"

#include "base/Fatal.h"
#include "script/LuaHeaders.h"
#include "script/VectorTypes.h"

namespace {

// Steps common to every form: empty the stack, push the function and its
// arguments (pushed by `pushArguments`), call it protected with one result.
template <typename PushArguments>
void CallWithOneResult(lua_State* L, int ref, int argumentCount, PushArguments pushArguments) {
    lua_settop(L, 0);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    pushArguments();
    if (lua_pcall(L, argumentCount, 1, 0) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        Fatal("Error running lua function: %s",
              message ? message : "(error object is not a string)");
    }
}

void PushParameterTable(lua_State* L, const double* params, int m) {
    lua_createtable(L, 0, m);
    for (int i = 0; i < m; ++i) {
        lua_pushnumber(L, params[i]);
        lua_rawseti(L, -2, i);
    }
}

} // namespace

int StoreCallback(lua_State* L) {
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

Vec2 CallPairFunction(lua_State* L, int ref, double a, double b) {
    CallWithOneResult(L, ref, 2, [&] {
        lua_pushnumber(L, a);
        lua_pushnumber(L, b);
    });
    return CheckVec2(L, 1);
}

double CallScalarErrorFunction(lua_State* L, int ref, const double* params, int m) {
    CallWithOneResult(L, ref, 1, [&] { PushParameterTable(L, params, m); });
    return luaL_checknumber(L, 1);
}

void CallVectorErrorFunction(lua_State* L, int ref, const double* params, int m, double* residuals,
                             int n) {
    CallWithOneResult(L, ref, 1, [&] { PushParameterTable(L, params, m); });
    luaL_checktype(L, 1, LUA_TTABLE);
    int length = static_cast<int>(lua_rawlen(L, 1));
    if (length != n)
        luaL_error(L, "returned array of error function must have size %d but got %d", n, length);
    for (int i = 0; i < n; ++i) {
        lua_rawgeti(L, 1, i + 1); // at stack position 2
        residuals[i] = luaL_checknumber(L, 2);
        lua_pop(L, 1);
    }
}
