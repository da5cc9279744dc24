// What the HUD shows, read from the texts it draws over hand-made views of a viewed
// aircraft: units, clocks, camera readout, engine rows, navigation bar, arrival height, the
// draw sequence of the modes, the tracking banners and the tip of the day.
#include "WidgetTestSupport.h"

#include "base/BtkRandom.h"
#include "sim/VntTrackingStatus.h"
#include "simui/hud/VntHud.h"
#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The row colours the tests compare against: yellow for a switch that is on or a setting that is
// complete, red for one that is off or partial.
const GngVec4f yellow(1, 1, 0, 0.6f);
const GngVec4f red(1, 0, 0, 0.6f);

// Draws into a 1000 by 600 overlay and collects the drawn texts through hud.textLog, so tests can
// check wording, position, font and colour without looking at pixels. The log keeps growing from
// draw to draw; a test that draws several views has to clear texts itself, or find() may return a
// match from an earlier one.
class HudTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // A different font in each slot lets a test tell from VntHudText::font which slot a row
        // was drawn with.
        hud.setFonts(font.get(), small.get(), message.get(), large.get());
        hud.setSize(1000, 600);
        hud.textLog = &texts;
    }
    // First match in drawing order, or null. The pointer leads into texts, so it must not be used
    // after the next clear() or draw.
    const VntHudText* find(const std::string& part) const
    {
        for (const VntHudText& t : texts)
            if (t.text.find(part) != std::string::npos)
                return &t;
        return nullptr;
    }
    // Joined log for failure messages, so a text that was not found can be compared with what was
    // drawn.
    std::string all() const
    {
        std::string joined;
        for (const VntHudText& t : texts)
            joined += t.text + "\n";
        return joined;
    }
    // Base view in metres and metres per second: 10 m/s reads as 36.0 km/h or 19.4 kts. Camera
    // mode 1 brings the ordinary readouts, which mode 3 replaces with the camera's own.
    static VntHudView flying()
    {
        VntHudView view;
        view.hasAircraft = true;
        view.altitude = 1000;
        view.heightAboveGround = 400;
        view.trueAirspeed = 10;
        view.groundSpeed = 10;
        view.camera.mode = 1;
        return view;
    }

    // Fonts and texts are declared before hud and so are destroyed after it; the log pointer the
    // HUD holds stays valid for its whole life.
    BtkRefPtr<FixedFont> small = new FixedFont(6), message = new FixedFont(8), large = new FixedFont(10);
    std::vector<VntHudText> texts;
    VntHud hud;
};

TEST_F(HudTest, ReadoutsInBothUnitSystems)
{
    struct Case
    {
        bool imperial;
        const char* altitude;
        const char* speed;
    } cases[] = {
        {true, "Alt: 3280.84 ft (Gnd: 1312.34)", "TAS: 19.4 kts GS: 19.4 kts"},
        {false, "Alt: 1000.00 m (Gnd: 400.00)", "TAS: 36.0 km/h GS: 36.0 km/h"},
    };
    for (const Case& c : cases) {
        texts.clear();
        VntHudView view = flying();
        view.imperial = c.imperial;
        // 45296 s is 12 × 3600 + 34 × 60 + 56, hence 12:34:56.
        view.clockMs = 45296000;
        hud.drawView(view);
        EXPECT_NE(find(c.altitude), nullptr) << all();
        const VntHudText* speed = find(c.speed);
        ASSERT_NE(speed, nullptr) << all();
        // Columns are a quarter of the overlay width apart after a margin of 10, so the right one
        // starts at 760.
        EXPECT_EQ(speed->x, 10 + 3 * (1000 / 4)) << "right column";
        EXPECT_NE(find("Time: 12:34:56"), nullptr);
    }
}

TEST_F(HudTest, ClockTexts)
{
    // The last row is 25 h 1 min 1 s: hours wrap at 24 and the clock reads 01:01:01.
    struct Case
    {
        uint32_t ms;
        const char* expected;
    } clocks[] = {{45296000, "Time: 12:34:56"}, {0, "Time: 00:00:00"}, {90061000, "Time: 01:01:01"}};
    for (const auto& c : clocks)
        EXPECT_EQ(VntHud::timeText(c.ms), c.expected);

    VntHudReplay replay;
    replay.present = true;
    // Replay time is in seconds of UTC, and the offset is added in hours: 12:05:07 becomes
    // 14:05:07 with 2. A non-zero offset also replaces the UTC label with blanks, and an empty
    // date leaves no gap in front of the time.
    replay.replayTime = 12 * 3600 + 5 * 60 + 7;
    replay.dateText = "17/12 26";
    EXPECT_EQ(VntHud::clockText(replay, nullptr), "17/12 26 12:05:07 UTC");
    replay.utcOffset = 2;
    EXPECT_EQ(VntHud::clockText(replay, nullptr), "17/12 26 14:05:07  ");
    replay.utcOffset = 0;
    replay.dateText.clear();
    replay.replayTime = 23 * 3600 + 59 * 60 + 59 + 2 * 3600; // past midnight wraps
    EXPECT_EQ(VntHud::clockText(replay, nullptr), "01:59:59 UTC");
}

