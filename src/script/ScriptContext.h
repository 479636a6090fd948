// The process-wide state of a run, in one place.  Every script function works
// on these; nothing else in the program keeps global state.
#pragma once

#include "atoms/AtomStore.h"
#include "engine/Workspace.h"
#include "fit/CFit.h"
#include "results/Queue.h"

struct lua_State;
class CSimulation;

struct ScriptContext {
    // The current calculation state.  Owned by the entry (main); set by the
    // script runner before the script starts and not changed afterwards.
    CSimulation* simulation = nullptr;

    // The interpreter.  Created by CreateInterpreter, closed by the runner at
    // the end of the script; script callbacks run on it.
    lua_State* lua = nullptr;

    // The calculation workspace of the script functions (vovu.Scatter, the
    // queue, the fields), reused from one calculation to the next; its stack
    // holds the film of the last vovu.Scatter.  A calculation started while
    // it is in use (from a script function called back by a calculation)
    // gets a workspace of its own (CWorkspaceLease, ApiHelpers.h).
    CWorkspace workspace;
    bool workspaceInUse = false;

    // Atom models and optical-constant tables made by the script, the factor
    // cache of the file-backed atoms and its key counters.  Empty at start;
    // everything in it lives until the process ends.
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

    // A calculation is running (script/CalculationGuard.h): set and cleared
    // only by CCalculationScope.
    bool calculationRunning = false;
};

extern ScriptContext g_script;
