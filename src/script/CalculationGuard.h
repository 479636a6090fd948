// The "calculation running" guard.
//
// A calculation (vovu.Scatter, vovu.ScatterAtom, GetLayeredField,
// vovu.queue.Run, vovu.queue.CalcFields, and the fits, whose error functions
// run calculations) reads the calculation state while it calls script
// functions: factor functions of atoms, the fit's error function.  Such a
// function must not change what the running calculation reads (slabs, named
// layers, structure, lattice and beams, light, LMAX, modes, magnetic atoms,
// the queue) nor start another calculation: the running one would work on
// freed or resized data.  Every script function that would do so calls
// RefuseDuringCalculation first; every calculation entry holds a
// CCalculationScope.  Both raise the script error
// "cannot <what> during a calculation".  Reading calls stay allowed.
//
// The one flag lives in the run's context (script/ScriptContext.h), beside
// the calculation workspace that a running calculation has to itself.  The
// fits are
// entries as well, so a fit cannot start inside a calculation; calculations
// inside a fit's error function are of course allowed (the error function
// runs outside any calculation).
#pragma once

struct lua_State;

namespace tessarin {
class CWorkspace;
} // namespace tessarin

namespace tessarin::lua {

struct ScriptContext;

// Raises "cannot <what> during a calculation" when a calculation runs;
// otherwise records that the state is about to change, so the next
// calculation freezes a new model (ScriptContext::FrozenModel).
void RefuseDuringCalculation(lua_State* L, const char* what);

// Marks a calculation as running for its lifetime (also when a script error
// leaves it).  Refuses, as above, to start while another one runs.  The
// running calculation works in the run's workspace, which it has to itself.
class CCalculationScope {
public:
    CCalculationScope(lua_State* L, const char* what);
    ~CCalculationScope();
    CCalculationScope(const CCalculationScope&) = delete;
    CCalculationScope& operator=(const CCalculationScope&) = delete;

    CWorkspace& Workspace();

private:
    ScriptContext& m_context;
};

} // namespace tessarin::lua
