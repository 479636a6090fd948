#include "script/ScriptContext.h"

#include "script/LuaHeaders.h"

#include <cstring>

namespace tessarin::lua {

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

void CheckMemoryBudget(ScriptContext& context, const CModel& model, size_t bytes,
                       const char* what) {
    WorkspacesWithinBudget(bytes, 1, context.memoryBudget, model, what);
}

CThreadPool& PoolWithinBudget(ScriptContext& context, const CModel& model, size_t bytesEach,
                              const char* what, std::unique_ptr<CThreadPool>& own) {
    CThreadPool& pool = JobPool(context);
    const int fit =
        WorkspacesWithinBudget(bytesEach, pool.Threads(), context.memoryBudget, model, what);
    if (fit >= pool.Threads()) return pool;
    own = std::make_unique<CThreadPool>(fit);
    return *own;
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

} // namespace tessarin::lua
