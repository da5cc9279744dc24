// The flight computer: the flight timer and its go-hold reset, the main page's wind
// component and values, the vario scale driving the linked variometer, the G-meter's
// per-step mean, page changes, the panel's links, and its page drawn in a real GL context
// (saved in the build tree).
#include "base/BtkSimContext.h"
#include "engine/GngGL.h"
#include "engine/GngStateManager.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntLNAV.h"
#include "instruments/VntVariometer.h"
#include "navdata/VntTask.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

namespace {

// A physics clock the test sets.
class TestClock : public BtkNullSimContext
{
public:
    // The clock is in force for as long as the object lives. Code under test that asks the
    // installed context for the physics time gets seconds, which moves only when a test sets it.
    TestClock() { BtkSimContext::install(this); }
    ~TestClock() override { BtkSimContext::install(nullptr); }
    double physicsTime() const override { return seconds; }
    double seconds = 0.0;
};

struct LnavFixture
{
    LnavFixture()
    {
        lnav = new VntLNAV(&f.scene);
        // The pages must exist before home() or pageAt() is used. The computer is made without a
        // panel file or model, so these tests need no GL context.
        lnav->createPages();
    }
    // The computer tells its buttons apart by the name of the node that was hit, so a bare group
    // with the right name stands in for the model's button. Press and release are separate because
    // most buttons act on the release, while go counts the time it is held.
    void press(const char* button, bool release)
    {
        BtkRefPtr<GngGroup> node = new GngGroup(&f.scene);
        node->setName(button);
        if (release)
            lnav->mouseRelease(10, 10, 1, node.get());
        else
            lnav->mousePress(10, 10, 1, node.get());
    }
    void click(const char* button)
    {
        press(button, false);
        press(button, true);
    }
    // Page 0 is the main page; the cast relies on the order in which createPages makes them.
    VntLNAVHome& home() { return *static_cast<VntLNAVHome*>(lnav->pageAt(0)); }

    // Declared before lnav so that it is built first and destroyed last: the computer is made with
    // this fixture's scene.
    PanelFixture f;
    BtkRefPtr<VntLNAV> lnav;
};

// A missing text comes back as "(none)", so a test can also check that nothing was written at a
// place.
std::string text(const VntGlassPage& page, float x, float y)
{
    const VntGlassPage::Text* found = page.textAt(x, y);
    return found ? found->text : "(none)";
}

} // namespace

TEST(LNAV, TheFlightTimerStartsAbove10AndStopsBelow8MetresPerSecond)
{
    struct Step
    {
        double clock, speed; // s, m/s
        bool running;
        double timer; // s
    } steps[] = {
        {0, 5, false, 0},     {5, 10, false, 0},   {10, 10.5, true, 0}, {20, 30, true, 10},
        {30, 8.0, true, 20},  {31, 7.9, false, 21}, {40, 9.9, false, 21}, {50, 11, true, 0},
        {65, 40, true, 15},
    };
    LnavFixture l;
    // One computer goes through all the steps, since the gap between the two speeds only shows
    // with a memory of the last state. Exactly 10 does not start the timer and exactly 8 does not
    // stop it. Stopped at 31 s it holds 21 s, 9.9 m/s leaves it stopped, and 11 m/s at 50 s starts
    // again from zero.
    for (const Step& s : steps) {
        l.home().runTimer(s.clock, s.speed);
        EXPECT_EQ(l.home().timerRunning, s.running) << s.clock;
        EXPECT_DOUBLE_EQ(l.home().timer, s.timer) << s.clock;
    }
}

