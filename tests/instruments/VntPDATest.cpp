// The PDA: the map screen drawing into its page at its refresh, the zoom buttons, the
// buttons that neither dock nor zoom, and the page drawn in a real GL context (saved in
// the build tree).
#include "engine/GngGL.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntPDA.h"
#include "sim/VntMapScreenInterface.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

namespace {

// A map screen that keeps its extent and records what it was asked, and draws a green
// block over the left half of whatever target is current.
class FakeMapScreen : public VntMapScreenInterface
{
public:
    FakeMapScreen() : VntMapScreenInterface(nullptr) {}
    bool init(GgTerrainGroup*) override { return true; }
    void activate() override { calls.push_back("activate"); }
    void render() override {}
    void resize(int w, int h) override
    {
        VntMapScreenInterface::resize(w, h);
        calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
    void drawMap() override
    {
        calls.push_back("drawMap " + std::to_string(extent));
        const float green[4] = {0, 1, 0, 1};
        GngGLCalls::color4fv(green);
        GngGLCalls::begin(GL_QUADS);
        GngGLCalls::vertex2f(0, 0);
        GngGLCalls::vertex2f(128, 0);
        GngGLCalls::vertex2f(128, 256);
        GngGLCalls::vertex2f(0, 256);
        GngGLCalls::end();
    }
    void zoomIn() override { extent /= 2; }
    void zoomOut() override { extent *= 2; }

    int extent = 32000; // m
    std::vector<std::string> calls;
};

const char* pdaSection = "pda {\n  pos = [ 0 0 0 ]\n  file = vt_pda.gng\n  width = 0.09\n  height = 0.12\n"
                         "  screen_pos = [ -0.0005 0 -0.0144 ]\n  screen_width = 0.072\n  screen_height = 0.072\n}\n";

BtkRefPtr<GngGroup> named(GngScene& scene, const char* name)
{
    BtkRefPtr<GngGroup> node = new GngGroup(&scene);
    node->setName(name);
    return node;
}

class PDAGL : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        if (!GngGL::hasFramebufferObject())
            GTEST_SKIP() << "no frame buffer objects";
        GngStateManager::makeCurrent(f.scene.stateManager());
        bool ok = false;
        panel = f.read(pdaSection, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(panel->instruments().size(), 1u);
        auto* built = dynamic_cast<VntPDA*>(panel->instruments()[0].get());
        ASSERT_NE(built, nullptr);
        ASSERT_NE(built->screen(), nullptr);
        // The plain flight context has no flight screen: no map until there is one.
        EXPECT_EQ(built->mapScreen(), nullptr);
        built->update(1.0, &f.flight);
        EXPECT_EQ(built->pagesDrawn(), 1);

        pda = new VntPDA(&f.scene);
        const float pos[3] = {0, 0, 0}, screen[3] = {-0.0005f, 0, -0.0144f};
        ASSERT_TRUE(pda->initialize(std::string(VT_BINARY_DIR) + "/data/instruments/vt_pda.gng", pos, 0.09, 0.12,
                                    screen, 0.072, 0.072, &map));
        pda->owner = panel.get();
    }

    GlTestContext gl{64, 64};
    PanelFixture f;
    FakeMapScreen map;
    BtkRefPtr<VntInstrumentPanel> panel;
    BtkRefPtr<VntPDA> pda;
};

} // namespace

TEST_F(PDAGL, TheFirstFrameDrawsTheMapAndThenAboutEvery075Seconds)
{
    EXPECT_EQ(pda->name(), "PDA");
    EXPECT_DOUBLE_EQ(pda->dockSize, 2.0);
    pda->update(0.01, &f.flight);
    ASSERT_EQ(pda->pagesDrawn(), 1);
    const std::vector<std::string> once = {"resize 256x340", "activate", "drawMap 32000"};
    EXPECT_EQ(map.calls, once);
    pda->update(0.5, &f.flight);
    pda->update(0.25, &f.flight);
    EXPECT_EQ(pda->pagesDrawn(), 1);
    pda->update(0.004, &f.flight);
    EXPECT_EQ(pda->pagesDrawn(), 2);

    QImage image = pda->screen()->renderTarget()->renderTarget()->toImage();
    ASSERT_EQ(image.width(), 256);
    ASSERT_EQ(image.height(), 256);
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/pda_page.png"));
    EXPECT_EQ(image.pixel(40, 128), qRgb(0, 255, 0)); // the map's drawing
    EXPECT_EQ(image.pixel(200, 128), qRgb(0, 0, 0));  // the black clear colour
}

TEST_F(PDAGL, Button3And4ZoomAndTheNextFrameRedraws)
{
    pda->update(0.01, &f.flight);
    struct Step
    {
        const char* button;
        int extent;
        int pages;
    } steps[] = {{"button3", 16000, 2}, {"button3", 8000, 3}, {"button4", 16000, 4}, {"button1", 16000, 4},
                 {"button2", 16000, 4}, {"button5", 16000, 4}, {"case", 16000, 4}};
    for (const Step& s : steps) {
        BtkRefPtr<GngGroup> node = named(f.scene, s.button);
        pda->mousePress(10, 10, 1, node.get());
        pda->mouseRelease(10, 10, 1, node.get());
        EXPECT_EQ(map.extent, s.extent) << s.button;
        pda->update(0.01, &f.flight);
        EXPECT_EQ(pda->pagesDrawn(), s.pages) << s.button;
    }
    // The map screen keeps the zoom the PDA left it with.
    EXPECT_EQ(map.calls.back(), "drawMap 16000");
}

TEST_F(PDAGL, ADoubleClickOnAButtonNeitherDocksNorZooms)
{
    for (const char* button : {"button1", "button2", "button3", "button4", "button5"}) {
        BtkRefPtr<GngGroup> node = named(f.scene, button);
        pda->mouseDoubleClick(10, 10, 1, node.get());
        EXPECT_FALSE(pda->docked) << button;
        EXPECT_EQ(map.extent, 32000) << button;
    }
    EXPECT_TRUE(panel->dockedList().empty());
    BtkRefPtr<GngGroup> body = named(f.scene, "case");
    pda->mouseDoubleClick(10, 10, 1, body.get());
    EXPECT_TRUE(pda->docked);
    EXPECT_EQ(panel->dockedList().size(), 1u);
}
