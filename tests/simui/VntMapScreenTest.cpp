// The map screen over a flight screen that is not initialised: the readouts, zoom, pan,
// follow, extent, replay keys and windows on a hand-made extent, and what a frame draws
// (measuring texts, task labels, which aircraft get icons and tracks) on a real context.
#include "WidgetTestSupport.h"

#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntPlaybackAircraft.h"
#include "aircraft/VntTrackingAircraft.h"
#include "navdata/VntTask.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTrackingClient.h"
#include "simui/map/VntMapScreen.h"
#include "simui/widgets/VntPopupMenu.h"
#include "simui/windows/VntAircraftMenuItem.h"
#include "simui/windows/VntFlightWindow.h"
#include "support/GlTestContext.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Services that make plain windows for the standings and remember which was asked for.
class StandingsServices : public VntFlightServices
{
public:
    BtkRefPtr<VntFlightWidget> createResultsMenu(VntFlightModule*, int key) override { return made("results", key); }
    BtkRefPtr<VntFlightWidget> createStandingsPlot(VntFlightModule*, int key) override { return made("plot", key); }
    // Records the request as kind and key code, such as "results 114" for 'r', and returns a fresh
    // widget that stands in for the real window.
    BtkRefPtr<VntFlightWidget> made(const char* kind, int key)
    {
        asked.push_back(std::string(kind) + " " + std::to_string(key));
        return new VntNullWidget;
    }
    // Grows over the whole run, because one services object serves all the tests here. A test that
    // counts requests clears it first.
    std::vector<std::string> asked;
};
StandingsServices nullServices;

// Counts its steps instead of flying.
class StillFlight : public VntFlightModule
{
public:
    explicit StillFlight(VntApplication* app) : VntFlightModule(app, &nullServices) {}
    // Replaces the flight's own step, so a test can move the map on without any flying and can
    // tell from the count whether the map stepped the flight.
    void step() override { ++steps; }
    void activate() override {}
    int steps = 0;
};

// A tracking client whose data are live up to a fixed server time.
class LiveStatus : public VntNullTrackingStatus
{
public:
    bool hasClient() const override { return true; }
    bool isLive() override { return live; }
    int getDataDelay() override { return delay; }
    bool live = true;
    // The data end at server time minus this delay. With the server time of 50000 below, that is
    // 49700, the furthest a tracked replay may go while live is true.
    int delay = 300; // s
};

// Hands out its own status by reference, so a test that keeps a plain pointer to the client can
// still change live, delay or the server time after the flight has taken ownership.
class FakeTrackingClient : public VntNullTrackingClient
{
public:
    double getServerTime() override { return serverTime; }
    VntTrackingStatus& status() override { return liveStatus; }
    double serverTime = 50000; // s of the day
    LiveStatus liveStatus;
};

