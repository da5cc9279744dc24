// The location page's scenery loading on the build's demo data, once and as 20 copies
// (each scenery with its own terrain group and reader thread), and the nearest-airfield
// search over 10,000 airfields.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/TaskListDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Times the location page's scenery loading and the nearest-airfield search, each on input built
// in a temporary folder before the loop. Both call application() first, which makes the one Qt
// application on the offscreen platform, so no display is needed.
const std::string demoScenery = std::string(VT_BENCH_DATA_DIR) + "/scenery/demo";

void application()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "location_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Qt reads this variable while the application is constructed, so it must be set before
        // that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// A scenery root holding `copies` links to the demo scenery.
void benchLoadSceneries(benchmark::State& state)
{
    application();
    const int copies = int(state.range(0));
    QTemporaryDir root;
    for (int i = 0; i < copies; ++i) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "/demo%02d", i);
        // Links named /demo00, /demo01 and so on give separate scenery folders without copying the
        // data.
        std::filesystem::create_directory_symlink(demoScenery, root.path().toStdString() + folder);
    }
    Btk::dataDir = VT_BENCH_DATA_DIR; // the tow planes
    launcherOptions.scenery_path = root.path().toStdString();
    TaskListDialog tasks;
    for (auto _ : state) {
        // Page construction and destruction fall inside the timing along with the loading.
        LocationDialog page(&tasks);
        page.loadSceneries();
        if (page.sceneryList()->count() != copies)
            state.SkipWithError("not every scenery loaded");
        benchmark::DoNotOptimize(page.currentScenery());
    }
    state.SetItemsProcessed(state.iterations() * copies); // sceneries per second
}
// Wall-clock time is used because work done on other threads is missing from the main thread's CPU
// time.
BENCHMARK(benchLoadSceneries)->Name("BM_LoadSceneries")->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void benchNearestAirport(benchmark::State& state)
{
    application();
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/airports.dat";
    {
        std::ofstream out(path);
        // A grid of 100 by 100 fields, latitude 35.0 to 54.8 and longitude -5.0 to 24.7. Field
        // 1234 has i % 100 = 34 and i / 100 = 12, so it lies at 41.8, -1.4.
        for (int i = 0; i < 10000; ++i)
            out << "airport {\n name = F" << i << "\n lat = " << 35.0 + (i % 100) * 0.2 << "\n lon = " << -5.0 + (i / 100) * 0.3
                << "\n}\n";
    }
    LocationSelect scenery;
    scenery.readAirports(path);
    double lat = 40.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scenery.nearestAirport(lat, 10.0));
        // Shifts the query by about 0.1 m so that no two calls in a row ask the same; a million
        // lookups move it one degree.
        lat += 1e-6;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchNearestAirport)->Name("BM_NearestAirport")->Unit(benchmark::kMicrosecond);

} // namespace
