#include "script/ScriptContext.h"

#include "script/LuaHeaders.h"

#include <cstring>

ScriptContext& Context(lua_State* L) {
    ScriptContext* context;
    std::memcpy(&context, lua_getextraspace(L), sizeof context);
    return *context;
}

void AttachContext(lua_State* L, ScriptContext* context) {
    static_assert(LUA_EXTRASPACE >= sizeof(ScriptContext*), "no room for the context");
    std::memcpy(lua_getextraspace(L), &context, sizeof context);
}

CThreadPool& JobPool(ScriptContext& context) {
    const int threads = ResolveThreadCount(context.threads);
    if (!context.pool || context.pool->Threads() != threads)
        context.pool = std::make_unique<CThreadPool>(threads);
    return *context.pool;
}
