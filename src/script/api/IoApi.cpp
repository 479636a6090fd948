/*
 * Checks the arguments of WriteTable (vovu.io) and writes numeric columns as a table file under a
 * header. The columns are read and their lengths compared first; then the header text or column
 * names are taken, and FormatTable's output is written with WriteFileAtomically. Any argument
 * fault raises a script error before the file is written.
 */
#include "script/api/IoApi.h"

#include "results/TableFile.h"
#include "script/ApiHelpers.h"
#include "script/ArrayArguments.h"

#include <string>
#include <vector>

namespace tessarin::lua {

namespace {

// The column names of a header given as an array of strings.
std::vector<std::string> CheckNames(lua_State* L, int arg) {
    std::vector<std::string> names;
    const lua_Integer n = CheckArrayLength(L, arg, arg, "array of names");
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, arg, i);
        // Numbers are accepted as names; lua_tostring turns them into text.
        if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER)
            luaL_argerror(L, arg,
                          lua_pushfstring(L, "name %d is not a string, got %s", static_cast<int>(i),
                                          luaL_typename(L, -1)));
        names.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return names;
}

// WriteTable(path, header, column1, column2, ...): the columns (arrays of
// numbers of equal length) as an aligned table under the header (a line of
// text, or an array of one name per column), replacing the file atomically.
int WriteTable(lua_State* L) {
    const std::string path = CheckText(L, 1, "WriteTable", "path");
    const bool named = lua_istable(L, 2);
    if (!named && lua_type(L, 2) != LUA_TSTRING)
        return luaL_argerror(
            L, 2,
            lua_pushfstring(L, "string or array of names expected, got %s", luaL_typename(L, 2)));
    std::vector<std::vector<double>> columns;
    // Argument 3 is checked even when it is absent.
    const int top = lua_gettop(L) < 3 ? 3 : lua_gettop(L);
    for (int arg = 3; arg <= top; ++arg) {
        columns.push_back(CheckNumberArray(L, arg));
        // Each column is compared with the first; columns of 5 and 4 values give "column 2 has
        // length 4, column 1 has length 5".
        if (columns.back().size() != columns.front().size())
            return luaL_argerror(L, arg,
                                 lua_pushfstring(L,
                                                 "column %d has length %d, column 1 has length %d",
                                                 arg - 2, static_cast<int>(columns.back().size()),
                                                 static_cast<int>(columns.front().size())));
    }
    std::string header;
    std::vector<std::string> names;
    // The names are read after the columns so their counts can be compared; 3 names for 2 columns
    // fail.
    if (named) {
        names = CheckNames(L, 2);
        if (names.size() != columns.size())
            return luaL_argerror(L, 2,
                                 lua_pushfstring(L, "%d names for %d columns",
                                                 static_cast<int>(names.size()),
                                                 static_cast<int>(columns.size())));
    } else {
        // The type check above means this argument is a string here.
        header = lua_tostring(L, 2);
    }
    std::string error;
    // Only one of header and names is filled; the other stays empty.
    if (!WriteFileAtomically(path, FormatTable(header, names, columns), &error))
        return luaL_error(L, "WriteTable: %s", error.c_str());
    return 0;
}

} // namespace

void OpenIoApi(lua_State* L) {
    static const luaL_Reg io[] = {{"WriteTable", WriteTable}, {nullptr, nullptr}};
    AddApiFunctions(L, "io", io);
}

} // namespace tessarin::lua
