// Reflectivity scans of samples described as reflectivity users do
// (vovu.scan.Reflectivity without the interpreter), each on a model frozen
// once.
//
//   BM_ReflectivityScan/rough/resolution
//     ten Fe/Si bilayers of materials on a Si substrate, each iteration one
//     whole scan of 381 q_z values on one thread;
//     rough 0: sharp faces; 1: Nevot-Croce roughness on every face;
//     resolution 0: none; 1: sigma_q = 0.001 1/Angstrom on the default nodes
//
// Ratios, each measured in one run with the two sides alternating block by
// block, so that the load of a shared machine falls on both alike:
//   BM_ScanVsFloor/N        a scan point against the floor: N sharp Fe/Si
//                           bilayers on Si, 1000 q_z, one thread, CPU time of
//                           the thread; the floor is the plain Parratt
//                           recursion of both polarizations (ParrattFloor.h)
//   BM_ResolutionVsPlain    600 q_z (0.005 to 0.4 1/Angstrom) of the rough
//                           sample, sigma_q = 0.001 on 17 nodes per point
//                           against no resolution, one thread
//   BM_UnpolarizedVsS       the same 600 q_z without resolution, unpolarized
//                           light against sigma light, one thread
//   BM_ScanThreads          the 1000-point scan of N = 10 on two threads
//                           against one, wall time (cpu_all: CPU time of the
//                           process for both sides)
#include "ParrattFloor.h"

#include "atoms/Materials.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Scans.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <string>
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

// n Fe/Si bilayers (20 and 29 Angstrom) on a Si wafer at 8048 eV, with
// Nevot-Croce roughness on every face when rough.
void Bilayers(CSimulation& sim, int n, bool rough) {
    sim.light.SetEnergy(8048.0);
    Material(sim, "Fe", "Fe", 7.87, 20.0, rough ? 3.0 : 0.0);
    Material(sim, "Si", "Si", 2.33, 29.0, rough ? 4.0 : 0.0);
    Material(sim, "Wafer", "Si", 2.33, 0.0, rough ? 2.0 : 0.0);
    const std::string film = std::to_string(n) + "*(Fe,Si)";
    AssignText(sim.structure, film.c_str());
    AssignText(sim.substrate, "Wafer");
}

std::vector<double> Range(double from, double to, int n) {
    std::vector<double> q(n);
    for (int i = 0; i < n; ++i)
        q[i] = from + (to - from) * i / (n - 1);
    return q;
}

// A scan of one model on a pool of its own.
struct Scan {
    CSimulation sim;
    CModel model;
    CInstrument instrument;
    std::vector<double> q, out;
    CThreadPool pool;
    CWorkspaceSet spaces;

    Scan(int bilayers, bool rough, std::vector<double> qz, int threads = 1)
        : q(std::move(qz)), out(q.size()), pool(threads) {
        Bilayers(sim, bilayers, rough);
        model = FreezeModel(sim);
    }
    void Run() {
        ReflectivityCurve(model, sim.light, instrument, q.data(), static_cast<int>(q.size()), pool,
                          spaces, out.data());
        benchmark::DoNotOptimize(out[q.size() / 2]);
    }
};

void BM_ReflectivityScan(benchmark::State& state) {
    Scan scan(10, state.range(0) != 0, Range(0.02, 0.4, 381));
    scan.instrument.resolution.absolute = state.range(1) != 0 ? 0.001 : 0.0;
    for (auto _ : state)
        scan.Run();
}
BENCHMARK(BM_ReflectivityScan)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// CPU time of the calling thread, seconds: on a loaded machine the time the
// thread waits for a core is not counted.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of every thread of the process, seconds.
double ProcessSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Times sides[0] and sides[1] alternately (which goes first alternates too)
// with `clock`; counters <name>_us per call of each side and the ratio
// names[0]/names[1].
void Compare(benchmark::State& state, const char* const names[2],
             const std::function<void()> sides[2], double (*clock)(), double perCall = 1.0) {
    double seconds[2] = {0.0, 0.0};
    double cpu[2] = {0.0, 0.0};
    long i = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + i) % 2;
            const double start = clock(), cpuStart = ProcessSeconds();
            sides[which]();
            seconds[which] += clock() - start;
            cpu[which] += ProcessSeconds() - cpuStart;
        }
        ++i;
    }
    for (int s = 0; s < 2; ++s) {
        state.counters[std::string(names[s]) + "_us"] = 1e6 * seconds[s] / i / perCall;
        if (clock == WallSeconds)
            state.counters[std::string(names[s]) + "_cpu_all_us"] = 1e6 * cpu[s] / i / perCall;
    }
    state.counters[std::string(names[0]) + "/" + names[1]] = seconds[0] / seconds[1];
}

