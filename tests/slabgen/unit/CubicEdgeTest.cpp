// The edge findcubiccell takes along an axis, against the comparison of
// every pair of atoms it stands for, and on a lattice whose edges are known.
#include "CubicEdge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Every pair: for each atom the shortest distance along the axis to an atom
// whose other two coordinates each differ by less than the tolerance
// (starting from 100); the largest of those below 20.
double edgeFromEveryPair(const std::vector<Atom>& atoms, Axis axis, double tolerance) {
    auto along = [axis](const Vec3& r) {
        return axis == Axis::X ? r.x : axis == Axis::Y ? r.y : r.z;
    };
    auto across1 = [axis](const Vec3& r) { return axis == Axis::X ? r.y : r.x; };
    auto across2 = [axis](const Vec3& r) { return axis == Axis::Z ? r.y : r.z; };
    double edge = 0.0;
    for (size_t i = 0; i < atoms.size(); ++i) {
        double shortest = 100.0;
        for (size_t j = 0; j < atoms.size(); ++j) {
            if (j == i) continue;
            const Vec3& a = atoms[i].r;
            const Vec3& b = atoms[j].r;
            if (std::fabs(across1(b) - across1(a)) < tolerance &&
                std::fabs(across2(b) - across2(a)) < tolerance)
                shortest = std::min(shortest, std::fabs(along(b) - along(a)));
        }
        if (shortest < 20.0) edge = std::max(edge, shortest);
    }
    return edge;
}

std::vector<Atom> lattice(int nx, int ny, int nz, double ax, double by, double cz) {
    std::vector<Atom> atoms;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                atoms.push_back({"A", {i * ax, j * by, k * cz}});
    return atoms;
}

// Exact equality is right in these comparisons: both sides take the
// smallest and largest of the same differences of the same coordinates, so
// they agree to the last bit on any IEEE machine.
TEST(CubicEdge, AgreesWithEveryPairOnRandomAtoms) {
    struct Layout {
        const char* name;
        double jitter;   // positions off a 2.5 x 3 x 3.5 lattice, up to this
        double fraction; // of the lattice sites taken
    };
    const Layout layouts[] = {
        {"lattice", 0.0, 1.0},       {"sparse lattice", 0.0, 0.3}, {"shaken lattice", 0.08, 0.9},
        {"loose lattice", 0.3, 0.9}, {"scattered", 30.0, 0.5},
    };
    // Tolerances around the jitter, one exactly the size of common offsets
    // (0.1: an atom one tolerance off the line is not on it), and the
    // extremes: none (nothing lined up), tiny, and so large every atom is
    // lined up with every other.
    const double tolerances[] = {0.1, 0.05, 0.2, 1.0, 0.0, -1.0, 1e-300, 1e300, DBL_MAX};
    std::mt19937_64 random(777);
    for (const Layout& layout : layouts) {
        std::vector<Atom> atoms;
        for (const Atom& site : lattice(8, 7, 6, 2.5, 3.0, 3.5)) {
            if (std::uniform_real_distribution<double>(0.0, 1.0)(random) >= layout.fraction)
                continue;
            Atom atom = site;
            for (double* v : {&atom.r.x, &atom.r.y, &atom.r.z}) {
                // Offsets of exactly 0.1 and -0.1 test the strict "below".
                const int pick = std::uniform_int_distribution<int>(0, 4)(random);
                if (pick == 0) *v += 0.1;
                if (pick == 1) *v -= 0.1;
                if (pick == 2)
                    *v += std::uniform_real_distribution<double>(-layout.jitter,
                                                                 layout.jitter)(random);
            }
            atoms.push_back(atom);
            if (std::uniform_int_distribution<int>(0, 19)(random) == 0)
                atoms.push_back(atom); // a coincident atom: distance 0
        }
        for (double tolerance : tolerances)
            for (Axis axis : {Axis::X, Axis::Y, Axis::Z}) {
                SCOPED_TRACE(::testing::Message() << layout.name << ", tolerance " << tolerance
                                                  << ", axis " << static_cast<int>(axis));
                EXPECT_EQ(cubicEdge(atoms, axis, tolerance),
                          edgeFromEveryPair(atoms, axis, tolerance));
            }
    }
}

TEST(CubicEdge, FindsTheEdgesOfTheLargestLattice) {
    // 50 x 40 x 50 = 100000 atoms (slabgen's most), shuffled. Multiples of
    // 2.5, 3 and 3.5 below 200 and their differences are exact in binary, so
    // the edges are exactly the lattice constants.
    std::vector<Atom> atoms = lattice(50, 40, 50, 2.5, 3.0, 3.5);
    std::shuffle(atoms.begin(), atoms.end(), std::mt19937_64(99));
    EXPECT_EQ(cubicEdge(atoms, Axis::X, 0.1), 2.5);
    EXPECT_EQ(cubicEdge(atoms, Axis::Y, 0.1), 3.0);
    EXPECT_EQ(cubicEdge(atoms, Axis::Z, 0.1), 3.5);
}

} // namespace
