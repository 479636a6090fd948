// The queue on threads and the work shared between slabs:
//   BM_Queue13Beams/threads   a 200-job queue (an angle scan) of the 40-slab,
//                             13-beam, LMAX 2 film of BM_ManyBeams, run as
//                             vovu.queue.Run does, on 1 or 2 threads (wall
//                             time; compare the two on an idle machine;
//                             cpu_all_ms: CPU time of all threads per run)
//   BM_InteratomicSlabs/slabs/shared
//                             slab matrices of a two-atom slab, LMAX 3, 5 beams,
//                             MS.INTERATOMIC, for `slabs` slab occurrences of one
//                             light: shared = 1 shares the waves and lattice sums
//                             as the builder does, shared = 0 computes them for
//                             every slab (the earlier way)
#include "AllocationCounter.h"
#include "TwoAtomFilm.h"
#include "atoms/IsotropicAtoms.h"
#include "engine/GauntTable.h"
#include "engine/Model.h"
#include "engine/ScatterMatrix.h"
#include "engine/SlabScattering.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Queue.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

using namespace tessarin;

namespace {

void BM_Queue13Beams(benchmark::State& state) {
    CTwoAtomFilm film(2, 4.2);
    CSimulation& sim = film.sim;
    AssignText(sim.structure, "20*(0,1)");
    state.counters["beams"] = sim.lattice.N;
    CQueue queue;
    for (int j = 0; j < 200; ++j) {
        CQueueJob job;
        job.light = sim.light;
        job.light.SetThetaPhi(90.0 - (10.0 + 0.05 * j), 0.0);
        queue.push_back(job);
    }
    CThreadPool pool(static_cast<int>(state.range(0)));
    CWorkspaceSet spaces;
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        const CModel model = FreezeModel(sim);
        benchmark::DoNotOptimize(RunQueue(model, queue, pool, spaces));
    }
    // CPU time of every thread of the process per run: equal for 1 and 2
    // threads when the pool adds no work, whatever the machine's load.
    state.counters["cpu_all_ms"] =
        benchmark::Counter(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC,
                           benchmark::Counter::kAvgIterations);
    state.counters["jobs/s"] = benchmark::Counter(200.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Queue13Beams)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_InteratomicSlabs(benchmark::State& state) {
    const int slabs = static_cast<int>(state.range(0));
    const bool share = state.range(1) != 0;
    const int lmax = 3;
    CReciprocalLattice lattice;
    lattice.SetLattice({3.0, 0.0}, {0.0, 3.0}, 3.0);
    lattice.AddBeam(1, 0);
    lattice.AddBeam(-1, 0);
    lattice.AddBeam(0, 1);
    lattice.AddBeam(0, -1);
    state.counters["beams"] = lattice.N;
    const auto gaunt = CGauntTable::Make(lmax);
    CScatteringFactorAtom heavy{Complex(26.0, -3.5)};
    CScatteringFactorAtom light{Complex(8.0, -0.1)};
    CSlab slab;
    AddAtomToSlab(slab, &heavy, Vec3{0.0, 0.0, 0.0});
    AddAtomToSlab(slab, &light, Vec3{1.5, 1.5, 0.5});
    CScatterMatrix target(2 * lattice.N);
    CSlabShared shared;
    const double K = 4.05;
    long i = 0;
    for (auto _ : state) {
        // A new angle for every calculation, as in a scan.
        const double theta = 0.2 + 0.3 * static_cast<double>(i++ % 50) / 50.0;
        const double k[3] = {K * std::sin(theta), 0.0, K * std::cos(theta)};
        for (int s = 0; s < slabs; ++s)
            ComputeSlabInteratomic(lmax, slab, Complex(K), k, lattice, gaunt->Data(), true, &target,
                                   share ? &shared : nullptr);
        benchmark::DoNotOptimize(target.Rf[0][0]);
    }
}
BENCHMARK(BM_InteratomicSlabs)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
