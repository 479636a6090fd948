// Timing of the engine's inner operations: full-mode pairing, repetition by
// doubling and the lattice sums of one sublattice.
#include "base/Constants.h"
#include "base/LinearAlgebraLibrary.h"
#include "engine/BeamWaveVectors.h"
#include "engine/LatticeSums.h"
#include "engine/ScatterMatrix.h"
#include "engine/WaveFunctions.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace tessarin;

namespace {

// Beam wave vectors for nbeams beams whose reciprocal vectors fill a grid five wide, e.g. b = 7
// gives (1.4, 0.9); the in-plane k of (0.5, 0.2) has square 0.29, so |k| is exactly k0 = 3.
BeamWaveVectors Beams(int nbeams) {
    const double k0 = 3.0;
    const double k[3] = {0.5, 0.2, std::sqrt(k0 * k0 - 0.29)};
    std::vector<Complex> g(nbeams);
    for (int b = 0; b < nbeams; ++b)
        g[b] = Complex(0.7 * (b % 5), 0.9 * (b / 5));
    BeamWaveVectors beams;
    ComputeBeamWaveVectors(k, k0, g.data(), nbeams, &beams);
    return beams;
}

// An n by n scattering matrix (callers pass 2 x beams) with transmissions near 0.9 on the diagonal
// and reflections near 0.02; the forward and backward parts are set equal.
CScatterMatrix Piece(int n) {
    CScatterMatrix p(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double x = std::sin(1.3 * i + 0.7 * j), y = std::cos(0.4 * i - 1.1 * j);
            p.Tf[i][j] = p.Tb[i][j] = Complex((i == j ? 0.9 : 0.0) + 0.01 * x, 0.01 * y);
            p.Rf[i][j] = p.Rb[i][j] = Complex(0.02 * y, 0.02 * x);
        }
    return p;
}

void BM_PairFull(benchmark::State& state) {
    int nbeams = static_cast<int>(state.range(0));
    BeamWaveVectors beams = Beams(nbeams);
    CScatterMatrix stack = Piece(2 * nbeams), piece = Piece(2 * nbeams);
    for (auto _ : state) {
        // PAIR changes its first argument in place, so each iteration pairs a fresh copy of the
        // same stack; the copy is inside the timing.
        CScatterMatrix a(stack);
        PAIR(&a, piece, beams);
        benchmark::DoNotOptimize(a.Tf[0][0]);
    }
}
BENCHMARK(BM_PairFull)->Arg(5)->Arg(20)->Arg(50);

void BM_Repeat(benchmark::State& state) {
    BeamWaveVectors beams = Beams(20);
    CScatterMatrix piece = Piece(40);
    for (auto _ : state) {
        // Repeat also works in place, so every iteration starts from a copy of the same piece,
        // with range(0) as the repetition count.
        CScatterMatrix p(piece);
        Repeat(&p, static_cast<int>(state.range(0)), beams);
        benchmark::DoNotOptimize(p.Tf[0][0]);
    }
}
BENCHMARK(BM_Repeat)->Arg(10)->Arg(300);

void BM_XMAT(benchmark::State& state) {
    int lmax = static_cast<int>(state.range(0));
    std::vector<double> elm(constants::kElmTableSize);
    FillElmTable(elm.data(), lmax);
    // Both output matrices are allocated once, before the loop, and freed after it, so only XMAT
    // itself is timed.
    ComplexMatrix odd = AllocComplexMatrix(28, 28), even = AllocComplexMatrix(36, 36);
    for (auto _ : state)
        XMAT(odd, even, lmax, Complex(4.0, 0.01), Vec2{0.5, 0.2}, Vec2{4.0, 0.0},
             Vec2{2.0, 3.4641016151377544}, elm.data(), {});
    FreeComplexMatrix(odd);
    FreeComplexMatrix(even);
}
BENCHMARK(BM_XMAT)->Arg(3)->Arg(7);

// The lattice sums of a square cell of side range(0) Angstrom at
// range(1) eV, LMAX range(2): the reciprocal sum runs out to about twice the
// wave number, so its cost grows with (cell x energy)^2.
void BM_XMATLargeCell(benchmark::State& state) {
    const double a = static_cast<double>(state.range(0));
    // The wave number from the energy in eV through wavelength = 12398.326 / E Angstrom, e.g. 7000
    // eV gives about 1.771 Angstrom and k0 about 3.55 per Angstrom.
    const double k0 = 2.0 * constants::kPi * static_cast<double>(state.range(1)) / 12398.326;
    const int lmax = static_cast<int>(state.range(2));
    std::vector<double> elm(constants::kElmTableSize);
    FillElmTable(elm.data(), lmax);
    ComplexMatrix odd = AllocComplexMatrix(28, 28), even = AllocComplexMatrix(36, 36);
    for (auto _ : state)
        XMAT(odd, even, lmax, Complex(k0), Vec2{0.3 * k0, 0.1 * k0}, Vec2{a, 0.0}, Vec2{0.0, a},
             elm.data(), {});
    FreeComplexMatrix(odd);
    FreeComplexMatrix(even);
}
BENCHMARK(BM_XMATLargeCell)
    ->Args({5, 7000, 1})
    ->Args({40, 7000, 1})
    ->Args({80, 20000, 1})
    ->Args({80, 20000, 7})
    ->Unit(benchmark::kMillisecond);

} // namespace

// The benchmarks' main: OpenBLAS on one thread, as in the program.
int main(int argc, char** argv) {
    // Set before any benchmark runs, so every timing uses a single library thread.
    tessarin::UseOneLibraryThread();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; any argument left over ends the program
    // with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
