#include "script/AtomHandles.h"

#include "atoms/AtomStore.h"
#include "script/ScriptContext.h"

#include <cstdint>

namespace tessarin::lua {

namespace {

struct CAtomHandle {
    CAtom* atom;
    int32_t number;          // in the order the run made its atoms, from 0
    const char* constructor; // a string literal
};

const CAtomHandle* ToHandle(lua_State* L, int idx) {
    const auto* handle = static_cast<const CAtomHandle*>(luaL_testudata(L, idx, kAtomMeta));
    if (handle == nullptr || lua_rawlen(L, idx) != sizeof(CAtomHandle)) return nullptr;
    return handle;
}

// __tostring: "atom <number> (<constructor>)".  A value that reached the
// metamethod without being a handle (called by hand) is refused.
int HandleToString(lua_State* L) {
    const CAtomHandle* handle = ToHandle(L, 1);
    if (handle == nullptr || !Context(L).atomStore.Owns(handle->atom))
        return luaL_argerror(L, 1, "atom expected");
    lua_pushfstring(L, "atom %d (%s)", static_cast<int>(handle->number), handle->constructor);
    return 1;
}

} // namespace

void OpenAtomHandles(lua_State* L) {
    luaL_newmetatable(L, kAtomMeta); // also sets __name, which type errors show
    lua_pushcfunction(L, HandleToString);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
}

void PushAtomHandle(lua_State* L, CAtom* atom, int number, const char* constructor) {
    auto* handle = static_cast<CAtomHandle*>(lua_newuserdata(L, sizeof(CAtomHandle)));
    *handle = CAtomHandle{atom, number, constructor};
    luaL_setmetatable(L, kAtomMeta);
}

CAtom* ToAtom(lua_State* L, int idx) {
    const CAtomHandle* handle = ToHandle(L, idx);
    if (handle == nullptr || !Context(L).atomStore.Owns(handle->atom)) return nullptr;
    return handle->atom;
}

} // namespace tessarin::lua
