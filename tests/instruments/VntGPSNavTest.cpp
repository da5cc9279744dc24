// The GPS navigator: track and speed between refreshes, the target from the task or the
// chosen point, the steering bars and Home page lines, the point, list and thermal pages
// with their buttons, missing waypoint files, and its page drawn in a real GL context
// (saved in the build tree).
#include "engine/GngGL.h"
#include "engine/GngStateManager.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntGPSNav.h"
#include "navdata/VntTask.h"
#include "support/LogCapture.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

namespace {

// Seven points around 47 N 8 E, not in name order.
const char* sevenPoints = "1,47:00:00N,008:00:00E,450M,A,Home Field,club field\n"
                          "2,47:10:00N,008:00:00E,1200M,T,Ridge North,summit cross\n"
                          "3,47:00:00N,008:20:00E,700M,T,East Bridge,\n"
                          "4,46:50:00N,008:00:00E,900M,T,Castle,\n"
                          "5,47:00:00N,007:40:00E,600M,T,West Lake,\n"
                          "6,47:05:00N,008:05:00E,800M,T,Antenna,\n"
                          "7,47:20:00N,008:10:00E,1500M,T,Peak,\n";

// Runs the navigator without a GL context: a button is a group node carrying the button's name,
// and results are read from the page description rather than from pixels. The aircraft starts
// exactly on Home Field, the first of the seven points, so the distance to that point begins at
// zero.
struct NavFixture
{
    // A navigator whose pages are made from a scenery folder with the given points.
    explicit NavFixture(const char* points = sevenPoints)
    {
        // A null pointer writes no file at all, while an empty string still writes an empty one;
        // the two are separate cases for loadWaypoints.
        if (points)
            f.dir.write("scenery/waypoints.dat", points);
        nav = new VntGPSNav(&f.scene);
        nav->loadWaypoints(f.dir.path() + "/scenery");
        f.aircraft.latitude = 47.0;
        f.aircraft.longitude = 8.0;
        f.aircraft.altitude = 1000.0;
    }
    // The navigator tells its buttons apart by the name of the node that was hit, so the click
    // position can be the same for all of them. The reference keeps the node alive during the
    // call.
    void press(const char* button)
    {
        BtkRefPtr<GngGroup> node = new GngGroup(&f.scene);
        node->setName(button);
        nav->mousePress(10, 10, 1, node.get());
    }
    void doubleClick(const char* button)
    {
        BtkRefPtr<GngGroup> node = new GngGroup(&f.scene);
        node->setName(button);
        nav->mouseDoubleClick(10, 10, 1, node.get());
    }
    // Builds the page anew at each call, so a change to the navigator, the aircraft or the options
    // shows at once, without update() or a refresh. A place with no text gives "(none)".
    std::string textAt(float x, float y)
    {
        const VntGlassPage page = nav->page(&f.flight);
        const VntGlassPage::Text* text = page.textAt(x, y);
        return text ? text->text : "(none)";
    }

    // Declared before the navigator, so it is built first and destroyed last: the scene passed to
    // the navigator outlives it.
    PanelFixture f;
    BtkRefPtr<VntGPSNav> nav;
};

// Names and curr_tp count from 0 but the pages count from 1, so curr_tp = 1 is the point "TP1" and
// is shown as "Task TP: 2".
VntTask fourPointTask()
{
    VntTask task;
    const double lats[] = {47.0, 47.1, 47.2, 47.0};
    for (int i = 0; i < 4; ++i) {
        VntTaskPoint point(VntWaypoint(lats[i], 8.0 + 0.1 * i, "TP" + std::to_string(i), 500.0));
        task.addTurnPoint(point);
    }
    return task;
}

} // namespace

