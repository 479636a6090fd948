/*
 * Implements Vec3 and Vec2 as full userdata that hold raw doubles in x, y, z order.
 * OpenVectorTypes registers their metatables, and it must run before any constructor, push or
 * check is used. The script constructors, PushVec3 and PushVec2, and CheckVec3 and CheckVec2 all
 * use the same layout, so slot i of the userdata is the i-th letter of "xyz" or "xy" that __index
 * and __newindex resolve.
 */
#include "script/VectorTypes.h"

namespace tessarin::lua {

namespace {

// These names are the registry keys that luaL_checkudata and luaL_setmetatable look up.
constexpr const char* kVec3Name = "Lua.vec3";
constexpr const char* kVec2Name = "Lua.vec2";

// Components are chosen by the first character of the key; numbers are keys
// too (their text never starts with a component letter).
int ComponentIndex(lua_State* L, const char* letters) {
    // Only the first character counts: for vec3, "x", "xx" and "xenon" all give 0 and "yaw" gives
    // 1. A number key such as 2 becomes the text "2" and matches no letter, so v[2] is refused
    // rather than read as z.
    if (lua_type(L, 2) != LUA_TSTRING && lua_type(L, 2) != LUA_TNUMBER) return -1;
    const char* key = lua_tostring(L, 2);
    for (int i = 0; letters[i] != '\0'; ++i)
        if (key[0] == letters[i]) return i;
    return -1;
}

// Index and newindex for a vector of `size` doubles.
int VectorIndex(lua_State* L, const char* name, const char* letters, const char* error) {
    // Argument 1 must carry exactly this metatable, otherwise luaL_checkudata raises the
    // bad-argument error. The index found never exceeds the userdata's doubles, because each
    // letter set is as long as its vector.
    double* v = static_cast<double*>(luaL_checkudata(L, 1, name));
    int i = ComponentIndex(L, letters);
    if (i < 0) return luaL_error(L, "%s", error);
    lua_pushnumber(L, v[i]);
    return 1;
}

int VectorNewIndex(lua_State* L, const char* name, const char* letters, const char* error) {
    double* v = static_cast<double*>(luaL_checkudata(L, 1, name));
    int i = ComponentIndex(L, letters);
    if (i < 0) return luaL_error(L, "%s", error);
    v[i] = lua_tonumber(L, 3); // 0 when not a number
    return 0;
}

int NewVector(lua_State* L, int size, const char* name, const char* error) {
    // Holds at most three values, so size is 3 or 2. Every argument is checked before the userdata
    // is allocated, so a refused call makes no half-filled vector. A missing argument counts as
    // not a number and is refused, while numeric strings pass and are converted.
    double values[3];
    for (int i = 0; i < size; ++i) {
        if (!lua_isnumber(L, i + 1)) return luaL_error(L, "%s", error);
        values[i] = lua_tonumber(L, i + 1);
    }
    double* v = static_cast<double*>(lua_newuserdata(L, size * sizeof(double)));
    for (int i = 0; i < size; ++i)
        v[i] = values[i];
    luaL_setmetatable(L, name);
    return 1;
}

int Vec3New(lua_State* L) {
    return NewVector(L, 3, kVec3Name, "Error vec3 can only contain numbers");
}
int Vec2New(lua_State* L) {
    return NewVector(L, 2, kVec2Name, "Error vec2 can only contain numbers");
}

int Vec3Index(lua_State* L) {
    return VectorIndex(L, kVec3Name, "xyz", "Error vec3 variable not found");
}
int Vec2Index(lua_State* L) {
    return VectorIndex(L, kVec2Name, "xy", "Error vec2 variable not found");
}
int Vec3NewIndex(lua_State* L) {
    return VectorNewIndex(L, kVec3Name, "xyz", "Error vec3 variable not found");
}
int Vec2NewIndex(lua_State* L) {
    return VectorNewIndex(L, kVec2Name, "xy", "Error vec2 variable not found");
}

int Vec3Add(lua_State* L) {
    // Both operands must be vec3. A plain number on either side is refused by CheckVec3 with the
    // bad-argument error for that operand.
    Vec3 a = CheckVec3(L, 1);
    Vec3 b = CheckVec3(L, 2);
    PushVec3(L, a + b);
    return 1;
}
int Vec3Sub(lua_State* L) {
    Vec3 a = CheckVec3(L, 1);
    Vec3 b = CheckVec3(L, 2);
    PushVec3(L, a - b);
    return 1;
}

int Vec3ToString(lua_State* L) {
    Vec3 v = CheckVec3(L, 1);
    lua_pushfstring(L, "(%f, %f, %f)", v.x, v.y, v.z);
    return 1;
}
int Vec2ToString(lua_State* L) {
    Vec2 v = CheckVec2(L, 1);
    lua_pushfstring(L, "(%f, %f)", v.x, v.y);
    return 1;
}

} // namespace

void OpenVectorTypes(lua_State* L) {
    static const luaL_Reg vec3Meta[] = {{"__add", Vec3Add},           {"__sub", Vec3Sub},
                                        {"__index", Vec3Index},       {"__newindex", Vec3NewIndex},
                                        {"__tostring", Vec3ToString}, {nullptr, nullptr}};
    // Vec2 has no arithmetic: its __add and __sub are those of Vec3, which
    // refuse a Vec2 operand with the bad-argument error naming "Lua.vec3".
    static const luaL_Reg vec2Meta[] = {{"__add", Vec3Add},           {"__sub", Vec3Sub},
                                        {"__index", Vec2Index},       {"__newindex", Vec2NewIndex},
                                        {"__tostring", Vec2ToString}, {nullptr, nullptr}};
    // luaL_newmetatable leaves the table on the stack for luaL_setfuncs; on a repeated call it is
    // the existing table. The pop balances the stack before the global constructor is registered.
    luaL_newmetatable(L, kVec3Name);
    luaL_setfuncs(L, vec3Meta, 0);
    lua_pop(L, 1);
    lua_register(L, "Vec3", Vec3New);
    luaL_newmetatable(L, kVec2Name);
    luaL_setfuncs(L, vec2Meta, 0);
    lua_pop(L, 1);
    lua_register(L, "Vec2", Vec2New);
}

void PushVec3(lua_State* L, const Vec3& v) {
    // Uses the same layout as NewVector, so x, y and z land where __index finds the letters "xyz".
    double* d = static_cast<double*>(lua_newuserdata(L, 3 * sizeof(double)));
    d[0] = v.x;
    d[1] = v.y;
    d[2] = v.z;
    luaL_setmetatable(L, kVec3Name);
}

void PushVec2(lua_State* L, const Vec2& v) {
    double* d = static_cast<double*>(lua_newuserdata(L, 2 * sizeof(double)));
    d[0] = v.x;
    d[1] = v.y;
    luaL_setmetatable(L, kVec2Name);
}

Vec3 CheckVec3(lua_State* L, int arg) {
    const double* d = static_cast<const double*>(luaL_checkudata(L, arg, kVec3Name));
    return {d[0], d[1], d[2]};
}

Vec2 CheckVec2(lua_State* L, int arg) {
    const double* d = static_cast<const double*>(luaL_checkudata(L, arg, kVec2Name));
    return {d[0], d[1]};
}

} // namespace tessarin::lua
