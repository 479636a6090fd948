/*
 * Runs a downhill simplex (Nelder and Mead) over the free variables of a CFit and keeps the
 * simplex, vertex errors and coordinate sums in the fit itself. SimplexIterate loads params from
 * the free variables and sets restart, so the first SimplexStep builds k + 1 vertices. Each step
 * then ranks the vertices and tries reflection, then expansion or contraction, and shrinks when
 * contraction fails. Every point goes through EvaluatePoint, which clamps it into the bounds,
 * writes the variable values and calls the fit's objective. Trial updates the sums one vertex at a
 * time; BuildSimplex and a shrink recompute them.
 */
#include "fit/Simplex.h"

#include "fit/CFit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

void BuildSimplex(CFit& fit, const std::vector<int>& free);
void RecomputeSums(CFit& fit);
double Trial(CFit& fit, const std::vector<int>& free, int hi, double f);

// k + 1 vertices around params, each evaluated; sums over the vertices.
void BuildSimplex(CFit& fit, const std::vector<int>& free) {
    const int k = static_cast<int>(free.size());
    fit.vertices.assign(k + 1, fit.params);
    // Vertex 0 is params; vertex i + 1 moves only coordinate i, by that variable's step.
    for (int i = 0; i < k; ++i)
        fit.vertices[i + 1][i] += fit.variables[free[i]].step;
    fit.vertexErrors.assign(k + 1, 0.0);
    for (int i = 0; i <= k; ++i)
        fit.vertexErrors[i] = EvaluatePoint(fit, free, fit.vertices[i].data());
    RecomputeSums(fit);
    fit.restart = false;
}

void RecomputeSums(CFit& fit) {
    const int k = static_cast<int>(fit.params.size());
    fit.sums.assign(k, 0.0);
    for (int j = 0; j < k; ++j)
        for (int i = 0; i <= k; ++i)
            fit.sums[j] += fit.vertices[i][j];
}

// Tries the point t = sums * a - x_hi * b with a = (1 - f) / k, b = a - f,
// which is 2c - x_hi for f = -1, 2 x_hi - c for f = 2 and (c + x_hi) / 2 for
// f = 0.5 (c: centroid of the other k vertices).  The point replaces vertex
// hi when it is better.  Returns its error.
double Trial(CFit& fit, const std::vector<int>& free, int hi, double f) {
    const int k = static_cast<int>(free.size());
    const double a = (1.0 - f) / k;
    const double b = a - f;
    std::vector<double> t(k);
    for (int j = 0; j < k; ++j)
        t[j] = fit.sums[j] * a - fit.vertices[hi][j] * b;
    const double error = EvaluatePoint(fit, free, t.data());
    // Only a better point replaces the vertex, so the sums change by the difference of the two
    // points and stay equal to the vertex totals.
    if (error < fit.vertexErrors[hi]) {
        fit.vertexErrors[hi] = error;
        for (int j = 0; j < k; ++j)
            fit.sums[j] += t[j] - fit.vertices[hi][j];
        fit.vertices[hi] = t;
    }
    return error;
}

} // namespace

const char* SimplexMoveText(SimplexMove move) {
    switch (move) {
    case SimplexMove::Reflection:
        return "reflection";
    case SimplexMove::Expansion:
        return "expansion";
    case SimplexMove::Contraction:
        return "contraction";
    case SimplexMove::Shrink:
        return "shrink";
    default:
        return "start";
    }
}

void ClampToBounds(std::vector<CFitVariable>& variables, const std::vector<int>& free, double* x) {
    for (size_t j = 0; j < free.size(); ++j) {
        CFitVariable& variable = variables[free[j]];
        // x is clamped in place, so the vertex itself holds the clamped point.
        if (variable.lower > x[j]) x[j] = variable.lower;
        if (x[j] > variable.upper) x[j] = variable.upper;
        variable.value = x[j];
    }
}

double EvaluatePoint(CFit& fit, const std::vector<int>& free, double* x) {
    ClampToBounds(fit.variables, free, x);
    ++fit.evaluations;
    fit.lastError = fit.Evaluate(fit.variables);
    // NaN becomes infinity so that a failed evaluation ranks worst in every comparison, while
    // lastError keeps the raw NaN.
    return std::isnan(fit.lastError) ? std::numeric_limits<double>::infinity() : fit.lastError;
}

SimplexMove SimplexStep(CFit& fit, const std::vector<int>& free) {
    if (fit.restart) BuildSimplex(fit, free);
    const int k = static_cast<int>(free.size());
    assert(static_cast<int>(fit.vertices.size()) == k + 1 &&
           static_cast<int>(fit.sums.size()) == k);
    if (k == 0) return SimplexMove::Start;

    const std::vector<double>& errors = fit.vertexErrors;
    // Ranks lo (best), hi (worst) and nh (second worst); errors {3, 5, 4} give lo 0, hi 1 and nh
    // 2.
    int hi = 1, nh = 0, lo = 0;
    if (errors[0] > errors[1]) {
        hi = 0;
        nh = 1;
    }
    for (int i = 0; i <= k; ++i) {
        if (errors[i] <= errors[lo]) lo = i; // ties move lo to the later vertex
        if (errors[i] > errors[hi]) {
            nh = hi;
            hi = i;
        } else if (errors[i] > errors[nh] && i != hi) {
            nh = i;
        }
    }
    fit.params = fit.vertices[lo];

    SimplexMove move = SimplexMove::Reflection;
    const double y = Trial(fit, free, hi, -1.0); // reflection
    if (y <= errors[lo]) {
        Trial(fit, free, hi, 2.0); // expansion
        move = SimplexMove::Expansion;
    } else if (y >= errors[nh]) {
        // errors refers to vertexErrors, so saved holds the reflected point's error when the
        // reflection was accepted, and otherwise the original worst error.
        const double saved = errors[hi];
        move = SimplexMove::Contraction;
        // Trial has left vertex hi unchanged here, since it replaces a vertex only on improvement.
        if (Trial(fit, free, hi, 0.5) >= saved) { // shrink toward the best vertex
            move = SimplexMove::Shrink;
            // Every vertex but lo moves halfway toward it and is re-evaluated, so a shrink costs k
            // evaluations.
            for (int j = 0; j <= k; ++j) {
                if (j == lo) continue;
                for (int i = 0; i < k; ++i)
                    fit.vertices[j][i] = 0.5 * (fit.vertices[j][i] + fit.vertices[lo][i]);
                fit.vertexErrors[j] = EvaluatePoint(fit, free, fit.vertices[j].data());
            }
            RecomputeSums(fit);
        }
    }

    // lo comes from the ranking at the start of this step; this final evaluation leaves the
    // variables and lastError at that vertex.
    fit.params = fit.vertices[lo];
    EvaluatePoint(fit, free, fit.params.data());
    return move;
}

void SimplexIterate(CFit& fit, double steps, const SimplexStepCallback& onStep) {
    const std::vector<int> free = FreeVariables(fit.variables);
    fit.restart = true;
    fit.params.clear();
    for (int j : free)
        fit.params.push_back(fit.variables[j].value);
    int step = 0;
    // steps is a double, so the loop runs ceil(steps) times for positive steps: 2.5 gives 3 steps.
    // Each is reported with its 1-based number and the smallest vertex error.
    for (double i = 0; i < steps; ++i) {
        const SimplexMove move = SimplexStep(fit, free);
        if (onStep)
            onStep(++step, move,
                   *std::min_element(fit.vertexErrors.begin(), fit.vertexErrors.end()));
    }
}

} // namespace tessarin
