// Script functions of vovu.fit: the fit problem (AddVariable,
// SetErrorFunction, Clear) and the two minimisers (LM, Iterate).
#pragma once

struct lua_State;

void OpenFitApi(lua_State* L);
