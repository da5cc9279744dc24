// The electric drive display: the values it copies from the engine, the page it makes of
// them, its buttons, and the page drawn in a real GL context (saved in the build tree).
#include "engine/GngGL.h"
#include "engine/GngStateManager.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntElectricEngine.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntEDCS.h"
#include "support/LogCapture.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <map>

namespace {

// Text of the page at its baseline start (x, y).
std::map<std::pair<int, int>, std::string> textsAt(const VntEDCS& edcs, bool large)
{
    // Keys are the baseline positions cut to whole pixels. If two texts of the same size class
    // started on the same pixel, the later one would replace the earlier, so a caller sees one
    // entry per position.
    std::map<std::pair<int, int>, std::string> out;
    for (const VntEDCS::Text& t : edcs.pageTexts())
        if (t.large == large)
            out[{int(t.x), int(t.y)}] = t.text;
    return out;
}

// Panel source in the same text form the panel reads from a file; the GL test below builds its
// instrument from this instead of calling initialize itself.
const char* edcsSection = "edcs {\n  pos = [ 0 0 0 ]\n  file = vt_edcs.gng\n  width = 0.1\n  height = 0.1\n"
                          "  screen_pos = [ -0.001 0 -0.008 ]\n  screen_width = 0.08\n  screen_height = 0.07\n}\n";

} // namespace

// Both maps are compared whole, so a text that is missing, added or moved to another pixel fails
// as well as a wrong value. The small texts form one column at x 5, with baselines 32 pixels apart
// from 229 down to 5.
TEST(EDCS, BeforeAnyStepThePageShowsTheInitialValues)
{
    PanelFixture f;
    VntEDCS edcs(&f.scene);
    EXPECT_EQ(edcs.name(), " EDCS");
    const auto small = textsAt(edcs, false);
    const std::map<std::pair<int, int>, std::string> leftColumn = {
        {{5, 229}, " 60"}, {{5, 197}, " 55"}, {{5, 165}, " 21"}, {{5, 133}, " 18"},
        {{5, 101}, "288"}, {{5, 69}, " 14"},  {{5, 37}, "EXT"},  {{5, 5}, "RET"}};
    EXPECT_EQ(small, leftColumn);
    const auto large = textsAt(edcs, true);
    // Numbers are padded on the left with blanks: the current takes three places and the speed
    // four, so the unit keeps its place in the string as the value grows.
    const std::map<std::pair<int, int>, std::string> values = {{{80, 100}, "0.0 kW"},
                                                               {{180, 100}, "100 %"},
                                                               {{80, 50}, "  0 A"},
                                                               {{80, 5}, "   0 rpm"},
                                                               {{180, 5}, "4.02 V"}};
    EXPECT_EQ(large, values);
}

// The engine values are chosen so that each conversion and rounding shows: a copied number that
// skipped its unit change would not give the expected text.
TEST(EDCS, APhysicsStepCopiesTheElectricEnginesValues)
{
    PanelFixture f;
    auto* engine = new VntElectricEngine;
    f.aircraft.engine = engine; // the aircraft deletes it
    // The engine holds its charge as a fraction and the display as per cent: 0.456 becomes 45.6,
    // which the page rounds to " 46 %".
    engine->charge = 0.456;
    // Radians per second: 2 pi is one turn a second, so the display must hold 60 rpm.
    engine->propSpeed = 2.0 * M_PI;
    engine->cellVoltage = 3.87;
    engine->voltage = 265.4;
    engine->current = 121.6;
    engine->power = 32.27;
    VntEDCS edcs(&f.scene);
    edcs.preUpdate(0.01, &f.aircraft);
    EXPECT_NEAR(edcs.charge, 45.6, 1e-9);
    EXPECT_NEAR(edcs.motorSpeed, 60.0, 1e-9);
    const auto large = textsAt(edcs, true);
    EXPECT_EQ(large.at({180, 100}), " 46 %");
    EXPECT_EQ(large.at({80, 5}), "  60 rpm");
    EXPECT_EQ(large.at({180, 5}), "3.87 V");
    EXPECT_EQ(large.at({80, 50}), "122 A");
    EXPECT_EQ(large.at({80, 100}), "32.3 kW");
    EXPECT_EQ(textsAt(edcs, false).at({5, 101}), "265");

    // The engine's next state shows after the next step only.
    engine->charge = 1.0;
    // The page is made from the display's own copies, so a changed engine alone must not alter it;
    // the preUpdate that follows brings the new charge in.
    EXPECT_EQ(textsAt(edcs, true).at({180, 100}), " 46 %");
    edcs.preUpdate(0.01, &f.aircraft);
    EXPECT_EQ(textsAt(edcs, true).at({180, 100}), "100 %");
}

