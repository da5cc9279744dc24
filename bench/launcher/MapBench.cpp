// The terrain map on the demo scenery: one paint at full map detail (against the 20 ms idle
// period that repaints it) and the hover update over 10,000 waypoints (every mouse move).
// Run under a virtual display: xvfb-run -a build/bench/map_bench
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "launcher/app/LauncherStartup.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "launcher/setup/Task.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <QApplication>
#include <QListWidget>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Times one map paint and one hover update, each on a DemoMap of its own. DemoMap makes the
// application, shows the map, gives it scenery and task, and then paints until no tile request is
// left, so loading does not disturb the timed loops. The paint loop calls paintGL() directly and
// must hold the GL context itself.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "map_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setLauncherSurfaceFormat();
        auto* made = new QApplication(argc, argv);
        setLauncherNames();
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
        return made;
    }();
    return *app;
}

// Handles waiting events, sleeps so background work can advance, then handles the events that
// arrived meanwhile.
void wait(int ms)
{
    QCoreApplication::processEvents();
    QThread::msleep(ms);
    QCoreApplication::processEvents();
}

// Makes paintGL() callable from the benchmark, without going through Qt's own repaint.
class BenchMap : public MapGraphicsScene
{
public:
    using MapGraphicsScene::paintGL;
};

// The demo scenery shown at 800 x 600 with a three-point task, all its tiles loaded.
struct DemoMap
{
    DemoMap()
    {
        Btk::dataDir = VT_BENCH_DATA_DIR;
        demo = new LocationSelect(&list);
        demo->init("demo", QString(VT_BENCH_DATA_DIR) + "/scenery/demo");
        demo->initTerrain();
        map.resize(800, 600);
        map.setMouseTracking(true);
        map.show();
        // The GL context comes up only after the window is shown; this waits at most about 500 ms
        // for it.
        for (int i = 0; i < 50 && !map.isValid(); ++i)
            wait(10);
        map.setScenery(demo);
        std::vector<VntTaskPoint> points;
        // Repeats waypoint 0 at the end to close the course, so the scenery must have at least
        // three waypoints.
        for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(0)})
            points.emplace_back(map.waypoints()[i]);
        points[1].oz = VntTaskPoint::SECTOR;
        task = new Task(points, 1);
        task->calcSectorAngles();
        map.setTask(task.get());
        map.setAircraftPos(47.1, 10.2, 30);
        // Each grab paints a frame, which can ask for more tiles, so the requests are counted
        // after it. Finished requests count as busy too, or the wait could end before they are
        // taken up. It gives up after 1000 rounds, about 5 s of sleep.
        for (int i = 0; i < 1000; ++i) {
            map.grabFramebuffer();
            int busy = 0;
            for (const BtkRefPtr<GgTerrain>& area : map.terrain()->areas)
                busy += area->numPendingRequests() + area->numFinishedRequests();
            if (busy == 0)
                break;
            wait(5);
        }
    }
    QApplication& app = application(); // before any widget
    QListWidget list;
    LocationSelect* demo = nullptr;
    // Declared after the list, so the map is destroyed first.
    BenchMap map;
    BtkRefPtr<Task> task;
};

void BM_MapPaintDemo(benchmark::State& state)
{
    DemoMap demo;
    demo.map.setTaskEditMode(true);
    // Qt makes the context current only for its own paints, so a direct call needs it done here.
    demo.map.makeCurrent();
    for (auto _ : state) {
        demo.map.paintGL();
        // Waits for the GL commands to complete, so the time covers the drawing and not just its
        // submission.
        GngGLCalls::finish();
    }
    demo.map.doneCurrent();
}
BENCHMARK(BM_MapPaintDemo)->Unit(benchmark::kMillisecond);

void BM_MapHoverTenThousandWaypoints(benchmark::State& state)
{
    DemoMap demo;
    // The fixed seed gives the same waypoints on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(47.0, 47.288), lon(10.0, 10.42);
    // A reference to the map's own list, so the added waypoints are the ones the hover update
    // sees.
    VntWaypointList& waypoints = demo.map.waypoints();
    while (waypoints.size() < 10000) {
        VntWaypoint w(lat(random), lon(random), "WP " + std::to_string(waypoints.size()), 500);
        w.description = "bench";
        waypoints.push_back(w);
    }
    int step = 0;
    for (auto _ : state) {
        // Moves the cursor across the whole 800 x 600 view: step 1000 gives x = 200 and y = 7000 %
        // 600 = 400. The path repeats after 2400 steps.
        demo.map.updateHoverInfo(step % 800, (step * 7) % 600);
        ++step;
    }
}
BENCHMARK(BM_MapHoverTenThousandWaypoints)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