// Puts a map on a flight that only counts its steps and on a font that remembers its texts. Most
// checks read the map's fields straight after a key or mouse call; checks on a frame clear
// font->drawn, render and look at the texts. Aircraft made by listed belong to the fixture.
class MapScreenTest : public WidgetTest
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        WidgetTest::SetUp();
        savedFlags = serverFlags;
        savedLabelMode = labelMode;
        app = std::make_unique<VntApplication>();
        flight = std::make_unique<StillFlight>(app.get());
        app->flightModule = flight.get();
        map = std::make_unique<VntMapScreen>(app.get());
        app->mapScreen = map.get();
        // 10 x 10 degrees of map on 800 x 600 pixels: 1/80 degree per pixel across.
        map->minLatitude = 40;
        map->maxLatitude = 50;
        map->minLongitude = 5;
        map->maxLongitude = 15;
        map->width = 800;
        map->height = 600;
        map->init(nullptr);
        // The same limits again after init, so that fitToTerrain works from them whatever
        // init(nullptr) left behind.
        map->minLatitude = 40;
        map->maxLatitude = 50;
        map->minLongitude = 5;
        map->maxLongitude = 15;
        map->fitToTerrain();
    }
    void TearDown() override
    {
        // The fixture owns both screens through its own pointers, so the application has to forget
        // them before it is destroyed. The list and the viewed aircraft are cleared as well,
        // because they point at objects in owned, which is freed only after this method.
        app->mapScreen = nullptr;
        map.reset();
        flight->aircraftList.clear();
        flight->viewAircraft = nullptr;
        app->flightModule = nullptr; // the application would delete it
        flight.reset();
        app.reset();
        serverFlags = savedFlags;
        labelMode = savedLabelMode;
        WidgetTest::TearDown();
    }
    template <class Aircraft = VntAircraft>
    Aircraft* listed(double lat, double lon)
    {
        // The caller gets a plain pointer that stays good when owned grows, since only the
        // unique_ptr moves and not the aircraft. A test that deletes one early has to take it out
        // of the flight's list first.
        auto aircraft = std::make_unique<Aircraft>("vt-trainer");
        aircraft->setPosition(lat, lon, 1000);
        Aircraft* raw = aircraft.get();
        owned.push_back(std::move(aircraft));
        flight->aircraftList.push_back(raw);
        return raw;
    }
    void bind(VntKeyboardMap::Command command, int code) { app->keyboardMap.setKey(command, code); }
    void key(int code) { map->keyPress(0, 0, code, QString()); }
    // Returns the texts in the order they were drawn since font->drawn was last cleared, which is
    // why the tests clear it before the render they want to examine.
    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> texts;
        for (const FixedFont::Drawn& d : font->drawn)
            texts.push_back(d.text);
        return texts;
    }
    // Compares whole strings, so the spacing and the unit have to match as well.
    bool drew(const std::string& text) const
    {
        const auto texts = drawnTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    int savedFlags = 0xFF, savedLabelMode = 0;
    std::unique_ptr<VntApplication> app;
    std::unique_ptr<StillFlight> flight;
    std::unique_ptr<VntMapScreen> map;
    std::vector<std::unique_ptr<VntAircraft>> owned;
};

