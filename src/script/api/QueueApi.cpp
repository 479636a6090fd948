#include "script/api/QueueApi.h"

#include "base/Limits.h"
#include "engine/Builder.h"
#include "engine/MemoryEstimate.h"
#include "engine/Model.h"
#include "parallel/ThreadPool.h"
#include "results/Fields.h"
#include "results/Queue.h"
#include "script/ApiHelpers.h"
#include "script/CalculationGuard.h"
#include "script/Mpi.h"
#include "script/ScriptContext.h"
#include "setup/CSimulation.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace tessarin::lua {

namespace {

int Add(lua_State* L) {
    RefuseDuringCalculation(L, "add to the queue");
    CQueueJob job;
    job.light = Sim(L).light;
    Context(L).queue.push_back(job);
    return 0;
}

int Clear(lua_State* L) {
    RefuseDuringCalculation(L, "clear the queue");
    Context(L).queue.clear();
    return 0;
}

int GetN(lua_State* L) {
    lua_pushinteger(L, Context(L).queue.size());
    return 1;
}

// A film that cannot be built raises kCouldNotInterpret after its message;
// the jobs keep the results they had.
int Run(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.queue.Run");
    bool ok;
    {
        ScriptContext& context = Context(L);
        AgreeOnCall("vovu.queue.Run", context.queue.size(), context.stateVersion);
        const std::shared_ptr<const CModel> model = FrozenModel(context);
        std::unique_ptr<CThreadPool> own;
        CThreadPool& pool = PoolWithinBudget(context, *model, CalculationWorkspaceBytes(*model),
                                             "vovu.queue.Run", own);
        CThreadPool::Finished finished;
        if (!context.queueQuiet) finished = [](int j) { std::printf("finished %i\n", j); };
        ok = RunQueue(*model, context.queue, pool, context.workers, finished, MpiRanks());
    }
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    return 0;
}

// SetQuiet(flag): true silences the "finished %i" lines of Run, false
// brings them back.  Only a boolean is taken.
int SetQuiet(lua_State* L) {
    luaL_checktype(L, 1, LUA_TBOOLEAN);
    Context(L).queueQuiet = lua_toboolean(L, 1) != 0;
    return 0;
}

int Activate(lua_State* L) {
    RefuseDuringCalculation(L, "activate a queue job");
    ActivateJob(Sim(L), Context(L).queue, CheckIndex(L, 1, Context(L).queue.size()));
    return 0;
}

// A structure that cannot be expanded: its message has been written and
// kCouldNotInterpret is raised, which a script may catch with pcall.  The
// jobs' field values and the state's light, field values and active job stay
// as they were.
int CalcFields(lua_State* L) {
    CCalculationScope calculation(L, "run vovu.queue.CalcFields");
    bool ok;
    {
        ScriptContext& context = Context(L);
        AgreeOnCall("vovu.queue.CalcFields", context.queue.size(), context.stateVersion);
        std::unique_ptr<CThreadPool> own;
        const std::shared_ptr<const CModel> model = FrozenModel(context);
        CThreadPool& pool = PoolWithinBudget(context, *model, FieldWorkspaceBytes(*model),
                                             "vovu.queue.CalcFields", own);
        MarkStateChanged(context); // the field values of the state change
        ok = CalcQueueFields(Sim(L), context.queue, pool, context.workers, PublishLayerIndex(L),
                             MpiRanks());
    }
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    return 0;
}

// SetThreads(n): the threads of Run and CalcFields, 0 for every core;
// truncated, from 0 to limits::kMaxThreads.
int SetThreads(lua_State* L) {
    RefuseDuringCalculation(L, "change the thread count");
    Context(L).threads = CheckIntegerInRange(L, 1, "SetThreads", "n", 0, limits::kMaxThreads);
    return 0;
}

// GetThreads(): the number of threads Run and CalcFields use now (the
// setting, or the cores for 0).
int GetThreads(lua_State* L) {
    lua_pushinteger(L, ResolveThreadCount(Context(L).threads));
    return 1;
}

// GetField(i, k): field value k of job i; 1.0 where the job holds none.  A
// k that is negative, NaN or infinite is "index out of range".
int GetField(lua_State* L) {
    const CQueueJob& job = Context(L).queue[CheckIndex(L, 1, Context(L).queue.size())];
    const double k = std::trunc(luaL_checknumber(L, 2));
    luaL_argcheck(L, std::isfinite(k) && k >= 0.0, 2, "index out of range");
    lua_pushnumber(L, k < job.fields.size() ? job.fields[static_cast<int>(k)] : 1.0);
    return 1;
}

// GetLayeredField(): field values of the current state.  A structure that
// cannot be expanded leaves the values as they were and raises
// kCouldNotInterpret after its message.
int GetLayeredField(lua_State* L) {
    CCalculationScope calculation(L, "run GetLayeredField");
    bool ok;
    CVector<double> values;
    {
        const std::shared_ptr<const CModel> frozen = FrozenModel(Context(L));
        const CModel& model = *frozen;
        const CLight light = Sim(L).light;
        CheckMemoryBudget(Context(L), model, FieldWorkspaceBytes(model), "GetLayeredField");
        ok =
            ComputeLayerFields(model, light, calculation.Workspace(), values, PublishLayerIndex(L));
    }
    if (!ok) return luaL_error(L, "%s", kCouldNotInterpret);
    MarkStateChanged(Context(L));
    Sim(L).fieldFactors = values;
    return 0;
}

} // namespace

void OpenQueueApi(lua_State* L) {
    static const luaL_Reg queue[] = {
        {"Add", Add},           {"Clear", Clear},       {"GetN", GetN},
        {"Run", Run},           {"Activate", Activate}, {"CalcFields", CalcFields},
        {"GetField", GetField}, {"SetQuiet", SetQuiet}, {nullptr, nullptr}};
    static const luaL_Reg threads[] = {
        {"SetThreads", SetThreads}, {"GetThreads", GetThreads}, {nullptr, nullptr}};
    AddApiFunctions(L, nullptr, threads);
    static const luaL_Reg globals[] = {{"GetLayeredField", GetLayeredField}, {nullptr, nullptr}};
    AddApiFunctions(L, "queue", queue);
    AddGlobalFunctions(L, globals);
}

} // namespace tessarin::lua
