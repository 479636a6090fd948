/*
 * Edits the atom list of a Structure against its unit cell and atom tolerance. Questions of
 * nearness go through a NearIndex built from the current positions and keyed by list index, which
 * the adding and removing loops keep in step with the list as they go. Questions of cell
 * membership go through Fractional coordinates. Errors end the program through fail(), and code
 * that grows the list checks kMaxAtoms before each append.
 */
#include "AtomList.h"

#include "Cell.h"
#include "ExchangeOrder.h"
#include "Fatal.h"
#include "NearIndex.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Each atom is inserted under its list index, so a later erase must pass that same index and
// position.
NearIndex indexOf(const Structure& s) {
    NearIndex index(s.tolerance);
    for (size_t i = 0; i < s.atoms.size(); ++i)
        index.insert(static_cast<int>(i), s.atoms[i].r);
    return index;
}

Vec3 translate(const Vec3& r, const Cell& cell, double u, double v, double w) {
    return r + u * cell.a + v * cell.b + w * cell.c;
}

} // namespace

// Called before an append, so the list never grows past kMaxAtoms.
void requireRoomForAtom(const Structure& s, const char* command) {
    if (s.atoms.size() >= kMaxAtoms) fail("Error: %s: more than %zu atoms\n", command, kMaxAtoms);
}

void requireFinitePositions(const Structure& s, const char* command) {
    for (size_t i = 0; i < s.atoms.size(); ++i) {
        const Vec3& r = s.atoms[i].r;
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z))
            fail("Error: %s: the position of atom no %zu is no longer finite\n", command, i);
    }
    for (const Vec3* v : {&s.cell.a, &s.cell.b, &s.cell.c})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            fail("Error: %s: the unit cell is no longer finite\n", command);
}

void checkOutside(const Structure& s) {
    const Fractional fractional(s.cell);
    for (size_t i = 0; i < s.atoms.size(); ++i) {
        const Vec3 f = fractional(s.atoms[i].r);
        // The margin is a fixed 1e-5 in fractional units, unlike removeOutside, which derives it
        // from the tolerance; atom numbers are printed from 0.
        bool inside = true;
        for (double fk : {f.x, f.y, f.z})
            if (!(fk >= -0.00001 && fk <= 1.00001)) inside = false; // NaN is outside
        if (!inside)
            std::printf("Warning: Atom no %i is outside of unit cell\n", static_cast<int>(i));
    }
}

void removeOutside(Structure& s) {
    const double t = s.tolerance;
    // The tolerance as a fraction of a cell edge, the largest over the diagonal components:
    // tolerance 0.05 with a.x, b.y, c.z of 4, 5 and 10 gives e = max(0.0125, 0.01, 0.005) =
    // 0.0125, so a fractional 1.01 stays. With a nonzero tolerance, a zero diagonal component
    // makes e infinite and every atom stays.
    const double e = std::fmax(std::fabs(t / s.cell.a.x),
                               std::fmax(std::fabs(t / s.cell.b.y), std::fabs(t / s.cell.c.z)));
    const Fractional fractional(s.cell);
    std::vector<Atom> kept;
    kept.reserve(s.atoms.size());
    for (const Atom& atom : s.atoms) {
        const Vec3 f = fractional(atom.r);
        bool outside = false;
        // Atoms without finite fractional coordinates (singular cell) stay.
        for (double fk : {f.x, f.y, f.z})
            if (fk < -e || fk > 1.0 + e) outside = true;
        if (!outside) kept.push_back(atom);
    }
    s.atoms = std::move(kept);
    std::printf("%i atoms remaining\n", static_cast<int>(s.atoms.size()));
}

