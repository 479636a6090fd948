// Atom handles: how the script holds the atom models of the run.
//
// A handle is a full userdata with the metatable registered under "Lua.atom"
// (kAtomMeta), holding the model's address, its number in the run (0 for the
// first atom made) and the name of the constructor that made it.  The model
// belongs to the run's atom store (atoms/AtomStore.h), not to the handle:
// collecting a handle frees nothing, and slabs keep using the model, which
// lives until the end of the run.  tostring(handle) gives
// "atom <number> (<constructor>)", e.g. "atom 0 (NewMagneticAtom)".
//
// Every function that takes an atom reads it with ToAtom, which accepts only
// such a handle whose model the run's store owns; anything else (a number, a
// light userdata, a handle whose metatable was swapped by the debug library)
// is no atom, so a script can never hand the program an address it did not
// make.
#pragma once

#include "script/LuaHeaders.h"

namespace tessarin {
class CAtom;
} // namespace tessarin

namespace tessarin::lua {

constexpr const char* kAtomMeta = "Lua.atom";

// Registers the metatable of atom handles.
void OpenAtomHandles(lua_State* L);

// Hands the model (already adopted by the run's atom store) to the script:
// pushes a new handle.  `constructor` is a string literal, e.g.
// "NewMagneticAtom"; `number` the model's number in the run.
void PushAtomHandle(lua_State* L, CAtom* atom, int number, const char* constructor);

// The model of the handle at idx, or null when the value is no atom handle of
// this run.
CAtom* ToAtom(lua_State* L, int idx);

} // namespace tessarin::lua
