// The scatter-matrix builder: turns the film described by a CSimulation into
// one CScatterMatrix.
//
// The structure texts are evaluated with the one shared walk of
// setup/Structure.h.  In a text, a slab index stands for the slab's matrices
// (computed at every occurrence, with the occurrence's layer value), a name
// for the finished matrix of that named layer, and a group for its contents
// repeated by doubling; elements are joined front to back with PAIR in the
// calculation's mode.  An evaluation error is reported where it is found
// (the specific message) and travels back as a false return value through
// every level; BuildScatterMatrix then returns false, and the script
// function that asked for the build raises kCouldNotInterpret as a script
// error (the general message).
//
// In the KINEMATIC mode only the reflection of a stack is physical: every
// slab piece carries the unscattered wave (identity) in its transmission, and
// the kinematic pairing adds pieces, so a stack of n slabs transmits about n.
// Homogeneous pieces carry their thickness as reference-plane offsets (d/2
// on each side, like a slab), so the kinematic pairing places them too.
#pragma once

#include "base/Complex.h"

class CSimulation;
class CSlab;
class CScatterMatrix;
struct BeamWaveVectors;

// The script error of every calculation whose film cannot be built or
// expanded, raised after the specific message.
constexpr const char* kCouldNotInterpret =
    "Error in BuildScatterMatrix: Could not interpret script";

// Builds the whole film of sim into result (constructed by the caller with
// dimension 2 x beams):
//  1. the beam wave vectors of the current light and beam set;
//  2. sim.namedMatrices: one matrix per named layer, in list order (crystal
//     texts built like a film, homogeneous layers and interfaces by
//     HomogeneousLayers.h); a crystal text naming a later entry sees a zero
//     matrix;
//  3. result = identity, then the film structure string.
// Returns false after the first evaluation error (its specific message
// written); result then holds what had been built (untouched after an error
// in step 2) and must not be used: callers build into a matrix of their own
// and keep it only on success.
bool BuildScatterMatrix(CSimulation& sim, CScatterMatrix* result);

// Evaluates text into output (which holds the identity or a previous result
// that the first element replaces; an expression without elements leaves it
// as it is).  Slab occurrences are counted from 0 on every level (each group
// and each named text restarts); before each slab the count is stored in
// sim.layerIndex and sim.fieldFactors[count] (1.0 beyond the list) is the
// layer value.  A group repeated fewer than once contributes nothing.
// Returns false after an evaluation error (message written).
bool BuildStructureMatrix(CSimulation& sim, const char* text, CScatterMatrix* output,
                          const BeamWaveVectors& beams);

// The matrices of one slab occurrence with layer value w, its reference
// planes moved to its faces (dL in front, dR behind): the interatomic routine
// in mode INTERATOMIC, the independent-atom routine otherwise.  out has
// dimension 2 x beams and gets sim's modes and offsets dL.z, dR.z.
void ComputeSlabMatrix(const CSimulation& sim, const CSlab& slab, double layerValue,
                       const BeamWaveVectors& beams, CScatterMatrix* out);

// The averaged medium of a structure text: sum = the dipole t-matrix entry
// te[1] of every atom occurrence (each a clone prepared at (k0, 0), layer
// value 1), thickness = the total slab thickness (Angstrom).  Names must
// denote crystal entries.  Returns false after an evaluation error (message
// written).
bool SumStructureScattering(const CSimulation& sim, const char* text, Complex* sum,
                            double* thickness);
