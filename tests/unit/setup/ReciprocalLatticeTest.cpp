// The surface lattice, the beam set and the radius generation.
#include "setup/CLight.h"
#include "setup/CReciprocalLattice.h"

#include "support/ExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace tessarin;

namespace {

// Tests CReciprocalLattice and the free beam functions GenerateBeamsInRadius and
// SortBeamsByLength. SetLattice derives B1, B2 and the cell area from the surface cell and resets
// the beam set to the specular (0, 0) alone. SetRadius then gives H, K, the in-plane vectors g,
// the lengths and the count N for the beams within the radius, in sorted order. The tests pin the
// raw scan order, the tie order of the sort and completeness against a brute-force count. They
// also cover manual beam choices and the incident-amplitude vector filled from a CLight.
const double kTwoPi = 6.283185307179586;
using Beams = std::vector<std::pair<int, int>>;

// Pairs H[n] with K[n], reading both lists over the length of H.
Beams BeamsOf(const CVector<int>& H, const CVector<int>& K) {
    Beams beams;
    for (int n = 0; n < H.size(); ++n)
        beams.push_back({H[n], K[n]});
    return beams;
}

// Runs the generator alone, so the result keeps the order of its scan, before any sorting.
Beams Generated(Vec2 b1, Vec2 b2, double radius) {
    CVector<int> H, K;
    CVector<double> lengths;
    GenerateBeamsInRadius(b1, b2, radius, H, K, lengths);
    return BeamsOf(H, K);
}

// Fails the calling test if the cell is refused. a3z is 1 because these tests use only the
// in-plane lattice.
CReciprocalLattice Lattice(Vec2 a1, Vec2 a2) {
    CReciprocalLattice lattice;
    EXPECT_TRUE(lattice.SetLattice(a1, a2, 1.0));
    return lattice;
}

TEST(BeamGeneration, OrderBeforeSorting) {
    struct Case {
        const char* name;
        Vec2 a1, a2;
        double radius;
        Beams order;
    };
    // With a = 1 the reciprocal vectors have length 2π ≈ 6.283, so radius 6.3 takes the four
    // nearest beams but not (1, 1) at about 8.89. In the rectangular case, a2 = (0, 2) halves b2
    // to π, so (0, ±2) at 6.283 also fit.
    const Case cases[] = {
        {"square", {1, 0}, {0, 1}, 6.3, {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}},
        // b2 shorter than b1: the scan runs along b2 first.
        {"rectangular",
         {1, 0},
         {0, 2},
         6.3,
         {{0, 0}, {0, 1}, {0, -1}, {0, 2}, {0, -2}, {1, 0}, {-1, 0}}},
        // b1.b2 < 0: the scan uses -b2, and the K index comes back negated.
        {"120 degrees",
         {1, 0},
         {0.5, 0.8660254},
         7.3,
         {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 1}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        CReciprocalLattice lattice = Lattice(c.a1, c.a2);
        EXPECT_EQ(Generated(lattice.B1, lattice.B2, c.radius), c.order) << c.name;
    }
}

TEST(BeamGeneration, SortedOrderWithTies) {
    struct Case {
        const char* name;
        Vec2 a1, a2;
        double radius;
        Beams order;
    };
    // Ties follow the swap rule traced in the next test. The square's four beams of length 2π end
    // as (-1, 0), (0, -1), (0, 1), (1, 0), not in scan order. a1 = (2, 0) gives b1 = π, so radius
    // 3.2 keeps only (±1, 0).
    const Case cases[] = {
        {"square", {1, 0}, {0, 1}, 6.3, {{0, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 0}}},
        {"rectangular", {2, 0}, {0, 1}, 3.2, {{0, 0}, {-1, 0}, {1, 0}}},
        {"rectangular, b2 shorter",
         {1, 0},
         {0, 2},
         6.3,
         {{0, 0}, {0, -1}, {0, 1}, {0, -2}, {-1, 0}, {1, 0}, {0, 2}}},
        {"radius 0", {1, 0}, {0, 1}, 0.0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        CReciprocalLattice lattice = Lattice(c.a1, c.a2);
        lattice.SetRadius(c.radius);
        // SetRadius must give the sorted list and set N to its size.
        EXPECT_EQ(BeamsOf(lattice.H, lattice.K), c.order) << c.name;
        EXPECT_EQ(lattice.N, static_cast<int>(c.order.size())) << c.name;
    }
}

TEST(BeamGeneration, SortSwapsEqualLengthsAsTheProcedureSays) {
    // For p = 0 .. n-1, j = n-1 down to p: swap j and p when length[j] <= length[p].
    CVector<int> H, K;
    CVector<double> lengths;
    const double l[] = {0.0, 1.0, 1.0, 1.0, 0.5};
    for (int n = 0; n < 5; ++n) {
        H.push_back(n);
        K.push_back(-n);
        lengths.push_back(l[n]);
    }
    // Trace with lengths 0, 1, 1, 1, 0.5. At p = 1, slot 4 (0.5) swaps forward. At p = 2 and p =
    // 3, each tie swaps because 1 <= 1, so the equal entries end as H = 3, 2, 1.
    SortBeamsByLength(H, K, lengths);
    EXPECT_EQ(BeamsOf(H, K), (Beams{{0, 0}, {4, -4}, {3, -3}, {2, -2}, {1, -1}}));
    EXPECT_EQ(std::vector<double>(lengths.begin(), lengths.end()),
              (std::vector<double>{0.0, 0.5, 1.0, 1.0, 1.0}));
}

TEST(BeamGeneration, HexagonalSetIsTheSixNearest) {
    CReciprocalLattice lattice = Lattice({1, 0}, {0.5, 0.8660254});
    lattice.SetRadius(7.3);
    Beams beams = BeamsOf(lattice.H, lattice.K);
    // At 60 degrees every nearest beam has length 2π/0.866 ≈ 7.26, inside 7.3, so the set is (0,
    // 0) first plus six beams. The rest are compared after sorting, so their tie order is not
    // checked here.
    ASSERT_EQ(beams.size(), 7u);
    EXPECT_EQ(beams[0], std::make_pair(0, 0));
    std::sort(beams.begin(), beams.end());
    EXPECT_EQ(beams, (Beams{{-1, -1}, {-1, 0}, {0, -1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    // Each stored length must match |g|, where g holds x in re and y in im.
    for (int n = 0; n < lattice.N; ++n)
        EXPECT_NEAR(lattice.lengths[n], std::hypot(lattice.g[n].re, lattice.g[n].im), 1e-12);
}

// Every beam inside the radius, each once, against a brute-force count over
// a box large enough to hold the circle.
TEST(BeamGeneration, CompleteAgainstBruteForce) {
    struct Case {
        const char* name;
        Vec2 b1, b2;
    };
    const Case lattices[] = {
        {"square", {kTwoPi, 0}, {0, kTwoPi}},
        {"rectangular", {1.0, 0}, {0, 2.7}},
        {"rectangular, b2 shorter", {2.7, 0}, {0, 1.0}},
        {"hexagonal", {1.0, 0}, {-0.5, 0.8660254037844386}},
        {"oblique", {1.0, 0.3}, {0.4, 1.7}},
        {"oblique, b1.b2 < 0", {1.0, 0.3}, {-0.9, 1.1}},
        // Long b2 almost along b1: rows far from the centre hold their points
        // well beyond the row-1 starting column.
        {"very oblique", {1.0, 0}, {3.4, 0.2}},
        {"very oblique, flipped", {1.0, 0}, {-3.4, 0.2}},
        {"very oblique, swapped", {3.4, 0.2}, {1.0, 0}},
        {"very oblique, skewed", {0.3, 0.05}, {2.9, 0.6}},
        // b1.b2 slightly negative but above -1e-6: no flip.
        {"nearly rectangular", {1.0, 1e-7}, {0, 1.3}},
    };
    const double radii[] = {0.0, 0.4517, 1.5123, 3.7311, 7.9137, 12.3171};
    for (const Case& c : lattices) {
        // A direct basis: a_i . b_j = 2 pi delta_ij, to bound the indices.
        const double det = c.b1.x * c.b2.y - c.b1.y * c.b2.x;
        // These are the lengths of the basis dual to b1 and b2: |a1| = 2π |b2| / |det| and |a2| =
        // 2π |b1| / |det|.
        const double a1 = kTwoPi * std::hypot(c.b2.y, c.b2.x) / std::fabs(det);
        const double a2 = kTwoPi * std::hypot(c.b1.y, c.b1.x) / std::fabs(det);
        for (double radius : radii) {
            // Since a1·G = 2π h, a beam with |G| ≤ r has |h| ≤ r |a1| / 2π. The +2 adds margin,
            // and k is bounded the same way with a2.
            const int hmax = static_cast<int>(radius * a1 / kTwoPi) + 2;
            const int kmax = static_cast<int>(radius * a2 / kTwoPi) + 2;
            std::map<std::pair<int, int>, int> expected;
            for (int h = -hmax; h <= hmax; ++h)
                for (int k = -kmax; k <= kmax; ++k) {
                    const double gx = h * c.b1.x + k * c.b2.x, gy = h * c.b1.y + k * c.b2.y;
                    const double length = std::hypot(gx, gy);
                    if (h != 0 || k != 0) {
                        // No nonzero beam may lie within 1e-9 of the radius, so rounding at the
                        // boundary cannot decide whether it is counted. A failure here asks for a
                        // different radius.
                        ASSERT_GT(std::fabs(length - radius), 1e-9)
                            << c.name << ": pick another radius than " << radius;
                    }
                    if (length <= radius) expected[{h, k}] = 0;
                }

            CVector<int> H, K;
            CVector<double> lengths;
            GenerateBeamsInRadius(c.b1, c.b2, radius, H, K, lengths);
            SortBeamsByLength(H, K, lengths);
            std::map<std::pair<int, int>, int> found;
            for (int n = 0; n < H.size(); ++n)
                ++found[{H[n], K[n]}];
            for (auto& entry : found)
                entry.second = entry.second == 1 ? 0 : entry.second;
            EXPECT_EQ(found, expected) << c.name << ", radius " << radius;

            // Even at radius 0, (0, 0) must come first, and the lengths must agree with the
            // vectors and never decrease.
            ASSERT_GE(H.size(), 1);
            EXPECT_EQ(H[0], 0);
            EXPECT_EQ(K[0], 0);
            for (int n = 0; n < H.size(); ++n) {
                const double gx = H[n] * c.b1.x + K[n] * c.b2.x, gy = H[n] * c.b1.y + K[n] * c.b2.y;
                // The tolerance grows with the radius, since the lengths there are larger.
                EXPECT_NEAR(lengths[n], std::hypot(gx, gy), 1e-9 * (1.0 + radius)) << c.name;
                if (n > 0) {
                    EXPECT_LE(lengths[n - 1], lengths[n]) << c.name;
                }
            }
        }
    }
}

TEST(BeamGeneration, DegenerateLatticeIsAnError) {
    CVector<int> H, K;
    CVector<double> lengths;
    // Parallel b1 and b2 span no area, and the call must raise an error whose message contains
    // this text.
    EXPECT_ERROR(GenerateBeamsInRadius({1, 0}, {2, 0}, 3.0, H, K, lengths), "span no cell");
}

TEST(ReciprocalLattice, SetLatticeComputesTheReciprocalBasis) {
    struct Case {
        Vec2 a1, a2;
    };
    const Case cases[] = {
        {{2, 0}, {0, 1}}, {{1, 0}, {0.5, 0.8660254}}, {{0.7, 0.2}, {-0.3, 1.9}}, {{0, 1}, {1, 0}}};
    for (const Case& c : cases) {
        CReciprocalLattice lattice;
        // A beam added earlier must not survive SetLattice: the set goes back to (0, 0) alone with
        // one g.
        lattice.AddBeam(3, 4);
        ASSERT_TRUE(lattice.SetLattice(c.a1, c.a2, 5.0));
        // a_i . b_j = 2 pi delta_ij; a left-handed pair (A1 x A2 < 0) gets the
        // same reciprocal lattice with both vectors reversed.
        const double handedness = c.a1.x * c.a2.y - c.a1.y * c.a2.x > 0 ? 1.0 : -1.0;
        const Vec2 a[2] = {c.a1, c.a2}, b[2] = {lattice.B1, lattice.B2};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_NEAR(a[i].x * b[j].x + a[i].y * b[j].y, i == j ? handedness * kTwoPi : 0.0,
                            1e-12);
        EXPECT_NEAR(lattice.area, std::fabs(c.a1.x * c.a2.y - c.a1.y * c.a2.x), 1e-15);
        EXPECT_EQ(lattice.A3z, 5.0);
        EXPECT_EQ(BeamsOf(lattice.H, lattice.K), (Beams{{0, 0}}));
        EXPECT_EQ(lattice.g.size(), 1);
    }
    // a = (2, 0), (0, 1) gives b1 = (π, 0), b2 = (0, 2π) and area 2.
    CReciprocalLattice lattice = Lattice({2, 0}, {0, 1});
    EXPECT_DOUBLE_EQ(lattice.B1.x, kTwoPi / 2);
    EXPECT_DOUBLE_EQ(lattice.B2.y, kTwoPi);
    EXPECT_EQ(lattice.area, 2.0);
}

TEST(ReciprocalLattice, DegenerateCellsAreRefusedAndChangeNothing) {
    const Vec2 pairs[][2] = {{{1, 0}, {2, 0}},
                             {{1, 1}, {-3, -3}},
                             {{0, 0}, {0, 1}},
                             {{1e-200, 0}, {0, 1e-200}},
                             // The area overflows; |b1|^2 underflows to 0.
                             {{1e200, 0}, {0, 1e200}},
                             {{1e200, 0}, {1e-200, 1}}};
    for (const auto& p : pairs) {
        CReciprocalLattice lattice;
        lattice.AddBeam(0, 0);
        lattice.AddBeam(1, 0);
        // Each pair is refused with false, and the earlier two beams and the defaults B1.x = 2π
        // and A3z = 1 stay. In the 1e-200 case the area, 1e-400, underflows to 0.
        EXPECT_FALSE(lattice.SetLattice(p[0], p[1], 2.0));
        EXPECT_EQ(lattice.N, 2);
        EXPECT_EQ(lattice.B1.x, kTwoPi);
        EXPECT_EQ(lattice.A3z, 1.0);
    }
}

TEST(ReciprocalLattice, ChoosingBeams) {
    CReciprocalLattice lattice = Lattice({2, 0}, {0, 1});
    lattice.AddBeam(1, 0);
    // AddBeam appends without checking for duplicates, and FindBeam returns the first match, index
    // 1.
    lattice.AddBeam(1, 0);
    lattice.AddBeam(-2, 3);
    EXPECT_EQ(BeamsOf(lattice.H, lattice.K), (Beams{{0, 0}, {1, 0}, {1, 0}, {-2, 3}}));
    ASSERT_EQ(lattice.g.size(), 4);
    // g = H b1 + K b2 with b1 = (π, 0) and b2 = (0, 2π), so (-2, 3) gives (-2π, 6π).
    EXPECT_DOUBLE_EQ(lattice.g[3].re, -2 * kTwoPi / 2);
    EXPECT_DOUBLE_EQ(lattice.g[3].im, 3 * kTwoPi);
    EXPECT_EQ(lattice.FindBeam(1, 0), 1);
    EXPECT_EQ(lattice.FindBeam(0, 1), -1);

    // SetSingleBeam keeps (0, 0) first. Asking for (0, 0) gives one beam, and (0, -1) gives two,
    // with g = -2π on y for the second.
    lattice.SetSingleBeam(0, 0);
    EXPECT_EQ(BeamsOf(lattice.H, lattice.K), (Beams{{0, 0}}));
    lattice.SetSingleBeam(0, -1);
    EXPECT_EQ(BeamsOf(lattice.H, lattice.K), (Beams{{0, 0}, {0, -1}}));
    EXPECT_EQ(lattice.N, 2);
    EXPECT_DOUBLE_EQ(lattice.g[1].im, -kTwoPi);
}

TEST(ReciprocalLattice, IncidentAmplitudesOnlyInTheSpecularBeam) {
    CReciprocalLattice lattice = Lattice({1, 0}, {0, 1});
    lattice.SetRadius(6.3);
    CLight light;
    light.SetPolarization('L');
    CVector<Complex> v;
    // Filling with 9 + 9i first shows that the call overwrites every slot, not just the first two.
    v.assign(2 * lattice.N, Complex(9.0, 9.0));
    // The vector holds two entries per beam. Only the specular beam's pair takes pi and sigma, and
    // every other slot becomes zero.
    lattice.FillIncidentAmplitudes(light, v);
    EXPECT_EQ(v[0], light.amplitudePi);
    EXPECT_EQ(v[1], light.amplitudeSigma);
    for (int n = 2; n < v.size(); ++n)
        EXPECT_EQ(v[n], Complex()) << n;

    // A vector one short of 2N is an error, matched by the escaped pattern.
    v.assign(2 * lattice.N - 1, Complex());
    EXPECT_ERROR(lattice.FillIncidentAmplitudes(light, v), "EINCID.size\\(\\) == 2\\*IGMAX");
}

} // namespace