TEST(GPSNav, SteeringBarsGrowOnTheSideOfTheTarget)
{
    // The angle is bearing minus track, folded into half a turn to either side: 350 - 10 = 340
    // becomes -20, two bars on the left. Up to 5 degrees there is no bar, up to 10 one, up to 20
    // two, up to 25 three, and beyond that four with the arrow. A limit itself belongs to the
    // smaller step, hence the pairs 5 and 5.1 or 25 and 25.1. Exactly 180 goes to the right.
    struct Case
    {
        double bearing, track; // deg
        int bars;              // besides the centre bar
        int side;              // -1 left, 1 right, 0 none
        bool arrow;
    } cases[] = {
        {350, 10, 2, -1, false}, {5, 0, 0, 0, false},    {5.1, 0, 1, 1, false},  {0, 10, 1, -1, false},
        {10.1, 0, 2, 1, false},  {20, 0, 2, 1, false},   {20.1, 0, 3, 1, false}, {25, 0, 3, 1, false},
        {25.1, 0, 4, 1, true},
        {10, 200, 4, 1, true},   {190, 0, 4, -1, true},  {180, 0, 4, 1, true},  {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        NavFixture n;
        // Set directly, with no measure() in between, which would replace both values.
        n.nav->bearing = c.bearing;
        n.nav->track = c.track;
        const VntGlassPage page = n.nav->page(&n.f.flight);
        int quads = 0, triangles = 0, left = 0, right = 0;
        // A shape is a flat list of x, y pairs: eight numbers make a bar, six make the arrow head.
        // The extent in x then tells the side, and the centre bar from 62 to 66 counts for
        // neither.
        for (const VntGlassPage::Shape& shape : page.shapes) {
            (shape.xy.size() == 8 ? quads : triangles)++;
            float lowX = 1e9f, highX = -1e9f;
            for (size_t i = 0; i < shape.xy.size(); i += 2) {
                lowX = std::min(lowX, shape.xy[i]);
                highX = std::max(highX, shape.xy[i]);
            }
            if (highX <= 60.0f)
                ++left;
            else if (lowX >= 68.0f)
                ++right;
            else
                EXPECT_TRUE(lowX == 62.0f && highX == 66.0f) << "centre bar " << c.bearing;
        }
        EXPECT_EQ(quads, 1 + c.bars) << c.bearing << " " << c.track;
        EXPECT_EQ(triangles, c.arrow ? 1 : 0) << c.bearing << " " << c.track;
        // The arrow head lies on the same side as its bars, so it adds one to that side's count:
        // four bars and an arrow give 5.
        EXPECT_EQ(left, c.side < 0 ? c.bars + (c.arrow ? 1 : 0) : 0) << c.bearing << " " << c.track;
        EXPECT_EQ(right, c.side > 0 ? c.bars + (c.arrow ? 1 : 0) : 0) << c.bearing << " " << c.track;
    }
    // The outermost bar and its arrow head, on the left.
    VntGlassPage page;
    VntGPSNavHome::drawSteeringBars(page, -30);
    // The centre bar, four side bars and the arrow head make six shapes; the arrow comes last, and
    // its tip at x = 16 points away from the centre at half the bar's height.
    ASSERT_EQ(page.shapes.size(), 6u);
    EXPECT_EQ(page.shapes[4].xy, (std::vector<float>{30, 56, 18, 56, 18, 72, 30, 72}));
    EXPECT_EQ(page.shapes[5].xy, (std::vector<float>{18, 56, 16, 64, 18, 72}));
}

TEST(GPSNav, HomeShowsArrivalCloseToTheTaskOrTheTargetByDistance)
{
    VntTask task = fourPointTask();
    task.curr_tp = 2;
    // Arrival wins even over a running task, as 0.4 km with a task shows. The task line starts
    // further left than the others, so the x to read from is part of the case.
    struct Case
    {
        double km;
        bool task;
        float x;
        const char* line;
    } cases[] = {
        {0.4, false, 10, "Arrival"},      {0.4, true, 10, "Arrival"}, {2.9, false, 10, "Close to"},
        {3.0, true, 2, "On Task TP: 3"}, {12.0, false, 10, "Navigate to"},
    };
    for (const Case& c : cases) {
        NavFixture n;
        // Without a measure() the task changes the top line but not the target, which is why the
        // name below is still Home Field in the task cases.
        n.f.aircraft.task = c.task ? &task : nullptr;
        n.nav->distance = c.km;
        n.nav->bearing = 123.9;
        n.nav->track = 7.6;
        EXPECT_EQ(n.textAt(c.x, 110), c.line) << c.km;
        EXPECT_EQ(n.textAt(5, 85), "Home Field");
        // Angles are cut, not rounded, and padded to three digits: 123.9 gives "123" and 7.6 gives
        // "007".
        EXPECT_EQ(n.textAt(25, 35), "123");
        EXPECT_EQ(n.textAt(70, 35), "007");
        EXPECT_EQ(n.textAt(2, 35), "Brg");
        n.f.aircraft.task = nullptr;
    }
    // A finished task is no task.
    NavFixture n;
    task.finished = true;
    n.f.aircraft.task = &task;
    n.nav->distance = 12.0;
    EXPECT_EQ(n.textAt(10, 110), "Navigate to");
    n.f.aircraft.task = nullptr;
}

TEST(GPSNav, HomeModesCycleThroughDescriptionSpeedAndElevation)
{
    NavFixture n;
    n.nav->distance = 12.34;
    n.nav->groundSpeed = 98.7;
    // Page 0 is Home. Its displayMode runs 0, 1, 2 and back to 0 with the up button, and the other
    // way with the down button, so down from 0 gives 2.
    auto* home = static_cast<VntGPSNavHome*>(n.nav->pageAt(0));
    n.press("up_button");
    EXPECT_EQ(home->displayMode, 1);
    EXPECT_EQ(n.textAt(10, 110), "club field");
    EXPECT_EQ(n.textAt(2, 35), "V");
    EXPECT_EQ(n.textAt(25, 35), "98");
    EXPECT_EQ(n.textAt(30, 5), "12.3");
    n.press("up_button");
    EXPECT_EQ(n.textAt(10, 110), "Elev 450");
    // Switching the units changes the text without another button press: the file's 450 m times
    // 3.2808 is 1476 ft.
    n.f.options.units = 1;
    EXPECT_EQ(n.textAt(10, 110), "Elev 1476");
    n.press("up_button");
    EXPECT_EQ(home->displayMode, 0);
    n.press("down_button");
    EXPECT_EQ(home->displayMode, 2);
    n.press("down_button");
    EXPECT_EQ(home->displayMode, 1);
}

TEST(GPSNav, TrackAndSpeedComeFromTheAircraftsMovementBetweenRefreshes)
{
    NavFixture n;
    n.f.aircraft.latitude = 47.3;
    n.f.aircraft.longitude = 8.2;
    // The first call has no earlier position to compare with, so it just records this one and
    // leaves the speed at zero.
    n.nav->measure(n.f.aircraft, 0.5);
    // The first refresh measures from where the aircraft is, not from 0 N 0 E.
    EXPECT_DOUBLE_EQ(n.nav->groundSpeed, 0.0);
    EXPECT_DOUBLE_EQ(n.nav->previousLatitude, 47.3);
    // 10 m north in 0.5 s: 72 km/h on track 0.
    n.f.aircraft.latitude += 10.0 / 1852.0 / 60.0;
    // One minute of latitude is 1852 m, so 10 / 1852 / 60 degrees is 10 m; 20 m/s is 72 km/h.
    n.nav->measure(n.f.aircraft, 0.5);
    EXPECT_NEAR(n.nav->groundSpeed, 72.0, 0.01);
    // A track just west of north may come out as 359.99, so it is folded around 0 before the
    // comparison.
    EXPECT_NEAR(std::remainder(n.nav->track, 360.0), 0.0, 0.01);
    // A degree of longitude shrinks with the cosine of the latitude; dividing by it makes the step
    // a true 20 m east, again 72 km/h over one second.
    n.f.aircraft.longitude += 20.0 / 1852.0 / 60.0 / std::cos(47.3 * M_PI / 180.0);
    n.nav->measure(n.f.aircraft, 1.0);
    EXPECT_NEAR(n.nav->groundSpeed, 72.0, 0.05);
    EXPECT_NEAR(n.nav->track, 90.0, 0.05);
    // To the first point, 18' south and 12' west: south-south-west.
    EXPECT_GT(n.nav->bearing, 180.0);
    EXPECT_LT(n.nav->bearing, 215.0);
    // 18 minutes south is 33.3 km, and 12 minutes west at this latitude is 15.1 km; together they
    // give 36.6 km.
    EXPECT_NEAR(n.nav->distance, 36.6, 0.3);
}

TEST(GPSNav, ARunningTaskTakesOverTheTargetAtEveryRefresh)
{
    NavFixture n;
    VntTask task = fourPointTask();
    task.curr_tp = 1;
    // The task's own figures are taken over, with metres turned into kilometres. Measured from the
    // aircraft's position, TP1 would be about 13 km away, so 4.321 can't come from there.
    task.distanceToPoint = 4321.0;
    task.bearingToPoint = 17.5;
    n.f.aircraft.task = &task;
    n.nav->measure(n.f.aircraft, 0.5);
    EXPECT_EQ(n.nav->target.name, "TP1");
    EXPECT_EQ(n.nav->lastPoint.name, "Home Field");
    EXPECT_DOUBLE_EQ(n.nav->distance, 4.321);
    EXPECT_DOUBLE_EQ(n.nav->bearing, 17.5);

    // A point chosen on a list page lasts until the next refresh.
    n.press("right_button");
    n.press("right_button");
    n.press("right_button");
    // Three steps to the right lead to page 3, the alphabetical list, whose first entry is
    // Antenna. Go takes that entry and returns to Home.
    n.press("go_button");
    EXPECT_EQ(n.nav->currentPage, 0);
    EXPECT_EQ(n.nav->target.name, "Antenna");
    n.nav->measure(n.f.aircraft, 0.5);
    EXPECT_EQ(n.nav->target.name, "TP1");
    // The task is declared after the fixture and so is destroyed before it; clearing the pointer
    // keeps the aircraft from holding a dangling one.
    n.f.aircraft.task = nullptr;
}

TEST(GPSNav, PointPagesShowTheLastPointAndTheTasksNextTurnpoint)
{
    NavFixture n;
    VntTask task = fourPointTask();
    n.nav->measure(n.f.aircraft, 0.5);
    n.press("right_button");
    EXPECT_EQ(n.textAt(10, 110), "Last Point");
    EXPECT_EQ(n.textAt(5, 85), "Home Field");
    EXPECT_EQ(n.textAt(30, 5), "0.0");
    n.press("right_button");
    EXPECT_EQ(n.textAt(10, 110), "No Task");
    n.f.aircraft.task = &task;
    task.curr_tp = 1;
    EXPECT_EQ(n.textAt(10, 110), "Task TP: 2");
    EXPECT_EQ(n.textAt(5, 85), "TP1");
    EXPECT_EQ(n.textAt(2, 10), "Dist");
    // Index 3 is the last of the four points: the page then shows "Last Leg" and leaves the place
    // of the name empty.
    task.curr_tp = 3;
    EXPECT_EQ(n.textAt(10, 110), "Last Leg");
    EXPECT_EQ(n.textAt(5, 85), "(none)");
    n.f.aircraft.task = nullptr;
}

TEST(GPSNav, ListsStepOneOrSevenAndWrap)
{
    // With seven points a jump of seven wraps onto the entry it started from: 3 + 7 = 10, less 7,
    // is 3. Single presses show the wrap at both ends, 6 to 0 and 0 to 6.
    struct Case
    {
        int from;
        const char* button;
        bool fast;
        int to;
    } cases[] = {
        {3, "up_button", true, 3},   {2, "down_button", true, 2}, {6, "down_button", true, 6},
        {0, "down_button", true, 0}, {5, "up_button", true, 5},   {6, "up_button", false, 0},
        {0, "down_button", false, 6}, {3, "down_button", false, 2},
    };
    for (const Case& c : cases) {
        NavFixture n;
        n.press("right_button");
        n.press("right_button");
        n.press("right_button");
        auto* list = static_cast<VntGPSNavTPList*>(n.nav->pageAt(3));
        ASSERT_EQ(n.nav->currentPage, 3);
        // Setting the index directly leaves shownPoint as it was; the check further down proves
        // that the button brings the two together.
        list->index = c.from;
        testing::internal::CaptureStderr();
        if (c.fast)
            n.doubleClick(c.button);
        else
            n.press(c.button);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(list->index, c.to) << c.from << " " << c.button;
        EXPECT_EQ(list->shownPoint.name, list->list[size_t(c.to)].name);
        if (c.fast && std::string(c.button) == "down_button") {
            EXPECT_EQ(err, "idx = " + std::to_string(c.to) + " (7)\n");
        }
        // A double click on an instrument normally docks it; on a list button it must be used up
        // by the list.
        EXPECT_FALSE(n.nav->docked);
    }
}

TEST(GPSNav, ListPagesSortTheirCopyAndGoMakesTheShownPointTheTarget)
{
    NavFixture n;
    // From here Ridge North is about 8.4 km away, Antenna 13.0 and Peak 15.6, so the distance
    // order differs from both the file order and the alphabet.
    n.f.aircraft.latitude = 47.2;
    n.f.aircraft.longitude = 8.1;
    n.nav->measure(n.f.aircraft, 0.5);
    n.press("right_button");
    n.press("right_button");
    n.press("right_button");
    EXPECT_EQ(n.textAt(10, 110), "TP: Alphabet");
    EXPECT_EQ(n.textAt(5, 85), "Antenna");
    n.press("up_button");
    EXPECT_EQ(n.textAt(5, 85), "Castle");
    n.press("right_button"); // the distance list keeps its own index 0
    EXPECT_EQ(n.textAt(10, 110), "TP: Distance");
    EXPECT_EQ(n.textAt(5, 85), "Ridge North"); // 8 km
    n.press("up_button");
    EXPECT_EQ(n.textAt(5, 85), "Antenna"); // 13 km
    // The navigator's own list keeps its order.
    EXPECT_EQ(n.nav->waypoints[0].name, "Home Field");
    n.press("go_button");
    EXPECT_EQ(n.nav->currentPage, 0);
    EXPECT_EQ(n.nav->target.name, "Antenna");
    EXPECT_EQ(n.nav->lastPoint.name, "Home Field");
    // Go on the Last point page swaps them.
    n.press("right_button");
    // The shown point becomes the target and the former target becomes the last point, so pressing
    // go here exchanges the two.
    n.press("go_button");
    EXPECT_EQ(n.nav->target.name, "Home Field");
    EXPECT_EQ(n.nav->lastPoint.name, "Antenna");
}

TEST(GPSNav, TheThermalPageMarksAndThenSelectsTheThermal)
{
    NavFixture n;
    n.f.aircraft.latitude = 47.05;
    n.f.aircraft.longitude = 8.02;
    n.nav->measure(n.f.aircraft, 0.5);
    // One step left from Home wraps to page 5, the last one.
    n.press("left_button");
    ASSERT_EQ(n.nav->currentPage, 5);
    EXPECT_EQ(n.textAt(10, 110), "Mark this");
    EXPECT_EQ(n.textAt(10, 85), "Thermal");
    // Marking stores the aircraft's position and returns to Home, but leaves the target alone; the
    // thermal becomes the target after a separate selection.
    n.press("go_button");
    EXPECT_EQ(n.nav->currentPage, 0);
    EXPECT_EQ(n.nav->target.name, "Home Field");
    auto* thermal = static_cast<VntGPSNavThermal*>(n.nav->pageAt(5));
    EXPECT_DOUBLE_EQ(thermal->thermalPoint.lat, 47.05);
    EXPECT_DOUBLE_EQ(thermal->thermalPoint.lon, 8.02);

    // The aircraft moves 0.15 degrees north of the mark at the same longitude, so that the stored
    // position can be told from the current one.
    n.f.aircraft.latitude = 47.2;
    n.nav->measure(n.f.aircraft, 0.5);
    n.press("left_button");
    n.press("up_button");
    EXPECT_EQ(n.textAt(10, 110), "Select");
    EXPECT_EQ(n.textAt(10, 85), "last Thermal");
    n.press("go_button");
    EXPECT_EQ(n.nav->currentPage, 0);
    EXPECT_EQ(n.nav->target.name, "Thermal");
    EXPECT_DOUBLE_EQ(n.nav->target.lat, 47.05);
    EXPECT_EQ(n.nav->lastPoint.name, "Home Field");
    EXPECT_EQ(thermal->state, 0);
    n.nav->measure(n.f.aircraft, 0.5);
    EXPECT_NEAR(n.nav->distance, 0.15 * 60 * 1.852, 0.3);
}

TEST(GPSNav, OnOffReturnsHomeAndPageChangesWrap)
{
    NavFixture n;
    n.press("right_button");
    n.press("right_button");
    n.press("onoff_button");
    EXPECT_EQ(n.nav->currentPage, 0);
    for (int i = 0; i < 6; ++i)
        n.press("right_button");
    EXPECT_EQ(n.nav->currentPage, 0);
    // A node whose name is not a button's leaves the page unchanged.
    n.press("case");
    EXPECT_EQ(n.nav->currentPage, 0);
}

TEST(GPSNav, AMissingOrEmptyWaypointFileLeavesNoPointsAndIdleLists)
{
    // No file, an empty file and a line without fields must all end with an empty list. The cast
    // gives the null entry the same type as the strings, which the braced list needs to deduce its
    // element type.
    for (const char* points : {static_cast<const char*>(nullptr), "", "garbage without commas\n"}) {
        NavFixture n(points);
        EXPECT_EQ(n.nav->waypoints.size(), 0u);
        EXPECT_EQ(n.nav->target.name, "");
        // A latitude of -999 stands for no target; measure() then leaves the distance at 0 instead
        // of measuring to that position.
        EXPECT_EQ(n.nav->target.lat, -999);
        n.nav->measure(n.f.aircraft, 0.5);
        EXPECT_DOUBLE_EQ(n.nav->distance, 0.0);
        // The page drawn is the navigator's current one, not chosen by the loop variable; the step
        // right at the end of each pass keeps the two equal.
        for (int page = 0; page < n.nav->pageCount(); ++page) {
            const VntGlassPage drawn = n.nav->page(&n.f.flight);
            EXPECT_FALSE(drawn.texts.empty()) << page;
            n.press("up_button");
            n.doubleClick("down_button");
            n.press("down_button");
            if (page == 3 || page == 4) {
                n.press("go_button"); // nothing to go to: the page stays
                EXPECT_EQ(n.nav->currentPage, page);
                EXPECT_EQ(static_cast<VntGPSNavTPList*>(n.nav->pageAt(page))->index, 0);
            }
            n.press("right_button");
        }
        EXPECT_EQ(n.nav->target.lat, -999);
    }
}

TEST(GPSNavGL, ThePanelBuildsItAndItsPageShowsTheBarsAndTexts)
{
    GlTestContext gl(64, 64);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    PanelFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    bool ok = false;
    testing::internal::CaptureStderr();
    BtkRefPtr<VntInstrumentPanel> panel =
        f.read("gps-nav {\n  pos = [ 0 0 0 ]\n  file = vt_gpsnav.gng\n  width = 0.08\n  height = 0.1\n"
               "  screen_pos = [ -0.0005 0 -0.01 ]\n  screen_width = 0.064\n  screen_height = 0.064\n}\n",
               ok);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("GPS-NAV: load visual\n"), std::string::npos);
    ASSERT_TRUE(ok);
    auto* nav = panel->gpsNav();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->name(), " GPS-NAV");
    ASSERT_NE(nav->screen(), nullptr);
    EXPECT_EQ(nav->pageCount(), 6);
    EXPECT_EQ(nav->waypoints.size(), 0u); // the plain flight context names no scenery
    f.dir.write("scenery/waypoints.dat", sevenPoints);
    nav->loadWaypoints(f.dir.path() + "/scenery");

    f.aircraft.latitude = 46.9;
    f.aircraft.longitude = 7.9;
    // The first update draws at once, even after 0.01 s. A further 0.3 s is too short for a new
    // page, and another 0.6 s is enough.
    nav->update(0.01, &f.flight);
    ASSERT_EQ(nav->pagesDrawn(), 1);
    nav->update(0.3, &f.flight);
    EXPECT_EQ(nav->pagesDrawn(), 1);

    // The Home page's shapes alone for a target 20 degrees left of the track.
    nav->bearing = 350;
    nav->track = 10;
    ASSERT_TRUE(nav->screen()->beginDraw());
    // Null fonts leave the texts out, so dark pixels can come from the shapes alone. Drawing by
    // hand like this does not add to pagesDrawn().
    nav->page(&f.flight).draw(nullptr, nullptr);
    nav->screen()->endDraw();
    QImage bars = nav->screen()->renderTarget()->renderTarget()->toImage();
    // Page coordinates count upwards from the bottom, image rows downwards from the top, so page
    // row y is image row 127 - y. The upper limits x1 and y1 are exclusive.
    auto darkIn = [](const QImage& image, int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(image.pixel(x, 127 - y)) < 60;
        return dark;
    };
    // Bars reach from y = 56 to 72; the area from 57 to 71 stays one row inside each end, leaving
    // 14 full rows.
    EXPECT_EQ(darkIn(bars, 62, 57, 66, 71), 4 * 14); // centre bar
    EXPECT_EQ(darkIn(bars, 54, 57, 60, 71), 6 * 14); // first left bar
    EXPECT_EQ(darkIn(bars, 44, 57, 52, 71), 8 * 14); // second left bar
    EXPECT_EQ(darkIn(bars, 68, 50, 128, 78), 0);     // nothing on the right
    EXPECT_EQ(darkIn(bars, 0, 50, 42, 78), 0);

    nav->update(0.6, &f.flight);
    ASSERT_EQ(nav->pagesDrawn(), 2);
    QImage image = nav->screen()->renderTarget()->renderTarget()->toImage();
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/gps_page.png"));
    EXPECT_GT(darkIn(image, 5, 85, 100, 100), 30); // the target's name
    EXPECT_GT(darkIn(image, 30, 5, 70, 18), 15);   // the distance
    EXPECT_NEAR(qGray(image.pixel(125, 70)), 153, 3);
}

TEST(GPSNavGL, AMissingFontIsLoggedAtEveryRefreshAndDrawsNothing)
{
    GlTestContext gl(16, 16);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    NavFixture n;
    TempDir empty;
    Btk::dataDir = empty.path();
    LogCapture log;
    // One second is long enough for a refresh to be due at both calls. The font is tried again
    // each time, and a refresh that fails is not counted as a drawn page.
    n.nav->update(1.0, &n.f.flight);
    n.nav->update(1.0, &n.f.flight);
    EXPECT_EQ(n.nav->pagesDrawn(), 0);
    EXPECT_EQ(log.count("VntGPSNav: couldn't open font " + empty.path() + "/instruments/lnav.ttf"), 2);
}
