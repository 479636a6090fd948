// The Lua headers, in one place.  Lua is compiled as C++: a script error
// raised inside a script function is a C++ exception, so destructors of
// objects on the way run as the error travels to the protected call.
#pragma once

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
