// The flight screen's windows with the build's fonts on a real context: a 500-character chat
// line wrapped into the history, a standings frame of 32 aircraft (CPU time per frame and GL
// calls, the frame's rows rebuilt as they are once a minute), and loading the demo help file.
#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "navdata/VntTask.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "simui/windows/VntChatWindow.h"
#include "simui/windows/VntHelpWindow.h"
#include "simui/windows/VntResultsMenu.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Setup
{
    Setup()
    {
        manager.makeCurrent();
        Btk::dataDir = VT_DATA_DIR;
        fontsLoaded = VntWidget::initStyle(12, 1.0);
        flight.resize(1280, 800);
        for (int i = 0; i < 32; ++i) {
            auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
            aircraft->competitionId = "G" + std::to_string(i);
            aircraft->pilotName = "Pilot " + std::to_string(i);
            aircraft->aircraftType = "VT Trainer";
            aircraft->altitude = 800 + 37 * i;
            auto* task = new VntTask; // the aircraft deletes it
            task->distanceAchieved = 1000.0 * i;
            task->averageSpeed = 60 + (i * 7) % 45;
            task->outlanded = i % 5 == 4;
            task->finished = i % 7 == 6;
            aircraft->task = task;
            flight.aircraftList.push_back(aircraft.get());
            aircraft.release();
        }
    }
    GlTestContext gl{1280, 800};
    GngStateManager manager;
    VntFlightServices nullServices;
    VntFlightModule flight{nullptr, &nullServices};
    bool fontsLoaded = false;
};

// Never destroyed: the flight screen's aircraft stay with it to the end of the run.
Setup& setup()
{
    static Setup* shared = new Setup();
    return *shared;
}

void BM_ChatAddFiveHundredCharacterLine(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    BtkRefPtr<VntChatWindow> chat = new VntChatWindow(&s.flight, 640, 100, 400, 150, nullptr, 2);
    std::string line;
    while (line.size() < 500)
        line += "thermal ridge ";
    line.resize(500);
    for (auto _ : state)
        chat->addMessage("<anna>", line);
    state.SetLabel("per message of 500 characters");
}
BENCHMARK(BM_ChatAddFiveHundredCharacterLine)->Unit(benchmark::kMicrosecond);

void BM_StandingsFrameOfThirtyTwo(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    BtkRefPtr<VntResultsMenu> menu = new VntResultsMenu(640, 400, &s.flight);
    menu->shown = true;
    menu->opacity = 1;
    menu->fadeRate = 0;
    auto frame = [&] {
        menu->refreshCountdown = 0; // every frame rebuilds, as one frame a minute does
        menu->draw();
    };
    frame();
    for (auto _ : state)
        frame();
    glFinish();
    GngGLRecorder recorder(true);
    recorder.start();
    frame();
    recorder.stop();
    state.counters["gl_calls"] = recorder.total();
    state.SetLabel("per frame, 32 aircraft, rows rebuilt");
}
BENCHMARK(BM_StandingsFrameOfThirtyTwo)->Unit(benchmark::kMicrosecond);

void BM_LoadDemoHelp(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    const std::string path = Btk::dataDir + "/help.txt";
    for (auto _ : state) {
        BtkRefPtr<VntHelpWindow> help = new VntHelpWindow(640, 400, 400, 300);
        if (!help->loadText(path.c_str()))
            state.SkipWithError("help file missing");
    }
    state.SetLabel("per load of the demo help file");
}
BENCHMARK(BM_LoadDemoHelp)->Unit(benchmark::kMicrosecond);

} // namespace