void BM_ScanVsFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scan scan(n, false, Range(0.005, 0.5, 1000));
    // The floor on the media of the model at the scan's energy.
    std::vector<Complex> eps = {Complex(1.0)};
    std::vector<double> d = {0.0};
    const double energy = 8048.0;
    auto medium = [&](const char* name) {
        const CModelLayer& layer = scan.model.layers[FindLayer(scan.sim, name)];
        COpticalConstants optics;
        std::string error;
        MaterialOpticalConstants(layer.material, energy, &optics, &error);
        eps.push_back(optics.epsilon);
        d.push_back(layer.layerThickness);
    };
    for (int j = 0; j < n; ++j) {
        medium("Fe");
        medium("Si");
    }
    medium("Wafer");
    bench::CParrattFloor floor(eps, d);
    const double k0 = scan.sim.light.k0;
    std::vector<double> out(2 * scan.q.size());
    const std::function<void()> sides[2] = {
        [&] { scan.Run(); },
        [&] {
            for (size_t i = 0; i < scan.q.size(); ++i) {
                const double s = scan.q[i] / (2 * k0);
                floor.Reflectivity(k0, s, std::sqrt(1 - s * s), &out[2 * i], &out[2 * i + 1]);
            }
            benchmark::DoNotOptimize(out[500]);
        }};
    const char* const names[2] = {"scan", "floor"};
    Compare(state, names, sides, ThreadSeconds, static_cast<double>(scan.q.size()));
}
BENCHMARK(BM_ScanVsFloor)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ResolutionVsPlain(benchmark::State& state) {
    Scan plain(10, true, Range(0.005, 0.4, 600)), resolved(10, true, Range(0.005, 0.4, 600));
    resolved.instrument.resolution.absolute = 0.001;
    resolved.instrument.resolution.points = 17;
    resolved.instrument.resolution.adaptive = false; // resolution_points = 17
    const std::function<void()> sides[2] = {[&] { resolved.Run(); }, [&] { plain.Run(); }};
    const char* const names[2] = {"resolution", "plain"};
    Compare(state, names, sides, ThreadSeconds, 600.0);
}
BENCHMARK(BM_ResolutionVsPlain)->Unit(benchmark::kMillisecond);

void BM_UnpolarizedVsS(benchmark::State& state) {
    Scan sigma(10, true, Range(0.005, 0.4, 600)), mixed(10, true, Range(0.005, 0.4, 600));
    mixed.instrument.mixedPolarization = true;
    const std::function<void()> sides[2] = {[&] { mixed.Run(); }, [&] { sigma.Run(); }};
    const char* const names[2] = {"unpolarized", "S"};
    Compare(state, names, sides, ThreadSeconds, 600.0);
}
BENCHMARK(BM_UnpolarizedVsS)->Unit(benchmark::kMillisecond);

void BM_ScanThreads(benchmark::State& state) {
    Scan one(10, false, Range(0.005, 0.5, 1000), 1), two(10, false, Range(0.005, 0.5, 1000), 2);
    const std::function<void()> sides[2] = {[&] { one.Run(); }, [&] { two.Run(); }};
    const char* const names[2] = {"one", "two"};
    Compare(state, names, sides, WallSeconds, 1000.0);
}
BENCHMARK(BM_ScanThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
