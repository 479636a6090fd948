#include "fit/LevenbergMarquardt.h"

#include "base/LinearAlgebraLibrary.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>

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
    CVector<double> params;     // m, scratch
    CVector<double> values;     // n, scratch
    CVector<double> lastParams; // m, the point of the latest EvaluateResiduals
    CVector<double> lastValues; // n, its residuals
    int evaluations = 0;
    int jacobians = 0;
};

void Evaluate(CallbackData& call);
int EvaluateResiduals(const gsl_vector* x, void* data, gsl_vector* f);
int EvaluateJacobian(const gsl_vector* x, void* data, gsl_matrix* J);
double SumOfSquares(const gsl_vector* f);
int ReasonAfterStep(int status, gsl_multifit_nlinear_workspace* w, double sumOfSquares);
void FillStandardErrors(gsl_multifit_nlinear_workspace* w, int n, double sumOfSquares,
                        CVector<double>& errors, CVector<double>& covariance);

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
    int m = call.params.size();
    int n = call.values.size();
    bool known = call.lastParams.size() == m;
    for (int j = 0; j < m; ++j) {
        call.params[j] = gsl_vector_get(x, j);
        known = known && call.params[j] == call.lastParams[j];
    }
    if (!known) Evaluate(call);
    CVector<double> base = known ? call.lastValues : call.values;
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

// sqrt(diag((J^T J)^-1) * |f|^2 / (n - m)) with J at the current point, and
// the whole matrix (J^T J)^-1 * |f|^2 / (n - m) (NaN when there is no
// residual variance).
void FillStandardErrors(gsl_multifit_nlinear_workspace* w, int n, double sumOfSquares,
                        CVector<double>& errors, CVector<double>& covariance) {
    gsl_matrix* J = gsl_multifit_nlinear_jac(w);
    int m = static_cast<int>(J->size2);
    errors.assign(m, kNaN);
    covariance.assign(m * m, kNaN);
    MatrixOwner inverse(gsl_matrix_alloc(m, m));
    if (!inverse) throw std::bad_alloc(); // "out of memory" at the script boundary
    // epsrel 0: only exactly dependent columns are left out (their entries set to 0).
    if (gsl_multifit_nlinear_covar(J, 0.0, inverse.get()) != GSL_SUCCESS) return;
    double variance = n > m ? sumOfSquares / (n - m) : kNaN;
    for (int i = 0; i < m; ++i) {
        double c = gsl_matrix_get(inverse.get(), i, i);
        if (c > 0.0) errors[i] = std::sqrt(c * variance);
        for (int j = 0; j < m; ++j)
            covariance[i * m + j] = gsl_matrix_get(inverse.get(), i, j) * variance;
    }
}

} // namespace

CLmResult FitLevenbergMarquardt(const ResidualFunction& residuals, const CVector<double>& start,
                                int n, int itmax) {
    int m = start.size();
    CLmResult result;
    result.params = start;
    result.standardErrors.assign(m, kNaN);
    result.covariance.assign(m * m, kNaN);
    result.residuals = n;
    if (m == 0 || n < m) {
        std::fflush(stdout);
        if (m == 0)
            std::fprintf(stderr, "Levenberg-Marquardt: there are no fit variables\n");
        else
            std::fprintf(stderr, "Levenberg-Marquardt: cannot fit %d variables with %d residuals\n",
                         m, n);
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

    CVector<double> x0 = start;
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
    CVector<double> lastFinite = start;
    double lastFiniteSum = sumOfSquares;
    for (int k = 0; reason == 0 && k < itmax; ++k) {
        status = gsl_multifit_nlinear_iterate(w);
        sumOfSquares = SumOfSquares(w->f);
        reason = ReasonAfterStep(status, w, sumOfSquares);
        if (std::isfinite(sumOfSquares)) {
            for (int j = 0; j < m; ++j)
                lastFinite[j] = gsl_vector_get(w->x, j);
            lastFiniteSum = sumOfSquares;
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
    FillStandardErrors(w, n, sumOfSquares, result.standardErrors, result.covariance);
    return result;
}

void PrintLmReport(std::FILE* out, const CLmResult& result, const CLmReportNotes& notes) {
    // NaN prints as "nan" whatever its sign bit.
    auto shown = [](double value) { return std::isnan(value) ? kNaN : value; };
    auto name = [&notes](int i) {
        return i < static_cast<int>(notes.names.size()) && !notes.names[i].empty()
                   ? "  " + notes.names[i]
                   : std::string();
    };
    const int m = result.params.size();
    const char* rule = "===============================================\n";
    std::fputs(rule, out);
    std::fputs(" Levenberg Marquardt report\n", out);
    std::fprintf(out, " initial ||e||_2: %f\n", shown(result.initialSumOfSquares));
    std::fprintf(out, " final   ||e||_2: %f\n", shown(result.finalSumOfSquares));
    std::fprintf(out, " final reason %i\n", result.reason);
    std::fprintf(out, " func eval: %i\n", result.functionEvaluations);
    std::fprintf(out, " jac eval:  %i\n", result.jacobianEvaluations);
    for (int i = 0; i < m; ++i)
        std::fprintf(out, "  var %i: %f +-%f%s\n", i, shown(result.params[i]),
                     shown(result.standardErrors[i]), name(i).c_str());
    const double chi2 = result.finalSumOfSquares;
    const double reduced = result.residuals > m ? chi2 / (result.residuals - m) : kNaN;
    std::fprintf(out, " chi2: %g\n", shown(chi2));
    std::fprintf(out, " reduced chi2: %g (%d residuals, %d variables)\n", shown(reduced),
                 result.residuals, m);
    if (notes.profileRise > 0.0)
        for (int i = 0; i < m && i < static_cast<int>(notes.profileLower.size()) &&
                        i < static_cast<int>(notes.profileUpper.size());
             ++i)
            std::fprintf(out, "  var %i range: %f to %f (chi2 + %g)%s\n", i,
                         shown(notes.profileLower[i]), shown(notes.profileUpper[i]),
                         notes.profileRise, name(i).c_str());
    std::fputs(rule, out);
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
