// The demo glider's panel at its rates: every instrument's per-frame update (once per
// rendered frame), the per-sub-step sample (50 times a second), the docked overlay of four
// instruments drawn in a GL context, and one page of each glass instrument rendered into
// its texture, with its share of a 60 Hz frame over its refresh period.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "instruments/VntCAI302.h"
#include "instruments/VntCommRadio.h"
#include "instruments/VntEDCS.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntInstrumentPanel.h"
#include "instruments/VntLNAV.h"
#include "instruments/VntPDA.h"
#include "navdata/VntOptions.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    state.SetLabel("per frame, the whole panel");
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

// The glass instruments of the demo panel in file order: EDCS, CAI302, LNAV, GPS, radio,
// PDA (whose map screen is the null one here: the page alone).
template <class T>
VntInstrument* glassInstrument(VntInstrumentPanel& panel)
{
    for (const auto& instrument : panel.instruments())
        if (auto* found = dynamic_cast<T*>(instrument.get()))
            return found;
    return nullptr;
}

// One refresh of the instrument's page per iteration: the frame time given is its whole
// refresh period, so every update draws.
void BM_GlassPage(benchmark::State& state, VntInstrument* (*find)(VntInstrumentPanel&), double period)
{
    GlTestContext gl(256, 256);
    if (!gl.valid()) {
        state.SkipWithError("no GL context");
        return;
    }
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject()) {
        state.SkipWithError("no frame buffer objects");
        return;
    }
    DemoPanel demo;
    GngStateManager::makeCurrent(demo.scene.stateManager());
    VntInstrument* instrument = demo.ok ? find(*demo.panel) : nullptr;
    if (!instrument) {
        state.SkipWithError("the demo panel has no such instrument");
        return;
    }
    demo.aircraft.altitude = 1234.0;
    demo.aircraft.varioAverage = 1.3;
    instrument->update(period, &demo.flight); // fonts and render target made outside the timing
    glFinish();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (auto* radio = dynamic_cast<VntCommRadio*>(instrument))
            radio->redraw = true;
        instrument->update(period, &demo.flight);
        glFinish();
        const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += taken;
        state.SetIterationTime(taken);
    }
    const double perPage = seconds / double(state.iterations()); // s
    // The refresh comes once per period: per 60 Hz frame that is 1 / (60 period) pages.
    state.counters["frame_share_ms"] = perPage * 1000.0 / (60.0 * period);
    state.counters["refresh_s"] = period;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per page render");
}
BENCHMARK_CAPTURE(BM_GlassPage, edcs, &glassInstrument<VntEDCS>, VntEDCS::refreshPeriod)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlassPage, cai302, &glassInstrument<VntCAI302>, VntCAI302::refreshPeriod)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlassPage, lnav, &glassInstrument<VntLNAV>, VntLNAV::refreshPeriod)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlassPage, gps_nav, &glassInstrument<VntGPSNav>, VntGPSNav::refreshPeriod)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
// The radio redraws when its frequency changes, or every frame while selected.
BENCHMARK_CAPTURE(BM_GlassPage, radio, &glassInstrument<VntCommRadio>, 1.0 / 60.0)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GlassPage, pda, &glassInstrument<VntPDA>, VntPDA::refreshPeriod)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