TEST(LNAV, TheTimerShowsHoursModulo24)
{
    struct Case
    {
        double seconds;
        const char* shown;
    } cases[] = {{0, "00:00:00"}, {59.99, "00:00:59"}, {3725, "01:02:05"}, {25 * 3600 + 61, "01:01:01"}};
    // Parts of a second are cut off and not rounded, so 59.99 shows 59. 25 hours and 61 seconds
    // lose a whole day and show 01:01:01.
    for (const Case& c : cases) {
        LnavFixture l;
        l.home().timer = c.seconds;
        VntGlassPage page;
        l.home().drawTimer(page, 0.75301, 100.0, nullptr);
        EXPECT_EQ(text(page, 30, 80), "Timer");
        EXPECT_EQ(text(page, 20, 60), c.shown) << c.seconds;
        // The last argument chooses what is shown: null gives the page's own timer, a pointer
        // gives the task's time under another label, in the same format.
        double task = c.seconds;
        VntGlassPage taskPage;
        l.home().drawTimer(taskPage, 0.75301, 100.0, &task);
        EXPECT_EQ(text(taskPage, 20, 80), "Task time");
        EXPECT_EQ(text(taskPage, 20, 60), c.shown);
    }
}

TEST(LNAV, HoldingGoForFourRefreshesWithoutATaskRestartsTheTimer)
{
    TestClock clock;
    LnavFixture l;
    l.f.aircraft.speed = 30.0;
    clock.seconds = 1000.0;
    l.lnav->page(&l.f.flight); // takes off: the timer starts at 1000 s
    clock.seconds = 1100.0;
    l.press("go_button", false);
    // 1100 - 1000 is 100 s, shown as 00:01:40. The first three refreshes with the button held keep
    // that value, and the fourth restarts the timer.
    const char* shown[] = {"00:01:40", "00:01:40", "00:01:40", "00:00:00"};
    for (const char* expected : shown) {
        // Page is called directly and not through update, so the time since the last refresh has
        // to be put in by hand.
        l.lnav->elapsed = 0.75301; // one refresh's time
        EXPECT_EQ(text(l.lnav->page(&l.f.flight), 20, 60), expected);
    }
    EXPECT_DOUBLE_EQ(l.home().timerStart, 1100.0);
    clock.seconds = 1130.0;
    l.press("go_button", true);
    const VntGlassPage page = l.lnav->page(&l.f.flight);
    EXPECT_EQ(page.find("Timer"), nullptr); // released: the main page again
    // Counted from the restart at 1100 s, not from the take-off at 1000 s.
    EXPECT_DOUBLE_EQ(l.home().timer, 30.0);

    // With a running task the task's time shows and nothing restarts.
    VntTask task;
    task.elapsedTime = 4000.0;
    l.f.aircraft.task = &task;
    l.press("go_button", false);
    // Five refreshes, one more than it takes to restart the timer without a task. 4000 s shows as
    // 01:06:40, and the timer's start stays at the 1100 s set above.
    for (int i = 0; i < 5; ++i) {
        l.lnav->elapsed = 0.75301;
        const VntGlassPage held = l.lnav->page(&l.f.flight);
        EXPECT_EQ(text(held, 20, 80), "Task time");
        EXPECT_EQ(text(held, 20, 60), "01:06:40");
    }
    EXPECT_DOUBLE_EQ(l.home().timerStart, 1000.0 + 100.0);
    // The task is destroyed before the fixture, so the aircraft must not keep a pointer to it.
    l.f.aircraft.task = nullptr;
}

TEST(LNAV, TheClockIsThePhysicsTimeInWholeMilliseconds)
{
    TestClock clock;
    PanelFixture f;
    clock.seconds = 12.3456789;
    // The rest below a millisecond is cut off: rounding would give 12.346.
    EXPECT_DOUBLE_EQ(VntLNAV::clockSeconds(&f.flight), 12.345);
}

