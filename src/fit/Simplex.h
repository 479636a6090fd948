// The bounded downhill simplex (Nelder-Mead) search over the free variables
// of a fit problem, on the scalar error of CFit::Evaluate.
//
// The simplex lives in the k free (not fixed) variables, in their order;
// fixed variables keep their values and are handed to the error as they
// are.  Every trial point is clamped into the variables' bounds before it is
// evaluated, and the clamped coordinates are written into the variables'
// value fields, so the error always sees bounded values.  There is no
// convergence test: the caller says how many steps to run.  The simplex state
// lives in the CFit (vertices, vertexErrors, sums, params, lastError, restart).
#pragma once

#include <functional>
#include <vector>

namespace tessarin {

class CFit;
struct CFitVariable;

// The move one simplex step made with its worst vertex.
enum class SimplexMove { Start, Reflection, Expansion, Contraction, Shrink };

// "start", "reflection", "expansion", "contraction", "shrink".
const char* SimplexMoveText(SimplexMove move);

// After every step: the step number (1, 2, ...), its move and the lowest
// vertex error.
using SimplexStepCallback = std::function<void(int step, SimplexMove move, double best)>;

// Clamps x[0 .. k-1], the coordinates of the free variables `free` (indices
// into variables), into their bounds, coordinate by coordinate: first up to
// the lower bound, then down to the upper bound, so the upper bound wins when
// the bounds cross.  Writes the clamped coordinates into x and into those
// variables' value fields.
void ClampToBounds(std::vector<CFitVariable>& variables, const std::vector<int>& free, double* x);

// Clamps x (in place, the k free coordinates) and evaluates the fit there;
// the error is stored in fit.lastError and returned, and fit.evaluations
// counted up.  A NaN error is returned as +infinity, so that the ordering of
// the vertices takes a point where the model breaks down for the worst (a
// NaN compares false with everything and could otherwise stay the "best"
// vertex).
double EvaluatePoint(CFit& fit, const std::vector<int>& free, double* x);

// One simplex step over the free variables `free`.  When fit.restart is set
// it first builds a new simplex around fit.params: vertex 0 is params,
// vertex i + 1 is params with the step of free variable i added to
// coordinate i; every vertex is evaluated (k + 1 evaluations).  With no free
// variables the step ends there.  Otherwise it moves the worst vertex:
// reflection through the centroid of the others, then an expansion when the
// reflection beat the best vertex, or a contraction when it did not beat the
// second worst, and a shrink of every vertex halfway toward the best one
// when the contraction did not improve on the worst.  Finally fit.params
// becomes the vertex that was best when the step began, and that point is
// evaluated, so the variables and the model are left there.  Returns the
// move (Start when there was nothing to move).  Errors of Evaluate propagate
// unchanged; the state is left as it was then.
SimplexMove SimplexStep(CFit& fit, const std::vector<int>& free);

// A simplex search of `steps` steps (step i runs while i < steps, so 2.5 runs
// three and anything <= 0 none) from the variables' current values, always
// beginning with a fresh simplex (restart is set).  onStep, when set, is
// called after every step.
void SimplexIterate(CFit& fit, double steps, const SimplexStepCallback& onStep = {});

} // namespace tessarin
