// CModel: the light-independent description of a calculation, frozen from
// the script state before the calculation starts.
//
// A calculation reads nothing else: the lattice and its beams, the slabs
// with their atoms, the named layers with their texts parsed and their names
// resolved, the film structure parsed once, the modes as enums, the field
// factors handed to the atoms, and the Gaunt table of its LMAX.  A model is
// never changed after FreezeModel made it; calculations take it by const
// reference, and any number of threads may calculate on one model at once,
// each with its own workspace (Calculation.h); the factor functions of its
// atoms (PairFunction) are then called from those threads, so they must be
// safe to call concurrently (the script's serialise their calls through one
// gate, script/Callbacks.h).
//
// Ownership: the model owns copies (clones) of the atom models its slabs
// use, shared by copies of the model, so the script may change or create
// atoms while the model lives; the Gaunt table is shared (GauntTable.h).
// File-backed atoms read their tables from the factor cache of the run,
// which must outlive the model (the cache only grows).
#pragma once

#include "atoms/CAtom.h"
#include "atoms/Materials.h"
#include "base/CVector.h"
#include "base/Messages.h"
#include "engine/GauntTable.h"
#include "engine/Modes.h"
#include "setup/CLayerSpec.h"
#include "setup/CReciprocalLattice.h"
#include "setup/CSlab.h"
#include "setup/Structure.h"

#include <memory>
#include <string>
#include <vector>

namespace tessarin {

class CSimulation;

// One entry of the named layer list.
struct CModelLayer {
    std::string name;
    int kind = kLayerCrystal;    // LayerKind
    CStructure structure;        // crystal and homogeneous text; interface top ("cs_top")
    CStructure bottomStructure;  // interface bottom ("cs_bottom")
    double thickness = 0.0;      // interface: graded region, Angstrom
    double roughness = 0.0;      // interface: width of the profile, Angstrom
    int slices = 0;              // interface: slices of the graded region
    double layerThickness = 0.0; // material: thickness, Angstrom
    CMaterial material;          // material: formula and mass density
    double faceRoughness = 0.0;  // homogeneous kinds: Nevot-Croce sigma of the front face, Angstrom
};

class CModel {
public:
    int lmax = 0;                    // angular-momentum cut-off
    CPairMode mode;                  // pairing of pieces and matrix products
    bool volumeCorrection = true;    // factor 1/kz of the outgoing waves
    CReciprocalLattice lattice;      // surface lattice and beam set
    CVector<CSlab> slabs;            // atoms point to the model's own atoms
    std::vector<CModelLayer> layers; // the named layer list, in list order
    CStructure film;                 // the film structure, parsed
    // The named layer that fills the half-space behind the film (-1: vacuum),
    // and its name as the script gave it (empty: vacuum).  A name that does
    // not denote a homogeneous layer or material is an evaluation error of
    // the build.
    int substrate = -1;
    std::string substrateName;
    CVector<double> fieldFactors;                    // layer value per slab occurrence
    std::shared_ptr<const CGauntTable> gaunt;        // table of lmax (may be null outside 0 ... 7)
    std::vector<std::shared_ptr<const CAtom>> atoms; // the atoms the slabs use, owned
    // Some atom takes its factors from functions (for the script: script
    // functions, which may return other values at the next call and may look
    // at the script state): their averages are never kept (CAverageCache),
    // and vovu.queue.CalcFields walks its jobs in order for them.
    bool callsFactorFunctions = false;
    // Where the calculations on the model report their messages (the
    // description's handler, base/Messages.h).
    MessageHandler messages;
    // Made by FreezeModel and shared by copies of the model: tells a kept
    // value of this model (CAverageCache) from one of another model, even
    // one at the same address.  Null for a model assembled by hand.
    std::shared_ptr<const int> identity;

    bool Interatomic() const { return mode.scattering == EScattering::kInteratomic; }

    // The layer value of slab occurrence `number`: its field factor, 1.0
    // beyond the list.
    double LayerValue(int number) const {
        return number >= 0 && number < fieldFactors.size() ? fieldFactors[number] : 1.0;
    }
};

// The modes of the script constants: MS 1 KINEMATIC, 2 NONE, 4 INTERATOMIC,
// every other value LAYER (3); M 0 DIAGONAL, 2 BLAS, -1 (no constant) the
// reference pairing, every other value FULL.
CPairMode PairModeOfConstants(int multipleScattering, int matrixAccuracy);

// Parses text against the model's slab list and resolves its names against
// the model's named layers (the first entry of a name).
CStructure ParseModelText(const CModel& model, const char* text);

// Freezes the script state: copies the lattice, modes, field factors and
// the materials (formulas parsed again; a formula the state holds was
// checked when it was set) and
// slabs (with clones of their atoms, one clone per distinct atom), parses
// the film structure and every named text against the slab list and
// resolves their names (first entry of a name), and takes the Gaunt table
// of the state when it matches LMAX (else a new one for LMAX 0 ... 7).
CModel FreezeModel(const CSimulation& sim);

} // namespace tessarin
