/*
 * Exercises the differential evolution minimiser through its scalar and batch entry points:
 * convergence on Rosenbrock with both strategies, escape from side minima where a
 * Levenberg-Marquardt fit stays, bounds that are never left even by the widest usable box, runs a
 * seed reproduces whatever the batch evaluation order, progress reports and stopping reasons, NaN
 * treated as worst, and refused problems. Each test starts from default CDeSettings and overrides
 * only the fields it needs. Objectives are lambdas that often record every point they receive, so
 * the recorded count can be checked against result.evaluations and each point against the box.
 */
#include "fit/DifferentialEvolution.h"
#include "fit/LevenbergMarquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace tessarin;

namespace {

using Point = std::vector<double>;

// Sums 100 (x[j+1] - x[j]^2)^2 + (1 - x[j])^2 over consecutive pairs; the minimum is 0 with every
// coordinate 1, and a point of fewer than two coordinates gives 0 because the loop never runs.
double Rosenbrock(const Point& x) {
    double f = 0.0;
    for (size_t j = 0; j + 1 < x.size(); ++j)
        f += 100.0 * std::pow(x[j + 1] - x[j] * x[j], 2) + std::pow(1.0 - x[j], 2);
    return f;
}

// Two strategies in two and four dimensions, each searched over the box [-5, 5]^m with no start
// point.
TEST(DifferentialEvolution, FindsTheRosenbrockMinimumWithEitherStrategy) {
    const struct {
        DeStrategy strategy;
        int m;
    } cases[] = {{DeStrategy::Rand1Bin, 2},
                 {DeStrategy::Best1Bin, 2},
                 {DeStrategy::Rand1Bin, 4},
                 {DeStrategy::Best1Bin, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m);
        CDeSettings settings;
        settings.strategy = c.strategy;
        settings.generations = 3000;
        // With tolerance 0, the kDeConverged expected below can only come from absoluteTolerance.
        settings.tolerance = 0.0;
        settings.absoluteTolerance = 1e-14;
        const CDeResult result = MinimiseDifferentialEvolution(Rosenbrock, Point(c.m, -5.0),
                                                               Point(c.m, 5.0), {}, settings);
        ASSERT_EQ(result.params.size(), static_cast<size_t>(c.m));
        for (double x : result.params)
            EXPECT_NEAR(x, 1.0, 1e-4);
        EXPECT_LT(result.value, 1e-8);
        // Exact equality: the reported value must be the objective evaluated at the returned
        // params, not a value kept from another point.
        EXPECT_EQ(result.value, Rosenbrock(result.params));
        EXPECT_EQ(result.reason, kDeConverged);
        // The default population is max(15, 10 m): 20 for m = 2 and 40 for m = 4. The initial
        // population is one generation of evaluations, so for example 20 members over 100
        // generations give 20 x 101 = 2020 evaluations.
        const int np = std::max(15, 10 * c.m);
        EXPECT_EQ(result.evaluations, static_cast<long>(np) * (result.generations + 1));
    }
}

// Fitting the frequency of a sine to its samples: chi^2 has a side minimum
// every few tenths in omega, and Levenberg-Marquardt from a poor start stays
// in one of them, like a film thickness fitted from a poor guess.
TEST(DifferentialEvolution, LeavesTheSideMinimaWhereALocalFitStays) {
    // Residuals of a sin(omega t) against 2 sin(3.2 t) at t = 0, 0.1, ..., 9.9, zero at (a, omega)
    // = (2, 3.2).
    const int n = 100;
    auto residuals = [](const double* p, double* r) {
        for (int i = 0; i < n; ++i) {
            const double t = 0.1 * i;
            r[i] = p[0] * std::sin(p[1] * t) - 2.0 * std::sin(3.2 * t);
        }
    };
    // The same residuals reduced to their sum of squares, since differential evolution takes a
    // scalar objective.
    auto chi2 = [&](const Point& p) {
        std::vector<double> r(n);
        residuals(p.data(), r.data());
        double s = 0.0;
        for (double v : r)
            s += v * v;
        return s;
    };
    std::vector<double> start;
    start.push_back(1.0);
    start.push_back(1.5);
    const CLmResult local = FitLevenbergMarquardt(residuals, start, n, 200);
    // These two assertions establish the premise: if the local fit from (1, 1.5) reached omega =
    // 3.2, the comparison below would show nothing.
    ASSERT_GT(std::fabs(local.params[1] - 3.2), 0.3) << "the local fit found the minimum";
    ASSERT_GT(local.finalSumOfSquares, 10.0);

    // Each seed gets the same poor start (1, 1.5) that the local fit had, inside the box a in [0,
    // 5], omega in [0.5, 5].
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        CDeSettings settings;
        settings.seed = seed;
        const CDeResult global =
            MinimiseDifferentialEvolution(chi2, {0.0, 0.5}, {5.0, 5.0}, {1.0, 1.5}, settings);
        EXPECT_NEAR(global.params[0], 2.0, 1e-3) << seed;
        EXPECT_NEAR(global.params[1], 3.2, 1e-4) << seed;
        EXPECT_LT(global.value, 1e-5) << seed;
    }
}