// Three cases must all leave the starting values: the aircraft before the test gives it an engine,
// no aircraft at all, and an engine of another kind.
TEST(EDCS, AnyOtherEngineOrNoneLeavesTheValues)
{
    PanelFixture f;
    VntEDCS edcs(&f.scene);
    edcs.preUpdate(0.01, &f.aircraft);
    edcs.preUpdate(0.01, nullptr);
    auto* engine = new VntCombustionEngine;
    f.aircraft.engine = engine;
    // These differ from the display's starting values, so a copy made by mistake would show: a
    // charge of 0.2 would turn the expected 100 into 20.
    engine->power = 50000.0;
    engine->charge = 0.2;
    engine->engineSpeed = 300.0;
    edcs.preUpdate(0.01, &f.aircraft);
    EXPECT_DOUBLE_EQ(edcs.charge, 100.0);
    EXPECT_DOUBLE_EQ(edcs.power, 0.0);
    EXPECT_DOUBLE_EQ(edcs.motorSpeed, 0.0);
    EXPECT_DOUBLE_EQ(edcs.batteryVoltage, 288.0);
}

// The buttons are told apart by the name of the node under the mouse. The last two cases are nodes
// that are no button, and "plus" shows that part of a button's name is not enough.
TEST(EDCS, ButtonsReportPressAndReleaseAndChangeNothing)
{
    PanelFixture f;
    VntEDCS edcs(&f.scene);
    const auto before = edcs.pageTexts().size();
    struct Case
    {
        const char* node;
        const char* lines;
    };
    const Case cases[] = {
        {"charge button", "EDCS: charge button clicked\nEDCS: charge button released\n"},
        {"mode button", "EDCS: mode button clicked\nEDCS: mode button released\n"},
        {"plus button", "EDCS: plus button clicked\nEDCS: plus button released\n"},
        {"minus button", "EDCS: minus button clicked\nEDCS: minus button released\n"},
        {"enter button", "EDCS: enter button clicked\nEDCS: enter button released\n"},
        {"case", ""},
        {"plus", ""},
    };
    for (const Case& c : cases) {
        BtkRefPtr<GngGroup> node = new GngGroup(&f.scene);
        node->setName(c.node);
        // Capturing starts after the node is made, so the text compared is what the press and the
        // release wrote, in that order.
        testing::internal::CaptureStderr();
        edcs.mousePress(10, 10, 1, node.get());
        edcs.mouseRelease(10, 10, 1, node.get());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.lines) << c.node;
    }
    testing::internal::CaptureStderr();
    edcs.mousePress(10, 10, 1, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(edcs.pageTexts().size(), before);
    EXPECT_DOUBLE_EQ(edcs.charge, 100.0);
}

