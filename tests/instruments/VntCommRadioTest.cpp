// The radio: the frequency it shows for the flight screen's channel and writes back, the
// band limits, the volume knob, the blinking while selected, and its page drawn in a real
// GL context (saved in the build tree).
#include "base/VntRadioChannel.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngLinearControl.h"
#include "engine/GngStateManager.h"
#include "instruments/VntCommRadio.h"
#include "instruments/VntDigitalScreen.h"
#include "sim/VntFlightModule.h"
#include "support/LogCapture.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

namespace {

const char* radioSection = "radio {\n  pos = [ 0 0 0 ]\n  file = vt_radio.gng\n  width = 0.09\n  height = 0.045\n"
                           "  screen_pos = [ -0.005 -0.0135 0 ]\n  screen_width = 0.054\n  screen_height = 0.027\n}\n";

struct RadioFixture
{
    RadioFixture() { radio = new VntCommRadio(&scene); }
    // One frame of the radio against the flight screen.
    void frame(double dt = 0.02) { radio->update(dt, &flight.flightContext); }

    BuildData data;
    GngScene scene;
    VntFlightModule flight{nullptr};
    BtkRefPtr<VntCommRadio> radio;
};

} // namespace

TEST(CommRadio, ShowsTheFlightScreensChannelAsItsFrequency)
{
    struct Case
    {
        uint16_t channel;
        const char* text;
    } cases[] = {{0, "118.00"}, {1, "118.025"}, {2, "118.05"}, {188, "122.70"}, {403, "128.075"}, {759, "136.975"}};
    RadioFixture f;
    EXPECT_EQ(f.radio->frequencyText(), "122.70"); // before any channel is known
    for (const Case& c : cases) {
        f.flight.commChannel = c.channel;
        f.frame();
        EXPECT_EQ(f.radio->frequencyText(), c.text) << c.channel;
        EXPECT_EQ(f.flight.commChannel, c.channel);
    }
}

TEST(CommRadio, EveryChannelOfTheBandPassesUnchangedAndIsLoggedOncePerChange)
{
    RadioFixture f;
    LogCapture log;
    for (int channel = 0; channel < VntRadioChannel::COUNT; ++channel) {
        f.flight.commChannel = uint16_t(channel);
        f.frame();
        f.frame();
        ASSERT_EQ(f.flight.commChannel, channel);
        ASSERT_EQ(VntRadioChannel::fromText(f.radio->frequencyText().c_str()), channel)
            << f.radio->frequencyText();
    }
    // Each channel differs from the one before; the second frame of each logs nothing.
    EXPECT_EQ(log.count("VntCommRadio: update frq: "), VntRadioChannel::COUNT);
}

TEST(CommRadio, SetFrequencyRoundsToTheStepsOfTheBandAndWritesTheShownChannel)
{
    struct Case
    {
        double mhz;
        const char* text;
        uint16_t channel;
    } cases[] = {
        {122.7124, "122.70", 188},   {122.7126, "122.725", 189}, {123.45, "123.45", 218},
        {136.975, "136.975", 759},   {117.0, "118.00", 0},       {-5.0, "118.00", 0},
        {137.0, "136.975", 759},     // above the band: the top channel, not 760
        {150.0, "136.975", 759},
    };
    RadioFixture f;
    for (const Case& c : cases) {
        f.flight.commChannel = 100;
        BtkRefPtr<VntCommRadio> radio = new VntCommRadio(&f.scene);
        const float pos[3] = {0, 0, 0};
        // Without a model initialisation fails, but the flight screen is kept.
        EXPECT_FALSE(radio->initialize("/nonexistent/radio.gng", pos, 0.1, 0.05, pos, 0.05, 0.03, &f.flight));
        radio->setFrequency(c.mhz);
        EXPECT_EQ(radio->frequencyText(), c.text) << c.mhz;
        EXPECT_EQ(f.flight.commChannel, c.channel) << c.mhz;
        EXPECT_NEAR(radio->frequency, 118.0 + c.channel * 0.025, 1e-9);
        EXPECT_TRUE(radio->redraw);
    }
}

TEST(CommRadio, DraggingTheKnobMovesTheVolumeByAHundredthPerPixelWithinZeroToOne)
{
    RadioFixture f;
    f.radio->volume = 0.2f;
    f.radio->mousePress(300, 40, 1, nullptr);
    f.radio->mouseDrag(350, 40, nullptr);
    EXPECT_NEAR(f.radio->volume, 0.7f, 1e-6);
    EXPECT_TRUE(f.radio->redraw);
    f.radio->mouseDrag(420, 40, nullptr);
    EXPECT_FLOAT_EQ(f.radio->volume, 1.0f);
    f.radio->mouseDrag(370, 90, nullptr); // from the last drag position, not the press
    EXPECT_NEAR(f.radio->volume, 0.5f, 1e-6);
    f.radio->mouseDrag(100, 90, nullptr);
    EXPECT_FLOAT_EQ(f.radio->volume, 0.0f);
}

