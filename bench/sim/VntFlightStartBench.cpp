// The flight screen's start-up on the demo data up to "Enter flight mode", the terrain
// prefetch apart: scene set-up, scenery, airspace, weather, the player's glider and the
// demo situation's AI gliders, then the clean-up, once per iteration.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Reads the demo situation once, then times the whole life of a VntFlightModule: construction, the
// chain of init calls and destruction at the end of each loop pass. The global directories and
// options are filled in before the first module exists, so that none of this set-up is timed. A
// missing GL context, an unreadable situation or a failed start marks the run as skipped and
// returns.
void BM_FlightStartUp(benchmark::State& state)
{
    GlTestContext::ensureApplication();
    GlTestContext gl;
    if (!gl.valid()) {
        state.SkipWithError("no GL context");
        return;
    }
    BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
    const std::string data = std::string(VT_BINARY_DIR) + "/data";
    const std::string user = std::string(VT_BINARY_DIR) + "/bench/flight-start-user";
    std::filesystem::create_directories(user + "/log");
    Btk::dataDir = data;
    Btk::userDir = user;
    theOptions = VntOptions();
    theOptions.enable_sound = false;
    theOptions.use_trackir = false;
    VntSituation situation;
    if (!situation.read(std::string(VT_BINARY_DIR) + "/demo-user/situation/VUVozivori.stn")) {
        state.SkipWithError("no demo situation");
        return;
    }
    const std::string scenery = data + "/scenery/" + situation.terrainId;
    for (auto _ : state) {
        VntFlightModule flight(nullptr);
        // The && chain stops at the first failure: after a failed init() or initScenery(), neither
        // the weather nor an aircraft is started.
        bool ok = flight.init() && flight.initScenery(scenery);
        flight.initAirspace(scenery);
        flight.setDateTime(situation.month, situation.day, situation.hour, situation.minute, situation.second);
        ok = ok && flight.initWeather(situation) && flight.initPlayerAircraft(situation, false) &&
             flight.initCompetition(situation) && flight.initOtherAircraft(situation, false);
        if (!ok) {
            state.SkipWithError("the demo flight did not start");
            // SkipWithError does not leave the loop body by itself, so the return does, and it
            // destroys the module too.
            return;
        }
        flight.setViewAircraft(flight.playerAircraft);
        benchmark::DoNotOptimize(flight.aircraftList.size());
    }
    state.SetLabel("per start: scene, demo scenery, weather, glider and AI gliders, clean-up");
}
// The count is fixed at five, which replaces the library's own search for an iteration count.
BENCHMARK(BM_FlightStartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
