// Script bindings of the atom models.
#pragma once

struct lua_State;

namespace tessarin::lua {

// The functions of vovu.atom (the table must exist).
void OpenAtomApi(lua_State* L);

// The optical-constant table type "Lua.table" and its global constructor
// OCTable(path, n).
void OpenOCTableApi(lua_State* L);

} // namespace tessarin::lua
