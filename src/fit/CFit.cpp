/*
 * Lists the free variables' indices and implements the callable fit: Evaluate hands the variables'
 * values to scalarError, and SetResiduals builds all three error callables from one residual
 * function.
 */
#include "fit/CFit.h"

namespace tessarin {

std::vector<int> FreeVariables(const std::vector<CFitVariable>& variables) {
    std::vector<int> free;
    for (size_t j = 0; j < variables.size(); ++j)
        if (!variables[j].fixed) free.push_back(static_cast<int>(j));
    return free;
}

double CCallableFit::Evaluate(const std::vector<CFitVariable>& fitVariables) {
    std::vector<double> values;
    for (const CFitVariable& variable : fitVariables)
        values.push_back(variable.value);
    return scalarError(values.data(), static_cast<int>(values.size()));
}

void CCallableFit::SetResiduals(const VectorErrorFunction& residuals, int n) {
    vectorError = residuals;
    // Returning false tells the caller that the residuals were written, not a number; the lambdas
    // capture residuals and n by value, so they stay usable after SetResiduals returns.
    anyError = [residuals, n](const double* params, int m, double*, std::vector<double>* r) {
        r->resize(n);
        residuals(params, m, r->data(), n);
        return false;
    };
    scalarError = [residuals, n](const double* params, int m) {
        std::vector<double> r(n);
        residuals(params, m, r.data(), n);
        double sum = 0.0;
        for (double v : r)
            sum += v * v;
        return sum;
    };
}

} // namespace tessarin
