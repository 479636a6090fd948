// The queue on MPI ranks:
//   BM_QueueOnRanks   a 400-job queue (an angle scan) of the 40-slab,
//                     13-beam, LMAX 2 film of BM_Queue13Beams on one thread
//                     per rank, run as vovu.queue.Run does on every rank.
//                     Start it under the launcher with 1 and with 2 ranks
//                     and compare the wall times:
//                       TESSARIN_THREADS=1 mpirun -n 1 build/tessarin_bench \
//                           --benchmark_filter=QueueOnRanks
//                       TESSARIN_THREADS=1 mpirun -n 2 build/tessarin_bench \
//                           --benchmark_filter=QueueOnRanks
//                     Only rank 0 prints.  Per job: transfer_us, the wall
//                     time of moving the results between the ranks, and
//                     wait_us, the time rank 0 waited for the slowest rank
//                     to finish its block (load imbalance, or another
//                     program on the cores).  Without a launcher
//                     it runs as one process.  The iteration count is fixed,
//                     so that every rank runs the same number of queues.
#include "TwoAtomFilm.h"
#include "atoms/IsotropicAtoms.h"
#include "engine/Model.h"
#include "engine/Workspace.h"
#include "parallel/ThreadPool.h"
#include "results/Queue.h"
#include "script/Mpi.h"
#include "setup/CSimulation.h"
#include "setup/LayerList.h"

#include <benchmark/benchmark.h>

using namespace tessarin;
using namespace tessarin::lua;

namespace {

void BM_QueueOnRanks(benchmark::State& state) {
    int argc = 0;
    char** argv = nullptr;
    StartMpi(&argc, &argv);
    CTwoAtomFilm film(2, 4.2);
    CSimulation& sim = film.sim;
    AssignText(sim.structure, "20*(0,1)");
    const int jobs = 400;
    CQueue queue;
    for (int j = 0; j < jobs; ++j) {
        CQueueJob job;
        job.light = sim.light;
        job.light.SetThetaPhi(90.0 - (10.0 + 0.025 * j), 0.0);
        queue.push_back(job);
    }
    CThreadPool pool(ResolveThreadCount(0));
    CWorkspaceSet spaces;
    const double waitBefore = MpiWaitSeconds();
    const double transferBefore = MpiTransferSeconds();
    for (auto _ : state) {
        const CModel model = FreezeModel(sim);
        benchmark::DoNotOptimize(RunQueue(model, queue, pool, spaces, {}, MpiRanks()));
    }
    state.counters["beams"] = sim.lattice.N;
    state.counters["ranks"] = MpiSize();
    state.counters["threads"] = pool.Threads();
    const double perJob = 1e6 / (static_cast<double>(state.iterations()) * jobs);
    state.counters["transfer_us"] = perJob * (MpiTransferSeconds() - transferBefore);
    state.counters["wait_us"] = perJob * (MpiWaitSeconds() - waitBefore);
}
BENCHMARK(BM_QueueOnRanks)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
