/*
 * Edits the slab list and the named layer list of a CSimulation. New slabs get their thickness
 * split evenly about the reference plane. Layer names are looked up by exact length and bytes, and
 * an existing entry is overwritten in the same position.
 */
#include "setup/LayerList.h"

#include "setup/CSimulation.h"

#include <cstring>

namespace tessarin {

void AddSlabs(CSimulation& sim, int count, double d) {
    for (int n = 0; n < count; ++n) {
        CSlab slab;
        slab.thickness = d;
        // Each half is d/2, so for d = 4 both boundaries are 2 Angstrom from the reference plane,
        // 4 apart.
        slab.dL = {0.0, 0.0, d / 2.0};
        slab.dR = {0.0, 0.0, d / 2.0};
        sim.slabs.push_back(slab);
    }
}

void AddAtomToSlab(CSlab& slab, const CAtom* atom, const Vec3& position) {
    slab.atoms.push_back(atom);
    slab.positions.push_back(position);
}

void ClearSlabs(CSimulation& sim) {
    sim.slabs.clear();
}

int FindLayer(const CSimulation& sim, const char* name, size_t length) {
    for (int n = 0; n < sim.layerNames.size(); ++n) {
        const char* candidate = TextOf(sim.layerNames[n]);
        // The length is checked first, so a stored name that only begins with the requested
        // characters does not match.
        if (std::strlen(candidate) == length && std::memcmp(candidate, name, length) == 0) return n;
    }
    return -1;
}

int FindLayer(const CSimulation& sim, const char* name) {
    return FindLayer(sim, name, std::strlen(name));
}

int AddOrReplaceLayer(CSimulation& sim, const char* name, const CLayerSpec& entry) {
    int n = FindLayer(sim, name);
    if (n < 0) {
        sim.layerNames.push_back(MakeText(name));
        sim.layers.push_back(entry);
        return sim.layers.size() - 1;
    }
    // The roughness is read before the assignment below overwrites the entry.
    const double roughness = sim.layers[n].faceRoughness;
    const bool keepRoughness =
        IsHomogeneousKind(sim.layers[n].kind) && IsHomogeneousKind(entry.kind);
    sim.layerNames[n] = MakeText(name);
    sim.layers[n] = entry;
    if (keepRoughness) sim.layers[n].faceRoughness = roughness;
    return n;
}

} // namespace tessarin
