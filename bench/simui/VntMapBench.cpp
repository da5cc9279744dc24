// The map screen and the task zones: one map frame with 20 aircraft carrying an hour of
// fixes at 1 Hz (CPU time and GL calls per frame; no terrain areas, so the terrain's own
// drawing stays out of the figure), the zone rebuild of a 6-point task, and the GL state
// reads of one zone label.
#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "navdata/VntTask.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntSimGlobals.h"
#include "simui/map/VntMapScreen.h"
#include "simui/taskzones/VntTaskGfx.h"
#include "simui/widgets/VntWidget.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Times the map screen's render(), the rebuild of the task zones and the drawing of a single zone
// label. All three rely on one MapSetup, which makes the GL context current, sets the data
// directory and builds the map, a fleet with synthetic tracks and a task. GL calls are counted on
// an extra frame or draw after the timed loop, so that recording does not slow the measured
// passes.
constexpr int frameWidth = 1280, frameHeight = 800;

// Places the points on an arc about 47.1, 10.2, with i taken as radians: point 0 lies at 47.1,
// 10.25. The first and last points are lines, the four between them cylinders, and the radius
// grows from 500 to 1000.
VntTask sixPointTask()
{
    VntTask task;
    for (int i = 0; i < 6; ++i) {
        VntTaskPoint p;
        p.lat = 47.1 + 0.05 * std::sin(i);
        p.lon = 10.2 + 0.05 * std::cos(i);
        p.oz = i == 0 || i == 5 ? VntTaskPoint::LINE : VntTaskPoint::CYLINDER;
        p.radius = 500 + 100 * i;
        task.addTurnPoint(p);
    }
    return task;
}

struct MapSetup
{
    MapSetup()
    {
        manager.makeCurrent();
        Btk::dataDir = VT_DATA_DIR;
        VntWidget::initStyle(12, 1.0);
        flight = std::make_unique<VntFlightModule>(&app, &services);
        // The module is hooked into the application before the map screen is built from that
        // application.
        app.flightModule = flight.get();
        map = std::make_unique<VntMapScreen>(&app);
        map->width = frameWidth;
        map->height = frameHeight;
        map->init(nullptr);
        // The bounds are given by hand, as no terrain is loaded to supply them, and must be in
        // place before fitToTerrain(). They enclose all the tracks below, which stay within 47.0
        // to 47.2 and 10.05 to 10.35.
        map->minLatitude = 46.9;
        map->maxLatitude = 47.3;
        map->minLongitude = 9.9;
        map->maxLongitude = 10.5;
        map->fitToTerrain();
        task = sixPointTask();
        for (int a = 0; a < 20; ++a) {
            auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
            for (int i = 0; i < 3600; ++i) {
                VntTrackFix fix;
                // The times run from 43200 to 46799, whole numbers that a float holds exactly.
                fix.time = float(43200 + i);
                // The aircraft number shifts the phase, so the twenty tracks differ.
                fix.lat = 47.1 + 0.1 * std::sin(0.001 * i + a);
                fix.lon = 10.2 + 0.15 * std::cos(0.0013 * i + a);
                aircraft->trackFixes.push_back(fix);
            }
            const VntTrackFix& last = aircraft->trackFixes.back();
            // Puts the aircraft where its track ends.
            aircraft->setPosition(last.lat, last.lon, 1200);
            // The list takes a plain pointer while fleet takes the ownership; moving the
            // unique_ptr leaves the aircraft at the same address.
            flight->aircraftList.push_back(aircraft.get());
            fleet.push_back(std::move(aircraft));
        }
        flight->viewAircraft = fleet.front().get();
        // Only the viewed aircraft gets a task, and it points to this object's own member, so the
        // setup must stay in place as long as the fleet is used.
        fleet.front()->task = &task;
        labelMode = 0;
    }
    GlTestContext gl{frameWidth, frameHeight};
    GngStateManager manager;
    VntFlightServices services;
    VntApplication app;
    std::unique_ptr<VntFlightModule> flight;
    std::unique_ptr<VntMapScreen> map;
    std::vector<std::unique_ptr<VntAircraft>> fleet;
    VntTask task;
};

// Never deleted, so the pointers between module, fleet and task hold until the program ends.
MapSetup& mapSetup()
{
    static MapSetup* shared = new MapSetup();
    return *shared;
}

void BM_MapFrameTwentyAircraftHourOfFixes(benchmark::State& state)
{
    MapSetup& s = mapSetup();
    s.map->render();
    for (auto _ : state)
        s.map->render();
    glFinish();
    GngGLRecorder recorder(true);
    recorder.start();
    s.map->render();
    recorder.stop();
    state.counters["gl_calls"] = recorder.total();
    state.SetLabel("per frame: 20 aircraft x 3600 fixes, 6-point task, no terrain areas");
}
BENCHMARK(BM_MapFrameTwentyAircraftHourOfFixes)->Unit(benchmark::kMillisecond);

void BM_TaskGfxRebuildSixPoints(benchmark::State& state)
{
    // Called for its effects alone: the current GL context and the data directory.
    mapSetup();
    const VntTask task = sixPointTask();
    // One object serves all passes, so from the second pass on each rebuild starts from an already
    // built task.
    VntTaskGfx gfx(nullptr);
    for (auto _ : state)
        gfx.rebuild(task);
    state.SetLabel("per rebuild of a 6-point task");
}
BENCHMARK(BM_TaskGfxRebuildSixPoints)->Unit(benchmark::kMicrosecond);

void BM_TaskLabelDraw(benchmark::State& state)
{
    mapSetup();
    BtkRefPtr<GngFont> font =
        GngFont::getFont(Btk::dataDir + VntTaskGfx::fontFile, VntTaskGfx::fontSize, GngFont::Texture);
    BtkRefPtr<VntTaskGfx::Label> label(new VntTaskGfx::Label(nullptr, "TP 3", font.get()));
    GngMatrix modelview;
    // A fixed offset 5000 units along negative z, the same for each draw.
    modelview.makeTranslation(100.0f, 50.0f, -5000.0f);
    for (auto _ : state)
        label->draw(nullptr, modelview);
    GngGLRecorder recorder(true);
    recorder.start();
    label->draw(nullptr, modelview);
    recorder.stop();
    // Adds up the two kinds of state query, integer and float, made by one draw.
    state.counters["gl_state_reads"] = recorder.count("glGetIntegerv") + recorder.count("glGetFloatv");
    state.counters["gl_calls"] = recorder.total();
    state.SetLabel("per zone label");
}
BENCHMARK(BM_TaskLabelDraw)->Unit(benchmark::kMicrosecond);

} // namespace
