// The sample the scan tests share: a film of one element's material on a
// semi-infinite Si substrate (2.33 g/cm^3), Nevot-Croce roughness on both
// faces, frozen into a model (support/ScanSample.h).
#pragma once

#include "support/ScanSample.h"

struct CFilmOnSilicon : CScanSample {
    // element: the film's symbol and material name; density in g/cm^3,
    // thickness and roughness in Angstrom, energy in eV.
    CFilmOnSilicon(const char* element, double density, double thickness, double roughness,
                   double energy) {
        sim.light.SetEnergy(energy);
        AddMaterialLayer(sim, element, element, density, thickness, roughness);
        AddMaterialLayer(sim, "Si", "Si", 2.33, 0.0, roughness);
        AssignText(sim.structure, element);
        AssignText(sim.substrate, "Si");
        Freeze();
    }
};
