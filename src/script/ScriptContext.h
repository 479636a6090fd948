// The state of a run, in one place: the context of the interpreter.  The
// runner owns it; the interpreter carries a pointer to it in its extra space
// (every thread and coroutine of the interpreter inherits it), and every
// script function reaches it through its own lua_State with Context(L).
// Nothing else in the program keeps state between script functions.
#pragma once

#include "atoms/AtomStore.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "fit/CFit.h"
#include "parallel/ThreadPool.h"
#include "results/MemoryBudget.h"
#include "results/Queue.h"

#include <memory>
#include <mutex>

struct lua_State;

namespace tessarin {
class CSimulation;
} // namespace tessarin

namespace tessarin::lua {

struct ScriptContext {
    // The current calculation state.  Owned by the entry (main); set by the
    // script runner before the script starts and not changed afterwards.
    CSimulation* simulation = nullptr;

    // The main thread of the interpreter.  Set by CreateInterpreter, closed
    // by the runner at the end of the script; script callbacks run on it.
    lua_State* lua = nullptr;

    // The calculation workspace of the script functions (vovu.Scatter, the
    // queue, the fields), reused from one calculation to the next; its stack
    // holds the film of the last vovu.Scatter.  Only the running calculation
    // uses it (CCalculationScope::Workspace, script/CalculationGuard.h).
    CWorkspace workspace;

    // Atom models and optical-constant tables made by the script, the factor
    // cache of the file-backed atoms and its key counters.  Empty at start;
    // everything in it lives as long as the context (the whole run).
    CAtomStore atomStore;

    // The fit problem: variables, error function and simplex state.  Lives
    // for the whole run; reset by the runner before the script loads (no
    // variables, no error function), filled and used by the vovu.fit
    // functions.
    CCallableFit fit;

    // The calculation queue (vovu.queue).  Empty at start; only
    // vovu.queue.Clear removes jobs.
    CQueue queue;

    // Whether vovu.queue.Run stays silent instead of writing "finished %i"
    // after each job.  Off at start; set by vovu.queue.SetQuiet.
    bool queueQuiet = false;

    // Threads of vovu.queue.Run and vovu.queue.CalcFields; 0 means every
    // core.  Set from TESSARIN_THREADS by the runner before the script
    // starts, changed by vovu.SetThreads.
    int threads = 0;

    // The pool of those threads and one workspace per worker, made by
    // JobPool on first use and remade when the count changes; used only by
    // the running calculation.
    std::unique_ptr<CThreadPool> pool;
    CWorkspaceSet workers;

    // The memory the calculations may use (results/MemoryBudget.h): set by
    // the runner before the script starts, from TESSARIN_MEMORY_LIMIT or
    // the machine; no budget until then.
    CMemoryBudget memoryBudget;

    // The model frozen from the state (engine/Model.h) for the calculations
    // of the script functions, kept while nothing it depends on changes.
    // stateVersion counts the changes: every script function that changes
    // what a calculation reads calls RefuseDuringCalculation first, which
    // bumps it, and so do the calculations that store field values in the
    // state (MarkStateChanged).  FrozenModel freezes anew when the version
    // moved.
    long stateVersion = 0;
    long frozenVersion = -1;
    std::shared_ptr<const CModel> frozen;

    // A calculation is running (script/CalculationGuard.h): set and cleared
    // only by CCalculationScope.
    bool calculationRunning = false;
    // The gate of the calls into the interpreter from the atoms' factor
    // functions (CallPairFunction, script/Callbacks.h), which the threads of
    // the queue and the scans make while the script's thread waits for
    // them: held for the whole of each call, so one call runs at a time.
    // Recursive, so that a factor function may evaluate another one.
    std::recursive_mutex callbackGate;
};

// The context of the interpreter L (of any of its threads).
ScriptContext& Context(lua_State* L);

// The thread pool of the current setting (context.threads), made or remade
// as needed.
CThreadPool& JobPool(ScriptContext& context);

// Refuses, before anything is allocated, a calculation whose workspace of
// `bytes` (engine/MemoryEstimate.h) exceeds the memory budget: a line on
// standard error naming `what` (the script function), then std::bad_alloc,
// the script error "out of memory".
void CheckMemoryBudget(ScriptContext& context, const CModel& model, size_t bytes, const char* what);

// The pool for a run whose workers fill a workspace of bytesEach each: the
// job pool (JobPool), or, when the memory budget holds fewer workspaces
// than it has threads, a pool of as many threads as fit, made in `own` for
// this run (the results do not depend on the thread count).  Refused as by
// CheckMemoryBudget when not even one fits.
CThreadPool& PoolWithinBudget(ScriptContext& context, const CModel& model, size_t bytesEach,
                              const char* what, std::unique_ptr<CThreadPool>& own);

// Records a change of what a calculation reads.
void MarkStateChanged(ScriptContext& context);

// The model of the current state: the kept one while the state version has
// not moved, else frozen anew (and kept).
std::shared_ptr<const CModel> FrozenModel(ScriptContext& context);

// Stores context in the extra space of L, the interpreter's main thread,
// before any other thread is made.
void AttachContext(lua_State* L, ScriptContext* context);

} // namespace tessarin::lua
