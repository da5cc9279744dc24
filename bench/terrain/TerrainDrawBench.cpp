// The frame's terrain draw over the demo scenery (ms per frame): the pre-render pass (level
// of detail, requests) and the render traversal of the terrain's area with its textures and
// forest, from three eyes: final approach low, 1500 m over the valley, 8000 m over the
// scenery. Mesa's software renderer under Xvfb in a 640 x 480 frame-buffer object, the
// terrain prefetched around the airfield and settled before timing.
// The terrain headers come before Qt's, whose "emit" macro they would otherwise meet.
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTinTile.h"

#include "base/BtkMath.h"
#include "base/BtkThread.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr double degToRad = M_PI / 180.0;
constexpr double metresPerDegree = 111194.9;
const std::string dataDir = std::string(VT_BINARY_DIR) + "/data";
// The airfield of the demo terrain: 10 km north of 47.0 N, about 12.5 km east of 10.0 E.
constexpr double airfieldLat = 47.0 + 10.0 / 111.1949;
constexpr double airfieldLon = 10.0 + 12.4849 / (111.1949 * 0.67995);

class DemoTerrain
{
public:
    bool init()
    {
        if (!gl.valid())
            return false;
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        GgTerrain::texturesOn = true;
        GgTerrain::useForest = true;
        GgForestGen::shaderDir = dataDir + "/shaders";
        group = new GgTerrainGroup(&scene);
        if (!group->addTerrain(dataDir + "/scenery/demo/terrain", 0, 0, 0))
            return false;
        group->initNoiseShader(dataDir + "/shaders");
        // As the flight screen does: level of detail in the pre-render pass.
        group->lodInDraw = group->shadowsInDraw = false;
        for (const auto& a : group->areas)
            a->lodInDraw = a->shadowsInDraw = false;
        area = group->areas[0].get();
        look(airfieldLat, airfieldLon, 500.0, 0.0, 10.0);
        // The start-up prefetch around the airfield, with the default budgets.
        if (!group->prefetchArea(airfieldLat, airfieldLon, 30000000, 64000000, 6000.0, camera.get(), nullptr))
            return false;
        return true;
    }

    // The eye `height` m above the ground at (lat, lon), looking along `heading` degrees
    // from north, `pitch` degrees below the horizon, 60 deg vertical view to 20 km.
    void look(double lat, double lon, double height, double heading, double pitch)
    {
        group->findTile(lat, lon, 10.0f, 0);
        double alt = group->getElevation(lat, lon, 10.0f) + height;
        geoToCartesian(lat, lon, alt);
        GgTerrain::eyePoint = Btk::renderOrigin;
        GngMatrix localFrame;
        localFrame.makeLocalFrame(lat, lon);
        double h = heading * degToRad, p = pitch * degToRad;
        camera = new GngCamera();
        camera->setViewport(0, 0, gl.width(), gl.height());
        camera->setPerspective(60.0f, float(gl.width()) / gl.height(), 1.0f, 20100.0f);
        BtkVec3f forward(float(std::cos(h) * std::cos(p)), float(std::sin(h) * std::cos(p)), float(std::sin(p)));
        camera->lookAt(BtkVec3f(0, 0, 0), forward, BtkVec3f(0, 0, -1)); // north-east-down view
        worldView.multiply(camera->view, localFrame);
    }

    // One frame's terrain: pre-render pass, then the area's render traversal, finished.
    void frame()
    {
        ++scene.frameNumber;
        camera->view = worldView;
        camera->apply();
        area->prepare(camera.get(), worldView);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        area->draw(camera.get(), worldView);
        glFinish();
    }

    // Frames until the reader has had nothing to do for a few frames in a row.
    void settle(int maxFrames)
    {
        int idle = 0;
        for (int n = 0; n < maxFrames && idle < 5; ++n) {
            frame();
            bool quiet = area->numPendingRequests() == 0 && area->numFinishedRequests() == 0 &&
                         area->dataReader()->numIntakeRequests() == 0;
            idle = quiet ? idle + 1 : 0;
            BtkThread::usleep(10000);
        }
    }

    GlTestContext gl{640, 480};
    GngScene scene;
    BtkRefPtr<GgTerrainGroup> group;
    GgTerrain* area = nullptr;
    BtkRefPtr<GngCamera> camera;
    GngMatrix worldView;
};

DemoTerrain* demo()
{
    static std::unique_ptr<DemoTerrain> instance = [] {
        auto d = std::make_unique<DemoTerrain>();
        if (!d->init())
            d.reset();
        return d;
    }();
    return instance.get();
}

struct Eye
{
    double north, east, height, heading, pitch; // m from the airfield, m above ground, deg
};

// Final approach: 1.5 km short of the runway, 80 m up, heading north 3 deg down.
// Over the valley: 1500 m up 4 km south of the field, looking along the valley.
// From 8000 m: above the middle of the scenery, 35 deg down.
const Eye eyes[] = {{-1500.0, 0.0, 80.0, 0.0, 3.0}, {-4000.0, 0.0, 1500.0, 20.0, 15.0},
                    {6000.0, 3500.0, 8000.0, 200.0, 35.0}};

void terrainFrame(benchmark::State& state)
{
    DemoTerrain* d = demo();
    if (!d) {
        state.SkipWithError("no GL context or no demo scenery");
        return;
    }
    const Eye& eye = eyes[state.range(0)];
    d->look(airfieldLat + eye.north / metresPerDegree,
            airfieldLon + eye.east / (metresPerDegree * std::cos(airfieldLat * degToRad)), eye.height, eye.heading,
            eye.pitch);
    d->settle(600);
    GgForestGen::modelsDrawn = GgForestGen::billboardsDrawn = 0;
    // The reader stays idle while timing, so every frame draws the same tiles.
    d->group->readerThread->threadLock().lock();
    for (auto _ : state)
        d->frame();
    d->group->readerThread->threadLock().unlock();
    state.counters["trees/frame"] = benchmark::Counter(
        double(GgForestGen::modelsDrawn + GgForestGen::billboardsDrawn) / double(state.iterations()));
    state.counters["terrain_MB"] = double(GgTerrain::memSize) / 1e6;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(terrainFrame)
    ->ArgName("eye")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
