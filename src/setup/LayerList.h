// The film's building blocks in the calculation state: the slab list (slabs
// are referred to by their index in structure texts) and the named layer list
// (crystal, homogeneous and interface entries, referred to by name).
#pragma once

#include "base/Vec.h"
#include "setup/CLayerSpec.h"

#include <cstddef>

namespace tessarin {

class CAtom;
class CSimulation;
class CSlab;

// Appends count slabs (none when count <= 0) of thickness d (Angstrom), each
// with dL = dR = (0, 0, d/2) and no atoms.
void AddSlabs(CSimulation& sim, int count, double d);

// Appends an atom (not owned) at position (Angstrom) to the slab.
void AddAtomToSlab(CSlab& slab, const CAtom* atom, const Vec3& position);

// Empties the slab list.  The named layer list and the film structure text
// keep their texts, which may then name slabs that no longer exist; they are
// checked when they are evaluated.
void ClearSlabs(CSimulation& sim);

// Index of the first named entry whose name is exactly the `length`
// characters at `name` (case-sensitive; an empty name matches an empty
// name), or -1.
int FindLayer(const CSimulation& sim, const char* name, size_t length);
int FindLayer(const CSimulation& sim, const char* name);

// Adds the entry under `name`, or overwrites the entry of that name in place
// (its position in the list does not change).  A homogeneous layer or
// material that replaces one keeps its face roughness (SetRoughness), so a
// fit may re-create a layer without losing it.  Returns its index.
int AddOrReplaceLayer(CSimulation& sim, const char* name, const CLayerSpec& entry);

} // namespace tessarin
