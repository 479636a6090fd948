// The bounded downhill simplex (Nelder-Mead) search over the variables of a
// fit problem, on the scalar error of CFit::Evaluate.
//
// Every trial point is clamped into the variables' bounds before it is
// evaluated, and the clamped coordinates are written into the variables'
// value fields, so the error always sees bounded values.  There is no
// convergence test: the caller says how many steps to run.  The simplex state
// lives in the CFit (vertices, vertexErrors, sums, params, lastError, restart).
#pragma once

#include "base/CVector.h"

namespace tessarin {

class CFit;
struct CFitVariable;

// Clamps x[0 .. m-1] (m = variables.size()) into the bounds, coordinate by
// coordinate: first up to the lower bound, then down to the upper bound, so
// the upper bound wins when the bounds cross.  Writes the clamped
// coordinates into x and into the variables' value fields.
void ClampToBounds(CVector<CFitVariable>& variables, double* x);

// Clamps x (in place, m coordinates) and evaluates the fit there; the error
// is stored in fit.lastError and returned, and fit.evaluations counted up.
// A NaN error is returned as +infinity, so that the ordering of the vertices
// takes a point where the model breaks down for the worst (a NaN compares
// false with everything and could otherwise stay the "best" vertex).
double EvaluatePoint(CFit& fit, double* x);

// One simplex step.  When fit.restart is set it first builds a new simplex
// around fit.params: vertex 0 is params, vertex k + 1 is params with the step
// of variable k added to coordinate k; every vertex is evaluated (m + 1
// evaluations).  With no variables the step ends there.  Otherwise it moves
// the worst vertex: reflection through the centroid of the others, then an
// expansion when the reflection beat the best vertex, or a contraction when
// it did not beat the second worst, and a shrink of every vertex halfway
// toward the best one when the contraction did not improve on the worst.
// Finally fit.params becomes the vertex that was best when the step began,
// and that point is evaluated, so the variables and the model are left there.
// Errors of Evaluate propagate unchanged; the state is left as it was then.
void SimplexStep(CFit& fit);

// A simplex search of `steps` steps (step i runs while i < steps, so 2.5 runs
// three and anything <= 0 none) from the variables' current values, always
// beginning with a fresh simplex (restart is set).
void SimplexIterate(CFit& fit, double steps);

} // namespace tessarin
