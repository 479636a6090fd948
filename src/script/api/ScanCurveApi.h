// Script functions of scans that return arrays: vovu.scan.Reflectivity and
// vovu.scan.Energies.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenScanCurveApi(lua_State* L);

} // namespace tessarin::lua
