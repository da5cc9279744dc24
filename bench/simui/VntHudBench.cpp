// One HUD frame over a flying glider: mode 1 with the debug readouts and mode 2, with the
// build's fonts on a real context (CPU time and GL calls per frame, once drawn through Mesa,
// once counted but not sent), the text measure of the HUD's fonts, and the queue's update
// with 100 messages waiting.
#include "base/BtkApplicationPaths.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "navdata/VntOptions.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntWidget.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Measures the HUD by drawing a fixed view through begin(), drawView() and end(), by measuring
// texts in its message font, and by ageing a full message queue. The drawing and text benchmarks
// share one HUD with its fonts and GL context, built on first use, and skip themselves when the
// fonts did not load. The queue benchmark makes a HUD of its own and needs neither fonts nor
// context.
struct Setup
{
    Setup()
    {
        manager.makeCurrent();
        Btk::dataDir = VT_DATA_DIR;
        VntWidget::setScale(1.0);
        VntOptions options;
        options.screen_width = 1280;
        options.screen_height = 800;
        fontsLoaded = hud.loadFonts(options);
    }
    // Members are constructed in this order, before the constructor body runs, so the context
    // already exists when the state manager and the HUD are made. Keep it first.
    GlTestContext gl{1280, 800};
    GngStateManager manager;
    VntHud hud;
    bool fontsLoaded = false;
};

// The object is allocated once and never deleted, so its HUD, fonts and context stay valid for
// every later benchmark and no GL clean-up runs at exit.
Setup& setup()
{
    static Setup* shared = new Setup();
    return *shared;
}

// Builds the same view on each call, so runs can be compared. With debug set it adds 8 + 12 + 3 =
// 23 readout lines, whose running numbers make each text in a column different.
VntHudView flyingView(bool debug)
{
    VntHudView view;
    view.hasAircraft = true;
    view.altitude = 1487;
    view.heightAboveGround = 575;
    view.latitude = 46.52;
    view.longitude = 8.26;
    view.heading = 35;
    view.trueAirspeed = 26;
    view.groundSpeed = 25.8;
    view.vario = 1.2;
    view.averageVario = 0.8;
    view.competitionId = "VT";
    view.pilotName = "Ana Pilot";
    view.clockMs = 49327000;
    view.camera.mode = 0;
    view.speedToFlyShown = true;
    view.controls.present = view.controls.hasFlaps = true;
    view.target.kind = VntHudTarget::waypoint;
    view.target.name = "Ridge East";
    view.target.bearing = 18;
    view.target.distance = 9400;
    view.target.elevation = 1350;
    view.speedToFly = 98;
    view.speedToFlyAirMass = 92;
    view.sinkAtSpeedToFly = -0.8;
    view.windNorth = -4;
    view.windEast = -4;
    view.debugMode = debug;
    if (debug) {
        for (int i = 0; i < 8; ++i)
            view.debugLeft.push_back("roll: 1.25 pitch: -2.00 yaw: 35.00 EAS: 92.10 line " + std::to_string(i));
        for (int i = 0; i < 12; ++i)
            view.debugRight.push_back("Vgnd: [ 21.00 15.00 0.80 ] m/s line " + std::to_string(i));
        for (int i = 0; i < 3; ++i)
            view.debugBottom.push_back("geometry cache: 12.50, max: 64.00 line " + std::to_string(i));
    }
    return view;
}

