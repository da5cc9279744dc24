// The pilots over the demo glider above flat ground the size of the demo scenery, with 1000
// thermals in the air: one autopilot update with the heading, roll, speed and rudder holds
// on; one soaring-pilot update with a thermal search among the 1000 every time; and 50 AI
// gliders, each with its soaring pilot and a task up the area, flying 60 s as the flight
// screen steps them (weather once per frame, the aircraft in 0.02 s sub-steps) after two
// untimed minutes that bring them to their first thermals, reported as a real-time factor
// (target: at least 5).
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntSoaringPilot.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "base/BtkSimContext.h"
#include "base/VntTerrainSurface.h"
#include "engine/GngScene.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "weather/VntAtmosphere.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double south = 47.0, west = 10.0, north = 47.288, east = 10.4224;

class FlatArea : public VntTerrainSurface
{
public:
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        if (!bounds().contains(latitude, longitude))
            return false;
        query.elevation = 600.0;
        query.level = 0;
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override { query.normalStale = false; }
    VntTerrainBounds bounds() const override { return {south, west, north, east}; }
};

class BenchClock : public BtkNullSimContext
{
public:
    double simulationTimeMs() const override { return clockMs; }
    double clockMs = 12.0 * 3600000.0;
};

struct Bench
{
    Bench()
    {
        Btk::dataDir = std::string(VT_BENCH_BINARY_DIR) + "/data";
        BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
        quiet = std::freopen("/dev/null", "w", stderr) != nullptr; // the readers' and pilots' lines
        BtkSimContext::install(&clock);
        atmosphere = new VntAtmosphere(&ground);
        VntSituation situation;
        situation.max_num_thermals = 0; // only the thermals placed here
        situation.thermal_ceiling = 2500.0;
        situation.cumulus_base = 2200.0;
        atmosphere->initialize(situation, &ground);
        Btk::srand(2024);
        std::mt19937 generator(77);
        std::uniform_real_distribution<double> lat(south, north), lon(west, east), u(0.0, 1.0);
        for (int i = 0; i < 1000; ++i)
            atmosphere->addThermal(lat(generator), lon(generator), 605.0, 1895.0, 300.0 + 200.0 * u(generator),
                                   2.0 + 2.0 * u(generator), 0.0, 20000.0, 12.0 * 3600.0 - 6000.0);
        flight.scene = &scene;
        flight.terrain = &ground;
        flight.atmosphere = atmosphere.get();
    }
    ~Bench() { BtkSimContext::install(nullptr); }

    // The demo glider as the AI flies it, 1400 m above sea level heading north.
    std::unique_ptr<VntAircraft> glider(int index)
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        if (!quiet ||
            !aircraft->initialize(&scene, Btk::dataDir + "/aircraft/vt-trainer", "AI_aircraft.cfg", &flight) ||
            !dynamic_cast<VntSoaringPilot*>(aircraft->pilot))
            return nullptr;
        aircraft->reset();
        aircraft->setPosition(south + 0.02 + 0.0005 * index, west + 0.05 + 0.005 * index, 1400.0);
        aircraft->setAttitude(0.0, -0.04, 0.0);
        aircraft->setAirspeed(28.0);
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
    BenchClock clock;
    GngScene scene;
    FlatArea ground;
    BtkRefPtr<VntAtmosphere> atmosphere;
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

void SoaringPilotUpdateWithThermalSearch(benchmark::State& state)
{
    Bench bench;
    auto aircraft = bench.glider(0);
    if (!aircraft) {
        state.SkipWithError("demo glider not loadable");
        return;
    }
    auto* pilot = static_cast<VntSoaringPilot*>(aircraft->pilot);
    pilot->addWaypoint(north - 0.01, west + 0.2, "Goal", 600.0);
    pilot->initial = false;
    int found = 0;
    for (auto _ : state) {
        pilot->searchRequest = true; // a search among the 1000 thermals every update
        pilot->update(0.02, aircraft.get(), &bench.flight);
        found += pilot->currentThermal ? 1 : 0;
        benchmark::DoNotOptimize(aircraft->controls->aileron);
    }
    if (found == 0)
        state.SkipWithError("the search found no thermal");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SoaringPilotUpdateWithThermalSearch)->Unit(benchmark::kNanosecond);

void FiftyAiGlidersSixtySeconds(benchmark::State& state)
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
            VntAircraft& glider = *gliders.back();
            glider.task = new VntTask;
            // 28 km to the goal: too far for a final glide from the start.
            glider.task->addTurnPoint(VntTaskPoint(VntWaypoint(glider.latitude, glider.longitude, "Start", 600.0)));
            glider.task->addTurnPoint(VntTaskPoint(VntWaypoint(north - 0.005, glider.longitude, "Goal", 600.0)));
            static_cast<VntSoaringPilot*>(glider.pilot)->setSkill(1.0);
        }
        std::vector<char> circled(gliders.size(), 0);
        auto fly = [&](int frames) {
            for (int frame = 0; frame < frames; ++frame) { // 40 ms frames of two sub-steps
                bench.clock.clockMs += 40.0;
                bench.atmosphere->update(0.04, gliders[0]->latitude, gliders[0]->longitude);
                for (int sub = 0; sub < 2; ++sub)
                    for (auto& glider : gliders)
                        glider->update(0.02, &bench.flight);
                for (size_t i = 0; i < gliders.size(); ++i)
                    circled[i] |= static_cast<VntSoaringPilot*>(gliders[i]->pilot)->circling ? 1 : 0;
            }
        };
        fly(3000); // two minutes untimed: the gliders have reached their first thermals
        std::fill(circled.begin(), circled.end(), 0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        fly(1500);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["realtime_factor"] = 60.0 / seconds;
        // What the gliders did: how many circled in a thermal, how many still fly.
        int flying = 0;
        for (auto& glider : gliders)
            flying += glider->active && glider->altitude - glider->terrainQuery.elevation > 50.0 ? 1 : 0;
        state.counters["circled"] = std::count(circled.begin(), circled.end(), 1);
        state.counters["flying"] = flying;
        state.PauseTiming();
        gliders.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(FiftyAiGlidersSixtySeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
