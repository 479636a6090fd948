// Fits driven from C++ through fit/Fitting.h: fixed variables, variables at
// a bound, profiles of chosen variables, progress and the problem's stage.
// The data are a parabola y = a + b x + c x^2 with known weights, so the
// weighted least-squares answer (and its covariance) is a 3 x 3 linear
// solve written out in the test.
#include "fit/Fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

constexpr int kPoints = 12;

double X(int i) {
    return -1.0 + 0.25 * i;
}

double Sigma(int i) {
    return 0.05 + 0.01 * i;
}

// Data of a = 1, b = 2, c = 0.5 with a fixed wiggle standing in for noise.
double Y(int i) {
    return 1.0 + 2.0 * X(i) + 0.5 * X(i) * X(i) + 0.3 * Sigma(i) * std::cos(3.0 * i);
}

// The weighted normal equations of the straight line y - c x^2 = a + b x
// (c given): the best a, b and their unscaled covariance.
struct CLine {
    double a, b, va, vb, cab, chi2;
};

CLine LineWithFixedCurvature(double c) {
    double S = 0, Sx = 0, Sxx = 0, Sy = 0, Sxy = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double w = 1.0 / (Sigma(i) * Sigma(i)), y = Y(i) - c * X(i) * X(i);
        S += w, Sx += w * X(i), Sxx += w * X(i) * X(i), Sy += w * y, Sxy += w * X(i) * y;
    }
    const double det = S * Sxx - Sx * Sx;
    CLine line{
        (Sxx * Sy - Sx * Sxy) / det, (S * Sxy - Sx * Sy) / det, Sxx / det, S / det, -Sx / det, 0.0};
    for (int i = 0; i < kPoints; ++i) {
        const double r = (line.a + line.b * X(i) + c * X(i) * X(i) - Y(i)) / Sigma(i);
        line.chi2 += r * r;
    }
    return line;
}

// A problem over the parabola, counting its calls and remembering every
// value of c it was given.
struct CParabola {
    CCallableFit fit;
    int calls = 0;
    std::vector<double> seenC;

    CParabola(double a, double b, double c) {
        fit.variables = {Variable(a, 0.1, "a"), Variable(b, 0.1, "b"), Variable(c, 0.05, "c")};
        fit.vectorError = [this](const double* p, int m, double* r, int n) {
            EXPECT_EQ(m, 3);
            EXPECT_EQ(n, kPoints);
            Residuals(p, r);
        };
        fit.anyError = [this](const double* p, int, double*, std::vector<double>* r) {
            r->resize(kPoints);
            Residuals(p, r->data());
            return false;
        };
        fit.scalarError = [this](const double* p, int) {
            double r[kPoints], sum = 0.0;
            Residuals(p, r);
            for (double v : r)
                sum += v * v;
            return sum;
        };
    }
    static CFitVariable Variable(double value, double step, const char* name) {
        CFitVariable v;
        v.value = value;
        v.step = step;
        v.lower = -10.0;
        v.upper = 10.0;
        v.name = name;
        return v;
    }
    void Residuals(const double* p, double* r) {
        ++calls;
        seenC.push_back(p[2]);
        for (int i = 0; i < kPoints; ++i)
            r[i] = (p[0] + p[1] * X(i) + p[2] * X(i) * X(i) - Y(i)) / Sigma(i);
    }
};

CLmOptions Lm() {
    CLmOptions options;
    options.itmax = 100;
    options.residuals = kPoints;
    return options;
}

CDeOptions De() {
    CDeOptions options;
    options.settings.seed = 5;
    options.settings.populationSize = 20;
    options.settings.generations = 200;
    return options;
}

