// The scatter-matrix builder: turns the film of a frozen model into one
// CScatterMatrix for one light setting.
//
// The structure texts are evaluated with the one shared walk of
// setup/Structure.h over the model's parsed texts.  In a text, a slab index
// stands for the slab's matrices (computed at every occurrence, with the
// occurrence's layer value), a name for the finished matrix of that named
// layer, and a group for its contents repeated by doubling; elements are
// joined front to back with PAIR in the model's mode.  An evaluation error
// is reported where it is found (the specific message) and travels back as a
// false return value through every level; BuildFilm returns false, and the
// script function that asked for the calculation raises kCouldNotInterpret as
// a script error (the general message).
//
// Media and faces.  Named homogeneous layers (averaged texts and materials)
// are media; every element begins and ends in one (a slab, an interface:
// vacuum; a group or crystal: the media of its own first and last
// elements).  Before an element that begins with a homogeneous layer
// carrying a Nevot-Croce roughness, the level inserts the rough face from
// the medium the previous element ended in (RoughFace, HomogeneousLayers.h);
// a repeated group gets that face between its repetitions, and the
// enclosing level the face before its first one.  The film starts in
// vacuum, and a substrate (model.substrate) is appended behind it as a
// half-space piece (SubstrateFace) with its face against the film's last
// medium.
//
// In the KINEMATIC mode only the reflection of a stack is physical: every
// slab piece carries the unscattered wave (identity) in its transmission, and
// the kinematic pairing adds pieces, so a stack of n slabs transmits about n.
// Homogeneous pieces carry their thickness as reference-plane offsets (d/2
// on each side, like a slab), so the kinematic pairing places them too.
//
// The builder reads the model and the light and writes only the workspace.
#pragma once

#include "base/Complex.h"

#include <functional>

namespace tessarin {

class CLight;
class CModel;
class CSlab;
class CSlabShared;
class CScatterMatrix;
class CStructure;
class CWorkspace;
struct BeamWaveVectors;

// The script error of every calculation whose film cannot be built or
// expanded, raised after the specific message.
constexpr const char* kCouldNotInterpret =
    "Error in BuildScatterMatrix: Could not interpret script";

// The occurrence index of a slab: its position in the expansion of the text
// being built (front first, from 0; for the film structure the entry of the
// expanded film that the field calculation gives a value), where a group
// repeated n times counts n times its contents and is built once, as its
// first repetition, and a name counts nothing.  One numbering serves the
// builder, the field calculation and GetLayerIndex, so a slab computed by
// the builder gets the field value of the entry it stands for.
//
// Called before each slab occurrence is computed, with its occurrence
// index.  The script publishes it to its factor functions (GetLayerIndex).
using SlabNotice = std::function<void(int occurrence)>;

// An expanded position as an occurrence index (positions beyond the int
// range saturate).
int OccurrenceIndex(long long position);

// Builds the whole film of model for light into ws.stack:
//  1. ws.beams: the beam wave vectors of the light and beam set;
//  2. ws.named: one matrix per named layer, in list order (crystal texts
//     built like a film, homogeneous layers and interfaces by
//     HomogeneousLayers.h); a crystal text naming a later entry sees a zero
//     matrix;
//  3. ws.stack = identity, then the film structure, then the substrate
//     half-space when the model has one (ws.backEpsilon: its eps, else 1);
//     a substrate name that denotes no homogeneous layer is an evaluation
//     error ("Error: Substrate %s is not a homogeneous layer\n").
// ws.stack starts as the zero matrix of dimension 2 x beams with zero
// offsets.  Returns false after the first evaluation error (its specific
// message written); ws.stack then holds what had been built and must not be
// used.
bool BuildFilm(const CModel& model, const CLight& light, CWorkspace& ws,
               const SlabNotice& notice = SlabNotice());

// Evaluates a parsed text into output (which holds the identity or a
// previous result that the first element replaces; an expression without
// elements leaves it as it is).  Before each slab notice gets its occurrence
// index k in the text, and model.LayerValue(k) is its layer value.  A group
// repeated fewer than once contributes nothing.  Rough faces between the
// elements take their media from ws.namedEpsilon (filled by BuildFilm);
// no face is put before the first element.  ws.beams must be those of
// light.  Returns false after an evaluation error (message written).
bool BuildStructureMatrix(const CModel& model, const CLight& light, const CStructure& text,
                          CScatterMatrix* output, CWorkspace& ws,
                          const SlabNotice& notice = SlabNotice());

// The matrices of one slab occurrence with layer value w, its reference
// planes moved to its faces (dL in front, dR behind): the interatomic routine
// in mode INTERATOMIC, single scattering (ComputeSlabIndependent) in mode
// KINEMATIC, the planes of the slab (ComputeSlabPlanes) in NONE and LAYER.  out has
// dimension 2 x beams and gets the offsets dL.z, dR.z.
void ComputeSlabMatrix(const CModel& model, const CLight& light, const CSlab& slab,
                       double layerValue, const BeamWaveVectors& beams, CScatterMatrix* out,
                       CSlabShared* shared = nullptr);

} // namespace tessarin
