// Argument readers and checks shared by the script-function bindings.
#pragma once

#include "base/Vec.h"
#include "script/LuaHeaders.h"

class CAtom;
class CSimulation;

// The current calculation state.
CSimulation& Sim();

// A number truncated toward zero (the interpreter's number check first).
// Values outside the int range are clamped; NaN gives 0.
int CheckTruncatedInt(lua_State* L, int arg);

// An index 0 ... count-1 (truncated), else the argument error
// "index out of range" on that argument.
int CheckIndex(lua_State* L, int arg, int count);

// A light userdata taken as an atom handle; anything else raises `message`
// ("First argument is not an atomtype" and the like).
CAtom* CheckAtom(lua_State* L, int arg, const char* message);

// Adds the functions to the sub-table `name` of the global vovu table, or to
// vovu itself when name is null.
void AddApiFunctions(lua_State* L, const char* name, const luaL_Reg* functions);

// Sets each function as a global.
void AddGlobalFunctions(lua_State* L, const luaL_Reg* functions);
