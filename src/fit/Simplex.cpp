#include "fit/Simplex.h"

#include "fit/CFit.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace tessarin {

namespace {

void BuildSimplex(CFit& fit);
void RecomputeSums(CFit& fit);
double Trial(CFit& fit, int hi, double f);

// m + 1 vertices around params, each evaluated; sums over the vertices.
void BuildSimplex(CFit& fit) {
    int m = fit.variables.size();
    fit.vertices.clear();
    for (int i = 0; i <= m; ++i)
        fit.vertices.push_back(fit.params);
    for (int k = 0; k < m; ++k)
        fit.vertices[k + 1][k] += fit.variables[k].step;
    fit.vertexErrors.assign(m + 1, 0.0);
    for (int i = 0; i <= m; ++i)
        fit.vertexErrors[i] = EvaluatePoint(fit, fit.vertices[i].data());
    RecomputeSums(fit);
    fit.restart = false;
}

void RecomputeSums(CFit& fit) {
    int m = fit.variables.size();
    fit.sums.assign(m, 0.0);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i <= m; ++i)
            fit.sums[j] += fit.vertices[i][j];
}

// Tries the point t = sums * a - x_hi * b with a = (1 - f) / m, b = a - f,
// which is 2c - x_hi for f = -1, 2 x_hi - c for f = 2 and (c + x_hi) / 2 for
// f = 0.5 (c: centroid of the other m vertices).  The point replaces vertex
// hi when it is better.  Returns its error.
double Trial(CFit& fit, int hi, double f) {
    int m = fit.variables.size();
    double a = (1.0 - f) / m;
    double b = a - f;
    CVector<double> t;
    t.assign(m, 0.0);
    for (int j = 0; j < m; ++j)
        t[j] = fit.sums[j] * a - fit.vertices[hi][j] * b;
    double error = EvaluatePoint(fit, t.data());
    if (error < fit.vertexErrors[hi]) {
        fit.vertexErrors[hi] = error;
        for (int j = 0; j < m; ++j)
            fit.sums[j] += t[j] - fit.vertices[hi][j];
        fit.vertices[hi] = t;
    }
    return error;
}

} // namespace

void ClampToBounds(CVector<CFitVariable>& variables, double* x) {
    for (int j = 0; j < variables.size(); ++j) {
        CFitVariable& variable = variables[j];
        if (variable.lower > x[j]) x[j] = variable.lower;
        if (x[j] > variable.upper) x[j] = variable.upper;
        variable.value = x[j];
    }
}

double EvaluatePoint(CFit& fit, double* x) {
    ClampToBounds(fit.variables, x);
    ++fit.evaluations;
    fit.lastError = fit.Evaluate(fit.variables);
    return std::isnan(fit.lastError) ? std::numeric_limits<double>::infinity() : fit.lastError;
}

void SimplexStep(CFit& fit) {
    if (fit.restart) BuildSimplex(fit);
    int m = fit.variables.size();
    assert(fit.vertices.size() == m + 1 && fit.sums.size() == m);
    if (m == 0) return;

    const CVector<double>& errors = fit.vertexErrors;
    int hi = 1, nh = 0, lo = 0;
    if (errors[0] > errors[1]) {
        hi = 0;
        nh = 1;
    }
    for (int i = 0; i <= m; ++i) {
        if (errors[i] <= errors[lo]) lo = i; // ties move lo to the later vertex
        if (errors[i] > errors[hi]) {
            nh = hi;
            hi = i;
        } else if (errors[i] > errors[nh] && i != hi) {
            nh = i;
        }
    }
    fit.params = fit.vertices[lo];

    double y = Trial(fit, hi, -1.0); // reflection
    if (y <= errors[lo]) {
        Trial(fit, hi, 2.0); // expansion
    } else if (y >= errors[nh]) {
        double saved = errors[hi];
        y = Trial(fit, hi, 0.5); // contraction
        if (y >= saved) {        // shrink toward the best vertex
            for (int j = 0; j <= m; ++j) {
                if (j == lo) continue;
                for (int k = 0; k < m; ++k)
                    fit.vertices[j][k] = 0.5 * (fit.vertices[j][k] + fit.vertices[lo][k]);
                fit.vertexErrors[j] = EvaluatePoint(fit, fit.vertices[j].data());
            }
            RecomputeSums(fit);
        }
    }

    fit.params = fit.vertices[lo];
    EvaluatePoint(fit, fit.params.data());
}

void SimplexIterate(CFit& fit, double steps) {
    fit.restart = true;
    fit.params.clear();
    for (const CFitVariable& variable : fit.variables)
        fit.params.push_back(variable.value);
    for (double i = 0; i < steps; ++i)
        SimplexStep(fit);
}

} // namespace tessarin
