#include "fit/Simplex.h"
#include "fit/CFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tessarin;

namespace {

using Point = std::vector<double>;
using ErrorFunction = double (*)(const Point&);

// A fit problem whose error is a plain function; it records every point at
// which it is evaluated.
class CFunctionFit : public CFit {
public:
    explicit CFunctionFit(ErrorFunction error) : m_error(error) {}

    double Evaluate(const std::vector<CFitVariable>& fitVariables) override {
        Point x;
        for (const CFitVariable& variable : fitVariables)
            x.push_back(variable.value);
        points.push_back(x);
        return m_error(x);
    }

    void Add(double value, double step, double lower, double upper) {
        CFitVariable variable;
        variable.value = value;
        variable.step = step;
        variable.lower = lower;
        variable.upper = upper;
        variables.push_back(variable);
    }

    std::vector<Point> points;

private:
    ErrorFunction m_error;
};

double Square(double x) {
    return x * x;
}

// One variable, one step: the exact sequence of evaluated points tells which
// moves the step made.
struct SequenceCase {
    const char* name;
    ErrorFunction error;
    double value, step, lower, upper;
    std::vector<double> expected;
};

TEST(SimplexStep, OneVariableSequences) {
    // Piecewise linear: f(-1) = 5, f(0) = 0, f(0.5) = 2, f(1) = 1, so the
    // reflection to -1 and the contraction to 0.5 both fail and the simplex
    // shrinks toward 0.
    auto ridge = [](const Point& x) {
        double v = x[0];
        if (v < 0) return -5 * v;
        return v <= 0.5 ? 4 * v : 3 - 2 * v;
    };
    const SequenceCase cases[] = {
        // build 0, 1; reflect to 2 (accepted); expand to 3 (accepted); end at 1
        {"reflect and expand",
         [](const Point& x) { return Square(x[0] - 3); },
         0,
         1,
         -10,
         10,
         {0, 1, 2, 3, 1}},
        // reflection to -1 is worse than every vertex; contraction to 0.5 is kept
        {"contract",
         [](const Point& x) { return Square(x[0] - 0.4); },
         0,
         1,
         -10,
         10,
         {0, 1, -1, 0.5, 0}},
        {"shrink", ridge, 0, 1, -10, 10, {0, 1, -1, 0.5, 0.5, 0}},
        // equal errors at 0 and 1: vertex 1 is both the lowest (ties go to the
        // later vertex) and the highest; the contraction moves it to 0.5, and
        // the step ends at the moved vertex
        {"tie",
         [](const Point& x) { return Square(x[0] - 0.5); },
         0,
         1,
         -10,
         10,
         {0, 1, -1, 0.5, 0.5}},
        // the second vertex 0 + 5 is clamped to the upper bound 2 before its
        // first evaluation, and so are the reflection 4 and the expansion
        {"clamped start simplex",
         [](const Point& x) { return Square(x[0] - 3); },
         0,
         5,
         -10,
         2,
         {0, 2, 2, 2, 2}},
        // crossed bounds: the upper bound wins for every point
        {"crossed bounds", [](const Point& x) { return x[0]; }, 0, 1, 2, 1, {1, 1, 1, 1, 1}},
    };
    for (const SequenceCase& c : cases) {
        CFunctionFit fit(c.error);
        fit.Add(c.value, c.step, c.lower, c.upper);
        SimplexIterate(fit, 1);
        std::vector<double> seen;
        for (const Point& p : fit.points)
            seen.push_back(p[0]);
        EXPECT_EQ(seen, c.expected) << c.name;
        // the variable is left at the last evaluated point
        EXPECT_EQ(fit.variables[0].value, c.expected.back()) << c.name;
        EXPECT_EQ(fit.lastError, c.error({c.expected.back()})) << c.name;
    }
}

TEST(SimplexIterate, StepCountAndEmptyProblems) {
    auto error = [](const Point& x) { return Square(x[0] - 3); };

    CFunctionFit none(error);
    none.Add(0.25, 1, -10, 10);
    SimplexIterate(none, 0);
    EXPECT_TRUE(none.points.empty());
    EXPECT_EQ(none.variables[0].value, 0.25);
    SimplexIterate(none, -3);
    EXPECT_TRUE(none.points.empty());

    // 2.5 steps run three: 5 evaluations in the first step (the example
    // above), at least 2 in each further step.
    CFunctionFit three(error);
    three.Add(0, 1, -10, 10);
    SimplexIterate(three, 2.5);
    CFunctionFit two(error);
    two.Add(0, 1, -10, 10);
    SimplexIterate(two, 2);
    EXPECT_GT(three.points.size(), two.points.size());
    EXPECT_EQ(std::vector<Point>(three.points.begin(), three.points.begin() + two.points.size()),
              two.points);

    // No variables: the new simplex is one empty point, evaluated once.
    CFunctionFit empty([](const Point&) { return 7.0; });
    SimplexIterate(empty, 5);
    ASSERT_EQ(empty.points.size(), 1u);
    EXPECT_TRUE(empty.points[0].empty());
}

TEST(SimplexIterate, EachCallStartsAFreshSimplexAtTheCurrentValues) {
    CFunctionFit fit([](const Point& x) { return Square(x[0] - 3); });
    fit.Add(0, 1, -10, 10);
    SimplexIterate(fit, 1);
    ASSERT_EQ(fit.variables[0].value, 1.0);
    fit.points.clear();
    SimplexIterate(fit, 1);
    // new vertices 1 and 1 + step, then reflection to 3, expansion to 4
    EXPECT_EQ(fit.points[0], Point{1.0});
    EXPECT_EQ(fit.points[1], Point{2.0});
    EXPECT_EQ(fit.points[2], Point{3.0});
}

// Many steps on smooth problems in two variables reach the minimum, or the
// bound when the minimum lies outside.
TEST(SimplexIterate, ConvergesInTwoVariables) {
    struct Case {
        const char* name;
        double upperX;
        double wantX, wantY;
    };
    const Case cases[] = {{"free minimum", 10, 3, -1}, {"minimum beyond the bound", 2, 2, -1}};
    for (const Case& c : cases) {
        CFunctionFit fit([](const Point& x) {
            return Square(x[0] - 3) + 10 * Square(x[1] + 1) + 0.5 * (x[0] - 3) * (x[1] + 1);
        });
        fit.Add(0, 0.5, -5, c.upperX);
        fit.Add(0, 0.5, -5, 5);
        SimplexIterate(fit, 400);
        EXPECT_NEAR(fit.variables[0].value, c.wantX, 1e-6) << c.name;
        EXPECT_NEAR(fit.variables[1].value, c.wantY + (c.wantX - 3) * -0.025, 1e-6) << c.name;
    }
}

} // namespace
