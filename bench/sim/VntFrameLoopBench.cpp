// The frame loop's own cost: one idle event (the current screen's step, the cursor timer,
// the repaint request) and one paint of the empty flight screen, per frame, in a small
// window so that the software renderer's fill does not hide the loop.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "sim/VntApplication.h"
#include "sim/VntErrorBox.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

// An empty flight: no scenery, weather or aircraft to load.
class CountingFlightModule : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    bool initScenery(const std::string&) override { return true; }
    bool initWeather(const VntSituation&) override { return true; }
    bool initPlayerAircraft(const VntSituation&, bool) override { return true; }
    void render() override
    {
        VntFlightModule::render();
        ++renders;
    }
    long renders = 0;
};

class BenchApplication : public VntApplication
{
protected:
    VntFlightModule* createFlightModule() override { return new CountingFlightModule(this); }
};

void writeFile(const QString& path, const char* text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::ofstream(path.toStdString()) << text;
}

// The simulator on an empty flight, shown and looping; null when it could not start.
struct Simulator
{
    QTemporaryDir root;
    std::unique_ptr<BenchApplication> app;

    Simulator()
    {
        writeFile(root.filePath("data/keyboard.dat"), "quit = 27\n");
        writeFile(root.filePath("user/options.dat"), "screen_width = 160\nscreen_height = 100\ndefault_stn = b.stn\n");
        writeFile(root.filePath("user/situation/b.stn"), "terrainId = demo\n");
        std::string data = "-datadir=" + root.filePath("data").toStdString();
        std::string user = "-userdir=" + root.filePath("user").toStdString();
        char name[] = "vtsim";
        char* argv[] = {name, data.data(), user.data(), nullptr};
        initApplicationPaths(3, argv);
        setErrorBoxHandler([](const std::string&, const std::string&) {});
        app = std::make_unique<BenchApplication>();
        if (!app->init(3, argv)) {
            app.reset();
            return;
        }
        app->show();
        app->startSimulationLoop();
        // Up to the flight: module initialisation runs in the first paint.
        while (!currentScreen)
            QCoreApplication::processEvents();
    }
    long renders() const { return static_cast<CountingFlightModule*>(app->flightModule)->renders; }
};

// The one simulator of the run, or null (with the benchmark marked) when it did not start.
Simulator* startedSimulator(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "vtsim-bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication gui(argc, argv);
    static Simulator sim;
    if (!sim.app) {
        state.SkipWithError("the simulator did not start");
        return nullptr;
    }
    return &sim;
}

void BM_FrameLoop(benchmark::State& state)
{
    Simulator* sim = startedSimulator(state);
    if (!sim)
        return;
    for (auto _ : state) {
        long before = sim->renders();
        while (sim->renders() == before)
            QCoreApplication::processEvents();
    }
    state.SetLabel("per frame: idle event, step, paint and swap of the empty flight screen");
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

void BM_IdleEvent(benchmark::State& state)
{
    Simulator* sim = startedSimulator(state);
    if (!sim)
        return;
    for (auto _ : state) {
        sim->app->framePending = false;
        sim->app->idleEvent();
    }
    state.SetLabel("per idle event: step, cursor timer and repaint request");
}
BENCHMARK(BM_IdleEvent)->Unit(benchmark::kNanosecond);

} // namespace
