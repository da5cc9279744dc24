// One physics sub-step of the demo glider (VntAircraft::update) in a straight glide over
// flat ground: time per sub-step, and the heap allocations per sub-step (a new track fix
// every 2 s may grow its list; nothing else allocates). Target: 40 us, so that 50 aircraft
// at 50 Hz take a tenth of a core.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/support/CountedAllocations.h"
#include "engine/GngScene.h"
#include "tests/flight/FlightTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

static void AircraftUpdateGlide(benchmark::State& state)
{
    Btk::dataDir = std::string(VT_BENCH_BINARY_DIR) + "/data";
    BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr); // the readers' trace lines
    GngScene scene;
    FlatTerrain ground(0.0);
    VntFlightContext flight;
    flight.scene = &scene;
    flight.terrain = &ground;
    VntAircraft glider("vt-trainer");
    if (!quiet || !glider.initialize(&scene, Btk::dataDir + "/aircraft/vt-trainer", "aircraft.cfg", &flight)) {
        state.SkipWithError("demo glider not loadable");
        return;
    }
    auto place = [&glider, &ground]() {
        glider.reset();
        glider.setPosition(46.0, 8.0, 5000.0);
        glider.setAttitude(0.0, -0.04, 0.0);
        glider.setAirspeed(26.0);
        glider.getTerrainElevation(&ground);
    };
    place();
    long steps = 0;
    const long before = bench::allocations.load();
    for (auto _ : state) {
        glider.update(0.02, &flight);
        benchmark::DoNotOptimize(glider.altitude);
        if (++steps % 100000 == 0)
            place(); // some 1600 m lower: start again
    }
    state.counters["allocs/step"] = double(bench::allocations.load() - before) / double(steps);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AircraftUpdateGlide)->Unit(benchmark::kMicrosecond);
