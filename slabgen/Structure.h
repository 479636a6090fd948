// The one structure slabgen works on: the atom list, the unit cell and the
// proximity tolerance.
#pragma once

#include "Vec3.h"

#include <string>
#include <vector>

// Bounds that keep every command finite in time and output.
constexpr size_t kMaxAtoms = 100000;             // atoms held at once
constexpr long long kMaxTranslations = 10000000; // translates one expand tries
constexpr int kMaxSlabs = 10000;                 // slabs of buildlayers

struct Atom {
    std::string name; // element name, one word
    Vec3 r;           // Cartesian position
};

// The rows of the cell matrix: r = f0 a + f1 b + f2 c for fractional f.
struct Cell {
    Vec3 a, b, c;
};

struct Structure {
    std::vector<Atom> atoms;
    Cell cell;                    // all zero until set
    double tolerance = 0.1;       // two positions closer than this are the same
    std::vector<int> occurrences; // periodic images per atom, from findneighbors
};
