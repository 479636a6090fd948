#include "fit/LevenbergMarquardt.h"

#include "base/LinearAlgebraLibrary.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace tessarin {

namespace {

constexpr double kTolerance = 1e-17;     // gradient, step and residual thresholds
constexpr double kDifferenceStep = 1e-6; // relative forward-difference step
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct WorkspaceDeleter {
    void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};
struct MatrixDeleter {
    void operator()(gsl_matrix* a) const { gsl_matrix_free(a); }
};
using WorkspaceOwner = std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceDeleter>;
using MatrixOwner = std::unique_ptr<gsl_matrix, MatrixDeleter>;

// What the GSL callbacks need: the residual function, contiguous buffers
// (GSL's vectors may be strided), the point and residuals of the latest
// evaluation GSL asked for, and the counts.
struct CallbackData {
    const ResidualFunction* residuals = nullptr;
    std::vector<double> params;     // m, scratch
    std::vector<double> values;     // n, scratch
    std::vector<double> lastParams; // m, the point of the latest EvaluateResiduals
    std::vector<double> lastValues; // n, its residuals
    int evaluations = 0;
    int jacobians = 0;
};

void Evaluate(CallbackData& call);
int EvaluateResiduals(const gsl_vector* x, void* data, gsl_vector* f);
int EvaluateJacobian(const gsl_vector* x, void* data, gsl_matrix* J);
double SumOfSquares(const gsl_vector* f);
int ReasonAfterStep(int status, gsl_multifit_nlinear_workspace* w, double sumOfSquares);
void FillStandardErrors(gsl_multifit_nlinear_workspace* w, int n, double sumOfSquares,
                        const std::vector<bool>& kept, std::vector<double>& errors,
                        std::vector<double>& covariance);

// call.values = f(call.params), counted.
void Evaluate(CallbackData& call) {
    ++call.evaluations;
    (*call.residuals)(call.params.data(), call.values.data());
}

int EvaluateResiduals(const gsl_vector* x, void* data, gsl_vector* f) {
    CallbackData& call = *static_cast<CallbackData*>(data);
    for (size_t j = 0; j < x->size; ++j)
        call.params[j] = gsl_vector_get(x, j);
    Evaluate(call);
    call.lastParams = call.params;
    call.lastValues = call.values;
    for (size_t i = 0; i < f->size; ++i)
        gsl_vector_set(f, i, call.values[i]);
    return GSL_SUCCESS;
}

// Forward differences: column j = (f(x + h_j e_j) - f(x)) / h_j with
// h_j = 1e-6 |x_j| (1e-6 where x_j = 0).  f(x) is reused from the latest
// evaluation when that was at exactly this point (GSL always evaluates a
// point before asking for its Jacobian), so a Jacobian costs m evaluations.
int EvaluateJacobian(const gsl_vector* x, void* data, gsl_matrix* J) {
    CallbackData& call = *static_cast<CallbackData*>(data);
    ++call.jacobians;
    const int m = static_cast<int>(call.params.size());
    const int n = static_cast<int>(call.values.size());
    bool known = static_cast<int>(call.lastParams.size()) == m;
    for (int j = 0; j < m; ++j) {
        call.params[j] = gsl_vector_get(x, j);
        known = known && call.params[j] == call.lastParams[j];
    }
    if (!known) Evaluate(call);
    const std::vector<double> base = known ? call.lastValues : call.values;
    for (int j = 0; j < m; ++j) {
        double xj = call.params[j];
        double h = xj == 0.0 ? kDifferenceStep : kDifferenceStep * std::fabs(xj);
        call.params[j] = xj + h;
        Evaluate(call);
        call.params[j] = xj;
        for (int i = 0; i < n; ++i)
            gsl_matrix_set(J, i, j, (call.values[i] - base[i]) / h);
    }
    return GSL_SUCCESS;
}

double SumOfSquares(const gsl_vector* f) {
    double sum = 0.0;
    for (size_t i = 0; i < f->size; ++i)
        sum += gsl_vector_get(f, i) * gsl_vector_get(f, i);
    return sum;
}

// The reason to stop after one iteration that returned `status`, or 0 to go on.
int ReasonAfterStep(int status, gsl_multifit_nlinear_workspace* w, double sumOfSquares) {
    if (status == GSL_ENOPROG) return kLmNoReduction;
    if (status != GSL_SUCCESS) return kLmSingular;
    if (!std::isfinite(sumOfSquares)) return kLmNonFinite;
    if (sumOfSquares <= kTolerance) return kLmSmallResidual;
    int info = 0;
    if (gsl_multifit_nlinear_test(kTolerance, kTolerance, kTolerance, &info, w) == GSL_SUCCESS) {
        if (info == 1) return kLmSmallStep;
        if (info == 2) return kLmSmallGradient;
    }
    return 0;
}

// sqrt(diag((J_k^T J_k)^-1) * |f|^2 / (n - m)) with J_k the kept columns of
// the Jacobian at the current point, and the whole matrix
// (J_k^T J_k)^-1 * |f|^2 / (n - m) in the rows and columns of the kept
// variables (NaN elsewhere, and throughout when there is no residual
// variance).
void FillStandardErrors(gsl_multifit_nlinear_workspace* w, int n, double sumOfSquares,
                        const std::vector<bool>& kept, std::vector<double>& errors,
                        std::vector<double>& covariance) {
    gsl_matrix* J = gsl_multifit_nlinear_jac(w);
    const int m = static_cast<int>(J->size2);
    errors.assign(m, kNaN);
    covariance.assign(static_cast<size_t>(m) * m, kNaN);
    std::vector<int> columns;
    for (int j = 0; j < m; ++j)
        if (kept.empty() || kept[j]) columns.push_back(j);
    const int k = static_cast<int>(columns.size());
    if (k == 0) return;
    MatrixOwner part;
    if (k < m) {
        part.reset(gsl_matrix_alloc(J->size1, k));
        if (!part) throw std::bad_alloc(); // "out of memory" at the script boundary
        for (int c = 0; c < k; ++c) {
            gsl_vector_const_view column = gsl_matrix_const_column(J, columns[c]);
            gsl_matrix_set_col(part.get(), c, &column.vector);
        }
        J = part.get();
    }
    MatrixOwner inverse(gsl_matrix_alloc(k, k));
    if (!inverse) throw std::bad_alloc();
    // epsrel 0: only exactly dependent columns are left out (their entries set to 0).
    if (gsl_multifit_nlinear_covar(J, 0.0, inverse.get()) != GSL_SUCCESS) return;
    const double variance = n > m ? sumOfSquares / (n - m) : kNaN;
    for (int a = 0; a < k; ++a) {
        const double c = gsl_matrix_get(inverse.get(), a, a);
        if (c > 0.0) errors[columns[a]] = std::sqrt(c * variance);
        for (int b = 0; b < k; ++b)
            covariance[static_cast<size_t>(columns[a]) * m + columns[b]] =
                gsl_matrix_get(inverse.get(), a, b) * variance;
    }
}

} // namespace

