// The pick a drag in the inside view makes on every event: the demo flight under Mesa,
// looking down at the demo glider's panel, one pick at a gauge per iteration (ms).
#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "instruments/VntInstrumentDisplay.h"
#include "instruments/VntInstrumentPanel.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntSimGlobals.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "tests/sim/DemoSituation.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <string>

namespace {

struct CockpitServices : VntFlightServices
{
    BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* scene) override
    {
        return BtkRefPtr<VntInstrumentPanelBase>(new VntInstrumentPanel(scene));
    }
    std::unique_ptr<VntPanelDisplay> createPanelDisplay() override { return std::make_unique<VntInstrumentDisplay>(); }
};

void BM_PickPerDragEvent(benchmark::State& state)
{
    constexpr int width = 640, height = 400;
    GlTestContext gl(width, height);
    if (!gl.valid()) {
        state.SkipWithError("no GL context");
        return;
    }
    GngGL::initExtensions();
    BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
    Btk::dataDir = std::string(VT_BENCH_BINARY_DIR) + "/data";
    Btk::userDir = QDir::tempPath().toStdString();
    theOptions = VntOptions();
    theOptions.enable_sound = false;
    theOptions.use_trackir = false;
    VntSituation situation = demoGliderSituation();
    situation.yaw = 0; // the bench's own heading: north
    CockpitServices services;
    VntFlightModule flight(nullptr, &services);
    if (!flight.init() || !flight.initScenery(Btk::dataDir + "/scenery/demo") || !flight.initWeather(situation) ||
        !flight.initPlayerAircraft(situation, false)) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    flight.resize(width, height);
    flight.insideCamera.setOrientation(0.0, -35.0);
    flight.render();
    // The first point of a coarse grid that hits a gauge.
    int atX = -1, atY = -1;
    for (int y = 10; y < height && atX < 0; y += 20)
        for (int x = 10; x < width && atX < 0; x += 20) {
            BtkRefPtr<GngNode> instrument, hit;
            if (flight.pick(x, y, instrument, hit)) {
                atX = x;
                atY = y;
            }
        }
    if (atX < 0) {
        state.SkipWithError("no gauge under the view");
        return;
    }
    for (auto _ : state) {
        BtkRefPtr<GngNode> instrument, hit;
        benchmark::DoNotOptimize(flight.pick(atX, atY, instrument, hit));
    }
    state.SetLabel("per drag event over the demo cockpit");
}
BENCHMARK(BM_PickPerDragEvent)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
