// Creation of the interpreter and registration of the whole script API.
#pragma once

struct lua_State;

// A new interpreter with every standard library (bit32 included), the vector
// types, the read-only constant tables MS, NUM and M, the vovu table with its
// sub-tables light, atom, slab, rl, queue, fit, scan and io, and the global functions.
lua_State* CreateInterpreter();
