// Script functions of the results: vovu.Scatter, the intensity and
// wave-vector getters, GetAbsorbance (also global) and vovu.ScatterAtom.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenResultsApi(lua_State* L);

} // namespace tessarin::lua
