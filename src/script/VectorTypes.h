// The script value types Vec3 and Vec2: full userdata of three or two
// doubles with the metatables "Lua.vec3" and "Lua.vec2".
#pragma once

#include "base/Vec.h"
#include "script/LuaHeaders.h"

namespace tessarin::lua {

// Registers both metatables and the global constructors Vec3 and Vec2.
void OpenVectorTypes(lua_State* L);

// Push a new vector value (the single result of a script function).
void PushVec3(lua_State* L, const Vec3& v);
void PushVec2(lua_State* L, const Vec2& v);

// The vector argument at arg; anything else raises the interpreter's
// bad-argument error naming "Lua.vec3" or "Lua.vec2".
Vec3 CheckVec3(lua_State* L, int arg);
Vec2 CheckVec2(lua_State* L, int arg);

} // namespace tessarin::lua
