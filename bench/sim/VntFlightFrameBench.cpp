// One flight frame on the demo data under a virtual display: the simulation step with the
// player and 20 demo AI gliders as other aircraft (CPU per 1/60 s frame, target under
// 2 ms), the same step with the player and 50 AI gliders all flying a task up the valley,
// the render of the spot view (CPU per frame with its GL call count), and the demo flight
// as a pilot sees it, from the cockpit at 1280 x 800 (render CPU per frame, the GL calls
// and the impostor renewals among them).
#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimContext.h"
#include "sim/VntSimGlobals.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr int aiGliders = 20, taskGliders = 50;
constexpr int64_t frameNs = 1000000000 / 60;

enum class Traffic { gliders, taskGliders, cockpit };

// Start, turn point and finish 4 and 8 km up the valley from the demo position, cylinders
// of 500 m: the first fixes of a flight start the task.
std::vector<VntTaskPoint> valleyTask(const VntSituation& situation)
{
    std::vector<VntTaskPoint> points;
    const char* names[] = {"Start", "Valley", "Finish"};
    for (int i = 0; i < 3; ++i) {
        double lat = situation.latitude, lon = situation.longitude;
        destinationPoint(situation.latitude, situation.longitude, 0.0, 4000.0 * i, lat, lon);
        points.emplace_back(VntWaypoint(lat, lon, names[i], 0.0));
    }
    return points;
}

// The demo flight with AI gliders, running, on a clock the benchmark moves, with the
// simulator's context installed as the program installs it (the aircraft's fixes carry
// its clock).
struct DemoFlight
{
    // The spot view at 640 x 400 with 20 AI gliders soaring around the player, or 50 that
    // fly a task with it; or the demo situation alone from the cockpit at 1280 x 800.
    explicit DemoFlight(Traffic traffic = Traffic::gliders)
    {
        const bool cockpit = traffic == Traffic::cockpit;
        BtkSimContext::install(&context);
        const int width = cockpit ? 1280 : 640, height = cockpit ? 800 : 400;
        GlTestContext::ensureApplication();
        gl = std::make_unique<GlTestContext>(width, height);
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
        theOptions.screen_width = width;
        theOptions.screen_height = height;
        VntSituation situation;
        if (!situation.read(std::string(VT_BINARY_DIR) + "/demo-user/situation/VUVozivori.stn") ||
            situation.flights.empty())
            return;
        VntFlightEntry entry = situation.flights.front();
        if (!cockpit)
            situation.flights.clear();
        const int gliders = traffic == Traffic::taskGliders ? taskGliders : cockpit ? 0 : aiGliders;
        if (traffic == Traffic::taskGliders) {
            situation.task = valleyTask(situation);
            entry.task = situation.task;
            entry.mode = VntFlightEntry::FOLLOW_TASK;
        }
        for (int i = 0; i < gliders; ++i) {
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
        flight->resize(width, height);
        flight->prefetchTerrain(situation.latitude, situation.longitude);
        flight->setViewAircraft(flight->playerAircraft);
        cockpit ? flight->setInsideView() : flight->setSpotView();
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
    VntSimContext context;
    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<VntFlightModule> flight;
};

DemoFlight& demo()
{
    static DemoFlight instance;
    return instance;
}

DemoFlight& taskDemo()
{
    static DemoFlight instance(Traffic::taskGliders);
    return instance;
}

DemoFlight& cockpitDemo()
{
    static DemoFlight instance(Traffic::cockpit);
    return instance;
}

void stepFlight(benchmark::State& state, DemoFlight& d, const char* label)
{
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
    state.SetLabel(label);
}

void BM_FlightStep(benchmark::State& state)
{
    stepFlight(state, demo(), "CPU per 1/60 s step: player and 20 AI gliders (target < 2 ms)");
}
BENCHMARK(BM_FlightStep)->Unit(benchmark::kMillisecond)->Iterations(600);

// 20 s of a task flight: ten fixes of each of the 51 aircraft.
void BM_FlightStepOnTask(benchmark::State& state)
{
    stepFlight(state, taskDemo(), "CPU per 1/60 s step: player and 50 AI gliders on a task");
}
BENCHMARK(BM_FlightStepOnTask)->Unit(benchmark::kMillisecond)->Iterations(1200);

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

// The demo flight from the cockpit as a pilot flies it: a step and a render per frame, the
// render timed. Each impostor renewal binds the window's framebuffer back once.
void BM_FlightCockpitRender(benchmark::State& state)
{
    DemoFlight& d = cockpitDemo();
    if (!d.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    GngGLRecorder recorder;
    int64_t calls = 0, renewals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.now += frameNs;
        d.flight->step();
        recorder.clear();
        recorder.start();
        state.ResumeTiming();
        d.flight->render();
        glFinish();
        state.PauseTiming();
        recorder.stop();
        calls += recorder.total();
        renewals += recorder.count("glBindFramebuffer"); // once per renewal, at its release
        state.ResumeTiming();
    }
    state.counters["GL calls/frame"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
    state.counters["renewals/frame"] = benchmark::Counter(double(renewals), benchmark::Counter::kAvgIterations);
    if (std::getenv("VT_BENCH_PICTURE"))
        d.gl->saveFrame(std::getenv("VT_BENCH_PICTURE"));
    state.SetLabel("CPU per cockpit frame of the demo situation, software GL at 1280 x 800, up to glFinish");
}
BENCHMARK(BM_FlightCockpitRender)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