// Tracking source whose state the test sets through plain fields. Banners are each due for 10 s,
// the figure the frame counts in BannersCycleAndFade rest on.
struct FakeTracking : VntTrackingStatus
{
    bool hasClient() const override { return true; }
    bool isLive() override { return live; }
    int getDataDelay() override { return delay; }
    std::vector<BtkRefPtr<GngImage>> getBanners() override { return banners; }
    float getBannerTime() override { return 10; }
    bool live = false;
    int delay = 0;
    std::vector<BtkRefPtr<GngImage>> banners;
};

TEST_F(HudTest, TrackedClockTellsMissingAndLiveData)
{
    FakeTracking tracking;
    VntHudReplay replay;
    replay.present = replay.tracked = true;
    replay.replayTime = 3600;
    replay.noData = true;
    EXPECT_EQ(VntHud::clockText(replay, &tracking), "01:00:00 UTC (NO DATA)");
    replay.noData = false;
    tracking.live = true;
    // The delay is in seconds and shown in whole minutes: 185 / 60 gives 3.
    tracking.delay = 185;
    EXPECT_EQ(VntHud::clockText(replay, &tracking), "01:00:00 UTC (Live -3 min)");
}

TEST_F(HudTest, FreeFlightCameraShowsHemispheresAndOnlyItsReadout)
{
    VntHudView view = flying();
    view.camera.mode = 3;
    view.camera.latitude = -47.5;
    // Zero is not counted as east, so the longitude reads W.
    view.camera.longitude = 0;
    view.camera.altitude = 1234.9;
    // The camera altitude is cut to whole metres, 1234.9 to 1234, but the height above ground is
    // taken from the uncut value: 1234.9 - 234.4 = 1000.50.
    view.cameraGround = 234.4;
    view.camera.heading = 271.8;
    hud.drawView(view);
    EXPECT_NE(find("Latitude: 47:30:00S"), nullptr) << all();
    EXPECT_NE(find("Longitude: 00:00:00W"), nullptr) << all();
    EXPECT_NE(find("Altitude: 1234 m (Ground: 1000.50 m)"), nullptr) << all();
    EXPECT_NE(find("Heading: 271"), nullptr);
    // The colon matters in this search: the camera's own "Altitude: " does not contain "Alt: ".
    EXPECT_EQ(find("Alt: "), nullptr) << "no mode-1 readouts under the free camera";
    // 0.2625 of a degree is 15.75 minutes, and 0.75 of a minute is 45 seconds.
    EXPECT_EQ(VntHud::dmsText(8.2625, 'E', 'W'), "08:15:45E");
}

TEST_F(HudTest, EngineRowsColourTheMagnetosAndFuelValve)
{
    // Only 3, both magnetos, is yellow; a single one is red just like off.
    struct Case
    {
        int magnetos;
        const char* text;
        GngVec4f colour;
    } cases[] = {{3, "Magnetos: Both", yellow}, {2, "Magnetos: 2", red}, {1, "Magnetos: 1", red},
                 {0, "Magnetos: off", red}};
    for (const Case& c : cases) {
        texts.clear();
        VntHudView view = flying();
        view.controls.present = view.controls.combustion = view.controls.hasEngine = true;
        view.hasEngine = true;
        view.engine.magnetos = c.magnetos;
        // A valve position equal to the valve count reads "All" and is yellow.
        view.engine.fuelValve = 2;
        view.engine.fuelValveCount = 2;
        view.engine.mainSwitch = true;
        hud.drawControls(view);
        const VntHudText* row = find(c.text);
        ASSERT_NE(row, nullptr) << all();
        EXPECT_EQ(row->colour, c.colour) << c.text;
        EXPECT_EQ(row->font, small.get());
        EXPECT_EQ(find("Main Switch")->colour, yellow);
        EXPECT_EQ(find("Ignition")->colour, red);
        EXPECT_EQ(find("Fuel Valve: All")->colour, yellow);
    }
    // Starts as true so that the false checked below must have been written by fuelValveText().
    bool on = true;
    EXPECT_EQ(VntHud::fuelValveText(1, 3, on), "Fuel Valve: 1");
    EXPECT_FALSE(on);
}