// A fixed variable keeps its value in every call of every fit, has no error
// and no covariance, and does not count in the degrees of freedom; the free
// ones reach the closed-form answer at that value.  Tolerances: LM and the
// polished DE to 1e-6 of an error (the fit's own convergence), the simplex
// to 1e-2 (it stops after a number of steps, not at a tolerance).
TEST(Fitting, FixedVariableKeepsItsValueInEveryFit) {
    const double fixedC = 0.7;
    const CLine line = LineWithFixedCurvature(fixedC);
    enum class Method { Lm, Simplex, De };
    const struct {
        Method method;
        double tolerance; // in standard errors
    } cases[] = {{Method::Lm, 1e-6}, {Method::Simplex, 1e-2}, {Method::De, 1e-6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        CParabola problem(0.0, 0.0, fixedC);
        problem.fit.variables[2].fixed = true;
        CFitResult result;
        if (c.method == Method::Lm) result = FitWithLevenbergMarquardt(problem.fit, Lm());
        if (c.method == Method::Simplex) result = FitWithSimplex(problem.fit, 2000);
        if (c.method == Method::De) result = FitWithDifferentialEvolution(problem.fit, De());
        ASSERT_EQ(result.message, "");
        ASSERT_GT(problem.calls, 0);
        for (double seen : problem.seenC)
            ASSERT_EQ(seen, fixedC) << "a fixed variable is passed exactly as it is";
        EXPECT_EQ(result.values[2], fixedC);
        EXPECT_EQ(problem.fit.variables[2].value, fixedC);
        EXPECT_EQ(result.fixed, (std::vector<bool>{false, false, true}));
        EXPECT_EQ(result.freeVariables, 2);
        EXPECT_TRUE(std::isnan(result.errors[2]));
        const double ea = std::sqrt(line.va), eb = std::sqrt(line.vb);
        EXPECT_NEAR(result.values[0], line.a, c.tolerance * ea);
        EXPECT_NEAR(result.values[1], line.b, c.tolerance * eb);
        if (c.method == Method::Simplex) continue;
        EXPECT_NEAR(result.chi2, line.chi2, 1e-9 * line.chi2);
        EXPECT_NEAR(result.reducedChi2, line.chi2 / (kPoints - 2), 1e-9 * line.chi2);
        // The errors of the two-parameter fit, scaled by its reduced chi^2.
        const double scale = line.chi2 / (kPoints - 2);
        EXPECT_NEAR(result.errors[0], std::sqrt(line.va * scale), 1e-6 * ea);
        EXPECT_NEAR(result.errors[1], std::sqrt(line.vb * scale), 1e-6 * eb);
        EXPECT_NEAR(result.covariance[1], line.cab * scale, 1e-6 * ea * eb);
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(std::isnan(result.covariance[2 * 3 + j]));
            EXPECT_TRUE(std::isnan(result.covariance[j * 3 + 2]));
        }
    }
}

// (The evolution over nothing is one call at the values: no refusal.)
TEST(Fitting, NothingFreeIsRefusedWithoutACall) {
    CParabola problem(1.0, 2.0, 0.5);
    for (CFitVariable& v : problem.fit.variables)
        v.fixed = true;
    const CFitResult lm = FitWithLevenbergMarquardt(problem.fit, Lm());
    EXPECT_EQ(lm.message, "every fit variable is fixed");
    const CMcmcResult mcmc = SampleWithMcmc(problem.fit, CMcmcOptions());
    EXPECT_EQ(mcmc.message, "there are no free variables to sample");
    EXPECT_EQ(problem.calls, 0);
}

// c wants to be 0.5 but its bounds end at 0.3: every fit ends with c at (or
// within its step of) the bound, reported there without an error, and the
// errors of a and b are those of the line with c held at the value where it
// stopped.  How close to the bound LM stops depends on the start, so the
// test asks the same fit from three starts: the errors agree within 10 %
// (the rule users were given), here far closer.
TEST(Fitting, VariableAtABoundLeavesTheOthersErrorsStable) {
    const double starts[] = {0.29, 0.0, -5.0};
    std::vector<CFitResult> results;
    for (double start : starts) {
        SCOPED_TRACE(start);
        CParabola problem(0.0, 0.0, start);
        problem.fit.variables[2].upper = 0.3;
        problem.fit.variables[2].step = 0.01;
        const CFitResult result = FitWithLevenbergMarquardt(problem.fit, Lm());
        ASSERT_EQ(result.message, "");
        EXPECT_EQ(result.atBound, (std::vector<bool>{false, false, true}));
        EXPECT_GE(result.values[2], 0.3 - 0.01);
        EXPECT_TRUE(std::isnan(result.errors[2]));
        // The line's errors with c where the fit left it (its chi^2 is the
        // fit's; the degrees of freedom count c as free).
        const CLine held = LineWithFixedCurvature(result.values[2]);
        const double scale = result.chi2 / (kPoints - 3);
        EXPECT_NEAR(result.errors[0], std::sqrt(held.va * scale), 1e-4 * result.errors[0]);
        EXPECT_NEAR(result.errors[1], std::sqrt(held.vb * scale), 1e-4 * result.errors[1]);
        results.push_back(result);
    }
    for (const CFitResult& r : results)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(r.errors[j], results[0].errors[j], 0.1 * results[0].errors[j]);
}

