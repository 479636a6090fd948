// The ensemble sampler's contract: what it refuses, that a seed gives one
// chain however the batches are evaluated, that the box is never left.
// (Its distribution is tested against closed forms in
// tests/physics/fit/PosteriorTest.cpp.)
#include "fit/EnsembleSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

// Infinite bounds leave a coordinate unbounded on that side.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A valid two-coordinate start: the first bounded to [0, 1], the second unbounded. Each refusal
// case below changes one thing in it.
CEnsembleStart Start2() {
    CEnsembleStart start;
    start.centre = {0.5, -1.0};
    start.spread = {0.1, 0.2};
    start.lower = {0.0, -kInf};
    start.upper = {1.0, kInf};
    return start;
}

// Burn 10 of 50 steps leaves 40 recorded steps, the chain length checked below.
CEnsembleSettings Settings() {
    CEnsembleSettings settings;
    settings.walkers = 8;
    settings.steps = 50;
    settings.burn = 10;
    settings.seed = 3;
    return settings;
}

// A correlated Gaussian, evaluated point by point in the order given.
void Gaussian(const std::vector<std::vector<double>>& points, std::vector<double>& values) {
    for (size_t i = 0; i < points.size(); ++i) {
        // The log density peaks at 0 at (0.5, -1), the centre of Start2; x has standard deviation
        // 0.1 and y - x has 0.2.
        const double x = points[i][0] - 0.5, y = points[i][1] + 1.0;
        values[i] = -0.5 * (x * x / 0.01 + (y - x) * (y - x) / 0.04);
    }
}