TEST_F(HudTest, NavigationBarFollowsTheDeviation)
{
    // The deviation is bearing minus heading brought into -180 to 180: 200 becomes -160, and 10 at
    // heading 350 becomes 20 across north. The bar ignores the sign, reaches its full 80 pixels at
    // 60 degrees and drops fractions: 10 / 60 × 80 = 13.3 gives 13.
    struct Case
    {
        double bearing, heading, deviation;
        int bar;
    } cases[] = {
        {30, 0, 30, 40}, {90, 0, 90, 80}, {200, 0, -160, 80}, {350, 0, -10, 13}, {10, 350, 20, 26}, {180, 0, 180, 80},
    };
    for (const Case& c : cases) {
        const double d = VntHud::deviation(c.bearing, c.heading);
        EXPECT_DOUBLE_EQ(d, c.deviation) << c.bearing << " at " << c.heading;
        EXPECT_EQ(VntHud::barLength(d / 60.0), c.bar) << c.bearing << " at " << c.heading;
    }
}

TEST_F(HudTest, NavigationDrawsBearingDistanceAndTarget)
{
    VntHudView view = flying();
    view.target.kind = VntHudTarget::waypoint;
    view.target.name = "Ridge Top";
    view.target.bearing = 123.7;
    view.target.distance = 12345;
    hud.drawNavigation(view);
    EXPECT_NE(find("Navigate To"), nullptr);
    const VntHudText* bearing = find("123");
    ASSERT_NE(bearing, nullptr);
    EXPECT_EQ(bearing->colour, red);
    // Three characters of 10 pixels make 30, centred on the middle of the 1000 pixel overlay. The
    // bearing 123.7 loses its fraction instead of being rounded to 124.
    EXPECT_EQ(bearing->x, 500 - 30 / 2);
    EXPECT_NE(find("12.3 km"), nullptr);
    EXPECT_NE(find("WP: Ridge Top"), nullptr);

    // Without the clear, texts from the first draw would hide whether the view without a target
    // drew anything.
    texts.clear();
    view.target.kind = VntHudTarget::none;
    hud.drawNavigation(view);
    EXPECT_TRUE(texts.empty());
}

// Inside the start cylinder the task is armed: point 1 is current, but nothing is flown yet.
TEST_F(HudTest, TaskLineAndNavigationTitleFollowTheProgress)
{
    // The flags outrank the point number: point 1 reads as start sector or under way depending on
    // inStartSector, and point 2 as under way or finished depending on finished.
    struct Case
    {
        const char* state;
        int currentPoint;
        bool inStartSector, finished;
        const char* statusBar; // the status bar's first task text
        const char* title;     // the navigation display's
    } cases[] = {
        {"before the start", 0, false, false, "Not started", "Not started"},
        {"armed in the start zone", 1, true, false, "In start sector", "In start sector"},
        {"under way to the turn point", 1, false, false, "WP: Valley (2.5 km)", "On Task"},
        {"under way to the finish", 2, false, false, "WP: Finish (2.5 km)", "On Task"},
        {"finished", 2, false, true, "Flown: 8.0 km", "Task finished"},
    };
    for (const Case& c : cases) {
        VntHudView view = flying();
        view.task.present = true;
        view.task.currentPoint = c.currentPoint;
        view.task.inStartSector = c.inStartSector;
        view.task.finished = c.finished;
        view.task.pointName = c.currentPoint == 2 ? "Finish" : "Valley";
        // Both distances are set for every row, so the state alone decides which one the status
        // bar shows.
        view.task.pointDistance = 2500;
        view.task.flownDistance = 8000;
        view.target.kind = VntHudTarget::task;
        texts.clear();
        hud.drawStatusBar(view);
        const VntHudText* line = nullptr;
        // Takes the first text at height 10 in the message font; other texts drawn by the status
        // bar are passed over.
        for (const VntHudText& t : texts)
            if (t.y == 10 && t.font == message.get() && !line)
                line = &t;
        ASSERT_NE(line, nullptr) << c.state << ": " << all();
        EXPECT_EQ(line->text, c.statusBar) << c.state;
        texts.clear();
        hud.drawNavigation(view);
        ASSERT_FALSE(texts.empty()) << c.state;
        // The title is the first text drawNavigation() draws, so it is found by position and a
        // wrong title shows up in the failure.
        EXPECT_EQ(texts.front().text, c.title) << c.state;
    }
}