TEST(DifferentialEvolution, NeverLeavesTheBounds) {
    // The unconstrained minimum (10, -10, 0.5) lies outside the box in two
    // coordinates; the third variable is fixed by equal bounds.
    const Point lower = {0.0, -1.0, 0.25}, upper = {1.0, 2.0, 0.25};
    std::vector<Point> seen;
    auto f = [&](const Point& x) {
        seen.push_back(x);
        return std::pow(x[0] - 10.0, 2) + std::pow(x[1] + 10.0, 2) + std::pow(x[2] - 0.5, 2);
    };
    for (DeStrategy strategy : {DeStrategy::Rand1Bin, DeStrategy::Best1Bin}) {
        seen.clear();
        CDeSettings settings;
        settings.strategy = strategy;
        // 2.0 is the largest mutation constant accepted; see the refused case for 2.5 below.
        settings.mutation = 2.0; // large steps, often beyond the box
        settings.generations = 300;
        const CDeResult result =
            MinimiseDifferentialEvolution(f, lower, upper, {5.0, -5.0, 3.0}, settings);
        // Equal counts mean every evaluation was recorded, so the loop below checks every point
        // evaluated.
        ASSERT_EQ(seen.size(), static_cast<size_t>(result.evaluations));
        for (const Point& x : seen)
            for (int j = 0; j < 3; ++j) {
                EXPECT_GE(x[j], lower[j]);
                EXPECT_LE(x[j], upper[j]);
            }
        // The objective decreases towards x0 = 10 and x1 = -10, so the best point in the box is
        // the corner (1, -1); the third coordinate can only be 0.25.
        EXPECT_NEAR(result.params[0], 1.0, 1e-6);
        EXPECT_NEAR(result.params[1], -1.0, 1e-6);
        EXPECT_EQ(result.params[2], 0.25);
        // The start point, clamped into the box, is member 0.
        EXPECT_EQ(seen[0], (Point{1.0, -1.0, 0.25}));
    }
}

// The widest box that can be sampled (upper - lower just finite): mutation
// overshoots it by up to twice its width, beyond the largest finite number,
// and such coordinates are drawn back; no point is infinite or NaN.
TEST(DifferentialEvolution, TheWidestBoxGivesOnlyFinitePoints) {
    // 0.45 of the largest double on each side gives a width of 0.9 of it, still finite.
    const double wide = 0.45 * std::numeric_limits<double>::max();
    ASSERT_TRUE(DeBoundsUsable(-wide, wide));
    // A width of 2e308 exceeds the largest double (about 1.8e308), so the width itself overflows.
    EXPECT_FALSE(DeBoundsUsable(-1e308, 1e308));
    EXPECT_FALSE(DeBoundsUsable(1, 0));
    std::vector<Point> seen;
    auto f = [&](const Point& x) {
        seen.push_back(x);
        // The factor 1e-300 keeps the objective finite for any coordinate within the box, at most
        // about 8e7.
        return std::fabs(x[0] * 1e-300) + std::fabs(x[1] * 1e-300);
    };
    CDeSettings settings;
    settings.mutation = 2.0;
    settings.generations = 50;
    const CDeResult result =
        MinimiseDifferentialEvolution(f, {-wide, -wide}, {wide, wide}, {}, settings);
    ASSERT_EQ(seen.size(), static_cast<size_t>(result.evaluations));
    for (const Point& x : seen)
        for (double v : x) {
            ASSERT_TRUE(std::isfinite(v));
            EXPECT_LE(std::fabs(v), wide);
        }
}

