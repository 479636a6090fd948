// The sample the scan tests share: a film of one element's material on a
// semi-infinite Si substrate (2.33 g/cm^3), Nevot-Croce roughness on both
// faces, frozen into a model, with a workspace for single calculations on
// this thread and a pool of two threads (and their workspaces) for curves.
#pragma once

#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

struct CFilmOnSilicon {
    CSimulation sim;
    CModel model; // frozen from sim
    CWorkspace ws;
    CThreadPool pool{2};
    CWorkspaceSet spaces;

    // element: the film's symbol and material name; density in g/cm^3,
    // thickness and roughness in Angstrom, energy in eV.
    CFilmOnSilicon(const char* element, double density, double thickness, double roughness,
                   double energy) {
        sim.light.SetEnergy(energy);
        const struct {
            const char* name;
            double density, thickness;
        } layers[] = {{element, density, thickness}, {"Si", 2.33, 0.0}};
        for (const auto& m : layers) {
            CLayerSpec spec;
            spec.kind = kLayerMaterial;
            spec.formula = MakeText(m.name);
            spec.density = m.density;
            spec.thickness = m.thickness;
            spec.faceRoughness = roughness;
            AddOrReplaceLayer(sim, m.name, spec);
        }
        AssignText(sim.structure, element);
        AssignText(sim.substrate, "Si");
        model = FreezeModel(sim);
    }
    CFilmOnSilicon(const CFilmOnSilicon&) = delete;
    CFilmOnSilicon& operator=(const CFilmOnSilicon&) = delete;
};