TEST(LNAV, TheMainPageShowsTheWindAlongTheNavigatorsBearing)
{
    struct Case
    {
        bool navigator, atmosphere;
        double bearing, north, east; // deg, m/s of the air
        bool imperial;
        const char* wind;
    } cases[] = {
        {true, true, 0, 5, 0, false, "TW 18.0 A"},
        {true, true, 0, -5, 0, false, "HW 18.0 A"},
        {true, true, 90, 0, 5, false, "TW 18.0 A"},
        {true, true, 210, -4.330127018922193, -2.5, false, "TW 18.0 A"},
        {true, true, 210, 4.330127018922193, 2.5, false, "HW 18.0 A"},
        {true, true, 0, 5, 0, true, "TW 9.7 A"},
        {true, true, 0, 0, 5, false, "TW 0.0 A"},  // across the bearing
        {true, true, 0, -0.0, 0, false, "TW 0.0 A"}, // no negative zero
        {false, true, 0, 5, 0, false, "TW 0.0 A"},
        {true, false, 0, 5, 0, false, "TW 0.0 A"},
    };
    // The wind is the part of the air's motion along the bearing, in km/h or knots. At 210
    // degrees, -4.33 north and -2.5 east add up to 5 m/s along it, shown as 18.0, or 9.7 in knots.
    // Zero and above reads TW, below zero HW. Without a navigator or a wind the value is 0.0.
    for (const Case& c : cases) {
        VntLNAVHome::Readings r;
        r.hasNavigator = c.navigator;
        r.hasWind = c.atmosphere;
        r.bearing = c.bearing;
        r.windNorth = c.north;
        r.windEast = c.east;
        r.imperial = c.imperial;
        r.distance = 12.345;
        VntGlassPage page;
        VntLNAVHome::drawMain(page, r);
        EXPECT_EQ(text(page, 6, 6), c.wind) << c.bearing << " " << c.north << " " << c.east;
        // The distance needs the navigator too, but its label is drawn either way.
        EXPECT_EQ(text(page, 60, 60), c.navigator ? "12.3" : "(none)");
        EXPECT_EQ(text(page, 30, 62), "Dist");
    }
}

TEST(LNAV, TheMainPageShowsAltitudeNettoAndAverageInTheUnitsChosen)
{
    struct Case
    {
        bool imperial;
        const char *altitude, *netto, *average;
    } cases[] = {{false, "1000", "1.5", "-0.8"}, {true, "3280", "2.9", "-1.6"}};
    // The altitude is cut to whole metres before it is converted: 1000.9 m becomes 1000 m and then
    // 3280 ft, where converting first would give 3283. The climbs go to knots and are rounded to
    // one decimal, so -0.8 m/s reads -1.6.
    for (const Case& c : cases) {
        VntLNAVHome::Readings r;
        r.altitude = 1000.9;
        r.netto = 1.5;
        r.averageClimb = -0.8;
        r.imperial = c.imperial;
        VntGlassPage page;
        VntLNAVHome::drawMain(page, r);
        EXPECT_EQ(text(page, 50, 32), c.altitude);
        EXPECT_EQ(text(page, 30, 90), c.netto);
        EXPECT_EQ(text(page, 70, 90), c.average);
        EXPECT_EQ(text(page, 30, 34), "Alt");
        EXPECT_EQ(text(page, 30, 112), "Net");
        EXPECT_EQ(text(page, 70, 112), "Avg");
    }
}