// The start is inside the step of the bound but the fit walks away from it:
// not at the bound.
TEST(Fitting, VariableThatLeavesTheBoundIsNotAtIt) {
    CParabola problem(0.0, 0.0, -0.99);
    problem.fit.variables[2].lower = -1.0;
    problem.fit.variables[2].step = 0.05;
    const CFitResult result = FitWithLevenbergMarquardt(problem.fit, Lm());
    EXPECT_EQ(result.atBound, (std::vector<bool>{false, false, false}));
    EXPECT_GT(result.errors[2], 0.0);
}

// Only the named variables are profiled; the others have NaN ends and cost
// no calls.  The profiled range of a linear model for a rise of 1 is the
// value +- its unscaled standard error.
TEST(Fitting, ProfilesOnlyTheChosenVariables) {
    CParabola all(0.0, 0.0, 0.0), one(0.0, 0.0, 0.0);
    CLmOptions options = Lm();
    options.profileRise = 1.0;
    const CFitResult everything = FitWithLevenbergMarquardt(all.fit, options);
    options.profiled = {false, true, false};
    const CFitResult chosen = FitWithLevenbergMarquardt(one.fit, options);
    ASSERT_TRUE(chosen.profiled);
    EXPECT_EQ(chosen.profile.profiled, (std::vector<bool>{false, true, false}));
    for (int j : {0, 2}) {
        EXPECT_TRUE(std::isnan(chosen.profile.lower[j]));
        EXPECT_TRUE(std::isnan(chosen.profile.upper[j]));
        EXPECT_TRUE(std::isfinite(everything.profile.lower[j]));
    }
    // The unscaled error of b: the error divided by sqrt(reduced chi^2).
    const double sb = chosen.errors[1] / std::sqrt(chosen.reducedChi2);
    EXPECT_NEAR(chosen.profile.lower[1], chosen.values[1] - sb, 1e-3 * sb);
    EXPECT_NEAR(chosen.profile.upper[1], chosen.values[1] + sb, 1e-3 * sb);
    EXPECT_EQ(chosen.profile.lower[1], everything.profile.lower[1])
        << "the same profile, bit for bit on one machine";
    EXPECT_LT(chosen.profile.evaluations, everything.profile.evaluations);
}

// One progress report per LM iteration, counting up, with the calls so far;
// the last one's chi^2 is the result's; the result comes once through
// stageDone; the variables keep their start values, the latest result is
// remembered for the sampler.
TEST(Fitting, LevenbergMarquardtReportsEveryIteration) {
    CParabola problem(0.0, 0.0, 0.0);
    std::vector<CFitProgress> steps;
    int done = 0;
    CFitObserver observer;
    observer.progress = [&](const CFitProgress& p) { steps.push_back(p); };
    observer.stageDone = [&](const CFitResult& r) {
        ++done;
        EXPECT_EQ(r.method, FitMethod::LevenbergMarquardt);
    };
    const CFitResult result = FitWithLevenbergMarquardt(problem.fit, Lm(), observer);
    EXPECT_EQ(done, 1);
    ASSERT_GE(steps.size(), 2u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, FitProgressKind::LevenbergMarquardt);
        EXPECT_EQ(steps[i].iteration, static_cast<int>(i) + 1);
        EXPECT_GE(steps[i].step, 0.0);
        if (i > 0) {
            EXPECT_GT(steps[i].evaluations, steps[i - 1].evaluations);
            EXPECT_LE(steps[i].chi2, steps[i - 1].chi2);
        }
    }
    EXPECT_EQ(steps.back().chi2, result.chi2);
    EXPECT_LE(steps.back().evaluations, result.evaluations);
    const std::string line = FormatFitProgress(steps.front());
    EXPECT_EQ(line.rfind("LM iteration 1: ", 0), 0u) << line;
    EXPECT_EQ(problem.fit.stage, FitStage::None);
    for (const CFitVariable& v : problem.fit.variables)
        EXPECT_EQ(v.value, 0.0);
    EXPECT_EQ(problem.fit.lastValues, result.values);
}

