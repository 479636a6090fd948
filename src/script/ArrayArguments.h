// Lua arrays of numbers as arguments and results of script functions.
#pragma once

#include "script/LuaHeaders.h"

#include <vector>

// The elements 1 ... #t of the array at arg, each read as a number (a string
// that converts to one is accepted, as for number arguments).  Anything but
// a table raises "bad argument #arg to 'f' (array expected, got <type>)";
// an element that is no number raises "(element <i> is not a number, got
// <type>)" on the same argument.
std::vector<double> CheckNumberArray(lua_State* L, int arg);

// Pushes a new array (table with the values at 1 ... n).
void PushNumberArray(lua_State* L, const std::vector<double>& values);