TEST_F(MapScreenTest, PositionLineInDegreesMinutesSeconds)
{
    struct Case
    {
        double lat, lon;
        const char* text;
    };
    // Seconds are cut off, not rounded: 59.5 shows as 59, and 123.999 is 123 degrees, 59.94
    // minutes, then 56.4 seconds, shown as 56. Exactly zero counts as south and west.
    const Case cases[] = {
        {47.5, 8.25, "47:30:00N 008:15:00E"},
        {-33.25, -70.5, "33:15:00S 070:30:00W"},
        {0, 0, "00:00:00S 000:00:00W"},
        {47.0 + 1.0 / 60 + 59.5 / 3600, 123.999, "47:01:59N 123:59:56E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VntMapScreen::positionText(c.lat, c.lon), c.text) << c.lat << ", " << c.lon;

    // Through the mouse: y arrives from the top; the centre pixel is the centre. Nothing
    // before the cursor was on the map.
    EXPECT_EQ(map->positionLine, "");
    map->centreLatitude = 47.5;
    map->centreLongitude = 8.25;
    map->mouseMove(400, 300);
    EXPECT_EQ(map->positionLine, "47:30:00N 008:15:00E");
    // Row 450 of 600 lies a quarter of the span south of the centre, so the centre is moved north
    // by as much and the cursor ends up on -33.25.
    map->centreLatitude = -33.25 + map->latitudeSpan / 4;
    map->centreLongitude = -70.5;
    map->mouseMove(400, 450); // a quarter of the height below the centre
    EXPECT_EQ(map->positionLine, "33:15:00S 070:30:00W");
}

TEST_F(MapScreenTest, RightButtonMeasuresFromWhereItWentDown)
{
    map->mousePress(300, 200, 4);
    EXPECT_TRUE(map->measuring);
    EXPECT_EQ(map->measureStartY, 400) << "y up from the bottom";
    font->drawn.clear();
    map->render();
    // Before the cursor has moved both ends are the same point, and the heading for no distance
    // reads 360 and not 000.
    EXPECT_TRUE(drew("hdg:  360 deg"));
    EXPECT_TRUE(drew("dist: 0.00 km"));

    // 80 px right on the map's middle latitude: 1 degree of longitude due east.
    map->centreLatitude = 45;
    map->mouseRelease(300, 200, 4);
    map->mousePress(400, 300, 4);
    map->mouseDrag(480, 300);
    font->drawn.clear();
    map->render();
    // A nautical mile per arc minute.
    const double eastKm = 80 * map->longitudeSpan / 800 * 60 * 1.852 * std::cos(45 * M_PI / 180);
    // Stays negative if the frame has no distance line, so a missing readout fails the comparison
    // below too.
    double km = -1;
    for (const std::string& text : drawnTexts())
        if (text.rfind("dist: ", 0) == 0)
            km = std::stod(text.substr(6));
    EXPECT_NEAR(km, eastKm, 0.05);
    // The shortest way to a point on the same northern latitude sets out slightly north of east,
    // about 0.35 degrees for one degree of longitude at 45 N, so both whole numbers around it are
    // accepted.
    EXPECT_TRUE(drew("hdg:  089 deg") || drew("hdg:  090 deg")) << "due east";
    map->mouseRelease(480, 300, 4);
    EXPECT_FALSE(map->measuring);
    font->drawn.clear();
    map->render();
    EXPECT_FALSE(drew("dist: 0.00 km"));
}

TEST_F(MapScreenTest, KeysAndWheelZoomWithoutLimits)
{
    const double lat = map->latitudeSpan, lon = map->longitudeSpan;
    key('+');
    EXPECT_DOUBLE_EQ(map->latitudeSpan, lat / 2);
    EXPECT_DOUBLE_EQ(map->longitudeSpan, lon / 2);
    key('-');
    key('-');
    EXPECT_DOUBLE_EQ(map->latitudeSpan, lat * 2);
    EXPECT_DOUBLE_EQ(map->longitudeSpan, lon * 2);
    map->latitudeSpan = lat;
    map->longitudeSpan = lon;
    for (int i = 0; i < 3; ++i)
        map->wheel(120, 400, 300, 0);
    // A wheel step of 120 zooms by 1.2, and three of them give 1.2 cubed, 1.728. One step back
    // leaves 1.44.
    EXPECT_NEAR(map->latitudeSpan, lat / 1.728, 1e-12);
    EXPECT_NEAR(map->longitudeSpan, lon / 1.728, 1e-12);
    map->wheel(-120, 400, 300, 0);
    EXPECT_NEAR(map->latitudeSpan, lat / 1.44, 1e-12);
    for (int i = 0; i < 60; ++i)
        key('+');
    EXPECT_GT(map->latitudeSpan, 0);
    // Two to the power 60 is about 1.15e18, so a span of a few degrees is down to the order of
    // 1e-18. The tolerance has to be far smaller still for the comparison to say anything.
    EXPECT_NEAR(map->latitudeSpan, lat / 1.44 / std::pow(2.0, 60), 1e-25);
}

TEST_F(MapScreenTest, DragKeepsTheGrabbedPointUnderTheCursor)
{
    map->centreLatitude = 45;
    map->centreLongitude = 10;
    double grabbedLat = 0, grabbedLon = 0;
    // The mouse calls count rows from the top and toMap counts them from the bottom, so row 200
    // becomes 600 - 200 = 400. The end of the drag at row 250 becomes 350 in the same way.
    map->toMap(200, 400, grabbedLat, grabbedLon); // pixel (200, 200 from the top)
    map->mousePress(200, 200, 1);
    map->mouseDrag(260, 230);
    map->mouseDrag(350, 250);
    double lat = 0, lon = 0;
    map->toMap(350, 350, lat, lon);
    EXPECT_NEAR(lat, grabbedLat, 1e-9);
    EXPECT_NEAR(lon, grabbedLon, 1e-9);
    EXPECT_FALSE(map->follow);
    map->mouseRelease(350, 250, 1);
    map->mouseDrag(500, 500);
    double after = 0;
    map->toMap(350, 350, after, lon);
    EXPECT_NEAR(after, grabbedLat, 1e-9) << "no pan after the release";
}

TEST_F(MapScreenTest, FollowJumpsOnlyInsideTheMargin)
{
    VntAircraft* glider = listed(45, 10);
    flight->viewAircraft = glider;
    map->activate();
    // 1/1024 degree per pixel both ways: pixel positions come out exact.
    map->latitudeSpan = 600.0 / 1024;
    // Binary fractions keep the arithmetic exact, so an aircraft meant for pixel 100 is not nudged
    // over the margin by rounding.
    map->longitudeSpan = 800.0 / 1024;
    const double g = map->longitudeSpan / map->width, k = map->latitudeSpan / map->height;
    struct Case
    {
        double px, py; // where the aircraft stands on the map
        bool jumps;
    };
    // The margin is 100 px on each side and its border still counts as inside the free area: 100
    // to 700 across and 100 to 500 up leave the map alone, and one pixel further makes it jump.
    const Case cases[] = {
        {99, 300, true}, {100, 300, false}, {701, 300, true}, {700, 300, false},
        {400, 99, true}, {400, 100, false}, {400, 501, true}, {400, 500, false},
    };
    for (const Case& c : cases) {
        map->centreLatitude = 45;
        map->centreLongitude = 10;
        // Counts from the lower left corner, which is half a span from the centre. For px = 99 the
        // longitude is 10 - 400/1024 + 99/1024, or 301 px west of the centre.
        glider->latitude = 45 - map->latitudeSpan / 2 + c.py * k;
        glider->longitude = 10 - map->longitudeSpan / 2 + c.px * g;
        const int steps = flight->steps;
        map->step();
        EXPECT_EQ(flight->steps, steps + 1) << "the flight steps first";
        // A jump puts the centre exactly on the aircraft, hence the plain equality. In each case
        // one coordinate matches already, so the other one decides the result.
        EXPECT_EQ(map->centreLongitude == glider->longitude && map->centreLatitude == glider->latitude, c.jumps)
            << c.px << ", " << c.py;
    }
    map->follow = false;
    map->centreLongitude = 10;
    glider->longitude = 0;
    map->step();
    EXPECT_EQ(map->centreLongitude, 10);
}

TEST_F(MapScreenTest, ResizeKeepsTheVerticalScaleAndFitStretchesByTheCell)
{
    map->resize(800, 600);
    const double lat = map->latitudeSpan, lon = map->longitudeSpan;
    map->resize(1600, 600);
    EXPECT_DOUBLE_EQ(map->latitudeSpan, lat);
    EXPECT_DOUBLE_EQ(map->longitudeSpan, 2 * lon);

    // An area whose grid cells span 1.5 times as many degrees across as up.
    GgTerrainGroup group(nullptr);
    BtkRefPtr<GgTerrain> area(new GgTerrain(nullptr));
    area->lat0 = 46;
    area->lat1 = 47;
    area->lon0 = 10;
    area->lon1 = 12;
    area->dlat = 0.01;
    area->dlon = 0.015;
    group.areas.push_back(area);
    group.south = 46;
    group.north = 47;
    group.west = 10;
    group.east = 12;
    // The size comes before init, because init fits the spans to the width and height it finds.
    map->resize(1000, 500);
    ASSERT_TRUE(map->init(&group));
    EXPECT_DOUBLE_EQ(map->latitudeSpan, 1);
    // Twice as wide as high, times 1.5 for the cell, times 1 degree of latitude: 3 degrees, more
    // than the 2 the area covers.
    EXPECT_DOUBLE_EQ(map->longitudeSpan, 2 * 1.5 * 1);
    EXPECT_DOUBLE_EQ(map->centreLatitude, 46.5);
    EXPECT_DOUBLE_EQ(map->centreLongitude, 11);
    // Outside every area the ratio is 1.
    map->centreLatitude = 30;
    // At 30 N there is no area to take a cell from, so the same size now gives 2 * 1 * 1 degrees.
    map->resize(1000, 500);
    EXPECT_DOUBLE_EQ(map->longitudeSpan, 2);
    // group is a local and ends with this test, while the map lives on into TearDown.
    map->terrainGroup = nullptr;
}

TEST_F(MapScreenTest, ReplayKeysMoveReplaysAndStopAtLiveData)
{
    bind(VntKeyboardMap::forward_key, 'f');
    bind(VntKeyboardMap::backward_key, 'b');
    bind(VntKeyboardMap::forward_single_key, 'F');
    bind(VntKeyboardMap::backward_10_key, 'B');
    auto* early = listed<VntPlaybackAircraft>(45, 10);
    auto* later = listed<VntPlaybackAircraft>(45, 10.1);
    auto* tracked = listed<VntTrackingAircraft>(45, 10.2);
    VntAircraft* flown = listed(45, 10.3);
    // Less than the 60 s that a backward step takes, so this replay must stay put while the later
    // one moves from 1000 to 940.
    early->replayTime = 45;
    later->replayTime = 1000;
    auto client = std::make_unique<FakeTrackingClient>();
    FakeTrackingClient* fake = client.get();
    flight->trackingClient = std::move(client);

    key('b');
    EXPECT_DOUBLE_EQ(early->replayTime, 45) << "not back past the start";
    EXPECT_DOUBLE_EQ(later->replayTime, 940);
    // The replay stands at 49680 and the data end at 49700. A full step would reach 49740, so it
    // is held at 49700.
    tracked->replayTime = fake->serverTime - fake->liveStatus.delay - 20; // 20 s behind the data
    key('f');
    EXPECT_DOUBLE_EQ(early->replayTime, 105);
    EXPECT_DOUBLE_EQ(later->replayTime, 1000);
    EXPECT_DOUBLE_EQ(tracked->replayTime, fake->serverTime - fake->liveStatus.delay) << "held at the live end";
    key('B');
    EXPECT_DOUBLE_EQ(later->replayTime, 400);
    EXPECT_DOUBLE_EQ(early->replayTime, 105) << "only above 600 s";

    // Not live: nothing holds it back.
    fake->liveStatus.live = false;
    tracked->replayTime = 49000;
    key('f');
    EXPECT_DOUBLE_EQ(tracked->replayTime, 49060);

    EXPECT_DOUBLE_EQ(later->replayTime, 460);
    flight->viewAircraft = later;
    // Only the viewed replay gains 60 s here, from 460 to 520. The 165 s of the other one come
    // from the step before, which moved it on from 105.
    key('F');
    EXPECT_DOUBLE_EQ(later->replayTime, 520);
    EXPECT_DOUBLE_EQ(early->replayTime, 165) << "the viewed aircraft only";
    (void)flown;
    flight->trackingClient.reset();
}

TEST_F(MapScreenTest, PauseKeyTogglesThePauseAndStillMatchesItsRow)
{
    bind(VntKeyboardMap::pause, 'p');
    // One key for both commands shows that handling the pause does not use up the key: the first
    // press ends the pause and also turns drawTask off.
    bind(VntKeyboardMap::draw_task, 'p'); // the same key in the table below
    ASSERT_TRUE(flight->paused);
    key('p');
    EXPECT_FALSE(flight->paused);
    EXPECT_FALSE(map->drawTask) << "a row matches after the pause";
    key('p');
    EXPECT_TRUE(flight->paused);
    flight->quitPromptShown = true;
    flight->setPaused(false);
    key('p');
    EXPECT_FALSE(flight->paused) << "not paused under the quit prompt";
    flight->quitPromptShown = false;
}

TEST_F(MapScreenTest, KeysThatNeedAViewedAircraftDoNothingWithoutOne)
{
    bind(VntKeyboardMap::space, ' ');
    bind(VntKeyboardMap::force_tp, 't');
    bind(VntKeyboardMap::standings_plot, 'p');
    bind(VntKeyboardMap::draw_task, 'd');
    map->centreLatitude = 45;
    map->centreLongitude = 10;
    // Off beforehand, so that activate would give itself away if it turned following on with no
    // aircraft to follow.
    map->follow = false;
    key(' ');
    key('t');
    key('p');
    map->activate();
    EXPECT_EQ(map->centreLatitude, 45);
    EXPECT_EQ(map->centreLongitude, 10);
    EXPECT_FALSE(map->follow);
    EXPECT_EQ(map->window, nullptr);
    // Drawing the task and panning need no viewed aircraft, so these two keys still work. Left
    // moves the centre west by a tenth of the span.
    key('d');
    EXPECT_FALSE(map->drawTask);
    key(1100); // Left
    EXPECT_DOUBLE_EQ(map->centreLongitude, 10 - 0.1 * map->longitudeSpan);
}

TEST_F(MapScreenTest, AircraftMenuLeavesSilentPlayersOutAndANewWindowReplacesIt)
{
    bind(VntKeyboardMap::select_aircraft, 'a');
    listed(45, 10)->aircraftType = "Here";
    auto* silent = listed<VntMPAircraft>(45, 10.1);
    silent->clock = 43200;
    silent->lastState.time = 43200 - 25;
    key('a');
    ASSERT_NE(map->window, nullptr);
    auto* menu = dynamic_cast<VntPopupMenu*>(dynamic_cast<VntFlightWindow*>(map->window.get())->widget.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title, "Select Aircraft");
    EXPECT_EQ(menu->toggleKey, 'a');
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0]->text, "Here");

    // Keeps a reference of its own, so the replaced window still exists when the last check asks
    // whether it is shown.
    BtkRefPtr<VntFlightWidget> first = map->window;
    BtkRefPtr<VntFlightWidget> next(new VntFlightWindow(new VntPopupMenu(400, 300, 4, 1, "Other", 3)));
    map->showWindow(next.get());
    EXPECT_EQ(map->window, next) << "at once, while the first is still shown";
    EXPECT_TRUE(first->isShown());
}

