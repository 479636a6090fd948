/*
 * Freezes the script state into a model that calculations only read. FreezeModel copies the
 * lattice, modes and field factors, and clones each distinct atom once so that the slabs point
 * into the model's own atoms. It then builds the named layer list in two passes, parses the film
 * text and looks up the substrate. PairModeOfConstants maps the integer constants to enums.
 * ParseModelText parses a text against the model's slab count and resolves names against the
 * model's layers, so the layer names must already be in place when it runs.
 */
#include "engine/Model.h"

#include "base/Constants.h"
#include "base/Error.h"
#include "setup/CSimulation.h"

#include <map>

namespace tessarin {

CPairMode PairModeOfConstants(int multipleScattering, int matrixAccuracy) {
    CPairMode mode;
    // The default branch sends every MS value not matched here to LAYER; for example 3 gives
    // kLayer.
    switch (multipleScattering) {
    case kMsKinematic:
        mode.scattering = EScattering::kKinematic;
        break;
    case kMsNone:
        mode.scattering = EScattering::kNone;
        break;
    case kMsInteratomic:
        mode.scattering = EScattering::kInteratomic;
        break;
    default:
        mode.scattering = EScattering::kLayer;
    }
    switch (matrixAccuracy) {
    case kMatrixDiagonal:
        mode.product = EMatrixProduct::kDiagonal;
        break;
    case kMatrixBlas:
        mode.product = EMatrixProduct::kBlas;
        break;
    case kMatrixReference:
        mode.product = EMatrixProduct::kReference;
        break;
    // Any value that matches none of the three constants gives kFull.
    default:
        mode.product = EMatrixProduct::kFull;
    }
    return mode;
}

CModel FreezeModel(const CSimulation& sim) {
    CModel model;
    // A new allocation for every freeze, so two frozen models never share an identity, while
    // copies of one model do.
    model.identity = std::make_shared<const int>(0);
    model.lmax = sim.LMAX;
    model.mode = PairModeOfConstants(sim.multipleScattering, sim.matrixAccuracy);
    model.volumeCorrection = sim.volumeCorrection;
    model.lattice = sim.lattice;
    model.fieldFactors = sim.fieldFactors;
    model.messages = sim.messages;
    // The state's table is reused only when it was built for this LMAX; otherwise a table is built
    // only for LMAX 0 ... kMaxLmax, and outside that range gaunt stays null.
    if (sim.gaunt && sim.gaunt->Lmax() == sim.LMAX)
        model.gaunt = sim.gaunt;
    else if (sim.LMAX >= 0 && sim.LMAX <= constants::kMaxLmax)
        model.gaunt = CGauntTable::Make(sim.LMAX);

    // Maps each original atom to its clone, so an atom used by several slabs, or several times in
    // one slab, is cloned only once.
    std::map<const CAtom*, const CAtom*> clones;
    for (const CSlab& original : sim.slabs) {
        CSlab slab = original;
        for (int a = 0; a < slab.atoms.size(); ++a) {
            // operator[] inserts a null entry on first lookup, which marks the atom as not yet
            // cloned; assigning through the reference records the clone.
            const CAtom*& clone = clones[original.atoms[a]];
            if (clone == nullptr) {
                std::shared_ptr<const CAtom> owned(original.atoms[a]->Clone());
                // ORed over the distinct atoms only; duplicates share the clone and add nothing.
                model.callsFactorFunctions =
                    model.callsFactorFunctions || owned->UsesFactorFunctions();
                model.atoms.push_back(owned);
                // The raw pointer stays valid because model.atoms holds the owning shared_ptr,
                // which copies of the model share.
                clone = owned.get();
            }
            slab.atoms[a] = clone;
        }
        model.slabs.push_back(slab);
    }

    // Names first: a text may name any entry of the list.
    for (int n = 0; n < sim.layers.size(); ++n) {
        const CLayerSpec& spec = sim.layers[n];
        CModelLayer layer;
        layer.name = TextOf(sim.layerNames[n]);
        layer.kind = spec.kind;
        layer.thickness = spec.thickness;
        layer.roughness = spec.roughness;
        layer.slices = spec.slices;
        layer.faceRoughness = spec.faceRoughness;
        if (spec.kind == kLayerMaterial) {
            layer.layerThickness = spec.thickness;
            std::string error;
            // A formula that fails to parse throws through Fail, naming the layer.
            if (!MakeMaterial(TextOf(spec.formula), spec.density, &layer.material, &error))
                Fail("Error in material %s: %s\n", layer.name.c_str(), error.c_str());
        }
        model.layers.push_back(std::move(layer));
    }
    // No entries are added in this loop, so the reference into model.layers stays valid while
    // ParseModelText reads the same list.
    for (int n = 0; n < sim.layers.size(); ++n) {
        const CLayerSpec& spec = sim.layers[n];
        CModelLayer& layer = model.layers[n];
        layer.structure = ParseModelText(model, TextOf(spec.structure));
        // Only interfaces get a bottom text; other kinds keep a default CStructure.
        if (spec.kind == kLayerInterface)
            layer.bottomStructure = ParseModelText(model, TextOf(spec.bottomStructure));
    }
    model.film = ParseModelText(model, TextOf(sim.structure));
    model.substrateName = TextOf(sim.substrate);
    // The loop stops at the first layer with the name; with layers 2 and 5 both named alike,
    // substrate is 2. An unmatched name leaves -1 and keeps the name.
    if (!model.substrateName.empty())
        for (size_t n = 0; n < model.layers.size() && model.substrate < 0; ++n)
            if (model.layers[n].name == model.substrateName) model.substrate = static_cast<int>(n);
    return model;
}

CStructure ParseModelText(const CModel& model, const char* text) {
    CStructure s = ParseStructure(text, model.slabs.size());
    ResolveNames(s, [&model](const char* name) {
        // Linear search that returns the first entry of a name, and -1 for a name no layer has.
        for (size_t n = 0; n < model.layers.size(); ++n)
            if (model.layers[n].name == name) return static_cast<int>(n);
        return -1;
    });
    return s;
}

} // namespace tessarin
