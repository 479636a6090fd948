// Argument readers and checks shared by the script-function bindings.
//
// Values a function cannot use (NaN, infinity, impossible values, counts
// beyond a limit) are refused at the call with one script error format:
//   "<function>: <argument> must be <rule>, got <value>"
// for example "SetEnergy: energy must be a finite number > 0 eV, got 0".
// The value is printed as an integer when it is one (below 1e15), else with
// seven significant digits; NaN and infinities print as nan, inf, -inf.
#pragma once

#include "base/Vec.h"
#include "engine/Builder.h"
#include "script/LuaHeaders.h"

#include <memory>
#include <string>

namespace tessarin {
class CAtom;
class CSimulation;
class CWorkspace;
} // namespace tessarin

namespace tessarin::lua {

// The current calculation state of the interpreter's run.
CSimulation& Sim(lua_State* L);

// The slab notice of the script's calculations: stores the slab counter as
// the state's layer index, which GetLayerIndex returns to factor functions.
SlabNotice PublishLayerIndex(lua_State* L);

// A number truncated toward zero (the interpreter's number check first).
// Values outside the int range are clamped; NaN gives 0.  For arguments
// where any value has a meaning (a flag); counts and indices use the checks
// below.
int CheckTruncatedInt(lua_State* L, int arg);

// An index 0 ... count-1 (truncated), else the argument error
// "index out of range" on that argument (also for NaN and infinities).
int CheckIndex(lua_State* L, int arg, int count);

// The atom of the handle at arg (script/AtomHandles.h: a handle made by
// vovu.atom in this run); anything else raises `message` ("First argument
// is not an atomtype" and the like).
CAtom* CheckAtom(lua_State* L, int arg, const char* message);

// Script functions are registered through a boundary that turns the C++
// exceptions of the program into script errors on the calling coroutine:
// std::bad_alloc (out of memory anywhere in the call) becomes the error
// "out of memory", a CScriptError (script/ScriptError.h) a script error with
// its message and the caller's position, and any other std::exception (a
// failure no check foresaw) "<function>: internal error: <what>".  All can
// be caught with pcall.
// A CError of the library (base/Error.h: a condition the program cannot go
// on from) ends the run with its message and status 1 (FatalError), as the
// program has always ended on such conditions, also inside pcall.  No C++
// exception ever travels through the interpreter itself, which would take it
// for an error without a message.
// The `functions` arrays must live for the whole run (static tables).

// Pushes the function of `entry` wrapped in that boundary.
void PushApiFunction(lua_State* L, const luaL_Reg* entry);

// The text of a value in argument errors (see above).
std::string ArgumentValueText(double value);

// Raises "<function>: <name> must be <rule>, got <got>".
[[noreturn]] void RaiseArgumentError(lua_State* L, const char* function, const char* name,
                                     const char* rule, const std::string& got);
[[noreturn]] void RaiseArgumentError(lua_State* L, const char* function, const char* name,
                                     const char* rule, double got);

// A finite number (rule "a finite number").
double CheckFiniteNumber(lua_State* L, int arg, const char* function, const char* name);

// A finite number > 0 (rule "a finite number > 0 <unit>").
double CheckPositiveNumber(lua_State* L, int arg, const char* function, const char* name,
                           const char* unit);

// A finite number from lower to upper (rule "a finite number from <lower>
// to <upper> <unit>"); -0 is returned as 0.
double CheckNumberInRange(lua_State* L, int arg, const char* function, const char* name,
                          double lower, double upper, const char* unit);

// Any number but NaN; infinities are allowed (rule "a number, not NaN"):
// for bounds, where an infinite bound means no bound.
double CheckNotNaN(lua_State* L, int arg, const char* function, const char* name);

// A finite number from lower to upper, truncated toward zero (rule "a finite
// number from <lower> to <upper>").  A value below lower + 1 truncates to
// lower, so lower is the smallest count accepted.
int CheckIntegerInRange(lua_State* L, int arg, const char* function, const char* name, int lower,
                        int upper);

// A string without NUL characters (a file name or text would end at the
// first one); the length is stored in *length when given.  Raises
// "<function>: <name> must not contain a NUL character (one is at position N)".
const char* CheckText(lua_State* L, int arg, const char* function, const char* name,
                      size_t* length = nullptr);

// Vectors of finite components (rule "a vector of finite numbers"); the
// value is shown as "(x, y, z)".
Vec3 CheckFiniteVec3(lua_State* L, int arg, const char* function, const char* name);
Vec2 CheckFiniteVec2(lua_State* L, int arg, const char* function, const char* name);

// Checks every key of the options table at index t (argument arg, or a
// table nested in it): a key that is not a string raises the argument error
// "(<what> names are strings)", a name not in `known` (null-terminated)
// "(unknown <what> '<name>')", so that a mistyped option is never ignored.
// `what` is "option", "column" and the like.
void CheckKnownNames(lua_State* L, int arg, int t, const char* what, const char* const* known);

// The text of the value at idx for "..., got <value>": numbers as in every
// argument error, strings in double quotes, booleans as true and false,
// other values by their type.
std::string ValueText(lua_State* L, int idx);

// Adds the functions to the sub-table `name` of the global vovu table, or to
// vovu itself when name is null.
void AddApiFunctions(lua_State* L, const char* name, const luaL_Reg* functions);

// Sets each function as a global.
void AddGlobalFunctions(lua_State* L, const luaL_Reg* functions);

} // namespace tessarin::lua
