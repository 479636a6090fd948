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

// Script functions are registered through a boundary that turns the C++
// exceptions of the program into script errors on the calling coroutine:
// std::bad_alloc (out of memory anywhere in the call) becomes the error
// "out of memory", a CScriptError (script/ScriptError.h) a script error with
// its message and the caller's position.  Both can be caught with pcall.
// The `functions` arrays must live for the whole run (static tables).

// Pushes the function of `entry` wrapped in that boundary.
void PushApiFunction(lua_State* L, const luaL_Reg* entry);

// Adds the functions to the sub-table `name` of the global vovu table, or to
// vovu itself when name is null.
void AddApiFunctions(lua_State* L, const char* name, const luaL_Reg* functions);

// Sets each function as a global.
void AddGlobalFunctions(lua_State* L, const luaL_Reg* functions);
