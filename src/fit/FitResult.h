// The result every minimiser of the fit hands back: values, errors and
// correlations in the user's coordinates, chi^2, counts and why it stopped.
// Needs nothing but the standard library.
#pragma once

#include <string>
#include <vector>

namespace tessarin {

// The interval of each profiled variable in which the profile chi^2 stays
// below the fit's chi^2 + rise (fit/Profile.h, fit/BoundedFit.h).
struct CProfileRanges {
    double rise = 0.0;
    // Per variable: the crossing; the bound when chi^2 stays below the rise
    // all the way to it; -inf (lower) or +inf (upper) when no crossing was
    // found within the search's steps; NaN when the variable was not
    // profiled or the profile could not run.
    std::vector<double> lower, upper;
    std::vector<bool> profiled; // per variable: its range was asked for
    long evaluations = 0;       // calls of the residual function
    // A point with a lower chi^2 than the fit's was met on the way: the fit
    // had not found the minimum.
    bool lowerMinimumFound = false;
    double lowerMinimum = 0.0;
};

// Which minimiser made a result.
enum class FitMethod { LevenbergMarquardt, Simplex, DifferentialEvolution };

struct CFitResult {
    FitMethod method = FitMethod::LevenbergMarquardt;
    std::vector<std::string> names; // per variable, "" for an unnamed one
    std::vector<double> values;     // per variable, in the variables' order
    std::vector<double> errors;     // standard errors; NaN where unknown
    std::vector<double> covariance; // m x m, row-major; NaN where unknown
    std::vector<bool> fixed;        // per variable: held at its value
    std::vector<bool> atBound;      // per variable: ended at (or within its step of) a bound
    double chi2 = 0.0;              // sum of squared residuals (or the error function's number)
    double reducedChi2 = 0.0;       // chi2 / (n - k); NaN when n <= k or n is unknown
    int residuals = 0;              // n; 0 when unknown (a number, not residuals)
    int freeVariables = 0;          // k, the variables not fixed
    long evaluations = 0;           // every call of the error function the fit made
    std::string reason;             // why the minimiser stopped (its short text)
    std::string message;            // why the fit did not run ("" when it ran)

    // What the Levenberg-Marquardt report shows (method LevenbergMarquardt).
    int reasonCode = 0;           // an LmReason (fit/LevenbergMarquardt.h)
    double initialChi2 = 0.0;     // |f|^2 at the start values
    int minimiserEvaluations = 0; // calls by the minimiser itself
    int jacobianEvaluations = 0;  // finite-difference Jacobians
    bool profiled = false;        // `profile` holds ranges
    CProfileRanges profile;

    // Differential evolution only.
    int generations = 0;
    bool polished = false;        // a Levenberg-Marquardt fit followed
    std::string polishReason;     // its reason, when one ran
    double polishChi2 = 0.0;      // its chi^2, when one ran
    bool polishDiscarded = false; // it ended above the evolution's best and was not taken
    std::string polishSkipped;    // why the polish asked for did not run ("" otherwise)
};

// The correlation matrix of an m x m covariance: C_ij / sqrt(C_ii C_jj); NaN
// in every row and column whose variance is not a positive number.
std::vector<double> CorrelationMatrix(const std::vector<double>& covariance, int m);

} // namespace tessarin
