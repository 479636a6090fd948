// Representative workloads of vovu.Scatter, each benchmark iteration one
// complete calculation (build of the film and intensities), stepping the
// angle from one iteration to the next as a scan does:
//   BM_MultilayerScan/n      a homogeneous bilayer repeated n times
//   BM_CrystalBraggScan      a 200-slab crystal across its Bragg peak, LMAX 1, one beam
//   BM_ManyBeams             a 40-slab film with 13 beams at LMAX 2
//   BM_InteratomicSlab       one two-atom slab in the INTERATOMIC mode at LMAX 3
//   BM_InteratomicFiveBeams  the same with 5 beams ((0,0), (+-1,0), (0,+-1))
// and, per angle, the pairing of earlier versions (old) against today's
// choice for M.FULL (new), alternating block by block of angles in one run so
// that the load of a shared machine falls on both alike; timed in CPU time of
// the thread (counters: milliseconds per angle and the ratio old / new):
//   BM_PairingManyBeams      BM_ManyBeams (13 beams, LMAX 2, 20*(0,1))
//   BM_PairingSpecular       BM_MultilayerScan/10 (one beam)
// Each reports "allocs": heap allocations per calculation (the two result
// vectors included; the model is frozen once, before the loop).
#include "AllocationCounter.h"
#include "TwoAtomFilm.h"
#include "atoms/IsotropicAtoms.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "results/Calculation.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

using namespace tessarin;

namespace {

// Heap allocations per iteration since `start`.
void CountAllocations(benchmark::State& state, long start) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - start),
                                                  benchmark::Counter::kAvgIterations);
}

// Glancing angles `from` ... `to` degrees in `steps` steps, repeated.
double ScanTheta(long i, double from, double to, int steps) {
    return 90.0 - (from + (to - from) * static_cast<double>(i % steps) / steps);
}

struct Workload {
    CTwoAtomFilm film;
    CSimulation& sim = film.sim;
    CWorkspace ws;

    explicit Workload(int lmax) : film(lmax) {}
    // As vovu.Scatter in a scan: the model frozen once (the script function
    // keeps it while only the light changes), then one calculation in the
    // kept workspace.
    void Run(double thetaDeg) {
        sim.light.SetThetaPhi(thetaDeg, 0.0);
        if (!model) model = std::make_unique<CModel>(FreezeModel(sim));
        const CResult result = Calculate(*model, sim.light, ws);
        benchmark::DoNotOptimize(result.reflected[0]);
    }
    std::unique_ptr<CModel> model;
    // One calculation per iteration, at glancing angles from ... to degrees
    // in `steps` steps; the first, before the timing, makes the workspace's
    // first allocations.
    void Scan(benchmark::State& state, double from, double to, int steps) {
        long i = 0;
        Run(ScanTheta(i++, from, to, steps));
        const long start = AllocationCount();
        for (auto _ : state)
            Run(ScanTheta(i++, from, to, steps));
        CountAllocations(state, start);
    }
    void Layer(const char* name, const char* text) {
        CLayerSpec spec;
        spec.kind = kLayerHomogeneous;
        spec.structure = MakeText(text);
        AddOrReplaceLayer(sim, name, spec);
    }
};

void BM_MultilayerScan(benchmark::State& state) {
    Workload w(1);
    w.Layer("A", "10*(0)");
    w.Layer("B", "10*(1)");
    const std::string film = std::to_string(state.range(0)) + "*(A,B)";
    AssignText(w.sim.structure, film.c_str());
    w.Scan(state, 0.1, 3.0, 300);
}
BENCHMARK(BM_MultilayerScan)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CrystalBraggScan(benchmark::State& state) {
    Workload w(1);
    AssignText(w.sim.structure, "200*(0)");
    w.Scan(state, 14.5, 15.5, 200);
}
BENCHMARK(BM_CrystalBraggScan)->Unit(benchmark::kMicrosecond);

void BM_ManyBeams(benchmark::State& state) {
    Workload w(2);
    w.sim.lattice.SetRadius(4.2);
    state.counters["beams"] = w.sim.lattice.N;
    AssignText(w.sim.structure, "20*(0,1)");
    w.Scan(state, 10.0, 20.0, 50);
}
BENCHMARK(BM_ManyBeams)->Unit(benchmark::kMillisecond);

// One two-atom slab (the light atom moved into the heavy one's slab) in the
// INTERATOMIC mode at LMAX 3, with the (0,0) beam alone or the five beams
// (0,0), (+-1,0), (0,+-1).
void InteratomicSlab(benchmark::State& state, bool fiveBeams) {
    Workload w(3);
    w.sim.multipleScattering = kMsInteratomic;
    if (fiveBeams) {
        w.sim.lattice.AddBeam(1, 0);
        w.sim.lattice.AddBeam(-1, 0);
        w.sim.lattice.AddBeam(0, 1);
        w.sim.lattice.AddBeam(0, -1);
        state.counters["beams"] = w.sim.lattice.N;
    }
    AddAtomToSlab(w.sim.slabs[0], &w.film.light, Vec3{1.5, 1.5, 0.5});
    AssignText(w.sim.structure, "0");
    w.Scan(state, 10.0, 20.0, 50);
}

void BM_InteratomicSlab(benchmark::State& state) {
    InteratomicSlab(state, false);
}
BENCHMARK(BM_InteratomicSlab)->Unit(benchmark::kMillisecond);

void BM_InteratomicFiveBeams(benchmark::State& state) {
    InteratomicSlab(state, true);
}
BENCHMARK(BM_InteratomicFiveBeams)->Unit(benchmark::kMillisecond);

// CPU time of the calling thread, seconds: on a loaded machine the time the
// thread waits for a core is not counted.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Runs blocks of `block` scan angles with the old pairing and the same block
// with the new one, alternating which goes first.
void CompareOldAndNew(benchmark::State& state, Workload& w, double from, double to, int steps,
                      int block) {
    double seconds[2] = {0.0, 0.0}; // old, new
    long i = 0, angles = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + i) % 2;
            w.sim.matrixAccuracy = which == 0 ? kMatrixReference : kMatrixFull;
            // The model is kept between angles, so freeze it anew (untimed)
            // for the kernel of this block.
            w.model = std::make_unique<CModel>(FreezeModel(w.sim));
            const double start = ThreadSeconds();
            for (int k = 0; k < block; ++k)
                w.Run(ScanTheta(angles + k, from, to, steps));
            seconds[which] += ThreadSeconds() - start;
        }
        ++i;
        angles += block;
    }
    state.counters["old_ms"] = 1e3 * seconds[0] / angles;
    state.counters["new_ms"] = 1e3 * seconds[1] / angles;
    state.counters["old/new"] = seconds[0] / seconds[1];
}

void BM_PairingManyBeams(benchmark::State& state) {
    Workload w(2);
    w.sim.lattice.SetRadius(4.2);
    state.counters["beams"] = w.sim.lattice.N;
    AssignText(w.sim.structure, "20*(0,1)");
    CompareOldAndNew(state, w, 10.0, 20.0, 50, 1);
}
BENCHMARK(BM_PairingManyBeams)->Unit(benchmark::kMillisecond);

void BM_PairingSpecular(benchmark::State& state) {
    Workload w(1);
    w.Layer("A", "10*(0)");
    w.Layer("B", "10*(1)");
    AssignText(w.sim.structure, "10*(A,B)");
    CompareOldAndNew(state, w, 0.1, 3.0, 300, 50);
}
BENCHMARK(BM_PairingSpecular)->Unit(benchmark::kMicrosecond);

} // namespace

// (The program's main is BENCHMARK_MAIN in EngineBench.cpp.)
