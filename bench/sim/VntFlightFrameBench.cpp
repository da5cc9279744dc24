// One flight frame on the demo data under a virtual display: the simulation step with the
// player and 20 demo AI gliders as other aircraft (CPU per 1/60 s frame, target under
// 2 ms), and the render of the spot view (CPU per frame with its GL call count).
#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr int aiGliders = 20;
constexpr int64_t frameNs = 1000000000 / 60;

// The demo flight with 20 AI gliders, running, on a clock the benchmark moves.
struct DemoFlight
{
    DemoFlight()
    {
        GlTestContext::ensureApplication();
        gl = std::make_unique<GlTestContext>(640, 400);
        if (!gl->valid())
            return;
        BtkLogger::instance().open("/dev/stderr", LOG_ERROR, true);
        const std::string data = std::string(VT_BINARY_DIR) + "/data";
        const std::string user = std::string(VT_BINARY_DIR) + "/bench/flight-frame-user";
        std::filesystem::create_directories(user + "/log");
        Btk::dataDir = data;
        Btk::userDir = user;
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        theOptions.screen_width = 640;
        theOptions.screen_height = 400;
        VntSituation situation;
        if (!situation.read(std::string(VT_BINARY_DIR) + "/demo-user/situation/VUVozivori.stn") ||
            situation.flights.empty())
            return;
        const VntFlightEntry entry = situation.flights.front();
        situation.flights.clear();
        for (int i = 0; i < aiGliders; ++i) {
            VntFlightEntry glider = entry;
            glider.comp_id = "A" + std::to_string(i);
            glider.registration = "D-VT" + std::to_string(10 + i);
            situation.flights.push_back(glider);
        }
        const std::string scenery = data + "/scenery/" + situation.terrainId;
        flight = std::make_unique<VntFlightModule>(nullptr);
        flight->simClock.setTimeSource([this] { return now; });
        bool ok = flight->init() && flight->initScenery(scenery);
        flight->setDateTime(situation.month, situation.day, situation.hour, situation.minute, situation.second);
        ok = ok && flight->initWeather(situation) && flight->initPlayerAircraft(situation, false) &&
             flight->initCompetition(situation) && flight->initOtherAircraft(situation, false);
        if (!ok) {
            flight.reset();
            return;
        }
        flight->resize(640, 400);
        flight->prefetchTerrain(situation.latitude, situation.longitude);
        flight->setViewAircraft(flight->playerAircraft);
        flight->setSpotView();
        flight->setPaused(false);
        // Past the start: tiles, impostors and the loading fade settled.
        for (int i = 0; i < 60; ++i)
            frame();
    }
    void frame()
    {
        now += frameNs;
        flight->step();
        flight->render();
    }
    bool ready() const { return flight != nullptr; }

    int64_t now = 1000000000;
    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<VntFlightModule> flight;
};

DemoFlight& demo()
{
    static DemoFlight instance;
    return instance;
}

void BM_FlightStep(benchmark::State& state)
{
    DemoFlight& d = demo();
    if (!d.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    int subSteps = 0;
    for (auto _ : state) {
        d.now += frameNs;
        d.flight->step();
        subSteps += d.flight->lastSubSteps;
    }
    state.counters["aircraft"] = double(d.flight->aircraftList.size());
    state.counters["sub-steps/frame"] = benchmark::Counter(subSteps, benchmark::Counter::kAvgIterations);
    state.SetLabel("CPU per 1/60 s step: player and 20 AI gliders (target < 2 ms)");
}
BENCHMARK(BM_FlightStep)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_FlightRender(benchmark::State& state)
{
    DemoFlight& d = demo();
    if (!d.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    GngGLRecorder recorder;
    int64_t calls = 0;
    for (auto _ : state) {
        recorder.clear();
        recorder.start();
        d.flight->render();
        recorder.stop();
        calls += recorder.total();
    }
    glFinish();
    if (std::getenv("VT_BENCH_GL_LISTING")) {
        std::map<std::string, int> byName;
        for (const GngGLCall& call : recorder.calls())
            ++byName[call.name];
        for (const auto& entry : byName)
            std::fprintf(stderr, "%6d %s\n", entry.second, entry.first.c_str());
    }
    state.counters["GL calls/frame"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
    state.SetLabel("CPU per spot-view frame of the demo flight, software GL at 640 x 400");
}
BENCHMARK(BM_FlightRender)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
