// Operations on the atom list against the unit cell: finding and removing
// atoms outside it, removing and adding lattice translates, counting
// periodic images, sorting and moving atoms.
#pragma once

#include "Structure.h"

// Fails ("Error: <command>: more than 100000 atoms") when the list holds
// kMaxAtoms atoms already.
void requireRoomForAtom(const Structure& s, const char* command);

// Fails when an atom position or a cell vector is not finite (after a move
// or a rotation of huge coordinates): such a structure could not be saved
// and read again, nor printed as slabs.
void requireFinitePositions(const Structure& s, const char* command);

// Warns about every atom whose fractional coordinates lie outside [0, 1].
void checkOutside(const Structure& s);

// Removes the atoms outside the cell (widened by the tolerance) and prints
// how many remain.
void removeOutside(Structure& s);

// Removes atoms that are translates of other atoms by up to two cell vectors
// along each axis; of such a pair the lower one stays.
void reduceTranslates(Structure& s);

// Appends every translate r + j a + k b + l c (j, k, l from first to last)
// of the atoms held at the start that is not near an atom already held.
// Fails before it starts when (last - first + 1)^3 times the atom count is
// above kMaxTranslations, and when the list would exceed kMaxAtoms.
void expandTranslates(Structure& s, int first, int last);

// Counts for each atom how many of its 27 nearest translates are occupied
// and prints the table.
void findNeighbors(Structure& s);

// Orders the atoms by ascending z; atoms of equal z in the order of the
// exchange sort "for each i, exchange atom j != i with i when z_j > z_i"
// (ExchangeOrder.h), found in O(n log n).
void sortByZ(Structure& s);

// Shifts atom number `number` (counted from 1), or every atom when number
// is -1. Fails for any other number outside the list.
void moveAtom(Structure& s, int number, const Vec3& shift);
