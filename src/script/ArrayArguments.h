// Lua arrays of numbers as arguments and results of script functions.
#pragma once

#include "script/LuaHeaders.h"

#include <vector>

namespace tessarin::lua {

// The length (#t without metamethods) of the table at index, which belongs
// to argument arg; beyond limits::kMaxArrayLength the argument error
// "(<what> of <n> elements, more than the limit of <limit>)".
lua_Integer CheckArrayLength(lua_State* L, int arg, int index, const char* what);

// The elements 1 ... #t of the array at arg, each read as a number (a string
// that converts to one is accepted, as for number arguments).  Anything but
// a table raises "bad argument #arg to 'f' (array expected, got <type>)";
// an array whose length (#t without metamethods) is beyond
// limits::kMaxArrayLength "(array of <n> elements, more than the limit of
// <limit>)", before anything is read; an element that is no number
// "(element <i> is not a number, got <type>)", on the same argument.
std::vector<double> CheckNumberArray(lua_State* L, int arg);

// Pushes a new array (table with the values at 1 ... n).
void PushNumberArray(lua_State* L, const std::vector<double>& values);

} // namespace tessarin::lua
