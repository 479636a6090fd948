// Upper estimates of the memory one workspace (engine/Workspace.h) needs for
// a calculation of a model, from the sizes it allocates, so that a
// calculation too large for the machine can be refused before it allocates
// anything (results/MemoryBudget.h).
//
// With N = 2 x beams, every matrix of the beam basis is N x N complex
// numbers (16 N^2 bytes, and 8 N for its row pointers).  A piece
// (CScatterMatrix) holds four; one that other pieces are paired into holds
// six more as PAIR's scratch, and its pivots and column.  A workspace holds,
// for the film:
//   - the stack, paired into;
//   - one piece per named layer: paired into for crystals and interfaces
//     (with one shared slice piece for the interfaces), plain for
//     homogeneous layers and materials;
//   - per nesting depth of the texts built (film and crystal texts, 0 ...
//     D for D groups inside each other): a slab piece and a face piece, and
//     on every depth that opens a group (0 ... D-1) the group and its
//     doubling power, both paired into, and a cycle (paired into) when some
//     layer has a rough face;
//   - the waves of the beams (an incident and an outgoing multipole
//     expansion of (LMAX+1)^2 pairs for each of 4 x beams waves), the slab
//     scratch (in the modes NONE and LAYER a 2N x 2N matrix for planes
//     solved in the waves, two 2N x r arrays and an r x r matrix for planes
//     of r atom multipoles solved in those, and a piece paired into where a
//     slab has atoms at several heights; in the INTERATOMIC mode four arrays of 4 x beams x LMAX
//     (LMAX+2) and one of 16 beams^2 complex numbers, as large as four slab matrices) and the
//     lattice tables of that mode, which depend on LMAX only;
//   - the vectors of the beams, the intensities and the fields, linear in
//     the beams.
// Every count is rounded up (all depths allocated, every piece paired into
// where it may be), a fixed allowance covers what depends on neither
// (working copies of the atoms, the kept averages, small vectors), and the
// sum is taken a quarter larger for the allocator's rounding.  The
// estimate is meant to be at least what is allocated and at most a few
// times more (tested against a count of the bytes allocated,
// tests/unit/allocations).  Not counted: the model itself (shared by every
// workspace), and the internal buffers of the linear-algebra library used
// for large products.
#pragma once

#include <cstddef>

namespace tessarin {

class CModel;

// Bytes of one workspace for Calculate (results/Calculation.h): the film
// built and its intensities taken.
size_t CalculationWorkspaceBytes(const CModel& model);

// Bytes of one workspace for ComputeLayerFields (results/Fields.h): one slab
// piece at a time, the waves and scratch, and the expanded film.
size_t FieldWorkspaceBytes(const CModel& model);

} // namespace tessarin
