// The O(n log n) beam sort gives exactly the order of the selection
// procedure it replaces, ties included; and the radius generation stops at
// its beam limit.
#include "setup/CReciprocalLattice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace tessarin;

namespace {

const double kTwoPi = 6.283185307179586;

struct Entries {
    CVector<int> H, K;
    CVector<double> lengths;
};

// The procedure itself, O(n^2): for each position p, for j from the end down
// to p, swap entries j and p when length[j] <= length[p].
void SelectionSort(Entries& e) {
    const int n = e.lengths.size();
    for (int p = 0; p < n; ++p)
        for (int j = n - 1; j >= p; --j)
            if (e.lengths[j] <= e.lengths[p]) {
                std::swap(e.lengths[j], e.lengths[p]);
                std::swap(e.H[j], e.H[p]);
                std::swap(e.K[j], e.K[p]);
            }
}

// Sorts a copy both ways and compares the entries position by position.
void ExpectSameOrder(const Entries& input, const std::string& what) {
    Entries expected = input, actual = input;
    SelectionSort(expected);
    SortBeamsByLength(actual.H, actual.K, actual.lengths);
    ASSERT_EQ(actual.H.size(), expected.H.size()) << what;
    for (int n = 0; n < expected.H.size(); ++n) {
        ASSERT_EQ(actual.H[n], expected.H[n]) << what << ", position " << n;
        ASSERT_EQ(actual.K[n], expected.K[n]) << what << ", position " << n;
        ASSERT_EQ(actual.lengths[n], expected.lengths[n]) << what << ", position " << n;
    }
}

// Entries numbered by their list position (H) with the given lengths.
Entries Numbered(const std::vector<double>& lengths) {
    Entries e;
    for (size_t n = 0; n < lengths.size(); ++n) {
        e.H.push_back(static_cast<int>(n));
        e.K.push_back(-static_cast<int>(n));
        e.lengths.push_back(lengths[n]);
    }
    return e;
}

TEST(BeamSort, SameOrderAsTheProcedureOnSmallLists) {
    const std::vector<std::vector<double>> cases = {
        {},
        {3.0},
        {0.0, 1.0, 1.0, 1.0, 0.5},
        {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
        {5.0, 4.0, 3.0, 2.0, 1.0, 0.0},
        {2.0, 1.0, 2.0, 1.0, 2.0, 1.0, 0.0, 2.0},
        {0.0, 3.0, 3.0, 1.0, 1.0, 2.0, 2.0, 1.0, 3.0, 0.5},
    };
    for (size_t c = 0; c < cases.size(); ++c)
        ExpectSameOrder(Numbered(cases[c]), "case " + std::to_string(c));
}

// Random lists with few distinct values (many ties in every pattern).
TEST(BeamSort, SameOrderAsTheProcedureOnRandomListsWithTies) {
    std::mt19937 random(12345);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + static_cast<int>(random() % 40);
        const int distinct = 1 + static_cast<int>(random() % 6);
        std::vector<double> lengths(n);
        for (double& length : lengths)
            length = static_cast<double>(random() % distinct);
        ExpectSameOrder(Numbered(lengths), "trial " + std::to_string(trial));
    }
}

// The beam lists of many lattices and radii, in generation order.
TEST(BeamSort, SameOrderAsTheProcedureOnGeneratedBeams) {
    struct Case {
        const char* name;
        Vec2 b1, b2;
    };
    const Case lattices[] = {
        {"square", {kTwoPi, 0}, {0, kTwoPi}},
        {"rectangular", {1.0, 0}, {0, 2.0}},
        {"rectangular, b2 shorter", {2.0, 0}, {0, 1.0}},
        {"hexagonal", {1.0, 0}, {-0.5, 0.8660254037844386}},
        {"hexagonal, 60 degrees", {1.0, 0}, {0.5, 0.8660254037844386}},
        {"oblique", {1.0, 0.3}, {0.4, 1.7}},
        {"oblique, b1.b2 < 0", {1.0, 0.3}, {-0.9, 1.1}},
        {"very oblique", {1.0, 0}, {3.4, 0.2}},
        {"centred rectangular", {1.0, 1.0}, {1.0, -1.0}},
    };
    const double radii[] = {0.0, 1.0, 2.0, 3.5, 6.3, 12.6, 20.0, 31.5};
    for (const Case& c : lattices)
        for (double radius : radii) {
            Entries e;
            ASSERT_TRUE(GenerateBeamsInRadius(c.b1, c.b2, radius, e.H, e.K, e.lengths));
            ExpectSameOrder(e, std::string(c.name) + ", radius " + std::to_string(radius));
        }
}

TEST(BeamLimit, GenerationStopsAtTheLimit) {
    struct Case {
        double radius;
        int maxCount;
        bool complete;
    };
    // The square lattice of 2 pi: radius 6.3 holds 5 beams, 12.6 holds 13.
    const Case cases[] = {{6.3, 5, true},    {6.3, 4, false},    {12.6, 13, true},
                          {12.6, 12, false}, {1e6, 1000, false}, {1e200, 1000, false}};
    for (const Case& c : cases) {
        Entries e;
        EXPECT_EQ(GenerateBeamsInRadius({kTwoPi, 0}, {0, kTwoPi}, c.radius, e.H, e.K, e.lengths,
                                        c.maxCount),
                  c.complete)
            << c.radius << ", " << c.maxCount;
        EXPECT_LE(e.H.size(), c.maxCount);
    }
}

TEST(BeamLimit, RefusedRadiusLeavesTheBeamSet) {
    CReciprocalLattice lattice;
    lattice.AddBeam(0, 0);
    lattice.AddBeam(2, 1);
    EXPECT_FALSE(lattice.SetRadius(12.6, 12));
    EXPECT_EQ(lattice.N, 2);
    EXPECT_EQ(lattice.H[1], 2);
    EXPECT_TRUE(lattice.SetRadius(12.6, 13));
    EXPECT_EQ(lattice.N, 13);
}

} // namespace
