// The edge findcubiccell takes along one axis: for every atom the shortest
// distance along the axis to another atom lined up with it (both other
// coordinates differ by less than the tolerance); the edge is the largest of
// these shortest distances that is below kLongestEdge.
#pragma once

#include "Cell.h"

#include <vector>

// Distances at or above this are not taken as an edge.
constexpr double kLongestEdge = 20.0;

// The edge along `axis` (0 when no atom has a lined-up partner closer than
// kLongestEdge, and always with a tolerance of zero or below). The same
// value as comparing every pair, in O(n log n) for atoms spread over space:
// atoms are grouped in columns along the axis, one tolerance wide across
// it, and each atom looks only at its own and the eight neighbouring
// columns, from its own position outward while the distance can still be
// shorter than the shortest found.
double cubicEdge(const std::vector<Atom>& atoms, Axis axis, double tolerance);
