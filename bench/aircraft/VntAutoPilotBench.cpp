// The pilots over the demo glider in a glide over flat ground: one autopilot update with the
// heading, roll, speed and rudder holds on; one soaring-pilot update (no atmosphere here, so
// its thermal search finds nothing); and 50 AI gliders under the autopilot flying 60 s,
// reported as a real-time factor (target: at least 5).
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntSoaringPilot.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngScene.h"
#include "tests/flight/FlightTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Bench
{
    Bench()
    {
        Btk::dataDir = std::string(VT_BENCH_BINARY_DIR) + "/data";
        BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
        quiet = std::freopen("/dev/null", "w", stderr) != nullptr; // the readers' trace lines
        flight.scene = &scene;
        flight.terrain = &ground;
    }
    std::unique_ptr<VntAircraft> glider(int index)
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        if (!quiet || !aircraft->initialize(&scene, Btk::dataDir + "/aircraft/vt-trainer", "aircraft.cfg", &flight))
            return nullptr;
        aircraft->reset();
        aircraft->setPosition(46.0 + 0.01 * index, 8.0, 2000.0);
        aircraft->setAttitude(0.0, -0.04, 0.0);
        aircraft->setAirspeed(26.0);
        aircraft->getTerrainElevation(&ground);
        return aircraft;
    }
    static void engage(VntAutoPilot& pilot, double heading)
    {
        pilot.targetHeading = heading;
        pilot.headingByRoll = pilot.rollHold = pilot.rollHoldEngage = pilot.rudderCoordination = true;
        pilot.targetSpeed = 26.0;
        pilot.speedLimiter.reset(26.0);
        pilot.speedByPitch = pilot.speedByPitchEngage = pilot.pitchHold = pilot.pitchHoldEngage = true;
    }
    bool quiet = false;
    GngScene scene;
    FlatTerrain ground{0.0};
    VntFlightContext flight;
};

void AutoPilotUpdate(benchmark::State& state)
{
    Bench bench;
    auto aircraft = bench.glider(0);
    if (!aircraft) {
        state.SkipWithError("demo glider not loadable");
        return;
    }
    VntAutoPilot pilot;
    Bench::engage(pilot, 90.0);
    for (auto _ : state) {
        pilot.update(0.02, aircraft.get(), &bench.flight);
        benchmark::DoNotOptimize(aircraft->controls->aileron);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AutoPilotUpdate)->Unit(benchmark::kNanosecond);

void SoaringPilotUpdate(benchmark::State& state)
{
    Bench bench;
    auto aircraft = bench.glider(0);
    if (!aircraft) {
        state.SkipWithError("demo glider not loadable");
        return;
    }
    VntSoaringPilot pilot;
    pilot.addWaypoint(46.2, 8.0, "Goal", 0.0);
    pilot.initial = false;
    for (auto _ : state) {
        pilot.searchRequest = true; // a search every update
        pilot.update(0.02, aircraft.get(), &bench.flight);
        benchmark::DoNotOptimize(aircraft->controls->aileron);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SoaringPilotUpdate)->Unit(benchmark::kNanosecond);

void FiftyGlidersSixtySeconds(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<VntAircraft>> gliders;
        for (int i = 0; i < 50; ++i) {
            gliders.push_back(bench.glider(i));
            if (!gliders.back()) {
                state.SkipWithError("demo glider not loadable");
                return;
            }
            auto* pilot = new VntAutoPilot;
            Bench::engage(*pilot, 10.0 * i);
            gliders.back()->pilot = pilot;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < 3000; ++step)
            for (auto& glider : gliders)
                glider->update(0.02, &bench.flight);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["realtime_factor"] = 60.0 / seconds;
        state.PauseTiming();
        gliders.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(FiftyGlidersSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
