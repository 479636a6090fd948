/*
 * Gives script functions a common boundary and common argument checks. Every registered function
 * is a closure over CallThroughBoundary, which runs the entry's function and turns C++ exceptions
 * into interpreter errors raised after its catch handlers end. The Check functions read arguments
 * and raise errors of the form "function: name must be rule, got value", with values formatted by
 * ArgumentValueText. AddApiFunctions and AddGlobalFunctions install the closures into vovu, one of
 * its subtables, or the globals.
 */
#include "script/ApiHelpers.h"

#include "script/AtomHandles.h"
#include "script/Fatal.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"
#include "script/VectorTypes.h"
#include "setup/CSimulation.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace tessarin::lua {

namespace {

// The boundary of every script function (upvalue 1: its luaL_Reg entry).
// Script errors raised by the interpreter are exceptions of its own type and
// pass untouched; out of memory, CScriptError and any other std::exception
// are raised again as script errors once the handler is left; a CError of
// the library ends the run.
int CallThroughBoundary(lua_State* L) {
    // PushApiFunction stores the entry as upvalue 1, so the entry must outlive the closure.
    const auto* entry = static_cast<const luaL_Reg*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The message and the argument are copied out because the exception object ends with its
    // handler, and the error is raised only after that.
    std::string message;
    int argument = 0;
    bool outOfMemory = false;
    try {
        return entry->func(L);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const CScriptError& error) {
        message = error.what();
        argument = error.Argument();
    } catch (const CError& error) {
        FatalError(error);
    } catch (const std::exception& error) {
        // A failure no check foresaw (std::length_error of a size beyond
        // what a container can hold, ...): a script error naming the
        // function rather than an exception the interpreter cannot read.
        message = std::string(entry->name) + ": internal error: " + error.what();
    }
    if (outOfMemory) {
        lua_pushliteral(L, "out of memory");
        return lua_error(L);
    }
    // A positive argument number lets luaL_argerror name the bad argument; otherwise "%s" keeps
    // any percent sign in the message from being read as a format.
    if (argument > 0) return luaL_argerror(L, argument, message.c_str());
    return luaL_error(L, "%s", message.c_str());
}

} // namespace

CSimulation& Sim(lua_State* L) {
    return *Context(L).simulation;
}

SlabNotice PublishLayerIndex(lua_State* L) {
    CSimulation* sim = &Sim(L);
    // The callback holds the simulation pointer rather than L and writes the layer index on each
    // call, so it must not be used after the simulation is gone.
    return [sim](int number) { sim->layerIndex = number; };
}

int CheckTruncatedInt(lua_State* L, int arg) {
    double value = luaL_checknumber(L, arg);
    // NaN gives 0, values beyond the int range saturate (3e9 gives INT_MAX), and the rest truncate
    // toward zero (-2.7 gives -2).
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

int CheckIndex(lua_State* L, int arg, int count) {
    const double value = luaL_checknumber(L, arg);
    // Truncation maps 2.9 to 2, and -0.5 to -0, which passes index >= 0 and returns 0; infinities
    // and NaN fail isfinite, and a count of 0 rejects every index.
    const double index = std::trunc(value);
    luaL_argcheck(L, std::isfinite(value) && index >= 0.0 && index < count, arg,
                  "index out of range");
    return static_cast<int>(index);
}

CAtom* CheckAtom(lua_State* L, int arg, const char* message) {
    CAtom* atom = ToAtom(L, arg);
    // luaL_error does not return, so a null atom is never handed back.
    if (atom == nullptr) luaL_error(L, "%s", message);
    return atom;
}

std::string ArgumentValueText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    // Integral values below 1e15 print without decimals, and adding 0.0 turns -0 into "0": 3.0
    // gives "3", 0.1 gives "0.1" and 1e20 gives "1e+20".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value + 0.0);
    else
        std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

void RaiseArgumentError(lua_State* L, const char* function, const char* name, const char* rule,
                        const std::string& got) {
    luaL_error(L, "%s: %s must be %s, got %s", function, name, rule, got.c_str());
    std::abort(); // luaL_error does not return
}

void RaiseArgumentError(lua_State* L, const char* function, const char* name, const char* rule,
                        double got) {
    RaiseArgumentError(L, function, name, rule, ArgumentValueText(got));
}

double CheckFiniteNumber(lua_State* L, int arg, const char* function, const char* name) {
    const double value = luaL_checknumber(L, arg);
    if (!std::isfinite(value)) RaiseArgumentError(L, function, name, "a finite number", value);
    return value;
}

double CheckPositiveNumber(lua_State* L, int arg, const char* function, const char* name,
                           const char* unit) {
    const double value = luaL_checknumber(L, arg);
    // The negated test also rejects NaN, giving for example "f: width must be a finite number > 0
    // mm, got -1".
    if (!std::isfinite(value) || !(value > 0.0)) {
        const std::string rule = std::string("a finite number > 0 ") + unit;
        RaiseArgumentError(L, function, name, rule.c_str(), value);
    }
    return value;
}

double CheckNumberInRange(lua_State* L, int arg, const char* function, const char* name,
                          double lower, double upper, const char* unit) {
    const double value = luaL_checknumber(L, arg);
    // The negated comparisons make NaN fail, and the bounds are printed like values, so 0 and 1
    // read "from 0 to 1".
    if (!std::isfinite(value) || !(value >= lower) || !(value <= upper)) {
        const std::string rule = "a finite number from " + ArgumentValueText(lower) + " to " +
                                 ArgumentValueText(upper) + " " + unit;
        RaiseArgumentError(L, function, name, rule.c_str(), value);
    }
    return value + 0.0; // -0 counts as 0
}

const char* CheckText(lua_State* L, int arg, const char* function, const char* name,
                      size_t* length) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, arg, &size);
    // strlen stops at the first NUL, so a shorter result means an embedded one: "ab\0c" has size 4
    // and strlen 2, so it is reported at position 2.
    const size_t nul = std::strlen(text);
    if (nul != size)
        luaL_error(L, "%s: %s must not contain a NUL character (one is at position %I)", function,
                   name, static_cast<lua_Integer>(nul));
    if (length) *length = size;
    return text;
}

