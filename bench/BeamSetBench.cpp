// Timing of the beam set: generation and sort of every beam inside a radius
// on the square lattice of 1 Angstrom (about r^2 / (4 pi) beams).
#include "setup/CReciprocalLattice.h"

#include <benchmark/benchmark.h>

using namespace tessarin;

namespace {

void BM_SetRadius(benchmark::State& state) {
    const double radius = static_cast<double>(state.range(0));
    CReciprocalLattice lattice;
    lattice.AddBeam(0, 0);
    for (auto _ : state) {
        lattice.SetRadius(radius);
        benchmark::DoNotOptimize(lattice.N);
    }
    state.SetItemsProcessed(state.iterations() * lattice.N);
}
BENCHMARK(BM_SetRadius)->Arg(100)->Arg(400)->Arg(800)->Arg(1500)->Unit(benchmark::kMillisecond);

} // namespace
