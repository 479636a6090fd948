// CLayerSpec: one entry of the named layer list (crystal, homogeneous layer,
// rough interface or material).  The names live in a parallel list of
// CSimulation.
//
// Homogeneous layers and materials are the homogeneous media of a film: the
// substrate is one of them, and each may carry a Nevot-Croce roughness on
// its front face (faceRoughness, engine/HomogeneousLayers.h).
#pragma once

#include "base/CVector.h"

namespace tessarin {

enum LayerKind {
    kLayerCrystal = 0,
    kLayerHomogeneous = 1,
    kLayerInterface = 2,
    kLayerMaterial = 3 // homogeneous, its medium from a formula and a mass density
};

// A homogeneous medium: a homogeneous layer or a material.
inline bool IsHomogeneousKind(int kind) {
    return kind == kLayerHomogeneous || kind == kLayerMaterial;
}

class CLayerSpec {
public:
    int kind = kLayerCrystal;
    CText structure;        // the structure text; for an interface the top ("cs_top")
    CText bottomStructure;  // interface only ("cs_bottom")
    double thickness = 0.0; // interface: graded region; material: layer; Angstrom
    double roughness = 0.0; // interface only: width of the profile, Angstrom
    int slices = 0;         // interface only: slices of the graded region
    CText formula;          // material only: the chemical formula as given
    double density = 0.0;   // material only: mass density, g/cm^3
    // Homogeneous layer and material: Nevot-Croce roughness (Angstrom) of the
    // front face against the medium before it; 0 is a sharp face.
    double faceRoughness = 0.0;
};

} // namespace tessarin
