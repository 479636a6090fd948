// Script functions on the calculation state itself: the mode setters,
// SetLMAX, vovu.SetVolumeCorrection, vovu.PrintStatus and GetLayerIndex.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenSimulationApi(lua_State* L);

} // namespace tessarin::lua