TEST_F(MapScreenTest, RemovingAnAircraftRebuildsTheOpenMenu)
{
    bind(VntKeyboardMap::select_aircraft, 'a');
    VntAircraft* stays = listed(45, 10);
    stays->aircraftType = "Stays";
    VntAircraft* leaves = listed(45, 10.1);
    leaves->aircraftType = "Leaves";
    // Both are iterators into the flight's list. Set to its end, they are valid and point at no
    // aircraft when removeAircraft changes the list.
    flight->padlockTarget = flight->aircraftList.end();
    flight->cycleIterator = flight->aircraftList.end();
    key('a');
    ASSERT_NE(map->window, nullptr);
    FakeClock::advance(0.1); // into the fade-in
    map->render();
    ASSERT_NE(map->window, nullptr) << "shown";
    flight->removeAircraft(leaves);
    ASSERT_NE(map->window, nullptr);
    auto* menu = dynamic_cast<VntPopupMenu*>(dynamic_cast<VntFlightWindow*>(map->window.get())->widget.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0]->text, "Stays");
    EXPECT_EQ(dynamic_cast<VntAircraftMenuItem*>(menu->items[0])->aircraft, stays);
    EXPECT_EQ(menu->toggleKey, 'a');
    // Destroys the removed aircraft before the next frame, so a row that still referred to it
    // would be drawing from freed memory.
    owned.erase(std::find_if(owned.begin(), owned.end(), [&](auto& a) { return a.get() == leaves; }));
    FakeClock::advance(0.1);
    map->render(); // draws the new rows only
    EXPECT_NE(map->window, nullptr);
}