void reduceTranslates(Structure& s) {
    // Removing an atom never makes an earlier atom removable, so one pass in
    // list order removes the same atoms as starting over after each removal.
    NearIndex index = indexOf(s);
    std::vector<Atom> kept;
    kept.reserve(s.atoms.size());
    for (size_t i = 0; i < s.atoms.size(); ++i) {
        const Vec3& r = s.atoms[i].r;
        bool translateHeld = false;
        // These are the 26 translates by -2 to 0 cell vectors per axis, excluding zero. The index
        // holds every kept atom and every later one, so an atom is dropped when a translate meets
        // one of them; of a pair, the one at the lower offset stays.
        for (int u = -2; u <= 0 && !translateHeld; ++u)
            for (int v = -2; v <= 0 && !translateHeld; ++v)
                for (int w = -2; w <= 0 && !translateHeld; ++w) {
                    if (u == 0 && v == 0 && w == 0) continue;
                    translateHeld = index.anyNear(translate(r, s.cell, u, v, w));
                }
        // Erasing the dropped atom keeps later atoms from being dropped against a position no
        // longer in the list.
        if (translateHeld)
            index.erase(static_cast<int>(i), r);
        else
            kept.push_back(s.atoms[i]);
    }
    s.atoms = std::move(kept);
}

void expandTranslates(Structure& s, int first, int last) {
    // n is fixed before appending, so only the atoms held at the start are translated.
    const size_t n = s.atoms.size();
    if (first <= last) {
        // Counted in double so the product cannot overflow: first -2 and last 2 give side 5, which
        // is 125 tries per atom. With first > last nothing is checked and the loops do nothing.
        const double side = static_cast<double>(last) - first + 1;
        const double tries = side * side * side * static_cast<double>(n);
        if (tries > static_cast<double>(kMaxTranslations))
            fail("Error: expand: %i to %i gives %.0f translates of %zu atoms, more than the %lld "
                 "slabgen tries\n",
                 first, last, tries, n, kMaxTranslations);
    }
    NearIndex index = indexOf(s);
    for (size_t i = 0; i < n; ++i)
        // long long: the loops must end even when last is the largest int.
        for (long long j = first; j <= last; ++j)
            for (long long k = first; k <= last; ++k)
                for (long long l = first; l <= last; ++l) {
                    const Vec3 p = translate(s.atoms[i].r, s.cell, static_cast<double>(j),
                                             static_cast<double>(k), static_cast<double>(l));
                    // The zero translate meets the atom itself and is skipped. Each appended atom
                    // enters the index at once, so later translates that coincide with it are
                    // skipped too.
                    if (index.anyNear(p)) continue;
                    requireRoomForAtom(s, "expand");
                    index.insert(static_cast<int>(s.atoms.size()), p);
                    s.atoms.push_back({s.atoms[i].name, p});
                }
}

void findNeighbors(Structure& s) {
    const NearIndex index = indexOf(s);
    s.occurrences.assign(s.atoms.size(), 0);
    std::printf("element_id   element_type   occurence\n");
    std::printf("-------------------------------------\n");
    for (size_t i = 0; i < s.atoms.size(); ++i) {
        int& count = s.occurrences[i];
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                for (int l = -1; l <= 1; ++l)
                    if (index.anyNear(translate(s.atoms[i].r, s.cell, j, k, l))) ++count;
        std::printf("%i    %s    %i", static_cast<int>(i), s.atoms[i].name.c_str(), count);
        switch (count) {
        case 1:
            break;
        case 2:
            std::printf("    surface");
            break;
        case 4:
            std::printf("    edge");
            break;
        case 8:
            std::printf("    corner");
            break;
        default:
            std::printf("    check this");
            break;
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

// z matches s.atoms index for index. exchangeSortOrder yields list indices in their new order, and
// each indexed atom is moved into the new list.
void sortByZ(Structure& s) {
    std::vector<double> z;
    z.reserve(s.atoms.size());
    for (const Atom& atom : s.atoms)
        z.push_back(atom.r.z);
    std::vector<Atom> sorted;
    sorted.reserve(s.atoms.size());
    for (size_t i : exchangeSortOrder(z))
        sorted.push_back(std::move(s.atoms[i]));
    s.atoms = std::move(sorted);
}

// Numbers count from 1 here, unlike the 0-based numbers that check and findneighbors print.
void moveAtom(Structure& s, int number, const Vec3& shift) {
    if (number == -1) {
        for (Atom& atom : s.atoms)
            atom.r = atom.r + shift;
        return;
    }
    if (number < 1 || static_cast<size_t>(number) > s.atoms.size())
        fail("Error: moveatom: atom number %i is outside 1 to %zu (or -1 for all atoms)\n", number,
             s.atoms.size());
    Atom& atom = s.atoms[static_cast<size_t>(number - 1)];
    atom.r = atom.r + shift;
}
