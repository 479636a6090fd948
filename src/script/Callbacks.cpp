#include "script/Callbacks.h"

#include "base/Error.h"
#include "script/ApiHelpers.h"
#include "script/LuaHeaders.h"
#include "script/ScriptContext.h"
#include "script/ScriptError.h"

#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <string>

namespace tessarin::lua {

namespace {

// Registry key of the pool: a sequence of threads.
constexpr const char* kCallbackThreads = "tessarin.callbackThreads";

// The error value of a failed call on `thread` as text.
std::string ErrorText(lua_State* thread) {
    const char* text = lua_tostring(thread, -1);
    if (text != nullptr) return text;
    return std::string("(error object is a ") + luaL_typename(thread, -1) + " value)";
}

// Pushes a pool thread that runs nothing (fresh, or finished with its last
// call), created when every one is in use.  Threads left suspended by a
// yield or dead after an error are replaced in their slot.  Run protected
// (IdleThread), since it may allocate.
int PushIdleThread(lua_State* L) {
    if (lua_getfield(L, LUA_REGISTRYINDEX, kCallbackThreads) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kCallbackThreads);
    }
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    lua_Integer slot = count + 1;
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, i);
        lua_State* thread = lua_tothread(L, -1);
        lua_Debug frame;
        if (lua_status(thread) != LUA_OK) {
            lua_pop(L, 1);
            slot = i; // unusable: replaced below
            break;
        }
        if (lua_getstack(thread, 0, &frame) == 0) return 1;
        lua_pop(L, 1);
    }
    lua_newthread(L);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, slot);
    return 1;
}

// The idle thread, anchored in the pool.  L need not be the running thread:
// everything that may raise an error happens inside the protected call,
// and its errors (out of memory, or calls nested too deeply) become
// exceptions.
lua_State* IdleThread(lua_State* L) {
    if (!lua_checkstack(L, 2)) throw std::bad_alloc();
    lua_pushcfunction(L, PushIdleThread);
    const int status = lua_pcall(L, 0, 1, 0);
    if (status != LUA_OK) { // L's stack is left as it was found
        const std::string message = status == LUA_ERRMEM ? "" : ErrorText(L);
        lua_pop(L, 1);
        if (status == LUA_ERRMEM) throw std::bad_alloc();
        throw CScriptError(message);
    }
    lua_State* thread = lua_tothread(L, -1);
    lua_pop(L, 1);
    return thread;
}

// What the callback thread is to call: the function of ref with the
// arguments that push pushes.
struct CCallRequest {
    int ref;
    int argumentCount;
    const std::function<void(lua_State*)>* push;
};

// Every result of the callback, which is all that is on the thread's stack.
int CallFinished(lua_State* thread, int, lua_KContext) {
    return lua_gettop(thread);
}

// The body of the callback thread (argument 1: the request): runs the
// callback and returns all its results.  Everything that may raise an error
// happens here, on the running callback thread; a yield of the callback
// passes through (lua_callk) and ends the resume with LUA_YIELD.
int RunCallback(lua_State* thread) {
    const auto* request = static_cast<const CCallRequest*>(lua_touserdata(thread, 1));
    lua_settop(thread, 0);
    luaL_checkstack(thread, request->argumentCount + 1, nullptr);
    lua_rawgeti(thread, LUA_REGISTRYINDEX, request->ref);
    (*request->push)(thread);
    lua_callk(thread, request->argumentCount, LUA_MULTRET, 0, CallFinished);
    return CallFinished(thread, LUA_OK, 0);
}

// The name of the type of the value at idx, as the interpreter's
// bad-argument errors give it (a "__name" of its metatable first).
std::string TypeName(lua_State* thread, int idx) {
    const int top = lua_gettop(thread);
    std::string name;
    if (luaL_getmetafield(thread, idx, "__name") == LUA_TSTRING)
        name = lua_tostring(thread, -1);
    else if (lua_type(thread, idx) == LUA_TLIGHTUSERDATA)
        name = "light userdata";
    else
        name = luaL_typename(thread, idx);
    lua_settop(thread, top);
    return name;
}