TEST_F(HudTest, ArrivalHeightAndTheAircraftWithoutPolar)
{
    double height = 0;
    // The speed is in km/h: 10 km at 100 km/h takes 360 s, which at 1 m/s of sink costs 360 m, and
    // 1500 - 360 - 1000 leaves 140.
    ASSERT_TRUE(VntHud::arrivalHeight(1500, 1000, 10000, 100, -1, height));
    EXPECT_NEAR(height, 140, 1e-9);
    // No result can be given without a usable speed and sink rate: a zero speed, a zero sink and a
    // NaN speed each return false.
    EXPECT_FALSE(VntHud::arrivalHeight(1500, 1000, 10000, 0, -1, height));
    EXPECT_FALSE(VntHud::arrivalHeight(1500, 1000, 10000, 100, 0, height));
    EXPECT_FALSE(VntHud::arrivalHeight(1500, 1000, 10000, NAN, -1, height));

    VntHudView view = flying();
    view.target.kind = VntHudTarget::waypoint;
    // 1000 km at this speed would cost 36000 m of height, far more than the 1500 available, so the
    // readout stops at -9999.
    view.target.distance = 1e6;
    view.altitude = 1500;
    view.speedToFly = 100;
    view.sinkAtSpeedToFly = -1;
    view.macCready = 1.5;
    hud.drawSpeedToFly(view);
    EXPECT_NE(find("1.5"), nullptr);
    EXPECT_NE(find("-9999 m"), nullptr) << "limited: " << all();
    texts.clear();
    // Zero speed and sink are how a view tells that the aircraft has no polar.
    view.speedToFly = view.sinkAtSpeedToFly = 0;
    hud.drawSpeedToFly(view);
    EXPECT_EQ(find(" m"), nullptr) << "no arrival height without a polar: " << all();
}

TEST_F(HudTest, ModesDrawTheirPanels)
{
    VntHudView view = flying();
    view.competitionId = "VT";
    view.pilotName = "Ana";
    hud.mode = 2;
    hud.drawView(view);
    EXPECT_NE(find("VT - Ana"), nullptr) << all();
    EXPECT_NE(find("Speed: 36.0 km/h  Alt: 1000 m"), nullptr) << all();
    // Mode 2 shows whole metres; two decimals would mean that the detailed readouts of mode 1 were
    // drawn as well.
    EXPECT_EQ(find("Alt: 1000.00"), nullptr);

    texts.clear();
    hud.mode = 1;
    view.frameRate = 59.5;
    hud.drawView(view);
    EXPECT_NE(find("Frame rate: 59.50 fps"), nullptr);
    EXPECT_EQ(find("VT - Ana"), nullptr);

    texts.clear();
    // The recorder still holds the calls of the two earlier draws, which would spoil the zero
    // count.
    recorder.clear();
    hud.mode = 0;
    hud.drawView(view);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(recorder.total(), 0) << "mode 0 with an empty queue draws nothing";
    hud.addMessage("Tow activated", 1, 0);
    hud.drawView(view);
    EXPECT_GT(recorder.count("glBegin"), 0) << "a message brings the HUD back";
}

TEST_F(HudTest, DebugReadoutsOnlyWithTheOption)
{
    VntHudView view = flying();
    view.debugLeft = {"roll: 1.00"};
    view.debugRight = {"Vert. speed: 1.00 m/s"};
    hud.drawView(view);
    EXPECT_EQ(find("roll: "), nullptr);
    // No clear is needed between the draws, as the check above has just shown that the first left
    // no debug line.
    view.debugMode = true;
    hud.drawView(view);
    const VntHudText* roll = find("roll: ");
    ASSERT_NE(roll, nullptr);
    // Lines are 12 pixels apart and run downwards from 600 - 12 = 588, so the fifth on the left is
    // at 540. The right column has two standard lines, which puts its first debug line at 564.
    EXPECT_EQ(roll->y, 600 - 12 - 4 * 12) << "below the four standard lines";
    EXPECT_EQ(find("Vert. speed")->y, 600 - 12 - 2 * 12);
}

// Image of the given size with its pixels left unset, since the banner tests look only at size,
// alpha and order.
BtkRefPtr<GngImage> banner(int width, int height)
{
    BtkRefPtr<GngImage> image(new GngImage);
    image->setWidth(width);
    image->setHeight(height);
    image->setFormat(GngImage::RGBA_32);
    image->recalc();
    image->allocate();
    return image;
}

