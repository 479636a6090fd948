#include "script/ArrayArguments.h"

std::vector<double> CheckNumberArray(lua_State* L, int arg) {
    if (!lua_istable(L, arg))
        luaL_argerror(L, arg, lua_pushfstring(L, "array expected, got %s", luaL_typename(L, arg)));
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, arg));
    std::vector<double> values;
    values.reserve(static_cast<size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, arg, i);
        int isNumber = 0;
        const double x = lua_tonumberx(L, -1, &isNumber);
        if (!isNumber)
            luaL_argerror(L, arg,
                          lua_pushfstring(L, "element %d is not a number, got %s",
                                          static_cast<int>(i), luaL_typename(L, -1)));
        lua_pop(L, 1);
        values.push_back(x);
    }
    return values;
}

void PushNumberArray(lua_State* L, const std::vector<double>& values) {
    lua_createtable(L, static_cast<int>(values.size()), 0);
    for (size_t i = 0; i < values.size(); ++i) {
        lua_pushnumber(L, values[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}
