// The launcher's situation files on the build's demo data: one flight file with 20 flight
// blocks written from the pages (per file), and one loaded and applied to the pages.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/launcher/LauncherBenchApp.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStartup.h"
#include "launcher/app/MainWindow.h"
#include "launcher/setup/FlightsDialog.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times saving and loading one flight file through MainWindow. Both benchmarks build the same
// Launcher and use bench.stn in its temporary user folder. The load benchmark writes that file
// itself before its loop, so it depends on a working save. The flights are added after init(), on
// top of whatever the demo situation brought to the pages.
QApplication& application() { return launcherBenchApplication("situation_bench"); }

// The launcher on the demo data in a fresh user folder, with 20 AI and IGC flights.
struct Launcher
{
    Launcher()
    {
        application();
        // A named string, since argv needs a writable buffer that lives through the call.
        std::string userArg = "-userdir=" + user.path().toStdString();
        char name[] = "vt_gui";
        char* argv[] = {name, userArg.data(), nullptr};
        initApplicationPaths(2, argv);
        VntOptions().write(user.filePath("options.dat").toStdString());
        LauncherPrompts::setHandler(&prompts);
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        window->init(user.filePath("situation/VUVozivori.stn"));
        for (int i = 0; i < 20; ++i) {
            VntFlightEntry flight;
            // Odd numbers become IGC flights and even ones AI flights, ten of each. Their
            // registrations run from D-VT10 to D-VT29.
            flight.type = i % 2 ? VntFlightEntry::IGC : VntFlightEntry::AI;
            flight.aircraft_id = "vt-trainer";
            flight.igc_file = "flight" + std::to_string(i) + ".igc";
            flight.pilot_name = "Pilot " + std::to_string(i);
            flight.comp_id = "P" + std::to_string(i);
            flight.registration = "D-VT" + std::to_string(10 + i);
            window->flightsDialog()->addFlight(flight);
        }
    }
    ~Launcher()
    {
        // The window is destroyed while its prompt handler and user folder still exist; the
        // handler is cleared before the prompts member goes.
        window.reset();
        LauncherPrompts::setHandler(nullptr);
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
    }
    // Declared ahead of the window, the folder and the prompts also outlive it if the constructor
    // is left by an exception.
    QTemporaryDir user;
    QuietPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

void BM_WriteSituation(benchmark::State& state)
{
    Launcher launcher;
    // Every iteration writes to this one path, so all but the first replace an existing file.
    const QString path = launcher.user.filePath("bench.stn");
    for (auto _ : state)
        benchmark::DoNotOptimize(launcher.window->writeSituation(path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteSituation)->Unit(benchmark::kMicrosecond);

void BM_LoadAndApplySituation(benchmark::State& state)
{
    Launcher launcher;
    const QString path = launcher.user.filePath("bench.stn");
    // Without this check a missing file would make the loop time a failed load.
    if (!launcher.window->writeSituation(path)) {
        state.SkipWithError("the situation file was not written");
        return;
    }
    // Each pass loads the same file again, over pages that already hold its contents after the
    // first one.
    for (auto _ : state)
        benchmark::DoNotOptimize(launcher.window->loadSituation(path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadAndApplySituation)->Unit(benchmark::kMillisecond);

} // namespace