// The bad-argument error of the script function that triggered the call:
// "bad argument #<argument> to '<name>' (<expected> expected, got <type>)".
[[noreturn]] void WrongResult(lua_State* thread, int idx, const char* expected, int argument) {
    throw CScriptError(std::string(expected) + " expected, got " + TypeName(thread, idx), argument);
}

// Calls the function of ref on an idle pool thread with the arguments that
// push pushes and leaves its results alone on that thread's stack, from
// position 1 (none: position 1 holds no value); the thread is returned and
// the number of results stored in *resultCount.
lua_State* Call(lua_State* L, int ref, int argumentCount,
                const std::function<void(lua_State*)>& push, int* resultCount) {
    lua_State* thread = IdleThread(L);
    const CCallRequest request{ref, argumentCount, &push};
    lua_settop(thread, 0);
    lua_pushcfunction(thread, RunCallback); // the pool thread has room for both
    lua_pushlightuserdata(thread, const_cast<CCallRequest*>(&request));
    const int status = lua_resume(thread, L, 1);
    if (status == LUA_YIELD) throw CScriptError("cannot yield from a callback");
    if (status == LUA_ERRMEM) throw std::bad_alloc();
    if (status != LUA_OK) Fail("Error running lua function: %s", ErrorText(thread).c_str());
    *resultCount = lua_gettop(thread);
    return thread;
}

// As above for the error functions, which count by their first result only
// (a script may return more for its own use); with no result, position 1
// holds no value and the kind checks report "got no value".
lua_State* CallForFirstResult(lua_State* L, int ref, int argumentCount,
                              const std::function<void(lua_State*)>& push) {
    int count = 0;
    lua_State* thread = Call(L, ref, argumentCount, push, &count);
    if (count > 1) lua_settop(thread, 1);
    return thread;
}

// Where the function of ref is defined, " (<source>:<line>)", or "" for a
// value that is no Lua function (a table with __call, a C function).  Uses
// the stack of thread, which it leaves as it was.
std::string DefinedAt(lua_State* thread, int ref) {
    if (!lua_checkstack(thread, 1)) return "";
    lua_rawgeti(thread, LUA_REGISTRYINDEX, ref);
    if (lua_type(thread, -1) != LUA_TFUNCTION) {
        lua_pop(thread, 1);
        return "";
    }
    lua_Debug where;
    lua_getinfo(thread, ">S", &where); // pops the function
    if (where.linedefined < 0) return "";
    return std::string(" (") + where.short_src + ":" + std::to_string(where.linedefined) + ")";
}

// The error of a pair function whose result is not one Vec2 of finite
// numbers within the rule's range: "<name> (<where>) must return one Vec2 of
// finite numbers from -<max> to <max> <unit>, got <got> from fn(a, b)".
[[noreturn]] void WrongPair(lua_State* thread, int ref, const CPairRule& rule, double a, double b,
                            const std::string& got) {
    const std::string range = std::isfinite(rule.maxMagnitude)
                                  ? " from " + ArgumentValueText(-rule.maxMagnitude) + " to " +
                                        ArgumentValueText(rule.maxMagnitude) + " " + rule.unit
                                  : "";
    throw CScriptError(std::string(rule.name) + DefinedAt(thread, ref) +
                       " must return one Vec2 of finite numbers" + range + ", got " + got +
                       " from fn(" + ArgumentValueText(a) + ", " + ArgumentValueText(b) + ")");
}

void PushParameterTable(lua_State* L, const double* params, int m, const ParameterNames* names) {
    lua_createtable(L, 0, names != nullptr ? 2 * m : m);
    for (int i = 0; i < m; ++i) {
        lua_pushnumber(L, params[i]);
        lua_rawseti(L, -2, i);
        if (names != nullptr && i < static_cast<int>(names->size()) && !(*names)[i].empty()) {
            lua_pushnumber(L, params[i]);
            lua_setfield(L, -2, (*names)[i].c_str());
        }
    }
}

