// Creation of the interpreter and registration of the whole script API.
#pragma once

struct lua_State;

namespace tessarin::lua {

struct ScriptContext;

// A new interpreter with every standard library (bit32 included), the vector
// types, the read-only constant tables MS, NUM and M, the vovu table with its
// sub-tables light, atom, slab, rl, queue, fit, scan and io, and the global
// functions.  The interpreter carries context (ScriptContext.h), whose lua
// becomes the interpreter's main thread.
lua_State* CreateInterpreter(ScriptContext& context);

} // namespace tessarin::lua
