// A material in the named layer list of a CSimulation, as
// vovu.slab.CreateMaterial and SetRoughness make it.
#pragma once

#include "setup/CSimulation.h"
#include "setup/LayerList.h"

using namespace tessarin;

// Adds the material `formula` of mass density (g/cm^3) and thickness
// (Angstrom; unused for a substrate), with the Nevot-Croce roughness of its
// front face (Angstrom), to the named layer list under `name`.
inline void AddMaterialLayer(CSimulation& sim, const char* name, const char* formula,
                             double density, double thickness, double roughness) {
    CLayerSpec spec;
    spec.kind = kLayerMaterial;
    spec.formula = MakeText(formula);
    spec.density = density;
    spec.thickness = thickness;
    spec.faceRoughness = roughness;
    AddOrReplaceLayer(sim, name, spec);
}
