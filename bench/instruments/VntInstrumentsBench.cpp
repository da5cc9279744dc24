// The demo glider's panel at its rates: every instrument's per-frame update (once per
// rendered frame), the per-sub-step sample (50 times a second), and the docked overlay
// of four instruments drawn in a GL context.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntInstrumentPanel.h"
#include "navdata/VntOptions.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

struct DemoPanel
{
    DemoPanel()
    {
        Btk::dataDir = std::string(VT_BENCH_BINARY_DIR) + "/data";
        flight.options = &options;
        flight.viewAircraft = flight.playerAircraft = &aircraft;
        panel = new VntInstrumentPanel(&scene);
        ok = panel->initialize(Btk::dataDir + "/aircraft/vt-trainer/panel.dat", &flight, nullptr);
    }
    GngScene scene;
    VntOptions options;
    VntFlightContext flight;
    VntAircraft aircraft{"bench"};
    BtkRefPtr<VntInstrumentPanel> panel;
    bool ok = false;
};

void BM_DemoPanelFrameUpdate(benchmark::State& state)
{
    DemoPanel demo;
    if (!demo.ok) {
        state.SkipWithError("the demo panel did not load");
        return;
    }
    double t = 0;
    for (auto _ : state) {
        t += 0.016;
        demo.aircraft.indicatedAirspeed = 25.0 + 5.0 * std::sin(t);
        demo.aircraft.altitude = 1200.0 + 50.0 * std::sin(0.3 * t);
        demo.aircraft.vario = 2.0 * std::sin(0.7 * t);
        demo.aircraft.totalForce = BtkVec3d(0, 200.0 * std::sin(t), -4000.0);
        demo.aircraft.trueAirspeed = 26.0;
        demo.panel->updateFrame(0.016, &demo.flight);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per frame, 7 instruments");
}
BENCHMARK(BM_DemoPanelFrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_DemoPanelSubStep(benchmark::State& state)
{
    DemoPanel demo;
    if (!demo.ok) {
        state.SkipWithError("the demo panel did not load");
        return;
    }
    for (auto _ : state)
        demo.panel->update(0.02, &demo.aircraft);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per physics sub-step");
}
BENCHMARK(BM_DemoPanelSubStep)->Unit(benchmark::kNanosecond);

void BM_DrawDockedFour(benchmark::State& state)
{
    GlTestContext gl(1024, 640);
    if (!gl.valid()) {
        state.SkipWithError("no GL context");
        return;
    }
    GngGL::initExtensions();
    DemoPanel demo;
    if (!demo.ok) {
        state.SkipWithError("the demo panel did not load");
        return;
    }
    GngStateManager::makeCurrent(demo.scene.stateManager());
    for (size_t i = 0; i < 4; ++i)
        demo.panel->instruments()[i]->mouseDoubleClick(0, 0, 1, nullptr);
    for (auto _ : state) {
        demo.panel->drawDocked(gl.width(), gl.height());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per overlay of 4 docked instruments");
}
BENCHMARK(BM_DrawDockedFour)->Unit(benchmark::kMillisecond);

} // namespace
