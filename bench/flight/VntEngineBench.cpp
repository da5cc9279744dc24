// One physics sub-step of the propeller and of the demo towplane's engine: the five blade
// elements with up to ten induction iterations each, and the whole piston-engine step
// around them. Time is per sub-step; the speed moves a little each step so that the
// iteration never settles into a single pass.
#include "flight/VntAircraftMass.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntPropeller.h"
#include "tests/flight/FlightTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

static void PropellerSolve(benchmark::State& state)
{
    VntPropeller propeller;
    propeller.build(5, 1.5708, 1.93, 0.18, 0.006, 2);
    double speed = 20.0; // m/s
    for (auto _ : state) {
        propeller.solve(speed, 250.0, 1.2255, 0.0);
        benchmark::DoNotOptimize(propeller.thrust);
        speed = speed > 40.0 ? 20.0 : speed + 0.1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PropellerSolve);

static void CombustionEngineStep(benchmark::State& state)
{
    FakeAircraft aircraft;
    VntAircraftMass mass;
    mass.fuelMass = 100.0;
    aircraft.massModel = &mass;
    aircraft.ownControls.throttle = 1.0;
    VntCombustionEngine engine;
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr); // the reader's trace lines
    const bool loaded = engine.initialize(std::string(VT_BENCH_SOURCE_DIR) + "/data/aircraft/vt-tug/engine.dat", &aircraft);
    if (!quiet || !loaded) {
        state.SkipWithError("demo towplane engine not readable");
        return;
    }
    engine.engineSpeed = 250.0; // rad/s, running
    double speed = 25.0;
    for (auto _ : state) {
        aircraft.bodyVelocity = {speed, 0.0, 0.0};
        engine.compute(0.02, &aircraft, nullptr);
        benchmark::DoNotOptimize(engine.force);
        speed = speed > 40.0 ? 25.0 : speed + 0.05;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CombustionEngineStep);