// Draws one prepared view over and over in the given mode. With toGl the loop runs without a
// recorder and the calls are counted afterwards on one extra frame; without it the recorder has to
// be active during the loop, because it is what keeps the calls from GL, so its own cost is part
// of the time.
void hudFrame(benchmark::State& state, int mode, bool toGl)
{
    Setup& s = setup();
    if (!s.fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    s.hud.mode = mode;
    // The HUD is shared and the library may call this function several times per benchmark, so the
    // queue is reset before the one message is added.
    s.hud.clearMessages(1000);
    s.hud.addMessage("Tow released", 0.0, 0);
    const VntHudView view = flyingView(mode == 1);
    auto frame = [&] {
        s.hud.begin();
        s.hud.drawView(view);
        s.hud.end();
    };
    // An untimed first frame, so that work done only on a first draw stays out of the figure.
    frame();
    int calls = 0;
    if (toGl) {
        for (auto _ : state)
            frame();
        // Waits for the GL work still outstanding before the counted frame; the timer has already
        // stopped here.
        glFinish();
        GngGLRecorder recorder(true);
        recorder.start();
        frame();
        recorder.stop();
        calls = recorder.total();
    } else {
        GngGLRecorder counter(false);
        counter.start();
        for (auto _ : state) {
            // Empties the record before each frame, so the total read after the loop is that of
            // the last frame and not of the whole run.
            counter.clear();
            frame();
        }
        counter.stop();
        calls = counter.total();
    }
    state.counters["gl_calls"] = calls;
    state.SetLabel(mode == 1 ? "per frame: mode 1 with debug readouts" : "per frame: mode 2");
}

void BM_HudModeOneDebug(benchmark::State& state)
{
    hudFrame(state, 1, true);
}
BENCHMARK(BM_HudModeOneDebug)->Unit(benchmark::kMicrosecond);

// Same frame as BM_HudModeOneDebug with the GL calls held back; comparing the two shows how much
// of the time goes into GL itself.
void BM_HudModeOneDebugHudOnly(benchmark::State& state)
{
    hudFrame(state, 1, false);
}
BENCHMARK(BM_HudModeOneDebugHudOnly)->Unit(benchmark::kMicrosecond);

void BM_HudModeTwo(benchmark::State& state)
{
    hudFrame(state, 2, true);
}
BENCHMARK(BM_HudModeTwo)->Unit(benchmark::kMicrosecond);

void BM_HudModeTwoHudOnly(benchmark::State& state)
{
    hudFrame(state, 2, false);
}
BENCHMARK(BM_HudModeTwoHudOnly)->Unit(benchmark::kMicrosecond);

// The HUD's own texts measured in its message font, as its panels and message queue do
// before drawing them: plain ASCII readouts and a line with a pilot's accented name.
void measureTexts(benchmark::State& state, const std::vector<std::string>& texts, const char* label)
{
    Setup& s = setup();
    if (!s.fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    // A borrowed pointer: the shared HUD keeps the font and is never destroyed.
    const GngFont* font = s.hud.messageFont.get();
    float lowerX = 0, lowerY = 0, upperX = 0, upperY = 0;
    for (auto _ : state)
        for (const std::string& text : texts) {
            font->getBoundingBox(text.c_str(), lowerX, lowerY, upperX, upperY);
            benchmark::DoNotOptimize(upperX);
        }
    // Counts texts, not passes: 1000 passes over 7 texts give 7000 items, which makes the item
    // rate comparable between lists of different length.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(texts.size()));
    state.SetLabel(label);
}

void BM_HudTextMeasure(benchmark::State& state)
{
    measureTexts(state,
                 {"Time: 13:42:07", "Alt: 1487 m (575 m AGL)", "TAS: 94 km/h GS: 93 km/h", "Vario: +1.2 m/s",
                  "Ridge East 9.4 km", "Tow released", "roll: 1.25 pitch: -2.00 yaw: 35.00 EAS: 92.10"},
                 "per text, ASCII readouts");
}
BENCHMARK(BM_HudTextMeasure)->Unit(benchmark::kNanosecond);

void BM_HudTextMeasureAccented(benchmark::State& state)
{
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" would be read as part of it.
    measureTexts(state, {"J\xc3\xbcrgen M\xc3\xbcller has joined", "Gr\xc3\xbc\xc3\x9f" "e vom Server"},
                 "per text, UTF-8 names");
}
BENCHMARK(BM_HudTextMeasureAccented)->Unit(benchmark::kNanosecond);

// The front message never expires, so every update ages one message of the hundred.
void BM_UpdateHundredQueued(benchmark::State& state)
{
    VntHud hud;
    hud.addMessage("Paused, press 'p' to continue", 0.0, 10);
    // These 99 join the paused message to make the hundred; their last argument cycles through 0,
    // 1 and 2, below the 10 given above.
    for (int i = 0; i < 99; ++i)
        hud.addMessage("Status " + std::to_string(i), 1.0, i % 3);
    // Each pass advances the queue by one frame at 60 frames per second.
    for (auto _ : state)
        hud.update(1.0 / 60.0);
    benchmark::DoNotOptimize(hud.frontMessage());
    state.SetLabel("per update, 100 messages queued");
}
BENCHMARK(BM_UpdateHundredQueued)->Unit(benchmark::kNanosecond);

} // namespace
