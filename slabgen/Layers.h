// The layer builder: cuts the cell along z into equally thick slabs and
// prints them as Lua lines (slabs.AddSlabs, slabs.AddAtom).
#pragma once

#include "Structure.h"

enum class PositionStyle {
    Plain,     // Vec3(x, y, z)
    GridSplit, // each value written as a multiple of a_x / 4 plus the rest
};

// Prints the slab definition of the cell cut into `slabs` slabs (at least 1;
// the cell needs a positive height a_z + b_z + c_z).
// The atom list is not changed.
void buildLayers(const Structure& s, int slabs, PositionStyle style);
