// The kernels of layer doubling against each other, interleaved so that the
// load of a shared machine falls on all of them alike:
//   BM_PairKernels/beams   one pairing of two pieces with 2 x beams
//                          matrices, every kernel once per iteration; the
//                          counters give microseconds per pairing and the
//                          ratio hand-written / library, which fixes
//                          kLibraryPairingThreshold.  Each timed block
//                          copies the stack back before every pairing, so
//                          the kernels all pay that copy (4 N^2 values).
// Every counter is a mean over the iterations of the run, in CPU time of
// the thread.
#include "base/LayerDoubling.h"
#include "engine/ScatterMatrix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

using namespace tessarin;

namespace {

// CPU time of the calling thread, seconds: on a loaded machine the time the
// thread waits for a core is not counted.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Transmissions near 0.9 on the diagonal, weak coupling and reflections.
CScatterMatrix Piece(int n, double seed) {
    CScatterMatrix p(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double x = std::sin(1.3 * i + 0.7 * j + seed), y = std::cos(0.4 * i - 1.1 * j + seed);
            p.Tf[i][j] = Complex((i == j ? 0.9 : 0.0) + 0.01 * x, 0.01 * y);
            p.Tb[i][j] = Complex((i == j ? 0.9 : 0.0) + 0.01 * y, 0.01 * x);
            p.Rf[i][j] = Complex(0.02 * y, 0.02 * x);
            p.Rb[i][j] = Complex(0.02 * x, -0.02 * y);
        }
    return p;
}

void BM_PairKernels(benchmark::State& state) {
    const int n = 2 * static_cast<int>(state.range(0));
    const CScatterMatrix stack = Piece(n, 0.0), piece = Piece(n, 1.0);
    CScatterMatrix a(stack);
    a.EnsureWork();
    std::vector<PairingKernel> kernels = {PairingKernel::kReference, PairingKernel::kHandWritten,
                                          PairingKernel::kLibrary};
    if (n == 2) kernels.push_back(PairingKernel::kClosedForm);
    std::vector<double> seconds(kernels.size(), 0.0);
    long iterations = 0;
    // Blocks of pairings long enough (some 10 microseconds) for the clock.
    const long block = std::max(1, 2048 / (n * n * n));
    for (auto _ : state) {
        for (size_t k = 0; k < kernels.size(); ++k) {
            const double start = ThreadSeconds();
            for (long r = 0; r < block; ++r) {
                a = stack; // copies the elements; no allocation
                DoubleLayers(kernels[k], &a.Tf, &a.Rb, &a.Rf, &a.Tb, piece.Tf, piece.Rb, piece.Rf,
                             piece.Tb, a.work, a.pivots.data(), a.column.data(), n);
                benchmark::DoNotOptimize(a.Tf[0][0]);
            }
            seconds[k] += ThreadSeconds() - start;
        }
        iterations += block;
    }
    const char* names[] = {"reference_us", "handwritten_us", "library_us", "closedform_us"};
    for (size_t k = 0; k < kernels.size(); ++k)
        state.counters[names[k]] = 1e6 * seconds[k] / iterations;
    state.counters["handwritten/library"] = seconds[1] / seconds[2];
    if (n == 2) state.counters["handwritten/closedform"] = seconds[1] / seconds[3];
}
BENCHMARK(BM_PairKernels)->DenseRange(1, 6)->Arg(13)->Arg(37);

} // namespace
