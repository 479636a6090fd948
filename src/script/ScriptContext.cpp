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

void MarkStateChanged(ScriptContext& context) {
    ++context.stateVersion;
}

std::shared_ptr<const CModel> FrozenModel(ScriptContext& context) {
    if (!context.frozen || context.frozenVersion != context.stateVersion) {
        context.frozen.reset();
        context.frozen = std::make_shared<const CModel>(FreezeModel(*context.simulation));
        context.frozenVersion = context.stateVersion;
    }
    return context.frozen;
}
