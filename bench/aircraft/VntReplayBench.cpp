// The aircraft that follow positions instead of forces: one replay step of an IGC glider
// circling in 1 s fixes (three track interpolations, the wind estimate and every state
// value), one dead-reckoning step of another player's aircraft, and the segment search
// along a 10-hour track of 1 s fixes, as a replay advancing in sub-steps asks it and as a
// jump of the replay time (the map's replay keys) asks it. The aircraft carry no
// definition, so the step's own work is timed without the visuals' and gear's.
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntScriptAircraft.h"
#include "base/BtkLogger.h"
#include "base/VntTerrainSurface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr double degPerRad = 180.0 / M_PI;
constexpr double radius = 6378000.0; // m

class FlatGround : public VntTerrainSurface
{
public:
    bool querySurface(double, double, VntSurfaceQuery& query) override
    {
        query.elevation = 400.0;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override { query.normalStale = false; }
};

// A glider circling 100 m about (46, 8) at 25 m/s, a fix a second from 10:00.
void circlingFixes(VntPlaybackAircraft& aircraft, int seconds)
{
    const double w = 0.25, r = 100.0;
    for (int t = 0; t <= seconds; ++t) {
        const double lat = 46.0 + r * std::cos(w * t) / radius * degPerRad;
        const double lon = 8.0 + r * std::sin(w * t) / (radius * std::cos(46.0 / degPerRad)) * degPerRad;
        aircraft.appendFix({float(36000 + t), float(lat), float(lon), float(1200.0 + 0.5 * t)});
    }
}

void BM_ReplayStep(benchmark::State& state)
{
    BtkLogger::instance().open("", LOG_ERROR, false);
    FlatGround ground;
    VntFlightContext flight;
    flight.terrain = &ground;
    VntScriptAircraft aircraft("bench");
    aircraft.subdivisions = 5;
    circlingFixes(aircraft, 600);
    aircraft.rewind();
    for (auto _ : state) {
        aircraft.update(0.02, &flight);
        if (aircraft.replayTime > 36590.0)
            aircraft.rewind();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per sub-step");
}
BENCHMARK(BM_ReplayStep)->Unit(benchmark::kMicrosecond);

void BM_MultiplayerPredict(benchmark::State& state)
{
    BtkLogger::instance().open("", LOG_ERROR, false);
    FlatGround ground;
    VntFlightContext flight;
    flight.terrain = &ground;
    VntMPAircraft aircraft("bench");
    aircraft.clock = 40000.0;
    VntMPState received;
    received.time = 40000.0;
    received.lat = 46.0;
    received.lon = 8.0;
    received.alt = 1500.0;
    received.velocity = {25.0, 5.0, 0.8};
    received.rates = {0.01, 0.02, 0.25};
    received.acceleration = {-1.2, 6.0, 0.0};
    aircraft.applyState(received);
    received.time = 39999.5;
    aircraft.applyState(received); // a correction running
    for (auto _ : state) {
        aircraft.predict(0.02, &flight);
        if (aircraft.correctionSteps < -1000)
            aircraft.correctionSteps = 50;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per sub-step");
}
BENCHMARK(BM_MultiplayerPredict)->Unit(benchmark::kMicrosecond);

// state.range(0): 0 steps 0.02 s on from the last answer, 1 jumps to a random time.
void BM_FindSegmentTenHours(benchmark::State& state)
{
    VntPlaybackAircraft aircraft("bench");
    circlingFixes(aircraft, 36000);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(36000.0, 72000.0);
    const bool jumps = state.range(0) == 1;
    double time = 36000.0;
    int hint = 0;
    for (auto _ : state) {
        time = jumps ? anywhere(random) : (time > 71999.0 ? 36000.0 : time + 0.02);
        hint = aircraft.findSegment(time, hint);
        benchmark::DoNotOptimize(hint);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(jumps ? "per query, random jump" : "per query, 0.02 s on");
}
BENCHMARK(BM_FindSegmentTenHours)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

} // namespace