CLmResult FitLevenbergMarquardt(const ResidualFunction& residuals, const std::vector<double>& start,
                                int n, int itmax, const CLmHooks& hooks) {
    const int m = static_cast<int>(start.size());
    CLmResult result;
    result.params = start;
    result.standardErrors.assign(m, kNaN);
    result.covariance.assign(static_cast<size_t>(m) * m, kNaN);
    result.residuals = n;
    if (m == 0 || n < m) {
        result.message = m == 0 ? "there are no fit variables"
                                : "cannot fit " + std::to_string(m) + " variables with " +
                                      std::to_string(n) + " residuals";
        result.initialSumOfSquares = result.finalSumOfSquares = kNaN;
        return result;
    }

    gsl_set_error_handler_off();
    UseOneLibraryThread(); // GSL's sums run in OpenBLAS
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    WorkspaceOwner workspace(gsl_multifit_nlinear_alloc(
        gsl_multifit_nlinear_trust, &parameters, static_cast<size_t>(n), static_cast<size_t>(m)));
    if (!workspace) throw std::bad_alloc();
    gsl_multifit_nlinear_workspace* w = workspace.get();

    CallbackData call;
    call.residuals = &residuals;
    call.params.assign(m, 0.0);
    call.values.assign(n, 0.0);
    gsl_multifit_nlinear_fdf fdf = {};
    fdf.f = EvaluateResiduals;
    fdf.df = EvaluateJacobian;
    fdf.n = static_cast<size_t>(n);
    fdf.p = static_cast<size_t>(m);
    fdf.params = &call;

    std::vector<double> x0 = start;
    gsl_vector_view x0View = gsl_vector_view_array(x0.data(), static_cast<size_t>(m));
    int status = gsl_multifit_nlinear_init(&x0View.vector, &fdf, w);
    double sumOfSquares = SumOfSquares(w->f);
    result.initialSumOfSquares = sumOfSquares;

    int reason = 0;
    if (!std::isfinite(sumOfSquares))
        reason = kLmNonFinite;
    else if (status != GSL_SUCCESS)
        reason = kLmSingular;
    else if (sumOfSquares <= kTolerance)
        reason = kLmSmallResidual;
    // The last point with finite residuals, kept for a fit that steps onto
    // a point where they are not (the model broke down there).
    std::vector<double> lastFinite = start;
    double lastFiniteSum = sumOfSquares;
    CLmIteration step;
    step.params = start;
    for (int k = 0; reason == 0 && k < itmax; ++k) {
        status = gsl_multifit_nlinear_iterate(w);
        sumOfSquares = SumOfSquares(w->f);
        reason = ReasonAfterStep(status, w, sumOfSquares);
        if (std::isfinite(sumOfSquares)) {
            for (int j = 0; j < m; ++j)
                lastFinite[j] = gsl_vector_get(w->x, j);
            lastFiniteSum = sumOfSquares;
        }
        if (hooks.onIteration && status == GSL_SUCCESS) {
            step.previous.swap(step.params);
            step.params.resize(m);
            for (int j = 0; j < m; ++j)
                step.params[j] = gsl_vector_get(w->x, j);
            step.iteration = k + 1;
            step.evaluations = call.evaluations;
            step.sumOfSquares = sumOfSquares;
            hooks.onIteration(step);
        }
    }
    if (reason == 0) reason = kLmIterationLimit;

    result.reason = reason;
    result.functionEvaluations = call.evaluations;
    result.jacobianEvaluations = call.jacobians;
    if (reason == kLmNonFinite && std::isfinite(lastFiniteSum)) {
        result.params = lastFinite;
        result.finalSumOfSquares = lastFiniteSum;
        return result; // errors and covariance stay NaN
    }
    result.finalSumOfSquares = sumOfSquares;
    for (int j = 0; j < m; ++j)
        result.params[j] = gsl_vector_get(w->x, j);
    const std::vector<bool> kept =
        hooks.covarianceVariables ? hooks.covarianceVariables(result.params) : std::vector<bool>();
    FillStandardErrors(w, n, sumOfSquares, kept, result.standardErrors, result.covariance);
    return result;
}

const char* LmReasonText(int reason) {
    switch (reason) {
    case kLmSmallGradient:
        return "small gradient";
    case kLmSmallStep:
        return "small step";
    case kLmIterationLimit:
        return "iteration limit";
    case kLmSingular:
        return "singular";
    case kLmNoReduction:
        return "no reduction";
    case kLmSmallResidual:
        return "small residual";
    case kLmNonFinite:
        return "not finite";
    default:
        return "not run";
    }
}

} // namespace tessarin