// The same seed gives the same points; the evaluation order of a generation
// (in order, reversed, or on two threads at once) does not matter.
TEST(DifferentialEvolution, ASeedReproducesTheRunWhateverTheEvaluationOrder) {
    const Point lower = {-2.0, -2.0, -2.0}, upper = {2.0, 2.0, 2.0};
    CDeSettings settings;
    settings.seed = 77;
    settings.generations = 40;

    std::vector<Point> first, second;
    // The returned lambda holds a reference to the vector, which must outlive the run that uses
    // it.
    auto recorder = [](std::vector<Point>& seen) {
        return [&seen](const Point& x) {
            seen.push_back(x);
            return Rosenbrock(x);
        };
    };
    const CDeResult a = MinimiseDifferentialEvolution(recorder(first), lower, upper, {}, settings);
    const CDeResult b = MinimiseDifferentialEvolution(recorder(second), lower, upper, {}, settings);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a.params, b.params);

    // Fills the batch values from the last point to the first.
    const DeBatchObjective reversed = [](const std::vector<Point>& points, std::vector<double>& v) {
        for (size_t i = points.size(); i-- > 0;)
            v[i] = Rosenbrock(points[i]);
    };
    // The other thread fills the second half while this one fills the first; the two write
    // disjoint elements of v, and join makes every value set before the batch objective returns.
    const DeBatchObjective threaded = [](const std::vector<Point>& points, std::vector<double>& v) {
        const size_t half = points.size() / 2;
        std::thread other([&] {
            for (size_t i = half; i < points.size(); ++i)
                v[i] = Rosenbrock(points[i]);
        });
        for (size_t i = 0; i < half; ++i)
            v[i] = Rosenbrock(points[i]);
        other.join();
    };
    // Exact equality with the scalar run a: the batch entry point with any evaluation order must
    // reproduce it bit for bit.
    for (const DeBatchObjective& objective : {reversed, threaded}) {
        const CDeResult c =
            MinimiseDifferentialEvolutionBatch(objective, lower, upper, {}, settings);
        EXPECT_EQ(c.params, a.params);
        EXPECT_EQ(c.value, a.value);
        EXPECT_EQ(c.evaluations, a.evaluations);
        EXPECT_EQ(c.generations, a.generations);
    }

    std::vector<Point> other;
    // Only the seed changes; every other setting matches the run recorded in first.
    settings.seed = 78;
    MinimiseDifferentialEvolution(recorder(other), lower, upper, {}, settings);
    EXPECT_NE(other, first);
}

TEST(DifferentialEvolution, ReportsProgressAndStopsOnTheTolerance) {
    std::vector<CDeProgress> progress;
    CDeSettings settings;
    // Twelve members: each generation costs 12 evaluations.
    settings.populationSize = 12;
    settings.tolerance = 1e-3;
    auto f = [](const Point& x) { return 1.0 + x[0] * x[0]; };
    const CDeResult result = MinimiseDifferentialEvolution(
        f, {-3.0}, {3.0}, {}, settings, [&](const CDeProgress& p) { progress.push_back(p); });
    EXPECT_EQ(result.reason, kDeConverged);
    EXPECT_LT(result.generations, settings.generations);
    // Generation 0, the initial population, is reported too, so there is one report more than the
    // generations run.
    ASSERT_EQ(progress.size(), static_cast<size_t>(result.generations + 1));
    for (size_t g = 0; g < progress.size(); ++g) {
        EXPECT_EQ(progress[g].generation, static_cast<int>(g));
        // The initial population counts as generation 0: after generation g, 12 (g + 1)
        // evaluations have been made.
        EXPECT_EQ(progress[g].evaluations, static_cast<long>(12 * (g + 1)));
        if (g > 0) {
            // The best value reported never increases from one generation to the next.
            EXPECT_LE(progress[g].best, progress[g - 1].best);
            EXPECT_GE(progress[g].elapsedSeconds, progress[g - 1].elapsedSeconds);
        }
    }
    EXPECT_EQ(progress.back().best, result.value);
    // Converged: the population's values lie within 1e-3 of the best, so the
    // best is within 1e-3 of the minimum 1.
    EXPECT_LE(result.value, 1.0 + 1e-3);

    // Without a tolerance, the generation limit.
    settings.tolerance = 0.0;
    // Seven generations plus the initial population: 12 x 8 = 96 evaluations.
    settings.generations = 7;
    const CDeResult limited = MinimiseDifferentialEvolution(f, {-3.0}, {3.0}, {}, settings);
    EXPECT_EQ(limited.reason, kDeGenerationLimit);
    EXPECT_EQ(limited.generations, 7);
    EXPECT_EQ(limited.evaluations, 12 * 8);
}

