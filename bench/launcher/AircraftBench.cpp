// The launcher's aircraft page on the build's demo aircraft: the folder scan (each folder's
// files and its model, as the page does on opening) and one paint of the turnable preview.
// Run under a virtual display: xvfb-run -a build/bench/aircraft_page_bench
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/launcher/LauncherBenchApp.h"
#include "engine/GngGLCalls.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/AircraftGraphicsScene.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The preview's paint, reached through a member pointer (it is protected).
class PaintAccess : public AircraftGraphicsScene
{
public:
    using AircraftGraphicsScene::paintGL;
};
void (AircraftGraphicsScene::*const paint)() = &PaintAccess::paintGL;

// The page shown at its own size, so its GL view has a context.
std::unique_ptr<AircraftDialog> shownPage()
{
    launcherBenchApplication("aircraft_page_bench");
    BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
    Btk::dataDir = VT_BENCH_DATA_DIR;
    auto page = std::make_unique<AircraftDialog>();
    page->resize(900, 640);
    page->show();
    for (int i = 0; i < 100 && !page->scene()->isValid(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return page;
}

void BM_AircraftFolderScan(benchmark::State& state)
{
    auto page = shownPage();
    int folders = 0;
    for (auto _ : state) {
        page->clearAircraftList();
        page->loadAircraft();
        folders = page->aircraftBar()->count();
    }
    if (folders == 0)
        state.SkipWithError("no demo aircraft found");
    // Seconds per folder, model included.
    state.counters["per_folder"] =
        benchmark::Counter(folders, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["folders"] = folders;
}
BENCHMARK(BM_AircraftFolderScan)->Unit(benchmark::kMillisecond);

void BM_AircraftPreviewPaint(benchmark::State& state)
{
    auto page = shownPage();
    page->loadAircraft();
    if (!page->selectAircraft(QString("vt-trainer"))) {
        state.SkipWithError("the demo glider is missing");
        return;
    }
    page->scene()->grabFramebuffer(); // the first paint makes the textures
    AircraftGraphicsScene* view = page->scene();
    view->makeCurrent();
    for (auto _ : state) {
        (view->*paint)();
        GngGLCalls::finish();
    }
    view->doneCurrent();
}
BENCHMARK(BM_AircraftPreviewPaint)->Unit(benchmark::kMillisecond);

} // namespace
