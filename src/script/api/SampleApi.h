// Script functions that describe a sample as a reflectivity user does:
// vovu.slab.SetSubstrate, vovu.slab.CreateMaterial, vovu.slab.SetRoughness.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenSampleApi(lua_State* L);

} // namespace tessarin::lua
