// Field factors: the strength of the incident field that reaches each slab
// occurrence of the film, fed back to the atoms as their layer value.
//
// The film structure string is expanded into its flat slab sequence (front
// first, where the light enters).  The amplitude vector A starts as the
// incident amplitude vector and is carried through the sequence from the
// front: entry k gets the field value
//   sqrt(|sum_g A_pi(g)|^2 + |sum_g A_sigma(g)|^2),
// the magnitude at the lateral origin of its slab, and A then becomes Tf A
// with Tf of that slab (its reference planes moved to its faces).  So the
// first entry receives the incident amplitudes (1 for the default light) and
// every later one the amplitudes transmitted through the entries before it.
// Reflections between slabs are left out.  The components of different beams
// are added as plain sums, which is exact for one beam.
//
// Inside a repeated group the builder numbers slabs per level, so the value a
// slab of a group gets is the one of the entry with the same number: the
// field values follow the expanded sequence, the builder's counter picks one.
#pragma once

class CSimulation;

// Replaces sim.fieldFactors by one value per entry of the expanded film
// structure (empty for an empty structure).  While entry k is computed,
// sim.layerIndex is k (GetLayerIndex) and its atoms get entry k's field
// value as their layer value; afterwards sim.layerIndex is 0 (unchanged for
// an empty structure).  The slab matrices are the builder's (sim's modes,
// LMAX, volume correction, wave number k0).  The previous field values are
// never read, so a second run gives the same values.
//
// A structure that cannot be expanded (a name, a slab index out of range, a
// syntax error) has its message written; the field values are then left as
// they were and false is returned, so the caller can report it.
bool ComputeLayerFields(CSimulation& sim);