TEST(CommRadio, SelectedItBlinksAndStopsFollowingTheChannel)
{
    RadioFixture f;
    BtkRefPtr<GngGroup> screenNode = new GngGroup(&f.scene);
    screenNode->setName("screen");
    BtkRefPtr<GngGroup> other = new GngGroup(&f.scene);
    other->setName("case");
    f.radio->mousePress(10, 10, 1, other.get());
    EXPECT_FALSE(f.radio->selected);
    f.radio->mousePress(10, 10, 1, screenNode.get());
    ASSERT_TRUE(f.radio->selected);

    f.flight.commChannel = 403;
    struct Step
    {
        double dt;
        bool frequencyShown;
    } steps[] = {{0.2, true}, {0.3, true}, {0.1, false}, {0.35, false}, {0.1, true}, {0.4, true}, {0.1, false}};
    for (const Step& s : steps) {
        f.frame(s.dt);
        const VntGlassPage page = f.radio->page();
        EXPECT_EQ(page.find("122.70") != nullptr, s.frequencyShown) << f.radio->blinkTime;
        EXPECT_NE(page.find("11.7V"), nullptr);
    }
    // Neither followed nor written back.
    EXPECT_EQ(f.radio->frequencyText(), "122.70");
    EXPECT_EQ(f.flight.commChannel, 403);

    // Deselected it takes the channel and shows it steadily.
    f.radio->mousePress(10, 10, 1, screenNode.get());
    f.frame(0.7);
    EXPECT_EQ(f.radio->frequencyText(), "128.075");
    EXPECT_FLOAT_EQ(f.radio->blinkTime, 0.0f);
    EXPECT_NE(f.radio->page().find("128.075"), nullptr);
}

TEST(CommRadioGL, ThePanelBuildsItAndItsPageShowsTheFrequencyRightAligned)
{
    GlTestContext gl(64, 64);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    // Glyphs measured by the tests before, without a context, would draw nothing.
    GngFont::clearCache();
    RadioFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    TempDir dir;
    BtkRefPtr<VntInstrumentPanel> panel = new VntInstrumentPanel(&f.scene);
    ASSERT_TRUE(panel->initialize(dir.write("panel.dat", radioSection), &f.flight.flightContext, nullptr));
    ASSERT_EQ(panel->instruments().size(), 1u);
    auto* radio = dynamic_cast<VntCommRadio*>(panel->instruments()[0].get());
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(radio->screen(), nullptr);
    EXPECT_EQ(radio->screen()->name(), "screen");
    EXPECT_NE(radio->findNode("volume control", GngTypeId::LinearControl), nullptr);

    // It writes back to the flight screen it was built for.
    radio->setFrequency(123.45);
    EXPECT_EQ(f.flight.commChannel, 218);
    f.flight.commChannel = 403;
    radio->update(0.02, &f.flight.flightContext);
    ASSERT_EQ(radio->pagesDrawn(), 1);
    EXPECT_EQ(radio->frequencyText(), "128.075");
    // Nothing changed: no redraw.
    radio->update(0.02, &f.flight.flightContext);
    EXPECT_EQ(radio->pagesDrawn(), 1);

    // Right-aligned 24 pixels from the edge.
    const VntGlassPage page = radio->page();
    const VntGlassPage::Text* frequency = page.find("128.075");
    ASSERT_NE(frequency, nullptr);
    EXPECT_GE(frequency->x, 0.0f);
    EXPECT_LT(frequency->x, 60.0f);

    QImage image = radio->screen()->renderTarget()->renderTarget()->toImage();
    ASSERT_EQ(image.width(), 128);
    ASSERT_EQ(image.height(), 64);
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/radio_page.png"));
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(image.pixel(x, 63 - y)) < 60;
        return dark;
    };
    EXPECT_NEAR(qGray(image.pixel(2, 2)), 153, 3);        // the grey clear colour
    EXPECT_GT(darkIn(int(frequency->x), 28, 104, 56), 40); // the digits
    EXPECT_EQ(darkIn(106, 0, 128, 64), 0);                // the right margin stays clear
    EXPECT_GT(darkIn(40, 4, 104, 24), 20);                // "11.7V"
}

TEST(CommRadioGL, WithoutRenderToTextureItIsNotBuilt)
{
    GlTestContext gl(16, 16);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    RadioFixture f;
    VntDigitalScreen::fboOption = false;
    LogCapture log;
    const float pos[3] = {0, 0, 0};
    EXPECT_FALSE(f.radio->initialize(std::string(VT_BINARY_DIR) + "/data/instruments/vt_radio.gng", pos, 0.09,
                                     0.045, pos, 0.05, 0.03, &f.flight));
    VntDigitalScreen::fboOption = true;
    EXPECT_TRUE(log.contains("VntCommRadio: No FBO"));
    EXPECT_EQ(f.radio->screen(), nullptr);
    f.radio->update(1.0, &f.flight.flightContext); // follows the channel, draws nothing
    EXPECT_EQ(f.radio->pagesDrawn(), 0);
}
