// The launch physics per sub-step over flat ground: one tow-rope update between the demo
// towplane and the demo glider, one winch update under speed control, each counted for
// heap allocations (none allowed), and one tow-pilot update while towing.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngScene.h"
#include "flight/VntTowHook.h"
#include "tests/flight/FlightTestSupport.h"

#include "bench/support/CountedAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Turns a northward offset in metres into degrees of latitude: 48 m is about 0.000432 degrees.
constexpr double metresPerDegree = 111120.0;

// The surroundings shared by the launch benchmarks. The flight context points at the scene and
// ground held here, and loaded aircraft are given the same pointers, so a Bench must be declared
// before its aircraft in order to be destroyed after them.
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
    // Places an aircraft north metres from latitude 46, level and heading north, at the given
    // altitude and speed. Returns null if stderr could not be redirected or the aircraft did not
    // load, so callers must check before use.
    std::unique_ptr<VntAircraft> load(const char* id, double north, double altitude, double speed)
    {
        auto aircraft = std::make_unique<VntAircraft>(id);
        if (!quiet || !aircraft->initialize(&scene, Btk::dataDir + "/aircraft/" + id, "aircraft.cfg", &flight))
            return nullptr;
        aircraft->reset();
        aircraft->setPosition(46.0 + north / metresPerDegree, 8.0, altitude);
        aircraft->setAttitude(0.0, 0.0, 0.0);
        aircraft->setAirspeed(speed);
        aircraft->getTerrainElevation(&ground);
        return aircraft;
    }
    bool quiet = false;
    GngScene scene;
    FlatTerrain ground{0.0};
    VntFlightContext flight;
};

// Times the rope alone: neither aircraft's own update is called, so no flight physics enters the
// figure.
void TowRopeUpdate(benchmark::State& state)
{
    Bench bench;
    auto glider = bench.load("vt-trainer", 0.0, 500.0, 36.0);
    // The towplane is 48 m ahead at the same height and speed, with a rope of 40 m: the distance
    // exceeds the length by 8 m, so the update works on a taut rope.
    auto towplane = bench.load("vt-tug", 48.0, 500.0, 36.0);
    if (!glider || !towplane) {
        state.SkipWithError("demo aircraft not loadable");
        return;
    }
    VntTowRope rope(nullptr);
    rope.length = 40.0;
    rope.springCoeff = rope.dampingCoeff = 2000.0;
    // Read after loading and rope setup, so their allocations are not counted.
    const long before = bench::allocations.load();
    for (auto _ : state) {
        rope.update(0.02, towplane.get(), glider.get());
        benchmark::DoNotOptimize(glider->towHook->force);
    }
    // The total over the run, not a mean per step: a single allocation shows as 1 instead of
    // vanishing in an average over many steps.
    state.counters["allocations"] = double(bench::allocations.load() - before);
    state.SetLabel("per sub-step");
}
BENCHMARK(TowRopeUpdate)->Unit(benchmark::kNanosecond);

void WinchUpdate(benchmark::State& state)
{
    Bench bench;
    auto glider = bench.load("vt-trainer", 0.0, 100.0, 28.0);
    if (!glider) {
        state.SkipWithError("demo glider not loadable");
        return;
    }
    // The winch acts on a hook of its own, separate from the towHook used with the rope; it is
    // engaged by hand, since no launch sequence runs here.
    glider->winchHook->engaged = true;
    VntWinch winch(&bench.scene);
    winch.setPosition(46.0 + 800.0 / metresPerDegree, 8.0, 0.0);
    winch.initialize(900.0, glider.get());
    // One update before the winch is set running, so any work done only on the first call stays
    // out of both the timing and the allocation count.
    winch.update(0.02, glider.get());
    // Set directly to begin with a turning drum; otherwise the first measured steps would include
    // the start of the launch.
    winch.started = winch.running = true;
    winch.drumSpeed = 20.0;
    const long before = bench::allocations.load();
    for (auto _ : state) {
        winch.update(0.02, glider.get());
        winch.cableLength = 900.0; // the same pull every step
        benchmark::DoNotOptimize(glider->winchHook->force);
    }
    state.counters["allocations"] = double(bench::allocations.load() - before);
    state.SetLabel("per sub-step");
}
BENCHMARK(WinchUpdate)->Unit(benchmark::kNanosecond);

// Times the pilot's decisions while towing, without a rope, a glider or a step of the towplane's
// own physics.
void TowPilotUpdate(benchmark::State& state)
{
    Bench bench;
    auto towplane = bench.load("vt-tug", 0.0, 800.0, 36.0);
    // One null check below covers both failures: the towplane did not load, or its pilot is of
    // another type.
    auto* pilot = towplane ? dynamic_cast<VntTowPilot*>(towplane->pilot) : nullptr;
    if (!pilot) {
        state.SkipWithError("demo towplane not loadable");
        return;
    }
    // The state of a tow in progress is set by hand: hook engaged, pilot active and takeoff over.
    towplane->towHook->engaged = true;
    pilot->active = true;
    pilot->takeoffPhase = false;
    // Far above the 800 m at which the towplane is held, so the altitude for the next turn is not
    // reached during the run.
    pilot->nextTurnAltitude = 1e9;
    pilot->rudderCoordination = pilot->headingByAileron = pilot->speedByPitch = pilot->pitchHold = true;
    for (auto _ : state) {
        pilot->update(0.02, towplane.get(), &bench.flight);
        benchmark::DoNotOptimize(towplane->controls->aileron);
    }
    state.SetLabel("per sub-step while towing");
}
BENCHMARK(TowPilotUpdate)->Unit(benchmark::kNanosecond);

} // namespace

// Expands to main(), which runs the benchmarks registered by each file linked into the program.
// The other aircraft benchmark files have none, and a second one in the same program would be a
// duplicate definition.
BENCHMARK_MAIN();
