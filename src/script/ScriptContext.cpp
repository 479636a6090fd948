/*
 * Keeps the run's state reachable from any Lua thread and caches what is costly to rebuild. The
 * context pointer lives in the state's extra space. The thread pool is remade only when the
 * resolved thread count changes. The frozen model is rebuilt only when stateVersion has moved
 * since it was made.
 */
#include "script/ScriptContext.h"

#include "script/LuaHeaders.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace tessarin::lua {

ScriptContext& Context(lua_State* L) {
    ScriptContext* context;
    // The pointer is copied out byte for byte, the same way AttachContext stores it.
    std::memcpy(&context, lua_getextraspace(L), sizeof context);
    return *context;
}

void AttachContext(lua_State* L, ScriptContext* context) {
    static_assert(LUA_EXTRASPACE >= sizeof(ScriptContext*), "no room for the context");
    std::memcpy(lua_getextraspace(L), &context, sizeof context);
}

CThreadPool& JobPool(ScriptContext& context) {
    const int threads = ResolveThreadCount(context.threads);
    // The comparison uses the resolved count, so settings that resolve alike keep the existing
    // pool; any other count replaces it.
    if (!context.pool || context.pool->Threads() != threads)
        context.pool = std::make_unique<CThreadPool>(threads);
    return *context.pool;
}

namespace {

// The workspaces within the budget, out of wanted; when not even one fits,
// the message on standard error and std::bad_alloc.
int WorkspacesOrRefuse(ScriptContext& context, const CModel& model, size_t bytesEach, int wanted,
                       const char* what) {
    const int fit = WorkspacesWithinBudget(bytesEach, wanted, context.memoryBudget);
    if (fit > 0) return fit;
    const std::string message = OverBudgetMessage(bytesEach, context.memoryBudget, model, what);
    std::fflush(stdout);
    std::fputs(message.c_str(), stderr);
    throw std::bad_alloc();
}

} // namespace

void CheckMemoryBudget(ScriptContext& context, const CModel& model, size_t bytes,
                       const char* what) {
    WorkspacesOrRefuse(context, model, bytes, 1, what);
}

CThreadPool& PoolWithinBudget(ScriptContext& context, const CModel& model, size_t bytesEach,
                              const char* what, std::unique_ptr<CThreadPool>& own) {
    CThreadPool& pool = JobPool(context);
    const int fit = WorkspacesOrRefuse(context, model, bytesEach, pool.Threads(), what);
    // With an 8-thread pool and a budget that fits 3 workspaces, this run gets a 3-thread pool in
    // own; the shared pool stays as it is. A fit of 0 has already thrown.
    if (fit >= pool.Threads()) return pool;
    own = std::make_unique<CThreadPool>(fit);
    return *own;
}

void MarkStateChanged(ScriptContext& context) {
    ++context.stateVersion;
}

std::shared_ptr<const CModel> FrozenModel(ScriptContext& context) {
    // frozenVersion starts at -1 and stateVersion at 0, so the first call always freezes.
    // Resetting first drops this context's reference before the new model is built.
    if (!context.frozen || context.frozenVersion != context.stateVersion) {
        context.frozen.reset();
        context.frozen = std::make_shared<const CModel>(FreezeModel(*context.simulation));
        context.frozenVersion = context.stateVersion;
    }
    return context.frozen;
}

} // namespace tessarin::lua
