// Script functions of the calculation queue (vovu.queue) and of the field
// factors (the global GetLayeredField).
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenQueueApi(lua_State* L);

} // namespace tessarin::lua
