// Script functions of the calculation queue (vovu.queue) and of the field
// factors (the global GetLayeredField).
#pragma once

#include "script/LuaHeaders.h"

void OpenQueueApi(lua_State* L);
