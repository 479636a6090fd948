/*
 * Reads Lua arrays of numbers into vectors and pushes vectors back as new arrays. CheckNumberArray
 * checks the type first, then bounds the raw length through CheckArrayLength before it reads any
 * element, so an oversized table is refused without reading it.
 */
#include "script/ArrayArguments.h"

#include "base/Limits.h"

#include <algorithm>

namespace tessarin::lua {

lua_Integer CheckArrayLength(lua_State* L, int arg, int index, const char* what) {
    const lua_Unsigned length = lua_rawlen(L, index);
    // The comparison is made in lua_Unsigned, so the lua_Integer casts below only ever see lengths
    // within the limit.
    if (length > static_cast<lua_Unsigned>(limits::kMaxArrayLength))
        luaL_argerror(L, arg,
                      lua_pushfstring(L, "%s of %I elements, more than the limit of %I", what,
                                      static_cast<lua_Integer>(length),
                                      static_cast<lua_Integer>(limits::kMaxArrayLength)));
    return static_cast<lua_Integer>(length);
}

std::vector<double> CheckNumberArray(lua_State* L, int arg) {
    if (!lua_istable(L, arg))
        luaL_argerror(L, arg, lua_pushfstring(L, "array expected, got %s", luaL_typename(L, arg)));
    const lua_Integer n = CheckArrayLength(L, arg, arg, "array");
    std::vector<double> values;
    // A length is only a border: the elements may end long before it.
    values.reserve(static_cast<size_t>(std::min<lua_Integer>(n, 65536)));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, arg, i);
        int isNumber = 0;
        // isNumber tells a real 0 apart from a value that does not convert.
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
        // Element i goes to key i + 1, and the new table stays on top of the stack as the result.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

} // namespace tessarin::lua