TEST(EnsembleSampler, RefusesBadSettingsWithoutEvaluating) {
    const struct {
        const char* what;
        // A plain function pointer: the captureless lambdas below convert to it.
        void (*change)(CEnsembleStart&, CEnsembleSettings&);
        const char* message;
    } cases[] = {
        {"no coordinates", [](CEnsembleStart& s, CEnsembleSettings&) { s = CEnsembleStart(); },
         "there are no coordinates to sample"},
        {"counts differ", [](CEnsembleStart& s, CEnsembleSettings&) { s.spread.pop_back(); },
         "the centre, spread and bounds have different numbers of coordinates"},
        {"odd walkers", [](CEnsembleStart&, CEnsembleSettings& e) { e.walkers = 7; },
         "the number of walkers must be even and at least 6 (twice the coordinates plus one)"},
        {"too few walkers", [](CEnsembleStart&, CEnsembleSettings& e) { e.walkers = 4; },
         "the number of walkers must be even and at least 6 (twice the coordinates plus one)"},
        {"no steps", [](CEnsembleStart&, CEnsembleSettings& e) { e.steps = 0; },
         "the number of steps must be at least 1"},
        {"burn = steps", [](CEnsembleStart&, CEnsembleSettings& e) { e.burn = 50; },
         "the burn-in must be at least 0 and below the number of steps"},
        {"burn < 0", [](CEnsembleStart&, CEnsembleSettings& e) { e.burn = -1; },
         "the burn-in must be at least 0 and below the number of steps"},
        {"stretch 1", [](CEnsembleStart&, CEnsembleSettings& e) { e.stretch = 1.0; },
         "the stretch must be a finite number > 1"},
        {"centre outside", [](CEnsembleStart& s, CEnsembleSettings&) { s.centre[0] = 1.5; },
         "the centre of coordinate 1 is not a finite number within its bounds"},
        {"centre NaN", [](CEnsembleStart& s, CEnsembleSettings&) { s.centre[1] = kNaN; },
         "the centre of coordinate 2 is not a finite number within its bounds"},
        {"spread 0", [](CEnsembleStart& s, CEnsembleSettings&) { s.spread[1] = 0.0; },
         "the spread of coordinate 2 is not a finite number > 0"},
        {"spread inf", [](CEnsembleStart& s, CEnsembleSettings&) { s.spread[0] = kInf; },
         "the spread of coordinate 1 is not a finite number > 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEnsembleStart start = Start2();
        CEnsembleSettings settings = Settings();
        // Applies the case's single change to the valid start and settings before the check.
        c.change(start, settings);
        EXPECT_EQ(CheckEnsembleSettings(start, settings), c.message);
        int calls = 0;
        const CEnsembleChain chain = RunEnsembleSampler(
            [&](const std::vector<std::vector<double>>&, std::vector<double>&) { ++calls; }, start,
            settings);
        EXPECT_EQ(chain.message, c.message);
        EXPECT_EQ(calls, 0);
        // A refused run records no positions.
        EXPECT_TRUE(chain.positions.empty());
    }
}

// Every draw is made before a batch is evaluated, so evaluating its points
// in reverse order (as threads or ranks may) gives the same chain, bit for
// bit on one machine; another seed gives another chain.
TEST(EnsembleSampler, SeedGivesOneChainWhateverTheEvaluationOrder) {
    const CEnsembleChain forward = RunEnsembleSampler(Gaussian, Start2(), Settings());
    const LogDensityBatch reverse = [](const std::vector<std::vector<double>>& points,
                                       std::vector<double>& values) {
        // Evaluates each point alone, in a one-element batch, from last to first.
        for (size_t i = points.size(); i-- > 0;) {
            std::vector<double> one(1);
            Gaussian({points[i]}, one);
            values[i] = one[0];
        }
    };
    const CEnsembleChain backward = RunEnsembleSampler(reverse, Start2(), Settings());
    ASSERT_EQ(forward.message, "");
    EXPECT_EQ(forward.length, 40);
    // 40 recorded steps x 8 walkers x 2 coordinates = 640 values.
    EXPECT_EQ(forward.positions.size(), 40u * 8 * 2);
    EXPECT_EQ(forward.positions, backward.positions);
    EXPECT_EQ(forward.logDensity, backward.logDensity);
    EXPECT_EQ(forward.accepted, backward.accepted);
    // 40 x 8 = 320 proposals: only the recorded steps are counted, not the 10 of burn-in.
    EXPECT_EQ(forward.proposed, 40 * 8);
    CEnsembleSettings other = Settings();
    other.seed = 4;
    EXPECT_NE(RunEnsembleSampler(Gaussian, Start2(), other).positions, forward.positions);
}

// A density that rises towards x = 1 beyond the box: proposals outside it
// are rejected unevaluated, so no evaluated or recorded point leaves it; a
// density that is NaN somewhere counts as zero there.
TEST(EnsembleSampler, StaysWithinTheBox) {
    bool outside = false;
    const LogDensityBatch rising = [&](const std::vector<std::vector<double>>& points,
                                       std::vector<double>& values) {
        for (size_t i = 0; i < points.size(); ++i) {
            const double x = points[i][0], y = points[i][1];
            // Notes any evaluated point whose first coordinate lies outside [0, 1].
            outside = outside || x < 0.0 || x > 1.0;
            // Rises by 20 per unit of x, so the density is highest at the bound x = 1; NaN
            // wherever y > 0.
            values[i] = y > 0.0 ? kNaN : 20.0 * x - 0.5 * (y + 1.0) * (y + 1.0);
        }
    };
    CEnsembleSettings settings = Settings();
    settings.steps = 300;
    const CEnsembleChain chain = RunEnsembleSampler(rising, Start2(), settings);
    ASSERT_EQ(chain.message, "");
    EXPECT_FALSE(outside);
    double largest = 0.0;
    // Positions are stored as pairs (x, y), so even indices hold x and the next index holds y.
    for (size_t s = 0; s < chain.positions.size(); s += 2) {
        EXPECT_GE(chain.positions[s], 0.0);
        EXPECT_LE(chain.positions[s], 1.0);
        EXPECT_LE(chain.positions[s + 1], 0.0) << "a NaN density is zero density";
        largest = std::max(largest, chain.positions[s]);
    }
    EXPECT_GT(largest, 0.9) << "the walkers climbed towards the bound";
}

TEST(EnsembleSampler, NoStartWithADensityIsReported) {
    CEnsembleStart start = Start2();
    // Every start draw has log density -infinity, so no walker can start.
    const CEnsembleChain chain =
        RunEnsembleSampler([](const std::vector<std::vector<double>>& points,
                              std::vector<double>& values) { values.assign(points.size(), -kInf); },
                           start, Settings());
    // The message names the first walker that found no start and the number of draws made for it.
    EXPECT_EQ(chain.message, "no start position of walker 1 in 101 draws has a non-zero density");
    EXPECT_TRUE(chain.positions.empty());
}

} // namespace
