// Script functions of the simulation set-up: vovu.light, vovu.rl, vovu.slab
// and the global ExpandStructure.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenLightApi(lua_State* L);   // vovu.light
void OpenLatticeApi(lua_State* L); // vovu.rl
void OpenSlabApi(lua_State* L);    // vovu.slab and ExpandStructure

} // namespace tessarin::lua
