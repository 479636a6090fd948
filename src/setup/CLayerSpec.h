// CLayerSpec: one entry of the named layer list (crystal, homogeneous layer
// or rough interface).  The names live in a parallel list of CSimulation.
#pragma once

#include "base/CVector.h"

enum LayerKind { kLayerCrystal = 0, kLayerHomogeneous = 1, kLayerInterface = 2 };

class CLayerSpec {
public:
    int kind = kLayerCrystal;
    CText structure;       // the structure text; for an interface the top ("cs_top")
    CText bottomStructure; // interface only ("cs_bottom")
    double thickness = 0.0; // interface only: graded region, Angstrom
    double roughness = 0.0; // interface only: width of the profile, Angstrom
    int slices = 0;         // interface only: slices of the graded region
};