TEST_F(HudTest, BannersCycleAndFade)
{
    FakeTracking tracking;
    tracking.banners = {banner(1000, 100), banner(200, 50), banner(100, 20)};
    VntHudView view = flying();
    view.tracking = &tracking;
    std::vector<int> shown;
    for (int frame = 0; frame <= 3 * 40 + 2; ++frame) { // 0.25 s frames over 30 s and a bit
        // Drawing comes before update(), so frame n shows the state after n × 0.25 s. At 10 s per
        // banner the index changes every 40 frames, and the last three frames are back at the
        // first banner.
        hud.drawView(view);
        // Records an index only when it changes, which reduces 123 frames to the order of the
        // banners.
        if (shown.empty() || shown.back() != hud.bannerIndex)
            shown.push_back(hud.bannerIndex);
        if (frame == 0) {
            // The banner is scaled to 40 percent of the overlay width, and its height follows in
            // proportion: 100 × 0.4 = 40.
            EXPECT_EQ(hud.bannerWidth, 400) << "1000 px wide on a 1000 px overlay";
            EXPECT_EQ(hud.bannerHeight, 40);
            EXPECT_FLOAT_EQ(hud.bannerAlpha, 0);
        }
        // The fade takes 2 s at either end. Frame 2 is 0.5 s in, a quarter of the way; frame 8 is
        // at 2 s and fully opaque; frame 38 is at 9.5 s with 0.5 s left, so a quarter again.
        if (frame == 2) {
            EXPECT_FLOAT_EQ(hud.bannerAlpha, 0.25f) << "fading in";
        } else if (frame == 8) {
            EXPECT_FLOAT_EQ(hud.bannerAlpha, 1.0f);
        } else if (frame == 38) {
            EXPECT_FLOAT_EQ(hud.bannerAlpha, 0.25f) << "fading out";
        }
        hud.update(0.25);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));

    hud.mode = 0;
    recorder.clear();
    hud.drawView(view);
    EXPECT_EQ(recorder.total(), 0) << "no banner in mode 0 without messages";
}

TEST_F(HudTest, TipOfTheDay)
{
    TempDir dir;
    // A final newline makes no difference to the tip, and an empty file stores nothing.
    struct Case
    {
        const char* contents;
        bool stored;
        const char* tip;
    } cases[] = {
        {"Thermals drift with the wind.\n", true, "Tip: Thermals drift with the wind."},
        {"Thermals drift with the wind.", true, "Tip: Thermals drift with the wind."},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // Otherwise the tip of the previous row would still be there when the empty file is tried.
        hud.tipText.clear();
        // The tip is picked at random; a fixed seed makes the choice repeatable.
        Btk::srand(7);
        EXPECT_EQ(hud.showTipOfTheDay(dir.write("totd.txt", c.contents)), c.stored) << c.contents;
        EXPECT_EQ(hud.tipText, c.tip);
    }
    // The capture has to exist before the call whose log line it is to catch.
    BtkLogCapture log;
    EXPECT_FALSE(hud.showTipOfTheDay(dir.file("missing.txt")));
    EXPECT_TRUE(log.contains("Couldn'open TOTD file!"));
}

TEST_F(HudTest, TipFileReadsOnPastAnOverlongLine)
{
    TempDir dir;
    const std::string longLine(1500, 'x');
    const std::string path = dir.write("totd.txt", longLine + "\nSecond tip\n");
    // Three entries (two lines and the failing read): u at or above 0.5 picks the second.
    uint32_t seed = 1;
    // Looks for a seed whose first number falls in the upper half of 0 to 32767, so the test does
    // not depend on the sequence the generator gives for a particular seed.
    for (;; ++seed) {
        Btk::srand(seed);
        if ((Btk::rand() & 0x7FFF) >= 16384)
            break;
    }
    // The probe has used up the first number; seeding again makes the tip choice draw that same
    // one.
    Btk::srand(seed);
    ASSERT_TRUE(hud.showTipOfTheDay(path));
    EXPECT_EQ(hud.tipText, "Tip: Second tip");
    // The same search for the lower half, which picks the first line.
    for (seed = 1;; ++seed) {
        Btk::srand(seed);
        if ((Btk::rand() & 0x7FFF) < 16384)
            break;
    }
    Btk::srand(seed);
    ASSERT_TRUE(hud.showTipOfTheDay(path));
    EXPECT_EQ(hud.tipText, "Tip: " + longLine) << "the long line whole";
}

} // namespace
