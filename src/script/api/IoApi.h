// Script functions that write results to files (vovu.io): WriteTable.
#pragma once

#include "script/LuaHeaders.h"

void OpenIoApi(lua_State* L);
