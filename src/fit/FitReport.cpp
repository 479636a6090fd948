// The progress lines and reports of fit/Fitting.h.
#include "fit/Fitting.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace tessarin {

namespace {

// Opens and closes each of the three reports.
constexpr const char* kRule = "===============================================\n";

// NaN prints as "nan" whatever its sign bit.
double Shown(double value) {
    // Every other value, infinities included, passes through unchanged.
    return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value;
}

// Appends the printf-style text to out.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the full length the text needs, without the terminator. Text shorter than 512
// characters is appended straight from the stack buffer. Longer text is formatted a second time
// into a string of the exact size.
void Append(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < static_cast<int>(sizeof buffer)) {
        out += buffer;
        return;
    }
    // The extra byte holds vsnprintf's terminator. The resize below drops it again, so no '\0'
    // reaches out.
    std::string longer(static_cast<size_t>(length) + 1, '\0');
    // The first vsnprintf has used up args, so the list must be started afresh before it is read
    // again.
    va_start(args, format);
    std::vsnprintf(&longer[0], longer.size(), format, args);
    va_end(args);
    longer.resize(static_cast<size_t>(length));
    out += longer;
}

// "  " and the name for a named variable, "" otherwise.
std::string NameSuffix(const std::vector<std::string>& names, size_t i) {
    // A names list shorter than the variables, or an empty name, adds nothing to the line.
    return i < names.size() && !names[i].empty() ? "  " + names[i] : std::string();
}

bool Flag(const std::vector<bool>& flags, size_t i) {
    // A missing entry counts as false, so a flag list shorter than the variables is accepted.
    return i < flags.size() && flags[i];
}

} // namespace

// Builds one newline-terminated line for the progress kind. A kind outside the four cases yields
// "".
std::string FormatFitProgress(const CFitProgress& p) {
    std::string line;
    switch (p.kind) {
    case FitProgressKind::LevenbergMarquardt:
        // For this kind, step is the largest relative change of a coordinate in the iteration.
        Append(line, "LM iteration %d: %ld evaluations, chi2 %.6g, step %.3g\n", p.iteration,
               p.evaluations, Shown(p.chi2), Shown(p.step));
        break;
    case FitProgressKind::Simplex:
        Append(line, "Iterate step %d: %ld evaluations, chi2 %.6g, %s\n", p.iteration,
               p.evaluations, Shown(p.chi2), p.move);
        break;
    case FitProgressKind::DifferentialEvolution:
        Append(line, "DE generation %d: best chi2 %.6g, %ld evaluations, %.2f s\n", p.iteration,
               Shown(p.chi2), p.evaluations, p.elapsedSeconds);
        break;
    case FitProgressKind::Sampler:
        Append(line, "MCMC step %d of %d: acceptance %.3f, %ld evaluations, %.2f s\n", p.iteration,
               p.total, Shown(p.acceptance), p.evaluations, p.elapsedSeconds);
        break;
    }
    return line;
}

// Each variable prints as fixed, as at bound, or as value +- error, checked in that order. So a
// fixed variable never shows as at bound. r.errors is indexed for each non-fixed variable up to
// values.size(), so it must be at least that long.
std::string FormatLmReport(const CFitResult& r) {
    std::string out = kRule;
    const size_t m = r.values.size();
    out += " Levenberg Marquardt report\n";
    Append(out, " initial ||e||_2: %f\n", Shown(r.initialChi2));
    Append(out, " final   ||e||_2: %f\n", Shown(r.chi2));
    Append(out, " final reason %i\n", r.reasonCode);
    Append(out, " func eval: %i\n", r.minimiserEvaluations);
    Append(out, " jac eval:  %i\n", r.jacobianEvaluations);
    // Only counts the variables shown as fixed, for the summary line below.
    int fixed = 0;
    for (size_t i = 0; i < m; ++i) {
        const std::string name = NameSuffix(r.names, i);
        if (Flag(r.fixed, i)) {
            ++fixed;
            Append(out, "  var %zu: %f fixed%s\n", i, Shown(r.values[i]), name.c_str());
        } else if (Flag(r.atBound, i)) {
            Append(out, "  var %zu: %f at bound%s\n", i, Shown(r.values[i]), name.c_str());
        } else {
            Append(out, "  var %zu: %f +-%f%s\n", i, Shown(r.values[i]), Shown(r.errors[i]),
                   name.c_str());
        }
    }
    Append(out, " chi2: %g\n", Shown(r.chi2));
    Append(out, " reduced chi2: %g (%d residuals, %d variables", Shown(r.reducedChi2), r.residuals,
           r.freeVariables);
    // The fixed count appears only when it is nonzero, e.g. "(40 residuals, 3 variables, 1
    // fixed)".
    if (fixed > 0) Append(out, ", %d fixed", fixed);
    out += ")\n";
    if (r.profiled)
        for (size_t i = 0; i < m && i < r.profile.lower.size() && i < r.profile.upper.size(); ++i) {
            if (!Flag(r.profile.profiled, i)) continue;
            // rise is printed as stored, without Shown.
            Append(out, "  var %zu range: %f to %f (chi2 + %g)%s\n", i, Shown(r.profile.lower[i]),
                   Shown(r.profile.upper[i]), r.profile.rise, NameSuffix(r.names, i).c_str());
        }
    out += kRule;
    return out;
}

// Prints no errors, only each value with " fixed" where the flag is set.
std::string FormatDeReport(const CFitResult& r) {
    std::string out = kRule;
    out += " Differential evolution report\n";
    Append(out, " generations: %d\n", r.generations);
    Append(out, " func eval: %ld\n", r.evaluations);
    Append(out, " reason: %s\n", r.reason.c_str());
    for (size_t i = 0; i < r.values.size(); ++i)
        Append(out, "  var %zu: %f%s%s\n", i, Shown(r.values[i]), Flag(r.fixed, i) ? " fixed" : "",
               NameSuffix(r.names, i).c_str());
    Append(out, " chi2: %g\n", Shown(r.chi2));
    Append(out, " reduced chi2: %g\n", Shown(r.reducedChi2));
    out += kRule;
    return out;
}

std::string FormatMcmcReport(const CMcmcResult& r) {
    std::string out = kRule;
    out += " MCMC report\n";
    Append(out, " walkers: %d, steps: %d, burn: %d, thin: %d\n", r.walkers, r.steps, r.burn,
           r.thin);
    Append(out, " func eval: %ld\n", r.evaluations);
    Append(out, " acceptance: %.3f\n", Shown(r.acceptance));
    // lower, upper and tau are indexed by median's size, so they need at least as many entries as
    // median.
    for (size_t i = 0; i < r.median.size(); ++i) {
        const std::string name = NameSuffix(r.names, i);
        if (Flag(r.fixed, i))
            Append(out, "  var %zu: %f fixed%s\n", i, Shown(r.median[i]), name.c_str());
        else
            Append(out, "  var %zu: %f -%f +%f (tau %.1f)%s\n", i, Shown(r.median[i]),
                   Shown(r.median[i] - r.lower[i]), Shown(r.upper[i] - r.median[i]),
                   Shown(r.tau[i]), name.c_str());
    }
    out += kRule;
    return out;
}

} // namespace tessarin
