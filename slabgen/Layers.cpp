/*
 * Prints the slab definition of the cell. It checks the slab count and the cell, then shifts atoms
 * near the cell's top face down by c. For each slab i at height i*d, it lists the atoms within d/2
 * of that height as slabs.AddAtom lines. Positions are given relative to the slab height, either
 * plain or split on a grid of a_x/4. Atoms that fit no slab are warned about at the end.
 */
#include "Layers.h"

#include "Fatal.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// v split into g + (v - g), g a multiple of the step a_x / 4 rounded as
// (int)(v * 4 / a_x + 0.5).
struct GridSplit {
    double step;
    double perStep; // 4 / a_x

    void print(double v) const {
        // k is v*4/a_x rounded by trunc(x+0.5), so negative values round toward zero: v*perStep =
        // -1.7 gives trunc(-1.2) = -1.
        const double k = std::trunc(v * perStep + 0.5);
        const double g = step * k + 0.0; // + 0.0 turns -0 into 0
        std::printf("%7f + %7f", g, v - g);
    }
};

} // namespace

void buildLayers(const Structure& s, int slabs, PositionStyle style) {
    const char* command = style == PositionStyle::Plain ? "buildlayers" : "buildlayersstep";
    if (slabs < 1)
        fail("Error: %s: the number of slabs must be at least 1, not %i\n", command, slabs);
    if (slabs > kMaxSlabs)
        fail("Error: %s: the number of slabs must be at most %i, not %i\n", command, kMaxSlabs,
             slabs);
    const Cell& cell = s.cell;
    const GridSplit grid{cell.a.x / 4.0, 4.0 / cell.a.x};
    // A zero a_x makes perStep infinite, but only the grid style divides by it, so the plain style
    // still runs.
    if (style == PositionStyle::GridSplit && !std::isfinite(grid.perStep))
        fail("Error: %s: vector a of the unit cell has no x component to make a grid from\n",
             command);

    const int n = slabs;
    // d is the slab thickness, the cell's total height a_z+b_z+c_z over n; for example, a height
    // of 12 with 4 slabs gives d = 3.
    const double d = (cell.a.z + cell.b.z + cell.c.z) / n;
    if (!(d > 0.0) || !std::isfinite(d))
        fail("Error: %s: the unit cell has no height along z to cut into slabs\n", command);
    if (std::fabs(cell.c.x) > 0.01 || std::fabs(cell.c.y) > 0.01) {
        std::printf("Warning, layers will be build up along z-axis and not around c-axis\n");
        std::printf("The unit cell will be repeatable but you should check the terminations\n");
    }

    // Atoms on the top face of the cell join the bottom slab.
    std::vector<Vec3> r;
    r.reserve(s.atoms.size());
    for (const Atom& atom : s.atoms) {
        Vec3 p = atom.r;
        // The window [nd - d/2, nd + d/2] is where slab n would sit. Shifting those atoms by -c
        // moves them near z = 0, so slab 0 takes them.
        if (n * d - d / 2 <= p.z && p.z <= n * d + d / 2) p = p - cell.c;
        r.push_back(p);
    }

    std::printf("\tslabs.AddSlabs(%i, %f);\n", n, d);
    std::vector<bool> assigned(s.atoms.size(), false);
    for (int i = 0; i < n; ++i) {
        const double zi = i * d;
        std::printf("\t-- z = %f\n", zi);
        for (size_t k = 0; k < s.atoms.size(); ++k) {
            const Vec3& p = r[k];
            // Neighbouring windows share their edges, so an atom exactly at zi + d/2 is printed in
            // both slab i and slab i+1.
            if (!(zi - d / 2 <= p.z && p.z <= zi + d / 2)) continue;
            assigned[k] = true;
            const char* name = s.atoms[k].name.c_str();
            if (style == PositionStyle::Plain) {
                std::printf("\tslabs.AddAtom(%i, %sAtom, Vec3(%f, %f, %f));\n", i, name, p.x, p.y,
                            p.z - zi);
            } else {
                std::printf("\tslabs.AddAtom(%i, %sAtom, Vec3(", i, name);
                grid.print(p.x);
                std::printf(", ");
                grid.print(p.y);
                std::printf(", ");
                grid.print(p.z - zi);
                std::printf("));\n");
            }
        }
        std::printf("\n");
    }
    // Atoms left outside every window, such as those below -d/2 or with a NaN z, are reported by
    // their index in the atom list.
    for (size_t k = 0; k < s.atoms.size(); ++k)
        if (!assigned[k])
            std::printf("Warning: atom no %i could not be assigned to a specific slab\n",
                        static_cast<int>(k));
}
