/*
 * Maps between the k free variables of a fit and all m variables, and turns the error function's
 * output into chi^2. CFreeCoordinates copies every variable's value when it is built. It fills the
 * fixed variables from that copy whenever coordinates are expanded, and the Spread methods place
 * per-coordinate results back at the free variables' positions. CChiSquareCall remembers from its
 * first call whether the error function gave a number or residuals. It then throws CFitCallError
 * when a later call differs in kind or in residual count. Full reuses one buffer, so each call
 * overwrites what the previous one returned.
 */
#include "fit/ErrorCalls.h"

#include "fit/Fitting.h"

#include <cmath>
#include <string>

namespace tessarin {

// `free` holds the variables' indices as FreeVariables gives them. `values` is a copy taken now,
// so later changes to fit.variables do not reach this object.
CFreeCoordinates::CFreeCoordinates(const CFit& fit) : free(FreeVariables(fit.variables)) {
    for (const CFitVariable& variable : fit.variables)
        values.push_back(variable.value);
    // m_full starts with every value, so the fixed entries already hold their values and Full only
    // has to overwrite the free positions on each call.
    m_full = values;
}

const std::vector<double>& CFreeCoordinates::Full(const double* x) {
    // x is read for Count() entries with no size check, so the caller must pass at least k
    // coordinates.
    for (size_t i = 0; i < free.size(); ++i)
        m_full[free[i]] = x[i];
    return m_full;
}

std::vector<double> CFreeCoordinates::Pick(const std::vector<double>& perVariable) const {
    std::vector<double> picked;
    for (int j : free)
        picked.push_back(perVariable[j]);
    return picked;
}

std::vector<double> CFreeCoordinates::Spread(const std::vector<double>& perCoordinate,
                                             double fill) const {
    // Example: m = 3, free = {0, 2}, perCoordinate = {a, b} and fill NaN give {a, NaN, b}.
    std::vector<double> spread(values.size(), fill);
    for (size_t i = 0; i < free.size(); ++i)
        spread[free[i]] = perCoordinate[i];
    return spread;
}

std::vector<double>
CFreeCoordinates::SpreadFixedAtValues(const std::vector<double>& perCoordinate) const {
    std::vector<double> spread = values;
    for (size_t i = 0; i < free.size(); ++i)
        spread[free[i]] = perCoordinate[i];
    return spread;
}

// Both matrices are row-major. Entry (a, b) of the k x k matrix goes to (free[a], free[b]). With m
// = 3 and free = {0, 2}, entry (1, 1) at index 3 lands at index 2*3+2 = 8.
std::vector<double> CFreeCoordinates::SpreadMatrix(const std::vector<double>& perCoordinate,
                                                   double fill) const {
    const size_t m = values.size(), k = free.size();
    std::vector<double> spread(m * m, fill);
    for (size_t a = 0; a < k; ++a)
        for (size_t b = 0; b < k; ++b)
            spread[free[a] * m + free[b]] = perCoordinate[a * k + b];
    return spread;
}

double CChiSquareCall::operator()(const std::vector<double>& values) {
    double number = 0.0;
    const bool isNumber =
        m_fit.anyError(values.data(), static_cast<int>(values.size()), &number, &m_residuals);
    const int count = isNumber ? kNumber : static_cast<int>(m_residuals.size());
    // The first call fixes the kind. Every later call is compared with that call, not with the one
    // just before it.
    if (m_count == kUnknown) m_count = count;
    if (count != m_count) {
        // A change between number and table gets its own message. Only two tables of different
        // sizes reach the size message.
        if (count == kNumber || m_count == kNumber)
            throw CFitCallError(std::string("the error function returned ") +
                                (m_count == kNumber ? "a number" : "a table") + " before and " +
                                (count == kNumber ? "a number" : "a table") + " now");
        throw CFitCallError("returned array of error function must have size " +
                            std::to_string(m_count) + " but got " + std::to_string(count));
    }
    if (isNumber) return number;
    double sum = 0.0;
    // Example: residuals {3, 4} give 9 + 16 = 25.
    for (double r : m_residuals)
        sum += r * r;
    return sum;
}

bool AtPlainBound(const CFitVariable& variable) {
    // The absolute value lets a negative step work. A step of 0 only matches a value at a bound or
    // beyond it. An infinite bound is never matched.
    const double near = std::fabs(variable.step);
    return (std::isfinite(variable.lower) && variable.value - variable.lower <= near) ||
           (std::isfinite(variable.upper) && variable.upper - variable.value <= near);
}

} // namespace tessarin
