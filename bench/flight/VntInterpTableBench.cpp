// VntInterpTable lookups on the 1601-point density-ratio table of the standard
// atmosphere: with a warm cache (a climbing aircraft, a few metres per lookup) and at
// random altitudes across the table (the cached segment is no help). Time is per lookup.
#include "base/VntStdAtmosphere.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

static void InterpTableLookupWarmCache(benchmark::State& state)
{
    VntStdAtmosphere atmosphere;
    VntInterpTable& table = atmosphere.densityRatioSqrt;
    double altitude = 0.0, step = 3.7; // m per lookup
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.lookup(altitude));
        altitude += step;
        if (altitude > 12000.0 || altitude < 0.0)
            step = -step;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InterpTableLookupWarmCache);

static void InterpTableLookupRandomKeys(benchmark::State& state)
{
    VntStdAtmosphere atmosphere;
    VntInterpTable& table = atmosphere.densityRatioSqrt;
    std::mt19937 generator(12345);
    std::uniform_real_distribution<double> altitudes(-500.0, 799500.0);
    std::vector<double> keys(4096);
    for (double& key : keys)
        key = altitudes(generator);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.lookup(keys[i]));
        i = (i + 1) & (keys.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InterpTableLookupRandomKeys);

static void InterpTableLookupRandomKeysSmallTable(benchmark::State& state)
{
    VntStdAtmosphere atmosphere;
    VntInterpTable& table = atmosphere.density; // 35 points
    std::mt19937 generator(12345);
    std::uniform_real_distribution<double> altitudes(-500.0, 90000.0);
    std::vector<double> keys(4096);
    for (double& key : keys)
        key = altitudes(generator);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.lookup(keys[i]));
        i = (i + 1) & (keys.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InterpTableLookupRandomKeysSmallTable);
