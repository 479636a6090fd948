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
// The entries are numbered by occurrence index (engine/Builder.h), as the
// builder numbers the slabs it computes: a slab the builder computes gets the
// value of the entry it stands for (for a repeated group, computed once, that
// of its first repetition).
#pragma once

#include "base/CVector.h"
#include "engine/Builder.h"

namespace tessarin {

class CLight;
class CModel;
class CWorkspace;

// One value per entry of the model's expanded film structure (empty for an
// empty structure), for the light.  Before entry k is computed notice gets
// k, and its atoms get entry k's field value as their layer value; after the
// last entry notice gets 0.  The slab matrices are the builder's (the
// model's modes, LMAX, volume correction; wave number k0).  The model's own
// field factors are never read, so a second run gives the same values.
//
// A structure that cannot be expanded (a name, a slab index out of range, a
// syntax error) has its message written; values is then left as it was and
// false is returned, so the caller can report it.
bool ComputeLayerFields(const CModel& model, const CLight& light, CWorkspace& ws,
                        CVector<double>& values, const SlabNotice& notice = SlabNotice());

} // namespace tessarin
