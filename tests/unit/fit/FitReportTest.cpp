// The printed reports and progress lines of the fits: scripts and users
// read them, so their lines are part of the program's output.
#include "fit/DifferentialEvolution.h"
#include "fit/FitResult.h"
#include "fit/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>

using namespace tessarin;

namespace {

std::string Printed(const std::function<void(std::FILE*)>& print) {
    std::FILE* file = std::tmpfile();
    print(file);
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

const char* kRule = "===============================================\n";

TEST(FitReport, LevenbergMarquardtWithNamesChi2AndProfile) {
    CLmResult result;
    result.initialSumOfSquares = 12.5;
    result.finalSumOfSquares = 9.0;
    result.reason = kLmNoReduction;
    result.functionEvaluations = 14;
    result.jacobianEvaluations = 3;
    result.residuals = 5;
    result.params.push_back(1.5);
    result.params.push_back(-2.0);
    result.standardErrors.push_back(0.25);
    result.standardErrors.push_back(std::numeric_limits<double>::quiet_NaN());
    CLmReportNotes notes;
    notes.names = {"", "depth"};
    notes.profileRise = 1.0;
    notes.profileLower = {1.25, -std::numeric_limits<double>::infinity()};
    notes.profileUpper = {1.75, -1.5};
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
    EXPECT_EQ(Printed([&](std::FILE* f) { PrintLmReport(f, result, notes); }), expected);
}

TEST(FitReport, DifferentialEvolutionReportAndProgress) {
    CFitResult result;
    result.values = {187.25, 6.5};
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
                                 " chi2: 40.5\n"
                                 " reduced chi2: 1.125\n" +
                                 kRule;
    EXPECT_EQ(Printed([&](std::FILE* f) { PrintDeReport(f, result, {"thickness"}); }), expected);

    CDeProgress progress;
    progress.generation = 3;
    progress.best = 197.123456789;
    progress.evaluations = 60;
    progress.elapsedSeconds = 1.5;
    EXPECT_EQ(Printed([&](std::FILE* f) { PrintDeProgress(f, progress); }),
              "DE generation 3: best chi2 197.123, 60 evaluations, 1.50 s\n");
}

TEST(FitReport, ReasonTexts) {
    EXPECT_STREQ(LmReasonText(kLmNotRun), "not run");
    EXPECT_STREQ(LmReasonText(kLmNoReduction), "no reduction");
    EXPECT_STREQ(LmReasonText(kLmNonFinite), "not finite");
    EXPECT_STREQ(DeReasonText(kDeConverged), "converged");
    EXPECT_STREQ(DeReasonText(kDeGenerationLimit), "generation limit");
}

} // namespace