TEST(EDCSGL, ThePanelBuildsItAndItDrawsAPageAboutOnceASecond)
{
    GlTestContext gl(64, 64);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    // Needs the current context made above, and has to come before the question whether frame
    // buffer objects are available.
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    PanelFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(edcsSection, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(panel->childCount(), 1u);
    auto* edcs = dynamic_cast<VntEDCS*>(panel->child(0));
    ASSERT_NE(edcs, nullptr);
    ASSERT_NE(edcs->screen(), nullptr);
    // The docked copy shows the same page.
    bool sharedScreen = false;
    // Compares node pointers: the very same screen node must hang under the dock transform, not a
    // second one that looks alike.
    for (size_t i = 0; i < edcs->dockTransform()->childCount(); ++i)
        sharedScreen |= edcs->dockTransform()->child(i) == edcs->screen();
    EXPECT_TRUE(sharedScreen);
    EXPECT_NE(edcs->findNode("plus button", GngTypeId::Node), nullptr);

    auto* engine = new VntElectricEngine;
    f.aircraft.engine = engine;
    engine->charge = 0.456;
    // 1500 rpm turned into radians per second, about 157.1, which the display turns back into
    // "1500 rpm".
    engine->propSpeed = 1500.0 * 2.0 * M_PI / 60.0;
    engine->cellVoltage = 3.91;
    engine->voltage = 262.0;
    engine->current = 88.0;
    engine->power = 23.1;
    // Must come before the updates: they draw what this step copied, not the engine itself.
    edcs->preUpdate(0.01, &f.aircraft);

    edcs->update(0.6, &f.flight);
    edcs->update(0.5, &f.flight);
    EXPECT_EQ(edcs->pagesDrawn(), 0);
    // The screen object exists since the panel was built, but it stays uninitialised while no page
    // has been due.
    EXPECT_FALSE(edcs->screen()->initialised());
    edcs->update(0.03, &f.flight);
    ASSERT_EQ(edcs->pagesDrawn(), 1);
    // Elapsed starts again from zero.
    edcs->update(1.12, &f.flight);
    // 1.12 s is still too short. Had the 1.13 s before been carried over in any part beyond a
    // hundredth, a second page would have been drawn here.
    EXPECT_EQ(edcs->pagesDrawn(), 1);
    edcs->update(0.01, &f.flight);
    EXPECT_EQ(edcs->pagesDrawn(), 2);

    QImage page = edcs->screen()->renderTarget()->renderTarget()->toImage();
    ASSERT_EQ(page.width(), 256);
    page.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/edcs_page.png"));
    // White paper, black text in the value areas, nothing right of the left column's
    // middle band (x 60..75) where no text starts.
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        // Counts dark pixels in a box given in page coordinates, with y upwards from the bottom
        // and the upper bounds left out. The image has its first row at the top, hence 255 - y:
        // the baseline at 101 is read from row 154.
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(page.pixel(x, 255 - y)) < 100;
        return dark;
    };
    EXPECT_GT(qGray(page.pixel(250, 128)), 240);
    EXPECT_GT(darkIn(5, 101, 60, 120), 20);  // "262"
    EXPECT_GT(darkIn(180, 100, 250, 122), 20); // " 46 %"
    EXPECT_GT(darkIn(80, 5, 175, 25), 20);  // "1500 rpm"
    EXPECT_EQ(darkIn(62, 130, 76, 250), 0);
    // Every text stays in its column and on the screen: free bands before the right column
    // and along the right edge, and the unit letters drawn before it.
    EXPECT_EQ(darkIn(172, 0, 180, 130), 0) << "a middle text runs into the right column";
    EXPECT_EQ(darkIn(254, 0, 256, 256), 0) << "a text runs off the screen";
    EXPECT_GT(darkIn(230, 5, 254, 25), 10) << "the V of the cell voltage";
    EXPECT_GT(darkIn(230, 100, 254, 122), 10) << "the per-cent sign";
}

// With the option off, initialisation must fail even where the context offers frame buffer
// objects, and the display must survive being updated afterwards.
TEST(EDCSGL, WithoutRenderToTextureInitialisationFails)
{
    GlTestContext gl(16, 16);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    PanelFixture f;
    VntDigitalScreen::fboOption = false;
    BtkRefPtr<VntEDCS> edcs = new VntEDCS(&f.scene);
    const float pos[3] = {0, 0, 0}, screen[3] = {0, 0, 0};
    // The option is static and shared with the other tests, so it is set back right after this
    // call. EXPECT rather than ASSERT matters here: a failure goes on to the line that restores
    // it.
    EXPECT_FALSE(edcs->initialize(std::string(VT_BINARY_DIR) + "/data/instruments/vt_edcs.gng", pos, 0.1, 0.1,
                                  screen, 0.08, 0.07));
    VntDigitalScreen::fboOption = true;
    EXPECT_EQ(edcs->screen(), nullptr);
    edcs->update(5.0, &f.flight); // nothing to draw into, no crash
}

// A failed refresh must not count as a drawn page, nor stop later refreshes from trying the font
// again.
TEST(EDCSGL, AMissingFontIsLoggedAtEveryRefreshAndDrawsNothing)
{
    GlTestContext gl(16, 16);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    PanelFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    BtkRefPtr<VntEDCS> edcs = new VntEDCS(&f.scene);
    const float pos[3] = {0, 0, 0}, screen[3] = {0, 0, 0};
    ASSERT_TRUE(edcs->initialize(std::string(VT_BINARY_DIR) + "/data/instruments/vt_edcs.gng", pos, 0.1, 0.1,
                                 screen, 0.08, 0.07));
    TempDir empty;
    // Changed only after initialisation has succeeded, since the font is looked up under this
    // directory when a page is drawn. The model was named by its full path and does not depend on
    // it.
    Btk::dataDir = empty.path();
    LogCapture log;
    // Two seconds are well past the refresh period, so each of the two calls is a refresh of its
    // own.
    edcs->update(2.0, &f.flight);
    edcs->update(2.0, &f.flight);
    EXPECT_EQ(edcs->pagesDrawn(), 0);
    const std::string text = log.text();
    const std::string line = "VntEDCS: couldn't open font " + empty.path() + "/instruments/lnav.ttf";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    // Searching from one character past the first hit finds a second line, which proves that the
    // message was not logged just once.
    EXPECT_NE(text.find(line, first + 1), std::string::npos);
}