double CheckNotNaN(lua_State* L, int arg, const char* function, const char* name) {
    const double value = luaL_checknumber(L, arg);
    if (std::isnan(value)) RaiseArgumentError(L, function, name, "a number, not NaN", value);
    return value;
}

int CheckIntegerInRange(lua_State* L, int arg, const char* function, const char* name, int lower,
                        int upper) {
    const double value = luaL_checknumber(L, arg);
    // The range is checked on the truncated value, so 5.9 passes with upper 5 and returns 5, while
    // the message prints the value as given.
    const double truncated = std::trunc(value);
    if (!std::isfinite(value) || truncated < lower || truncated > upper) {
        const std::string rule =
            "a finite number from " + std::to_string(lower) + " to " + std::to_string(upper);
        RaiseArgumentError(L, function, name, rule.c_str(), value);
    }
    return static_cast<int>(truncated);
}

namespace {

std::string VectorText(const double* components, int count) {
    std::string text = "(";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ", " : "") + ArgumentValueText(components[i]);
    return text + ")";
}

void CheckComponents(lua_State* L, const double* components, int count, const char* function,
                     const char* name) {
    // The first non-finite component raises an error, and the message shows the whole vector.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(components[i]))
            RaiseArgumentError(L, function, name, "a vector of finite numbers",
                               VectorText(components, count));
}

} // namespace

Vec3 CheckFiniteVec3(lua_State* L, int arg, const char* function, const char* name) {
    const Vec3 v = CheckVec3(L, arg);
    const double components[3] = {v.x, v.y, v.z};
    CheckComponents(L, components, 3, function, name);
    return v;
}

Vec2 CheckFiniteVec2(lua_State* L, int arg, const char* function, const char* name) {
    const Vec2 v = CheckVec2(L, arg);
    const double components[2] = {v.x, v.y};
    CheckComponents(L, components, 2, function, name);
    return v;
}

void CheckKnownNames(lua_State* L, int arg, int t, const char* what, const char* const* known) {
    // An absolute index keeps t valid after the pushes below shift the stack.
    t = lua_absindex(L, t);
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        lua_pop(L, 1);
        // The key is type-checked before lua_tostring because converting a number key in place
        // would break lua_next; the known list ends at a null pointer.
        if (lua_type(L, -1) != LUA_TSTRING)
            luaL_argerror(L, arg, lua_pushfstring(L, "%s names are strings", what));
        const char* key = lua_tostring(L, -1);
        bool found = false;
        for (const char* const* k = known; *k != nullptr && !found; ++k)
            found = std::strcmp(*k, key) == 0;
        if (!found) luaL_argerror(L, arg, lua_pushfstring(L, "unknown %s '%s'", what, key));
    }
}

std::string ValueText(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TNUMBER:
        return ArgumentValueText(lua_tonumber(L, idx));
    case LUA_TSTRING:
        // Strings are quoted, and types other than numbers, strings and booleans are named by
        // their type.
        return std::string("\"") + lua_tostring(L, idx) + "\"";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) ? "true" : "false";
    default:
        return luaL_typename(L, idx);
    }
}

void PushApiFunction(lua_State* L, const luaL_Reg* entry) {
    // Light userdata takes a non-const pointer; the entry is only read through it.
    lua_pushlightuserdata(L, const_cast<luaL_Reg*>(entry));
    lua_pushcclosure(L, CallThroughBoundary, 1);
}

void AddApiFunctions(lua_State* L, const char* name, const luaL_Reg* functions) {
    // The vovu table, or its subtable name, stays on the stack while the fields are set and is
    // popped at the end.
    lua_getglobal(L, "vovu");
    if (name != nullptr) {
        lua_getfield(L, -1, name);
        lua_remove(L, -2);
    }
    for (; functions->name != nullptr; ++functions) {
        PushApiFunction(L, functions);
        lua_setfield(L, -2, functions->name);
    }
    lua_pop(L, 1);
}

void AddGlobalFunctions(lua_State* L, const luaL_Reg* functions) {
    for (; functions->name != nullptr; ++functions) {
        PushApiFunction(L, functions);
        // Each function gets its own boundary closure, distinct from any copy installed in vovu.
        lua_setglobal(L, functions->name);
    }
}

} // namespace tessarin::lua