TEST(LNAV, TheVarioScaleDoublesAndHalvesBetweenHalfAndTwoAndDrivesTheVario)
{
    LnavFixture l;
    BtkRefPtr<VntVariometer> vario = new VntVariometer(&l.f.scene);
    l.click("right_button");
    ASSERT_EQ(l.lnav->currentPage, 1);
    // Without a linked variometer nothing changes.
    l.click("up_button");
    EXPECT_EQ(text(l.lnav->page(&l.f.flight), 10, 20), "Scale: x1");
    l.lnav->setVario(vario.get());
    struct Step
    {
        const char* button;
        const char* shown;
        double divisor;
    } steps[] = {{"up_button", "Scale: x2", 2},   {"up_button", "Scale: x2", 2},
                 {"down_button", "Scale: x1", 1}, {"down_button", "Scale: x.5", 0.5},
                 {"down_button", "Scale: x.5", 0.5}, {"up_button", "Scale: x1", 1}};
    // Each step goes on from the one before, beginning at x1. The repeated presses at x2 and at
    // x.5 show that the scale stops at both ends instead of wrapping.
    for (const Step& s : steps) {
        const double before = vario->scaleDivisor;
        l.press(s.button, false);
        EXPECT_DOUBLE_EQ(vario->scaleDivisor, before); // the release acts
        l.press(s.button, true);
        EXPECT_EQ(text(l.lnav->page(&l.f.flight), 10, 20), s.shown);
        EXPECT_DOUBLE_EQ(vario->scaleDivisor, s.divisor);
        // The needle shows the climb over the scale: 1.6 m/s reads 0.8 at x2, 3.2 at x.5.
        l.f.aircraft.vario = 1.6;
        vario->update(0.02, &l.f.flight);
        EXPECT_NEAR(vario->shownValue, 1.6 / s.divisor, 1e-12) << s.shown;
    }
}

