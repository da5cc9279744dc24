// Wrapping a 4 KB text into a 400 px text widget, and one frame of the menu bar with an
// open 24-item popup over a 100-row text widget (CPU time and GL calls per frame), with the
// build's fonts on a real context: once drawn through Mesa, once counted but not sent to GL.
#include "base/BtkApplicationPaths.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "simui/widgets/VntMenuBar.h"
#include "simui/widgets/VntMenuBarItem.h"
#include "simui/widgets/VntTextWidget.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class BenchScreen : public VntMenuBarScreen
{
public:
    int screenWidth() const override { return 800; }
    int screenHeight() const override { return 600; }
    bool holdsMenuBar() const override { return true; }
    void menuKeyPress(int) override {}
};

struct Setup
{
    Setup()
    {
        manager.makeCurrent();
        Btk::dataDir = VT_DATA_DIR;
        fontsLoaded = VntWidget::initStyle(12, 1.0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 800, 0, 600, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    GlTestContext gl{800, 600};
    GngStateManager manager;
    bool fontsLoaded = false;
};

Setup& setup()
{
    static Setup* shared = new Setup();
    return *shared;
}

std::string fourKilobytes()
{
    std::string text;
    while (text.size() < 4096)
        text += "Thermal marked by a cumulus over the ridge, climb two metres per second to base. ";
    return text.substr(0, 4096);
}

void BM_WrapFourKilobytes(benchmark::State& state)
{
    if (!setup().fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    std::string text = fourKilobytes();
    for (auto _ : state) {
        BtkRefPtr<VntTextWidget> widget = new VntTextWidget(nullptr, 400, 300, 400, 300, VntTextWidget::ScrollBar);
        widget->addText(text.c_str(), 0);
        benchmark::DoNotOptimize(widget->lines.size());
    }
    state.SetLabel("per 4 KB text");
}
BENCHMARK(BM_WrapFourKilobytes)->Unit(benchmark::kMicrosecond);

// One frame of the bar with its popup open over the text widget. With toGl false the
// calls go to a recorder that does not forward them, so the time is the toolkit's own
// work (plus recording each call) without Mesa rasterising on the CPU.
void menuFrame(benchmark::State& state, bool toGl)
{
    if (!setup().fontsLoaded) {
        state.SkipWithError("fonts missing");
        return;
    }
    BenchScreen screen;
    BtkRefPtr<VntMenuBar> bar = new VntMenuBar(&screen);
    auto* popup = new VntPopupMenu(0, 0, 12, 2, nullptr, 0);
    popup->textWidth = 100;
    for (int i = 0; i < 24; ++i)
        popup->addItem(new VntMenuBarItem("Aircraft " + std::to_string(i), &screen, 'a'));
    bar->addMenu("Select", popup);
    BtkRefPtr<VntTextWidget> text = new VntTextWidget(nullptr, 400, 200, 500, 300, VntTextWidget::ScrollBar);
    text->shown = true;
    for (int i = 0; i < 100; ++i)
        text->addText(("Row " + std::to_string(i) + " of the chat history").c_str(), 0);
    bar->draw();
    popup->show();
    popup->opacity = 1;
    popup->fadeRate = 0;
    auto frame = [&] {
        bar->draw();
        text->draw();
    };
    frame();
    int calls = 0;
    {
        GngGLRecorder recorder(true);
        recorder.start();
        frame();
        recorder.stop();
        calls = recorder.total();
    }
    if (toGl) {
        for (auto _ : state)
            frame();
        glFinish();
    } else {
        GngGLRecorder counter(false);
        counter.start();
        for (auto _ : state) {
            // Keeps the record one frame long; the vector keeps its capacity.
            counter.clear();
            frame();
        }
        counter.stop();
        calls = counter.total();
    }
    state.counters["gl_calls"] = calls;
    state.SetLabel("per frame: bar, open 24-item popup, 100-row text");
}

void BM_MenuFrame(benchmark::State& state)
{
    menuFrame(state, true);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameToolkitOnly(benchmark::State& state)
{
    menuFrame(state, false);
}
BENCHMARK(BM_MenuFrameToolkitOnly)->Unit(benchmark::kMicrosecond);

} // namespace
