// Calls from the program into script functions.
//
// A script function handed to the program is kept as a registry reference
// (an int; -1 means "no function").  References are never released.  A call
// empties the interpreter stack of the running script function first, so it
// may only happen after that function has read all its arguments.  A callback
// that raises an error ends the program with "Error running lua function: %s";
// a callback that returns the wrong kind of value raises a script error
// through the script function that triggered it.
#pragma once

#include "base/Vec.h"

struct lua_State;

constexpr int kNoCallback = -1;

// Stores the value on top of the stack (popping it) and returns its reference.
// The value is not checked to be a function.
int StoreCallback(lua_State* L);

// Pair form: fn(a, b) must return a Vec2.
Vec2 CallPairFunction(lua_State* L, int ref, double a, double b);

// Scalar error function: fn(t) with t[0 .. m-1] = params must return a number.
double CallScalarErrorFunction(lua_State* L, int ref, const double* params, int m);

// Vector error function: fn(t) must return a table of exactly n numbers,
// written to residuals[0 .. n-1].
void CallVectorErrorFunction(lua_State* L, int ref, const double* params, int m, double* residuals,
                             int n);