// The residuals of the table at position 1 of thread, keys 1 to n.  An
// element that is no number (nor a string that converts to one) is the
// error "element <i> of the error function's result must be a number, got
// <type>".
void ReadResiduals(lua_State* thread, double* residuals, int n) {
    for (int i = 0; i < n; ++i) {
        lua_rawgeti(thread, 1, i + 1); // at stack position 2
        int isNumber = 0;
        residuals[i] = lua_tonumberx(thread, 2, &isNumber);
        if (!isNumber)
            throw CScriptError("element " + std::to_string(i + 1) +
                               " of the error function's result must be a number, got " +
                               TypeName(thread, 2));
        lua_pop(thread, 1);
    }
}

} // namespace

int StoreCallback(lua_State* L) {
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

Vec2 CallPairFunction(lua_State* L, int ref, double a, double b, const CPairRule& rule) {
    const std::lock_guard<std::recursive_mutex> gate(Context(L).callbackGate);
    int count = 0;
    lua_State* thread = Call(
        L, ref, 2,
        [&](lua_State* t) {
            lua_pushnumber(t, a);
            lua_pushnumber(t, b);
        },
        &count);
    if (count == 0) WrongPair(thread, ref, rule, a, b, "no value");
    if (count > 1) WrongPair(thread, ref, rule, a, b, std::to_string(count) + " values");
    const auto* v = static_cast<const double*>(luaL_testudata(thread, 1, "Lua.vec2"));
    if (v == nullptr) WrongResult(thread, 1, "Lua.vec2", 1);
    const Vec2 result{v[0], v[1]};
    lua_settop(thread, 0);
    const double max = rule.maxMagnitude;
    if (!(std::fabs(result.x) <= max) || !(std::fabs(result.y) <= max) ||
        !std::isfinite(result.x) || !std::isfinite(result.y))
        WrongPair(thread, ref, rule, a, b,
                  "(" + ArgumentValueText(result.x) + ", " + ArgumentValueText(result.y) + ")");
    return result;
}

double CallScalarErrorFunction(lua_State* L, int ref, const double* params, int m,
                               const ParameterNames* names) {
    lua_State* thread = CallForFirstResult(
        L, ref, 1, [&](lua_State* t) { PushParameterTable(t, params, m, names); });
    int isNumber = 0;
    const double result = lua_tonumberx(thread, 1, &isNumber);
    if (!isNumber) WrongResult(thread, 1, "number", 1);
    lua_settop(thread, 0);
    return result;
}

void CallVectorErrorFunction(lua_State* L, int ref, const double* params, int m, double* residuals,
                             int n, const ParameterNames* names) {
    lua_State* thread = CallForFirstResult(
        L, ref, 1, [&](lua_State* t) { PushParameterTable(t, params, m, names); });
    if (lua_type(thread, 1) != LUA_TTABLE) WrongResult(thread, 1, "table", 1);
    const lua_Unsigned length = lua_rawlen(thread, 1);
    if (length != static_cast<lua_Unsigned>(n))
        throw CScriptError("returned array of error function must have size " + std::to_string(n) +
                           " but got " + std::to_string(length));
    ReadResiduals(thread, residuals, n);
    lua_settop(thread, 0);
}

bool CallAnyErrorFunction(lua_State* L, int ref, const double* params, int m,
                          const ParameterNames* names, int maxResiduals, double* number,
                          std::vector<double>* residuals) {
    lua_State* thread = CallForFirstResult(
        L, ref, 1, [&](lua_State* t) { PushParameterTable(t, params, m, names); });
    residuals->clear();
    if (lua_type(thread, 1) == LUA_TNUMBER) {
        *number = lua_tonumber(thread, 1);
        lua_settop(thread, 0);
        return true;
    }
    if (lua_type(thread, 1) != LUA_TTABLE) WrongResult(thread, 1, "number or table", 1);
    const lua_Unsigned length = lua_rawlen(thread, 1);
    if (length > static_cast<lua_Unsigned>(maxResiduals))
        throw CScriptError("the error function returned more than " + std::to_string(maxResiduals) +
                           " residuals");
    residuals->resize(static_cast<size_t>(length));
    ReadResiduals(thread, residuals->data(), static_cast<int>(length));
    lua_settop(thread, 0);
    return false;
}

} // namespace tessarin::lua
