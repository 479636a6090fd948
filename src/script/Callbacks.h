// Calls from the program into script functions.
//
// A script function handed to the program is kept as a registry reference
// (an int; -1 means "no function").  References are never released.
//
// Every call runs on a thread of its own, taken from a pool kept in the
// registry (one thread per nesting level, reused), so it does not depend on
// which coroutine started the calculation that needs the value: the stack of
// the running coroutine is left alone, and errors travel the way they should.
// `L` is any thread of the interpreter; it lends its stack to fetch the
// pool, and a nested call counts towards its C-call depth.
//
// Outcomes of a call:
// - the function raises an error: CError "Error running lua function: %s"
//   with the error's own message, which travels through the calculation to
//   the script boundary and ends the run there;
// - it runs out of memory: std::bad_alloc (the script error "out of memory"
//   at the boundary, script/ApiHelpers.h);
// - it yields: CScriptError "cannot yield from a callback";
// - it returns the wrong kind of value: CScriptError with the interpreter's
//   bad-argument text (or the size error of the vector form, or "element
//   <i> of the error function's result must be a number, got <type>" for a
//   table holding something else);
// - a pair function returns no value or more than one, or a Vec2 whose
//   components are not finite or lie outside the caller's range:
//   CScriptError naming the function, where it is defined, what it returned
//   and its arguments (CPairRule).  The error functions of the fits are not
//   checked for finite values: their minimisers treat a non-finite error as
//   a point the model breaks down at; extra results of theirs are ignored.
// The CScriptError becomes a script error of the script function that
// triggered the callback, so the script may catch it with pcall.
//
// Threads.  The pair form is what the atoms' factor functions call, and the
// queue and the scans calculate on a pool of threads while the script's own
// thread waits inside the script function that started them: a pair call
// may come from any of those threads.  Every pair call holds the context's
// callback gate (ScriptContext::callbackGate) from start to end, so the
// interpreter runs one call at a time and each call sees everything the
// calls before it did; which call comes first depends on the threads.  A
// call cannot start a calculation (the calculation guard refuses it), so no
// call waits for the pool while it holds the gate.  The error-function forms
// are called by the fits on the script's thread only and take no gate (the
// calculations they start take it for their own calls).
#pragma once

#include "base/Vec.h"

#include <string>
#include <vector>

struct lua_State;

namespace tessarin::lua {

constexpr int kNoCallback = -1;

// Stores the value on top of the stack (popping it) and returns its reference.
// The value is not checked to be a function.
int StoreCallback(lua_State* L);

// What the result of a pair function must be, and the name its errors give
// it.
struct CPairRule {
    const char* name;    // e.g. "the charge factor function of NewMagneticFunctionAtom"
    double maxMagnitude; // each component within +-maxMagnitude (an infinity: any finite)
    const char* unit;    // of the components, e.g. "electrons"
};

// Pair form: fn(a, b) must return exactly one Vec2 whose components are
// finite and within the rule's range, else "<name> (<source>:<line>) must
// return one Vec2 of finite numbers from -<max> to <max> <unit>, got <got>
// from fn(<a>, <b>)" with <got> "(x, y)", "no value" or "<n> values".  One
// value that is no Vec2 is the bad-argument error of the kind (above).
Vec2 CallPairFunction(lua_State* L, int ref, double a, double b, const CPairRule& rule);

// The names of the fit variables, by position ("" for an unnamed one): the
// parameter table of the error functions also holds t[names[i]] = params[i]
// for every named variable i < m.  nullptr: no names.
using ParameterNames = std::vector<std::string>;

// Scalar error function: fn(t) with t[0 .. m-1] = params must return a number.
double CallScalarErrorFunction(lua_State* L, int ref, const double* params, int m,
                               const ParameterNames* names = nullptr);

// Vector error function: fn(t) must return a table of exactly n numbers,
// written to residuals[0 .. n-1].
void CallVectorErrorFunction(lua_State* L, int ref, const double* params, int m, double* residuals,
                             int n, const ParameterNames* names = nullptr);

// Error function of either form: fn(t) returns a number (true, the number in
// *number, residuals emptied) or a table of at most maxResiduals numbers
// (keys 1 to its length; false, the numbers in *residuals).  Anything else
// is the bad-argument error "number or table expected, got <type>"; a longer
// table "the error function returned more than <max> residuals".
bool CallAnyErrorFunction(lua_State* L, int ref, const double* params, int m,
                          const ParameterNames* names, int maxResiduals, double* number,
                          std::vector<double>* residuals);

} // namespace tessarin::lua
