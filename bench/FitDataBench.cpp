// Timing of the fitting helpers around a model: reading a measured data file
// (per data line), and the bookkeeping of differential evolution per
// evaluation with an objective that costs nothing (what a fit pays beyond
// its model calculations).
#include "data/TextData.h"
#include "fit/DifferentialEvolution.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace tessarin;

namespace {

void BM_ParseDataText(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::string text = "# q R dR\nq R dR\n";
    char line[96];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(line, sizeof line, "%.6f %.6e %.3e\n", 0.005 + 1e-4 * i, 1.0 / (1.0 + i),
                      0.01 / (1.0 + i));
        text += line;
    }
    CRawScan data;
    std::string error;
    for (auto _ : state) {
        if (!ParseDataText(text.data(), text.size(), "bench.dat", CDataColumns(), &data, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(data.y.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ParseDataText)->Arg(1000)->Arg(100000);

void BM_DifferentialEvolutionOverhead(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    CDeSettings settings;
    settings.generations = 100;
    settings.tolerance = 0.0;
    const std::vector<double> lower(m, -1.0), upper(m, 1.0);
    long evaluations = 0;
    for (auto _ : state) {
        const CDeResult result = MinimiseDifferentialEvolution(
            [](const std::vector<double>& x) { return x[0] * x[0]; }, lower, upper, {}, settings);
        evaluations += result.evaluations;
    }
    state.SetItemsProcessed(evaluations);
}
BENCHMARK(BM_DifferentialEvolutionOverhead)->Arg(2)->Arg(10);

} // namespace