TEST(LNAV, TheGMeterAveragesTenPhysicsStepsAndKeepsItsExtremes)
{
    LnavFixture l;
    auto& meter = *static_cast<VntLNAVGMeter*>(l.lnav->pageAt(2));
    // The z axis points down, so a pull that presses the pilot into the seat is a negative load.
    l.f.aircraft.load = {0, 0, -2.0}; // a steady 2 g pull
    for (int i = 1; i <= 10; ++i) {
        l.lnav->preUpdate(0.01, &l.f.aircraft);
        // The window starts out filled with 1 g. After i steps it holds i values of 2 and 10 - i
        // values of 1, so the third step gives 1.3 and the tenth 2.0.
        EXPECT_NEAR(meter.average, 1.0 + 0.1 * i, 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(meter.average, 2.0);
    EXPECT_DOUBLE_EQ(meter.maximum, 2.0);
    EXPECT_DOUBLE_EQ(meter.minimum, 1.0);
    l.f.aircraft.load = {0, 0, 1.0}; // pushed to -1 g
    // Ten steps replace the whole window, so the mean comes down to -1 exactly and takes the
    // minimum with it.
    for (int i = 0; i < 10; ++i)
        l.lnav->preUpdate(0.01, &l.f.aircraft);
    EXPECT_DOUBLE_EQ(meter.minimum, -1.0);
    l.click("left_button");
    ASSERT_EQ(l.lnav->currentPage, 2);
    VntGlassPage page = l.lnav->page(&l.f.flight);
    EXPECT_EQ(text(page, 30, 90), "-1.0");
    EXPECT_EQ(text(page, 70, 90), "2.0");
    EXPECT_EQ(text(page, 70, 40), "-1.0");
    EXPECT_EQ(text(page, 10, 20), "G-Meter");
    // Up resets the minimum and down the maximum, each without touching the other. They go back to
    // 1 g, not to the present reading of -1.
    l.click("up_button");
    EXPECT_DOUBLE_EQ(meter.minimum, 1.0);
    EXPECT_DOUBLE_EQ(meter.maximum, 2.0);
    l.click("down_button");
    EXPECT_DOUBLE_EQ(meter.maximum, 1.0);
}

TEST(LNAV, LeftAndRightChangePagesAndGoReturnsHome)
{
    LnavFixture l;
    struct Step
    {
        const char* button;
        int page;
    } steps[] = {{"right_button", 1}, {"right_button", 2}, {"right_button", 0}, {"left_button", 2},
                 {"go_button", 0},    {"left_button", 2},  {"case", 2}};
    // The steps run on from page to page: right wraps from 2 to 0 and left from 0 to 2. A node
    // that is no button, such as "case", leaves the page as it is.
    for (const Step& s : steps) {
        const int before = l.lnav->currentPage;
        l.press(s.button, false);
        EXPECT_EQ(l.lnav->currentPage, before); // the release acts
        l.press(s.button, true);
        EXPECT_EQ(l.lnav->currentPage, s.page) << s.button;
    }
}

TEST(LNAVGL, ThePanelLinksItAndItsPageIsDrawnAboutEvery075Seconds)
{
    GlTestContext gl(64, 64);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    PanelFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    const std::string lnav = "lnav {\n  pos = [ 0 0 0 ]\n  file = vt_lnav.gng\n  width = 0.08\n  height = 0.1\n"
                             "  screen_pos = [ -0.0005 0 -0.01 ]\n  screen_width = 0.064\n  screen_height = 0.064\n}\n";
    const std::string gps = "gps-nav {\n  pos = [ 0 0.1 0 ]\n  file = vt_gpsnav.gng\n  width = 0.08\n"
                            "  height = 0.1\n  screen_pos = [ -0.0005 0 -0.01 ]\n  screen_width = 0.064\n"
                            "  screen_height = 0.064\n}\n";
    const std::string vario = "lnav_vario {\n  pos = [ 0 -0.1 0 ]\n  file = vt_vario.gng\n  width = 0.06\n"
                              "  height = 0.06\n  args = [ -5 5 ]\n  vals = [ -250 70 ]\n}\n";
    bool ok = false;
    // Read without its partners, the computer must still load, with both links null.
    BtkRefPtr<VntInstrumentPanel> alone = f.read(lnav, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(alone->lnav(), nullptr);
    EXPECT_EQ(alone->lnav()->vario(), nullptr);
    EXPECT_EQ(alone->lnav()->gpsNav(), nullptr);
    EXPECT_EQ(alone->lnav()->name(), " L-NAV");

    // The computer's section comes first, before the navigator and the variometer exist, so the
    // links cannot depend on the order of the sections.
    BtkRefPtr<VntInstrumentPanel> panel = f.read(lnav + gps + vario, ok);
    ASSERT_TRUE(ok);
    VntLNAV* computer = panel->lnav();
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->vario(), panel->lnavVario());
    EXPECT_EQ(computer->gpsNav(), panel->gpsNav());
    ASSERT_NE(computer->gpsNav(), nullptr);

    f.aircraft.altitude = 1234.0;
    f.aircraft.airmassVerticalSpeed = 1.8;
    f.aircraft.varioAverage = 2.4;
    // The first update draws a page at once. Another 0.75 s is just short of the next refresh, and
    // 0.004 s more passes it.
    computer->update(0.01, &f.flight);
    ASSERT_EQ(computer->pagesDrawn(), 1);
    computer->update(0.75, &f.flight);
    EXPECT_EQ(computer->pagesDrawn(), 1);
    computer->update(0.004, &f.flight);
    ASSERT_EQ(computer->pagesDrawn(), 2);

    QImage image = computer->screen()->renderTarget()->renderTarget()->toImage();
    ASSERT_EQ(image.width(), 128);
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/lnav_page.png"));
    // Counts the dark pixels in a box of the page. The page's y runs up from the bottom and the
    // image's rows run down from the top, hence 127 - y. The boxes below begin at the places where
    // the main page puts its texts.
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(image.pixel(x, 127 - y)) < 60;
        return dark;
    };
    EXPECT_GT(darkIn(50, 32, 100, 48), 20); // "1234"
    EXPECT_GT(darkIn(30, 90, 60, 106), 10); // netto
    EXPECT_GT(darkIn(70, 90, 100, 106), 10); // average
    EXPECT_GT(darkIn(6, 6, 100, 20), 30);   // "TW 0.0 A"
    // A spot near the lower left corner that holds no text, so it shows the page's plain
    // background.
    EXPECT_NEAR(qGray(image.pixel(2, 126)), 153, 3);
}