TEST(DifferentialEvolution, NotANumberCountsAsWorst) {
    // Undefined below 0.5; the minimum of the defined part is at 0.5.
    auto f = [](const Point& x) {
        // NaN below 0.5; above, (x - 0.3)^2 rises, so the best defined value is 0.04 at x = 0.5.
        return x[0] < 0.5 ? std::numeric_limits<double>::quiet_NaN() : std::pow(x[0] - 0.3, 2);
    };
    CDeSettings settings;
    settings.generations = 200;
    const CDeResult result = MinimiseDifferentialEvolution(f, {0.0}, {2.0}, {}, settings);
    EXPECT_GE(result.params[0], 0.5);
    EXPECT_NEAR(result.params[0], 0.5, 1e-4);
    EXPECT_TRUE(std::isfinite(result.value));
}

TEST(DifferentialEvolution, RefusedProblemsEvaluateNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    // Returns default settings with a single field changed by the given lambda.
    auto with = [](auto change) {
        CDeSettings s;
        change(s);
        return s;
    };
    const struct {
        Point lower, upper, start;
        CDeSettings settings;
        const char* message;
    } cases[] = {
        {{0, 0}, {1}, {}, {}, "2 lower bounds but 1 upper bounds"},
        {{0, -inf}, {1, 1}, {}, {}, "the bounds of variable 2 are not finite"},
        {{0, 2}, {1, 1}, {}, {}, "the lower bound of variable 2 is above its upper bound"},
        {{-1e308},
         {1e308},
         {},
         {},
         "the bounds of variable 1 are further apart than the largest finite number"},
        {{0}, {1}, {0.5, 0.5}, {}, "a start point of 2 values for 1 variables"},
        {{0}, {1}, {NAN}, {}, "start value 1 is not finite"},
        {{0},
         {1},
         {},
         with([](CDeSettings& s) { s.populationSize = 3; }),
         "the population size must be 4 to 1000000 (or 0 for the default)"},
        {{0},
         {1},
         {},
         with([](CDeSettings& s) { s.generations = -1; }),
         "the number of generations must not be negative"},
        {{0},
         {1},
         {},
         with([](CDeSettings& s) { s.mutation = 0; }),
         "the mutation constant must lie in (0, 2]"},
        {{0},
         {1},
         {},
         with([](CDeSettings& s) { s.mutation = 2.5; }),
         "the mutation constant must lie in (0, 2]"},
        {{0},
         {1},
         {},
         with([](CDeSettings& s) { s.crossover = -0.1; }),
         "the crossover constant must lie in [0, 1]"},
        {{0},
         {1},
         {},
         with([](CDeSettings& s) { s.tolerance = NAN; }),
         "the tolerances must not be negative"},
    };
    // The objective counts its calls; every refused case must leave the count at 0, and the run's
    // message must match CheckDeProblem exactly.
    for (const auto& c : cases) {
        int calls = 0;
        const CDeResult result = MinimiseDifferentialEvolution(
            [&](const Point&) { return static_cast<double>(++calls); }, c.lower, c.upper, c.start,
            c.settings);
        EXPECT_EQ(result.reason, kDeInvalid);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(CheckDeProblem(c.lower, c.upper, c.start, c.settings), c.message);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(result.evaluations, 0);
    }

    // No variables: one evaluation at the empty point.
    int calls = 0;
    // The objective returns the size of the point plus 4, so 4.0 shows it was called with the
    // empty point.
    const CDeResult empty = MinimiseDifferentialEvolution(
        [&](const Point& x) {
            ++calls;
            return static_cast<double>(x.size()) + 4.0;
        },
        {}, {}, {}, CDeSettings());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(empty.value, 4.0);
    EXPECT_EQ(empty.evaluations, 1);
}

} // namespace
