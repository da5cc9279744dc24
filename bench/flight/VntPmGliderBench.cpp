// One physics sub-step of the demo glider: the aircraft state's integration, the mass
// model and configuration, and the panel aero model with its 18 panels, each asking the
// air's velocity at its own position. Reports ns per 0.02 s sub-step and the real-time
// factor (simulated seconds per wall-clock second) of one aircraft.
#include "tests/flight/GliderRig.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The committed data beside this source file's tree.
std::string sourceDataFolder()
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/bench/flight/")) + "/data";
}

void placeTrimmed(GliderRig& rig, const GliderRig::Trim& trim, double airspeed)
{
    rig.aircraft.ownControls.elevator = trim.elevator;
    rig.place(airspeed, trim.alpha, trim.gamma);
}

void BM_DemoGliderSubStep(benchmark::State& state)
{
    GliderRig rig;
    if (!rig.load("vt-trainer", sourceDataFolder())) {
        state.SkipWithError("demo glider data not found");
        return;
    }
    rig.startAltitude = 3000.0;
    const double airspeed = 105.0 * 0.2777778;
    const GliderRig::Trim trim = rig.trim(airspeed);
    placeTrimmed(rig, trim, airspeed);
    for (auto _ : state) {
        rig.step(0.02);
        if (rig.aircraft.altitude < 500.0) {
            state.PauseTiming();
            placeTrimmed(rig, trim, airspeed);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(rig.aircraft.altitude);
    state.counters["realtime_factor"] =
        benchmark::Counter(0.02 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoGliderSubStep);

} // namespace