TEST_F(MapScreenTest, LabelsForListedAircraftButNotForSilentPlayers)
{
    struct Case
    {
        const char* title;
        double silentSeconds; // < 0: not a multiplayer aircraft
        bool drawn;
    };
    const Case cases[] = {{"Own", -1, true}, {"Heard", 5, true}, {"Gone", 25, false}};
    for (const Case& c : cases) {
        VntAircraft* aircraft = nullptr;
        if (c.silentSeconds < 0) {
            aircraft = listed(45, 10);
        } else {
            auto* remote = listed<VntMPAircraft>(45, 10.1);
            remote->clock = 43200;
            remote->lastState.time = 43200 - c.silentSeconds;
            aircraft = remote;
        }
        aircraft->label = new VntAircraftLabel(nullptr, font.get());
        aircraft->label->text = c.title;
    }
    // Modes 1 and 2 both draw the labels and 0 hides them. The player silent for 25 s has none in
    // any mode.
    for (int mode : {1, 2, 0}) {
        labelMode = mode;
        font->drawn.clear();
        map->render();
        for (const Case& c : cases)
            EXPECT_EQ(drew(c.title), c.drawn && mode != 0) << c.title << " in label mode " << mode;
    }
    // The aircraft outlive TearDown, so their labels are let go here, while the font they were
    // made with is still in place.
    for (auto& aircraft : owned)
        aircraft->label = nullptr;
}