// One residual function serves every fit: SetResiduals installs the three
// forms the fits call.  The same LM fit as with the forms installed one by
// one, bit for bit (one machine, the same calls); the simplex's number is
// the residuals' sum of squares; DE and the sampler run on it.
TEST(Fitting, OneResidualFunctionServesEveryFit) {
    CParabola reference(0.0, 0.0, 0.0);
    CCallableFit fit;
    fit.variables = reference.fit.variables;
    fit.SetResiduals(reference.fit.vectorError, kPoints);
    const CFitResult lm = FitWithLevenbergMarquardt(fit, Lm());
    const CFitResult expected = FitWithLevenbergMarquardt(reference.fit, Lm());
    EXPECT_EQ(lm.values, expected.values);
    EXPECT_EQ(lm.chi2, expected.chi2);
    const double p[3] = {1.0, 2.0, 0.5};
    EXPECT_EQ(fit.scalarError(p, 3), reference.fit.scalarError(p, 3));
    EXPECT_EQ(FitWithDifferentialEvolution(fit, De()).residuals, kPoints);
    CMcmcOptions options;
    options.steps = 20;
    EXPECT_EQ(SampleWithMcmc(fit, options).residuals, kPoints);
}

TEST(Fitting, ExceptionsOfTheErrorFunctionLeaveTheFit) {
    CParabola problem(0.0, 0.0, 0.0);
    problem.fit.vectorError = [](const double*, int, double*, int) {
        throw std::runtime_error("model failed");
    };
    problem.fit.anyError = [](const double*, int, double*, std::vector<double>*) -> bool {
        throw std::runtime_error("model failed");
    };
    EXPECT_THROW(FitWithLevenbergMarquardt(problem.fit, Lm()), std::runtime_error);
    EXPECT_EQ(problem.fit.stage, FitStage::None);
    EXPECT_THROW(FitWithDifferentialEvolution(problem.fit, De()), std::runtime_error);
    EXPECT_EQ(problem.fit.stage, FitStage::None);
    EXPECT_THROW(SampleWithMcmc(problem.fit, CMcmcOptions()), std::runtime_error);
    EXPECT_EQ(problem.fit.stage, FitStage::None);
}

TEST(Fitting, ErrorFunctionChangingItsKindIsACallError) {
    const struct {
        const char* what;
        int firstCount, laterCount; // -1: a number
        const char* message;
    } cases[] = {
        {"number then table", -1, 3, "the error function returned a number before and a table now"},
        {"table then number", 3, -1, "the error function returned a table before and a number now"},
        {"3 then 4", 3, 4, "returned array of error function must have size 3 but got 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CParabola problem(0.0, 0.0, 0.0);
        int calls = 0;
        problem.fit.anyError = [&](const double*, int, double* number, std::vector<double>* r) {
            const int count = calls++ == 0 ? c.firstCount : c.laterCount;
            if (count < 0) {
                *number = 1.0;
                r->clear();
                return true;
            }
            r->assign(count, 0.5);
            return false;
        };
        try {
            FitWithDifferentialEvolution(problem.fit, De());
            ADD_FAILURE() << "no error";
        } catch (const CFitCallError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_EQ(problem.fit.stage, FitStage::None);
    }
}

} // namespace
