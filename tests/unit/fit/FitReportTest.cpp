// The printed reports and progress lines of the fits: scripts and users
// read them, so their lines are part of the program's output.
#include "fit/Fitting.h"
#include "fit/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace tessarin;

namespace {

// Each report opens and closes with this rule, so every expected string below starts and ends with
// it.
const char* kRule = "===============================================\n";
// NaN and infinity check how non-finite errors and range ends are printed ("nan", "-inf").
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Shared LM result with two free variables: the first is unnamed, so its line ends at the error,
// and the second has a NaN error. The reason code kLmNoReduction is printed as its number, "final
// reason 5".
CFitResult LmResult() {
    CFitResult result;
    result.initialChi2 = 12.5;
    result.chi2 = 9.0;
    result.reducedChi2 = 3.0;
    result.reasonCode = kLmNoReduction;
    // The LM report takes its "func eval" count from minimiserEvaluations, while the DE report
    // below uses evaluations.
    result.minimiserEvaluations = 14;
    result.jacobianEvaluations = 3;
    result.residuals = 5;
    result.freeVariables = 2;
    result.names = {"", "depth"};
    result.values = {1.5, -2.0};
    result.errors = {0.25, kNaN};
    result.fixed = {false, false};
    result.atBound = {false, false};
    return result;
}

// Values and errors print with six decimals, but chi2 and reduced chi2 print in shortest form (9,
// 3). Each profiled variable gets a range line, and the rise appears as "(chi2 + 1)".
TEST(FitReport, LevenbergMarquardtWithNamesChi2AndProfile) {
    CFitResult result = LmResult();
    result.profiled = true;
    result.profile.rise = 1.0;
    // A lower end of -infinity prints as "-inf" instead of breaking the range line.
    result.profile.lower = {1.25, -kInf};
    result.profile.upper = {1.75, -1.5};
    result.profile.profiled = {true, true};
    const std::string expected = std::string(kRule) +
                                 " Levenberg Marquardt report\n"
                                 " initial ||e||_2: 12.500000\n"
                                 " final   ||e||_2: 9.000000\n"
                                 " final reason 5\n"
                                 " func eval: 14\n"
                                 " jac eval:  3\n"
                                 "  var 0: 1.500000 +-0.250000\n"
                                 "  var 1: -2.000000 +-nan  depth\n"
                                 " chi2: 9\n"
                                 " reduced chi2: 3 (5 residuals, 2 variables)\n"
                                 "  var 0 range: 1.250000 to 1.750000 (chi2 + 1)\n"
                                 "  var 1 range: -inf to -1.500000 (chi2 + 1)  depth\n" +
                                 kRule;
    EXPECT_EQ(FormatLmReport(result), expected);
}

// A fixed variable and one at a bound show what they are instead of an
// error; the free count and the fixed count close the chi2 line; only the
// profiled variables get range lines.
TEST(FitReport, LevenbergMarquardtWithFixedAtBoundAndOneProfile) {
    CFitResult result = LmResult();
    result.names = {"", "depth", "scale"};
    result.values = {1.5, 0.0, 2.0};
    result.errors = {0.25, kNaN, kNaN};
    result.fixed = {false, false, true};
    // A variable at a bound prints "at bound" and a fixed one prints "fixed" in place of
    // "+-error", so their NaN errors never appear.
    result.atBound = {false, true, false};
    result.reducedChi2 = 3.0;
    result.profiled = true;
    // A rise of 4 shows up in the range line as "(chi2 + 4)".
    result.profile.rise = 4.0;
    result.profile.lower = {1.0, kNaN, kNaN};
    result.profile.upper = {2.0, kNaN, kNaN};
    // Only var 0 is profiled, so the NaN ends of vars 1 and 2 are never printed.
    result.profile.profiled = {true, false, false};
    const std::string expected = std::string(kRule) +
                                 " Levenberg Marquardt report\n"
                                 " initial ||e||_2: 12.500000\n"
                                 " final   ||e||_2: 9.000000\n"
                                 " final reason 5\n"
                                 " func eval: 14\n"
                                 " jac eval:  3\n"
                                 "  var 0: 1.500000 +-0.250000\n"
                                 "  var 1: 0.000000 at bound  depth\n"
                                 "  var 2: 2.000000 fixed  scale\n"
                                 " chi2: 9\n"
                                 " reduced chi2: 3 (5 residuals, 2 variables, 1 fixed)\n"
                                 "  var 0 range: 1.000000 to 2.000000 (chi2 + 4)\n" +
                                 kRule;
    EXPECT_EQ(FormatLmReport(result), expected);
}

// The DE report has no error column: each line is the value, then "fixed" if set, then the name if
// any. The unnamed var 1 ends right after its value.
TEST(FitReport, DifferentialEvolution) {
    CFitResult result;
    result.names = {"thickness", "", "scale"};
    result.values = {187.25, 6.5, 0.9};
    result.fixed = {false, false, true};
    result.chi2 = 40.5;
    result.reducedChi2 = 1.125;
    result.evaluations = 301;
    result.generations = 20;
    result.reason = "converged";
    const std::string expected = std::string(kRule) +
                                 " Differential evolution report\n"
                                 " generations: 20\n"
                                 " func eval: 301\n"
                                 " reason: converged\n"
                                 "  var 0: 187.250000  thickness\n"
                                 "  var 1: 6.500000\n"
                                 "  var 2: 0.900000 fixed  scale\n"
                                 " chi2: 40.5\n"
                                 " reduced chi2: 1.125\n" +
                                 kRule;
    EXPECT_EQ(FormatDeReport(result), expected);
}

// The sampler line shows the median, then the distances to the lower and upper ends: 187.25 -
// 187.0 = 0.25 and 187.75 - 187.25 = 0.5. Tau 31.24 is rounded to 31.2.
TEST(FitReport, Sampler) {
    CMcmcResult result;
    result.names = {"thickness", ""};
    // The fixed variable prints only its value and "fixed", so its NaN tau never reaches the
    // output.
    result.fixed = {false, true};
    result.median = {187.25, 2.0};
    result.lower = {187.0, 2.0};
    result.upper = {187.75, 2.0};
    result.tau = {31.24, kNaN};
    result.walkers = 16;
    result.steps = 1000;
    result.burn = 250;
    result.thin = 2;
    result.evaluations = 16017;
    // An acceptance of 0.4123 is printed to three decimals as 0.412.
    result.acceptance = 0.4123;
    const std::string expected = std::string(kRule) +
                                 " MCMC report\n"
                                 " walkers: 16, steps: 1000, burn: 250, thin: 2\n"
                                 " func eval: 16017\n"
                                 " acceptance: 0.412\n"
                                 "  var 0: 187.250000 -0.250000 +0.500000 (tau 31.2)  thickness\n"
                                 "  var 1: 2.000000 fixed\n" +
                                 kRule;
    EXPECT_EQ(FormatMcmcReport(result), expected);
}

TEST(FitReport, ProgressLines) {
    struct Case {
        CFitProgress progress;
        const char* line;
    } cases[4];
    cases[0].progress.kind = FitProgressKind::LevenbergMarquardt;
    cases[0].progress.iteration = 4;
    cases[0].progress.evaluations = 31;
    cases[0].progress.chi2 = 412.0734;
    cases[0].progress.step = 0.0031234;
    cases[0].line = "LM iteration 4: 31 evaluations, chi2 412.073, step 0.00312\n";
    cases[1].progress.kind = FitProgressKind::Simplex;
    cases[1].progress.iteration = 7;
    cases[1].progress.evaluations = 19;
    cases[1].progress.chi2 = 1.5;
    // The simplex line copies the move text verbatim after the chi2.
    cases[1].progress.move = "contraction";
    cases[1].line = "Iterate step 7: 19 evaluations, chi2 1.5, contraction\n";
    cases[2].progress.kind = FitProgressKind::DifferentialEvolution;
    cases[2].progress.iteration = 3;
    // A DE chi2 of 197.123456789 is cut to 197.123, and the best chi2 comes before the evaluation
    // count, the reverse of the LM order.
    cases[2].progress.chi2 = 197.123456789;
    cases[2].progress.evaluations = 60;
    cases[2].progress.elapsedSeconds = 1.5;
    cases[2].line = "DE generation 3: best chi2 197.123, 60 evaluations, 1.50 s\n";
    cases[3].progress.kind = FitProgressKind::Sampler;
    cases[3].progress.iteration = 50;
    // For the sampler, total adds "of 1000" after the step number.
    cases[3].progress.total = 1000;
    cases[3].progress.acceptance = 0.41234;
    cases[3].progress.evaluations = 816;
    cases[3].progress.elapsedSeconds = 2.1234;
    cases[3].line = "MCMC step 50 of 1000: acceptance 0.412, 816 evaluations, 2.12 s\n";
    for (const Case& c : cases)
        EXPECT_EQ(FormatFitProgress(c.progress), c.line);
}

// LM and DE reason codes map to fixed texts through separate functions.
TEST(FitReport, ReasonTexts) {
    EXPECT_STREQ(LmReasonText(kLmNotRun), "not run");
    EXPECT_STREQ(LmReasonText(kLmNoReduction), "no reduction");
    EXPECT_STREQ(LmReasonText(kLmNonFinite), "not finite");
    EXPECT_STREQ(DeReasonText(kDeConverged), "converged");
    EXPECT_STREQ(DeReasonText(kDeGenerationLimit), "generation limit");
}

} // namespace