TEST_F(MapScreenTest, TrackedAircraftDrawsAndForcesTurnPointsWhileItsFixesArrive)
{
    bind(VntKeyboardMap::force_tp, 't');
    auto* tracked = listed<VntTrackingAircraft>(45, 10);
    flight->viewAircraft = tracked;
    VntTask task;
    for (double lat : {45.0, 45.2, 45.0}) {
        VntTaskPoint p;
        p.lat = lat;
        p.lon = 10;
        task.addTurnPoint(p);
    }
    tracked->task = &task;
    // Lies within the times of the fixes that arrive, 43000 to 43399, so the replay moment is
    // passed while the map is drawing.
    tracked->replayTime = 43200;
    // As the tracking thread does: each fix appended under the aircraft's lock. It starts
    // once the map has drawn, and the map draws until it is done, so the two overlap
    // whichever thread gets a core first.
    std::atomic<bool> drawn{false}, fed{false};
    std::thread feeder([&] {
        while (!drawn)
            std::this_thread::yield();
        for (int i = 0; i < 400; ++i) {
            // The lock covers one fix and is released at the end of each round, which lets the
            // drawing thread in between two fixes.
            BtkScopedLock lock(tracked->fixLock);
            tracked->addFix(45 + i * 1e-5, 10, 1000, 43000 + i);
        }
        fed = true;
    });
    for (int frame = 0; frame < 40 || !fed; ++frame) {
        map->render();
        key('t');
        // Set after the first whole frame and key press, so the feeder starts against a map that
        // is already drawing. Later rounds set it again without effect.
        drawn = true;
    }
    feeder.join();
    BtkScopedLock lock(tracked->fixLock);
    EXPECT_FALSE(tracked->trackFixes.empty());
    for (size_t i = 1; i < tracked->trackFixes.size(); ++i)
        ASSERT_GE(tracked->trackFixes[i].time, tracked->trackFixes[i - 1].time) << "fixes stay in time order";
    // task is a local, and the aircraft outlives it until the fixture is destroyed.
    tracked->task = nullptr;
}

