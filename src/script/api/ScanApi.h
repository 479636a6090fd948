// Script functions of scans (vovu.scan): the angle helpers QzToTheta and
// ThetaToQz.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenScanApi(lua_State* L);

} // namespace tessarin::lua
