// OCTable(path, n): a script value holding a table of n values against
// energy, read from a table file; t:Get(E) returns the n interpolated values.
// The value is a full userdata with the metatable "Lua.table" holding a
// pointer to the table, which the run's atom store owns.
#include "script/api/AtomApi.h"

#include "atoms/AtomStore.h"
#include "script/ApiHelpers.h"
#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"

#include <cmath>
#include <cstring>

namespace tessarin::lua {

namespace {

constexpr const char* kTableMeta = "Lua.table";

CFactorTable* CheckTable(lua_State* L, int arg) {
    return *static_cast<CFactorTable**>(luaL_checkudata(L, arg, kTableMeta));
}

// t:Get(E): the n values at energy E (eV, finite), 0 outside the table.
int Get(lua_State* L) {
    const CFactorTable* table = CheckTable(L, 1);
    const double energy = CheckFiniteNumber(L, 2, "Get", "energy");
    const CFactorPoint point = table->Interpolate(energy);
    luaL_checkstack(L, table->nValues, "too many values");
    for (int32_t j = 0; j < table->nValues; ++j)
        lua_pushnumber(L, point.values[j]);
    return table->nValues;
}

// Only the key "Get" exists.
int Index(lua_State* L) {
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    if (key == nullptr || std::strcmp(key, "Get") != 0)
        luaL_error(L, "Error table variable not found");
    lua_pushcfunction(L, Get);
    return 1;
}

// OCTable(path, n): n (truncated) values per line, 0 to 20; a larger,
// negative, NaN or infinite n is refused, as a point holds at most 20 values.
int NewTable(lua_State* L) {
    if (!lua_isstring(L, 1) || !lua_isnumber(L, 2))
        luaL_error(L, "Error Table must contain a string and a number");
    const char* path = CheckText(L, 1, "OCTable", "file name");
    const double count = lua_tonumber(L, 2);
    const int n = CheckTruncatedInt(L, 2);
    if (!std::isfinite(count) || n < 0 || n > kMaxFactorValues)
        luaL_error(L, "Error Table must have 0 to %d values per line", kMaxFactorValues);

    auto** slot = static_cast<CFactorTable**>(lua_newuserdata(L, sizeof(CFactorTable*)));
    *slot = nullptr;
    CFactorTable* table = new CFactorTable(n);
    const CTableFault fault = table->Load(path);
    if (!fault.ok()) {
        delete table;
        luaL_error(L, "Cannot load file: %s%s\n", path, fault.Suffix().c_str());
    }
    *slot = Context(L).atomStore.Adopt(table);
    luaL_setmetatable(L, kTableMeta);
    return 1;
}

} // namespace

void OpenOCTableApi(lua_State* L) {
    luaL_newmetatable(L, kTableMeta);
    lua_pushcfunction(L, Index);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    static const luaL_Reg globals[] = {{"OCTable", NewTable}, {nullptr, nullptr}};
    AddGlobalFunctions(L, globals);
}

} // namespace tessarin::lua