TEST_F(MapScreenTest, EmptyExtentOnlyClearsTheFrame)
{
    // A second map on the same application that is given a size but no limits, so its extent stays
    // empty.
    VntMapScreen empty(app.get());
    empty.width = 800;
    empty.height = 600;
    ASSERT_TRUE(empty.init(nullptr));
    EXPECT_TRUE(empty.extentEmpty());
    recorder.clear();
    empty.screenshotRequested = true;
    empty.render();
    EXPECT_EQ(recorder.count("glClear"), 1);
    EXPECT_EQ(recorder.count("glBegin"), 0) << recorder.listing();
    EXPECT_EQ(recorder.count("glPushMatrix"), 0);
    // The request survives the early end of the frame and is left for a later one that has
    // something to show.
    EXPECT_TRUE(empty.screenshotRequested) << "no screenshot of an empty frame";
}

TEST_F(MapScreenTest, TaskLabelsNameEveryPoint)
{
    VntAircraft* glider = listed(45, 10);
    flight->viewAircraft = glider;
    VntTask task;
    for (int i = 0; i < 4; ++i) {
        VntTaskPoint p;
        p.lat = 45 + 0.1 * i;
        p.lon = 10;
        p.oz = i;
        task.addTurnPoint(p);
    }
    glider->task = &task;
    font->drawn.clear();
    map->render();
    // Keeps only the point names out of everything the frame draws, in drawing order, so the
    // comparison checks the order as well. The first point is Start, the last Finish, and those
    // between count from 1.
    std::vector<std::string> labels;
    for (const std::string& text : drawnTexts())
        if (text == "Start" || text == "Finish" || text.rfind("TP ", 0) == 0)
            labels.push_back(text);
    EXPECT_EQ(labels, (std::vector<std::string>{"Start", "TP 1", "TP 2", "Finish"}));
    map->drawTask = false;
    font->drawn.clear();
    map->render();
    EXPECT_FALSE(drew("Start"));
    glider->task = nullptr;
}

} // namespace

namespace {

TEST_F(MapScreenTest, StandingsKeysOpenTheFlightScreensStandingsWindows)
{
    bind(VntKeyboardMap::results_menu, 'r');
    bind(VntKeyboardMap::standings_plot, 'p');
    // Earlier tests share this services object, and the counts below have to start from zero.
    nullServices.asked.clear();
    key('r');
    ASSERT_NE(map->window, nullptr);
    EXPECT_TRUE(map->window->isShown());
    ASSERT_EQ(nullServices.asked.size(), 1u);
    EXPECT_EQ(nullServices.asked[0], "results 114");
    VntAircraft* viewed = listed(45, 10);
    flight->viewAircraft = viewed;
    key('p');
    // With an aircraft in view but no task, the key asks for nothing and the count stays at 1.
    // Once the aircraft has a task, the same key asks for the plot with its own code, 112 for 'p'.
    EXPECT_EQ(nullServices.asked.size(), 1u) << "the plot needs the viewed aircraft's task";
    viewed->task = new VntTask();
    key('p');
    ASSERT_EQ(nullServices.asked.size(), 2u);
    EXPECT_EQ(nullServices.asked[1], "plot 112");
    flight->viewAircraft = nullptr;
}

} // namespace
