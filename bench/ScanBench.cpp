// Reflectivity scans of a sample described as reflectivity users do
// (vovu.scan.Reflectivity without the interpreter): ten Fe/Si bilayers of
// materials on a Si substrate, each benchmark iteration one whole scan of
// 381 q_z values on a model frozen once:
//   BM_ReflectivityScan/rough/resolution
//     rough 0: sharp faces; 1: Nevot-Croce roughness on every face
//     resolution 0: none; 1: sigma_q = 0.001 1/Angstrom on the default nodes per q_z
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Scans.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace tessarin;

namespace {

void Material(CSimulation& sim, const char* name, const char* formula, double density,
              double thickness, double sigma) {
    CLayerSpec spec;
    spec.kind = kLayerMaterial;
    spec.formula = MakeText(formula);
    spec.density = density;
    spec.thickness = thickness;
    spec.faceRoughness = sigma;
    AddOrReplaceLayer(sim, name, spec);
}

void BM_ReflectivityScan(benchmark::State& state) {
    const bool rough = state.range(0) != 0;
    CSimulation sim;
    sim.light.SetEnergy(8048.0);
    Material(sim, "Fe", "Fe", 7.87, 20.0, rough ? 3.0 : 0.0);
    Material(sim, "Si", "Si", 2.33, 29.0, rough ? 4.0 : 0.0);
    Material(sim, "Wafer", "Si", 2.33, 0.0, rough ? 2.0 : 0.0);
    AssignText(sim.structure, "10*(Fe,Si)");
    AssignText(sim.substrate, "Wafer");
    CInstrument instrument;
    instrument.resolution.absolute = state.range(1) != 0 ? 0.001 : 0.0;
    std::vector<double> q, out(381);
    for (int i = 0; i < 381; ++i)
        q.push_back(0.02 + 0.001 * i);
    const CModel model = FreezeModel(sim);
    CThreadPool pool(1); // CPU time of one thread
    CWorkspaceSet spaces;
    for (auto _ : state) {
        ReflectivityCurve(model, sim.light, instrument, q.data(), static_cast<int>(q.size()), pool,
                          spaces, out.data());
        benchmark::DoNotOptimize(out[100]);
    }
}
BENCHMARK(BM_ReflectivityScan)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
