// The result every minimiser of the fit hands back to the script: values,
// errors and correlations in the user's coordinates, chi^2, counts and why
// it stopped.
#pragma once

#include "fit/BoundedFit.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tessarin {

struct CFitResult {
    std::vector<double> values;     // per variable, in the variables' order
    std::vector<double> errors;     // standard errors; NaN where unknown
    std::vector<double> covariance; // m x m, row-major; NaN where unknown
    double chi2 = 0.0;              // sum of squared residuals (or the error function's number)
    double reducedChi2 = 0.0;       // chi2 / (n - m); NaN when n <= m or n is unknown
    long evaluations = 0;           // every call of the error function the fit made
    std::string reason;             // why the minimiser stopped (its short text)
    bool profiled = false;          // `profile` holds ranges
    CProfileRanges profile;
    // Differential evolution only.
    bool evolution = false;
    int generations = 0;
    bool polished = false;    // a Levenberg-Marquardt fit followed
    std::string polishReason; // its reason, when polished
};

// The correlation matrix of an m x m covariance: C_ij / sqrt(C_ii C_jj); NaN
// in every row and column whose variance is not a positive number.
std::vector<double> CorrelationMatrix(const std::vector<double>& covariance, int m);

// The report of a differential evolution: a line of 47 '=',
// " Differential evolution report", " generations: %d", " func eval: %ld",
// " reason: %s", one line "  var %i: %f" per variable (with two blanks and
// the name for a named variable), " chi2: %g", " reduced chi2: %g" and the
// line of '=' again.  NaN prints as "nan".
void PrintDeReport(std::FILE* out, const CFitResult& result, const std::vector<std::string>& names);

} // namespace tessarin
