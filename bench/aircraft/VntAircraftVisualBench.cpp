// Per-frame costs of what an aircraft shows: animate and update of the demo glider's
// exterior and cockpit visuals, the walk of a 5-hour track ribbon (one fix every 2 s)
// for a 600 s window with the gap before the aircraft, and 2000 spray particles updated.
// Each is meant to stay a small part of a 60 Hz frame (16.7 ms) per aircraft.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntParticleSystem.h"
#include "aircraft/VntTrackRibbon.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngScene.h"
#include "flight/VntAircraftControls.h"
#include "tests/flight/FlightTestSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

// Times one frame of both visuals together, so an item is an exterior plus an interior pass. The
// model is loaded before the loop and is not part of the figure.
static void VisualAnimateAndUpdate(benchmark::State& state)
{
    Btk::dataDir = std::string(VT_BENCH_BINARY_DIR) + "/data";
    BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
    // freopen returns null on failure; the benchmark is then skipped along with the load failures
    // below, rather than timed with trace output going to a terminal.
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    GngScene scene;
    FlatTerrain ground(0.0);
    VntFlightContext flight;
    flight.scene = &scene;
    flight.terrain = &ground;
    VntAircraft glider("vt-trainer");
    if (!quiet || !glider.initialize(&scene, Btk::dataDir + "/aircraft/vt-trainer", "aircraft.cfg", &flight) ||
        !glider.exteriorVisual || !glider.interiorVisual) {
        state.SkipWithError("demo glider not loadable");
        return;
    }
    double t = 0.0;
    for (auto _ : state) {
        // Advances by the same 16 ms that update gets. The controls swing between -1 and 1, the
        // rudder at half the rate, so animate meets new deflections each frame instead of a
        // resting aircraft.
        t += 0.016;
        glider.controls->aileron = std::sin(t);
        glider.controls->elevator = std::cos(t);
        glider.controls->rudder = std::sin(0.5 * t);
        for (VntAircraftVisual* visual : {glider.exteriorVisual, glider.interiorVisual}) {
            visual->animate(&glider);
            visual->update(0.016);
        }
        benchmark::DoNotOptimize(glider.exteriorVisual->propAngle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VisualAnimateAndUpdate)->Unit(benchmark::kMicrosecond);

// Times strips() alone: the track, the ribbon's init and its one update are done before the loop,
// so the window stays fixed while measured.
static void RibbonFiveHoursWindow600s(benchmark::State& state)
{
    VntAircraft aircraft("ribbon");
    // 9000 fixes, 2 s apart, from 32400 s to 50398 s.
    constexpr int fixes = 5 * 3600 / 2;
    for (int i = 0; i < fixes; ++i) {
        VntTrackFix fix;
        fix.time = float(32400 + 2 * i);
        fix.lat = 46.0 + 0.01 * std::sin(i * 0.002);
        fix.lon = 8.0 + 0.01 * std::cos(i * 0.002);
        fix.alt = 1500.0 + 300.0 * std::sin(i * 0.01);
        aircraft.trackFixes.push_back(fix);
    }
    const VntTrackFix& last = aircraft.trackFixes.back();
    // The aircraft stands on its newest fix, where the recorded track ends.
    aircraft.setPosition(last.lat, last.lon, last.alt);
    VntTrackRibbon ribbon(nullptr);
    ribbon.init(&aircraft, 300, 0.0);
    // The window runs from 49798 s to 50398 s, which covers the last 301 of the 9000 fixes; the
    // cost of passing over the older ones shows in the result.
    ribbon.update(last.time - 600.0, last.time);
    size_t vertices = 0;
    for (auto _ : state) {
        const auto strips = ribbon.strips(ribbon.referencePoint());
        // Cleared on each pass, so the counter reports the vertices of one walk and not the sum
        // over the iterations.
        vertices = 0;
        for (const auto& strip : strips)
            vertices += strip.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(RibbonFiveHoursWindow600s)->Unit(benchmark::kMicrosecond);

// Times update() on a fixed population: 20 bursts of 100 are emitted before the loop and none
// during it.
static void Particles2000Update(benchmark::State& state)
{
    VntParticleSystem spray(nullptr);
    // Earth-centred metres, about 6320 km from the centre, so the positions have the magnitude
    // they have in flight.
    spray.origin = BtkVec3d(4.4e6, 0.6e6, 4.5e6);
    spray.maxLife = 1.0e9f; // none expires while measured
    for (int i = 0; i < 20; ++i)
        spray.emit(100, spray.origin, spray.origin + BtkVec3d(0, 8, 0), BtkVec3d(30, 0, 0));
    for (auto _ : state) {
        spray.update(0.016);
        // front() needs a non-empty list, which the long maxLife above ensures for the whole run.
        benchmark::DoNotOptimize(spray.particles.front().position[0]);
    }
    // Reported so that a reader can see that the time belongs to 2000 particles.
    state.counters["particles"] = double(spray.particles.size());
}
BENCHMARK(Particles2000Update)->Unit(benchmark::kMicrosecond);
