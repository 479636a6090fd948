// Script functions that write results to files (vovu.io): WriteTable.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenIoApi(lua_State* L);

} // namespace tessarin::lua
