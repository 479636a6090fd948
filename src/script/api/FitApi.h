// Script functions of vovu.fit: the fit problem (AddVariable, SetFixed,
// SetErrorFunction, Clear), the three minimisers (LM, Iterate, DE) and the
// sampler of the posterior (MCMC), over the library's fits (fit/Fitting.h).
#pragma once

struct lua_State;

namespace tessarin {
class CCallableFit;
} // namespace tessarin

namespace tessarin::lua {

void OpenFitApi(lua_State* L);

// Makes the script function of the registry reference ref (kNoCallback for
// none) the error function of the fit, in both forms (script/Callbacks.h):
// the scalar form is called with the table {[0] = value0, [1] = value1, ...}
// and must return a number, the vector form must return a table of exactly
// n numbers.  A failing function throws CError ("Error running lua function:
// %s"), which ends the run; a result of the wrong kind raises a script error
// through the running script function.  With no function (or nil) the call
// fails like a call of nil.
void InstallErrorFunction(CCallableFit& fit, lua_State* L, int ref);

} // namespace tessarin::lua
