// Script functions of scans (vovu.scan): the angle helpers QzToTheta and
// ThetaToQz.
#pragma once

#include "script/LuaHeaders.h"

void OpenScanApi(lua_State* L);
