// Script functions on the calculation state itself: the mode setters,
// SetLMAX, vovu.SetVolumeCorrection, vovu.PrintStatus and GetLayerIndex.
#pragma once

#include "script/LuaHeaders.h"

void OpenSimulationApi(lua_State* L);
