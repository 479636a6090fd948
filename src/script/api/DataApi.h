// Script functions for measured data: vovu.data.Read (data files) and
// vovu.fit.Residuals (residuals of a model against data).
#pragma once

struct lua_State;

namespace tessarin::lua {

void OpenDataApi(lua_State* L);

} // namespace tessarin::lua
