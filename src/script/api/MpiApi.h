// Script functions of MPI runs (vovu.mpi): Rank and Size, so that a script
// run on several ranks can guard its own file writes.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin::lua {

void OpenMpiApi(lua_State* L);

} // namespace tessarin::lua
