// The terrain map's data side without drawing: loading a scenery, the view's geometry,
// the mouse and key rules and the hover texts.
#include "MapViewFixture.h"

#include "launcher/setup/Task.h"
#include "navdata/VntAirspace.h"
#include "simui/widgets/VntToolTip.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

// Lets QVariant hold the event pointer, which QSignalSpy needs to record a signal argument of this
// type. The pointer may no longer be valid once the event is delivered, so the tests read only the
// latitude and longitude recorded after it.
Q_DECLARE_METATYPE(QMouseEvent*)

namespace {

using namespace mapfixture;

// Each test gets a fresh view of 256 by 256 pixels whose lower left corner is 47.01 - 0.0128 =
// 46.9972 and 10.015 - 0.0128 = 10.0022. The pixel numbers in the tests follow from that. Members
// are built in the order declared and destroyed in reverse: the application must exist before the
// widgets, and the map goes before the list and the folders.
class MapView : public testing::Test
{
protected:
    void SetUp() override
    {
        // The files must be on disk before loadScenery reads them.
        writeScenery(folders.root, "data/scenery/test");
        list = loadScenery(folders.root, "data/scenery/test", scenery);
        // A fatal failure here also keeps the test body from running, so the tests can use the
        // scenery without checking it again.
        ASSERT_NE(scenery, nullptr);
        // Must run before a spy records a signal that carries the event pointer.
        qRegisterMetaType<QMouseEvent*>();
        map.resize(256, 256);
        map.setMouseTracking(true); // as the pages have it
        ASSERT_TRUE(map.setScenery(scenery));
        // 0.0001 degrees per pixel on both axes, "Field" in the middle.
        map.setCenter(47.01, 10.015);
        map.setSpans(0.0256, 0.0256);
    }
    // Window position of a point (y down).
    QPoint window(double lat, double lon) const
    {
        int x = 0, y = 0;
        // geoToPixel truncates, so a point exactly on a pixel edge could fall one pixel short
        // through rounding. The nudge is a hundred-thousandth of a pixel at the fixture's scale,
        // enough to prevent that without moving the point visibly.
        map.geoToPixel(lat + 1e-9, lon + 1e-9, x, y);
        // geoToPixel counts rows from the bottom, mouse events from the top. "Hill" at 47.005,
        // 10.005 is column 28 and row 78 from the bottom, so its window position is (28, 178).
        return QPoint(x, map.height() - y);
    }
    // Two turn points west of the field, 160 pixels apart north to south.
    BtkRefPtr<Task> twoPointTask()
    {
        // In the window the points are at (58, 208) and (58, 48), which puts the middle of the leg
        // at (58, 128), 70 pixels left of "Field" and out of reach of a click there.
        std::vector<VntTaskPoint> points(2);
        points[0].lat = 47.002;
        points[0].lon = 10.008;
        points[0].name = "A";
        points[1].lat = 47.018;
        points[1].lon = 10.008;
        points[1].name = "B";
        BtkRefPtr<Task> task = new Task(points, 1);
        // The map gets a raw pointer. Callers keep the returned reference so that the task
        // outlives its use in the test.
        map.setTask(task.get());
        return task;
    }

    QApplication& app = launcherApplication();
    LauncherFolders folders;
    std::unique_ptr<QListWidget> list;
    LocationSelect* scenery = nullptr;
    MapGraphicsScene map;
};

TEST_F(MapView, SceneryBringsItsWaypointsAirfieldsAirspaceAndBounds)
{
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(map.waypoints().size(), 3u);
    EXPECT_EQ(map.waypoints()[0].name, "Tower");
    EXPECT_EQ(map.waypoints()[1].name, "Hill");
    ASSERT_EQ(map.airfields().size(), 2u);
    EXPECT_EQ(map.airfields()[0].name, "Field");
    EXPECT_EQ(map.airfields()[0].code, "FLD");
    EXPECT_DOUBLE_EQ(map.airfields()[1].elev, 510);
    ASSERT_NE(map.airspace(), nullptr);
    EXPECT_EQ(map.airspace()->items().size(), 1u);
    // The order is low latitude, low longitude, high latitude, high longitude. The middle of this
    // box is 47.01, 10.015, the centre that SetUp chose by hand.
    EXPECT_DOUBLE_EQ(map.bounds()[0], 47.0);
    EXPECT_DOUBLE_EQ(map.bounds()[1], 10.0);
    EXPECT_DOUBLE_EQ(map.bounds()[2], 47.02);
    EXPECT_DOUBLE_EQ(map.bounds()[3], 10.03);
    EXPECT_FALSE(map.boundsEmpty());

    // A new scenery drops the shown task.
    BtkRefPtr<Task> task = twoPointTask();
    // Passing the scenery that is already set is enough: the task goes even though the pointer is
    // the same.
    map.setScenery(scenery);
    EXPECT_EQ(map.task(), nullptr);
}

TEST_F(MapView, WaypointFilesAndBadFiles)
{
    struct Case
    {
        const char* name;
        const char* cup;       // null: no file
        const char* dat;       // null: no file
        const char* airspace;  // null: no folder
        size_t waypoints;
        bool hasAirspace;
    };
    // With both waypoint files present the count stays at 1, so their points are not added
    // together. Unreadable text and a file of comments must both leave the airspace null, not an
    // empty object.
    const Case cases[] = {
        {"cup before dat", "\"C\",C,XX,4700.000N,01000.000E,10m,1\n", "1,47:00:00N,010:00:00E,10M,T,D1\n", nullptr, 1,
         false},
        {"dat alone", nullptr, "1,47:00:00N,010:00:00E,10M,T,D1\n2,47:01:00N,010:00:00E,10M,T,D2\n", nullptr, 2,
         false},
        {"neither", nullptr, nullptr, nullptr, 0, false},
        {"garbage", "\x01\x02 not a waypoint file\n\xff\xfe", nullptr, "\x01\x02 AC AC AC\nDP nonsense\n\xff", 0,
         false},
        {"empty airspace file", nullptr, nullptr, "* nothing but a comment\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        // The base scenery comes first, then the files of the case, and only then the load, which
        // has to see them all.
        writeScenery(root, "s", false, false);
        if (c.cup)
            root.write("s/waypoints.cup", c.cup);
        if (c.dat)
            root.write("s/waypoints.dat", c.dat);
        if (c.airspace)
            root.write("s/airspace/bad.txt", c.airspace);
        // The scenery and its list live for one pass of the loop only.
        LocationSelect* other = nullptr;
        auto otherList = loadScenery(root, "s", other);
        ASSERT_NE(other, nullptr);
        map.setScenery(other);
        EXPECT_EQ(map.waypoints().size(), c.waypoints);
        EXPECT_EQ(map.airspace() != nullptr, c.hasAirspace);
        // Detaches the map before the list of this pass is destroyed, so that it keeps no pointer
        // into it. It also shows that a null scenery is allowed and clears the waypoints and the
        // bounds.
        map.setScenery(nullptr);
        EXPECT_TRUE(map.boundsEmpty());
        EXPECT_TRUE(map.waypoints().empty());
    }
}

TEST_F(MapView, PixelsAndPositions)
{
    double lat = 0, lon = 0;
    // Pixel (0, 0) is the lower left corner of the view, so rows grow with latitude, unlike the
    // window's own y.
    map.pixelToGeo(0, 0, lat, lon);
    EXPECT_NEAR(lat, 47.01 - 0.0128, 1e-12);
    EXPECT_NEAR(lon, 10.015 - 0.0128, 1e-12);
    map.pixelToGeo(200, 56, lat, lon);
    EXPECT_NEAR(lat, 47.01 - 0.0128 + 56 * 0.0001, 1e-12);
    EXPECT_NEAR(lon, 10.015 - 0.0128 + 200 * 0.0001, 1e-12);
    // Back to pixels by truncation: a point 0.7 pixels in stays in its pixel.
    int x = 0, y = 0;
    // Starts from the position of pixel (200, 56) left in lat and lon by the call above.
    map.geoToPixel(lat + 0.00007, lon + 0.00007, x, y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 56);
    // 0.0050001 degrees is 50.001 pixels right of the middle column: 128 + 50 = 178.
    map.geoToPixel(47.01 + 1e-9, 10.015 + 0.0050001, x, y);
    EXPECT_EQ(x, 178);
    EXPECT_EQ(y, 128);
    // Different spans per axis.
    map.setSpans(0.0128, 0.0512);
    // A pixel is now 0.0128 / 256 = 0.00005 degrees high and 0.0512 / 256 = 0.0002 wide. Swapped
    // axes, which equal spans would hide, show up here.
    map.pixelToGeo(64, 192, lat, lon);
    EXPECT_NEAR(lat, 47.01 - 0.0064 + 192 * 0.00005, 1e-12);
    EXPECT_NEAR(lon, 10.015 - 0.0256 + 64 * 0.0002, 1e-12);
}

TEST_F(MapView, WithinIsStrictOnBothAxes)
{
    // Spans of whole binary fractions: 10 pixels are exactly 10/256 degrees.
    map.setSpans(1.0, 2.0);
    // These limits and their sums with 47 and 10 are exact in a double, so the checks exactly at
    // the limit test the strict comparison and not a rounding error.
    const double tenLat = 10.0 / 256, tenLon = 20.0 / 256;
    EXPECT_TRUE(map.isWithin(47, 10, 47 + tenLat * 0.999, 10 + tenLon * 0.999, 10));
    EXPECT_FALSE(map.isWithin(47, 10, 47 + tenLat, 10, 10));
    EXPECT_FALSE(map.isWithin(47, 10, 47, 10 - tenLon, 10));
    EXPECT_TRUE(map.isWithin(47, 10, 47 - tenLat * 0.999, 10, 10));
    // 9.99 pixels off against a reach of 5: the last argument is the reach in pixels, not a fixed
    // ten.
    EXPECT_FALSE(map.isWithin(47, 10, 47, 10 + tenLon * 0.999, 5));
}

// The finders return an index into airfields() or waypoints(), or -1 when nothing is in reach. At
// the fixture's scale ten pixels are 0.001 degrees.
TEST_F(MapView, FindsTheFirstAirfieldAndWaypointWithinTenPixels)
{
    EXPECT_EQ(map.findAirportAt(47.01, 10.015), 0);
    // 9.5 pixels off on both axes at once, about 13.4 along the diagonal, still counts: the reach
    // is a square, not a circle.
    EXPECT_EQ(map.findAirportAt(47.015 + 0.00095, 10.025 - 0.00095), 1);
    EXPECT_EQ(map.findAirportAt(47.015 + 0.00101, 10.025), -1);
    EXPECT_EQ(map.findWaypointAt(47.01, 10.015), 0);
    EXPECT_EQ(map.findWaypointAt(47.005, 10.005 + 0.0009), 1);
    EXPECT_EQ(map.findWaypointAt(47.005, 10.005 + 0.0011), -1);
}

TEST_F(MapView, ResetViewFollowsTheAspectAndTheCellRatio)
{
    // The fixture's cells are 0.015 by 0.01 degrees: a ratio of 1.5.
    struct Case
    {
        int w, h;
        double aspect;
    };
    for (const Case& c : {Case{256, 256, 1.0}, Case{400, 200, 2.0}, Case{300, 400, 0.75}}) {
        map.resize(c.w, c.h);
        map.resetView();
        // The latitude span is the height of the bounds, 47.02 - 47.0, whatever the window's
        // shape.
        EXPECT_NEAR(map.latSpan(), 0.02, 1e-12);
        // For 400 by 200 this gives 0.02 * 2 * 1.5 = 0.06. For 300 by 400 it gives 0.0225, less
        // than the 0.03 degrees the scenery is wide, so a narrow window does not show its full
        // width.
        EXPECT_NEAR(map.lonSpan(), 0.02 * c.aspect * 1.5, 1e-12) << c.w << " x " << c.h;
        EXPECT_NEAR(map.centerLat(), 47.01, 1e-12);
        EXPECT_NEAR(map.centerLon(), 10.015, 1e-12);
    }
}

TEST_F(MapView, FocusAircraftKeepsTheSpanRatio)
{
    map.setSpans(0.2, 0.6);
    map.setAircraftPos(47.005, 10.02, 90);
    map.focusAircraft();
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.005);
    EXPECT_DOUBLE_EQ(map.centerLon(), 10.02);
    // The longitude span is set to a fixed value; the span before the call matters only through
    // its ratio to the latitude span.
    EXPECT_DOUBLE_EQ(map.lonSpan(), 0.449167290005349);
    // The old ratio of 0.2 to 0.6 is kept, so the latitude span becomes a third of the longitude
    // span, about 0.1497.
    EXPECT_NEAR(map.latSpan(), 0.2 / 0.6 * 0.449167290005349, 1e-15);
}

TEST_F(MapView, ZoomToAreaFitsTheBoxAtTheCurrentRatio)
{
    map.setSpans(0.1, 0.2); // ratio 2
    // Zero height: the centre moves, the spans stay.
    map.zoomToArea(47.1, 10.0, 47.1, 10.4);
    // The centre is the middle of the two corners, here (10.0 + 10.4) / 2 = 10.2 in longitude.
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.1);
    EXPECT_DOUBLE_EQ(map.centerLon(), 10.2);
    EXPECT_DOUBLE_EQ(map.latSpan(), 0.1);
    EXPECT_DOUBLE_EQ(map.lonSpan(), 0.2);
    // Wide box: the longitude decides.
    map.zoomToArea(47.0, 10.0, 47.1, 10.4);
    // The box gets a tenth on top: 0.4 * 1.1 = 0.44. At ratio 2 the latitude span is then 0.22,
    // which covers the 0.1 degrees of height.
    EXPECT_NEAR(map.lonSpan(), 0.44, 1e-12);
    EXPECT_NEAR(map.latSpan(), 0.22, 1e-12);
    // Tall box: the latitude decides.
    map.zoomToArea(47.0, 10.0, 47.4, 10.1);
    // Now the height leads: 0.4 * 1.1 = 0.44, and the ratio makes the longitude span 0.88, far
    // more than the 0.1 degrees of width.
    EXPECT_NEAR(map.latSpan(), 0.44, 1e-12);
    EXPECT_NEAR(map.lonSpan(), 0.88, 1e-12);
    EXPECT_NEAR(map.centerLat(), 47.2, 1e-12);
}

TEST_F(MapView, ZoomAndMoveSteps)
{
    map.setSpans(0.1, 0.2);
    // One step halves or doubles both spans, so one step in and two out end at twice the start,
    // 0.2 by 0.4.
    map.zoomIn();
    EXPECT_DOUBLE_EQ(map.latSpan(), 0.05);
    EXPECT_DOUBLE_EQ(map.lonSpan(), 0.1);
    map.zoomOut();
    map.zoomOut();
    EXPECT_DOUBLE_EQ(map.lonSpan(), 0.4);
    map.setCenter(47, 10);
    // A move shifts the centre by a tenth of the span on its axis: 0.04 in longitude and 0.02 in
    // latitude at these spans.
    map.moveRight();
    map.moveUp();
    EXPECT_DOUBLE_EQ(map.centerLon(), 10.04);
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.02);
    map.moveLeft();
    map.moveDown();
    EXPECT_DOUBLE_EQ(map.centerLon(), 10.0);
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.0);
}

TEST_F(MapView, WheelZoomsInForZeroAndUpAndOutForDown)
{
    struct Case
    {
        int delta;
        double factor;
    };
    for (const Case& c : {Case{0, 1 / 1.2}, Case{120, 1 / 1.2}, Case{-120, 1.2}}) {
        // Reset for each case, since every wheel event scales the spans it finds.
        map.setSpans(0.1, 0.2);
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(0, 0), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map, &wheel);
        EXPECT_NEAR(map.latSpan(), 0.1 * c.factor, 1e-15) << c.delta;
        EXPECT_NEAR(map.lonSpan(), 0.2 * c.factor, 1e-15) << c.delta;
        // The cursor is at (50, 50), away from the middle, yet the centre stays: the wheel zooms
        // about the centre, not the cursor.
        EXPECT_DOUBLE_EQ(map.centerLat(), 47.01);
    }
}

TEST_F(MapView, PositionTextHemispheres)
{
    // Zero counts as south and west; only positive values give N and E.
    EXPECT_EQ(MapGraphicsScene::positionText(0, 0), "00:00:00S 000:00:00W");
    // The inputs are exact binary fractions, so the seconds do not hang on rounding: 0.515625 * 60
    // = 30.9375 minutes, and 0.9375 * 60 = 56.25 seconds, shown as 56.
    EXPECT_EQ(MapGraphicsScene::positionText(47.515625, -10.25), "47:30:56N 010:15:00W");
    EXPECT_EQ(MapGraphicsScene::positionText(-33.75, 151.125), "33:45:00S 151:07:30E");
    EXPECT_EQ(map.infoText(), "") << "no position before the cursor was on the map";
    move(map, 128, 128);
    EXPECT_EQ(map.infoText(), MapGraphicsScene::positionText(47.01, 10.015));
}

TEST_F(MapView, PlainClickSelectsAnAirfieldOrSetsThePosition)
{
    QSignalSpy clicks(&map, &MapGraphicsScene::mouseClick);
    QSignalSpy airports(&map, &MapGraphicsScene::selectAirport);
    const QPoint other = window(47.015, 10.025);
    // Five pixels off on each axis is within the airfield's reach, and the airfield then replaces
    // the plain click.
    click(map, other.x() + 5, other.y() - 5);
    ASSERT_EQ(airports.count(), 1);
    EXPECT_EQ(airports[0][0].toString(), "Other");
    EXPECT_EQ(clicks.count(), 0);

    click(map, 60, 30);
    ASSERT_EQ(clicks.count(), 1);
    // Arguments 1 and 2 are latitude and longitude. Window row 30 is row 256 - 30 = 226 from the
    // bottom.
    EXPECT_NEAR(clicks[0][1].toDouble(), 47.01 - 0.0128 + (256 - 30) * 0.0001, 1e-12);
    EXPECT_NEAR(clicks[0][2].toDouble(), 10.015 - 0.0128 + 60 * 0.0001, 1e-12);
    EXPECT_EQ(airports.count(), 1);
    // Right clicks measure; they neither click nor select.
    click(map, other.x(), other.y(), Qt::RightButton);
    EXPECT_EQ(airports.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(MapView, InEditModeAWaypointBeatsAnAirfieldAndStartsAdding)
{
    BtkRefPtr<Task> task = twoPointTask();
    // The handles of the task are computed first, so the clicks below are tested against them as
    // well and still go to the waypoint and the airfield.
    map.computeTaskHandles();
    map.setTaskEditMode(true);
    QSignalSpy adds(&map, &MapGraphicsScene::addTaskPoint);
    QSignalSpy airports(&map, &MapGraphicsScene::selectAirport);
    QSignalSpy clicks(&map, &MapGraphicsScene::mouseClick);
    click(map, 128, 128); // "Field" and "Tower"
    ASSERT_EQ(adds.count(), 1);
    // The signal carries the waypoint's own index field, then its name, latitude and longitude.
    EXPECT_EQ(adds[0][0].toInt(), map.waypoints()[0].index);
    EXPECT_EQ(adds[0][1].toString(), "Tower");
    EXPECT_DOUBLE_EQ(adds[0][2].toDouble(), 47.01);
    EXPECT_DOUBLE_EQ(adds[0][3].toDouble(), 10.015);
    EXPECT_TRUE(map.adding());
    // While adding, an airfield alone is appended with index -1.
    const QPoint other = window(47.015, 10.025);
    click(map, other.x(), other.y());
    ASSERT_EQ(adds.count(), 2);
    EXPECT_EQ(adds[1][0].toInt(), -1);
    EXPECT_EQ(adds[1][1].toString(), "Other");
    // Nothing in reach: a plain click after all.
    click(map, 250, 250);
    EXPECT_EQ(adds.count(), 2);
    EXPECT_EQ(clicks.count(), 1);
    // In edit mode an airfield is added to the task and never reported as selected in this
    // sequence.
    EXPECT_EQ(airports.count(), 0);
}

TEST_F(MapView, PanningStartsOnTheMoveAfterTheThreshold)
{
    QSignalSpy clicks(&map, &MapGraphicsScene::mouseClick);
    // A release before panning began is a click.
    mouse(map, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100);
    // Distance is the sum of both axes, 3 + 3 = 6. The check uses the position before this move,
    // which is still the press at (100, 100), so no pan starts.
    move(map, 103, 103, Qt::LeftButton); // 6 pixels off, but the previous position decides
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.01);
    EXPECT_DOUBLE_EQ(map.centerLon(), 10.015);
    mouse(map, QEvent::MouseButtonRelease, Qt::LeftButton, 103, 103);
    EXPECT_EQ(clicks.count(), 1);

    mouse(map, QEvent::MouseButtonPress, Qt::LeftButton, 100, 100);
    move(map, 103, 102, Qt::LeftButton); // 5 pixels: not more than the threshold
    // The previous position (103, 102) is 5 away from the press, which is not above the threshold,
    // so this move does not pan either.
    move(map, 104, 104, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.01);
    // The previous position (104, 104) is 8 away, so the pan starts here and at once covers the
    // full 10 pixels from the press, not just the last step.
    move(map, 110, 90, Qt::LeftButton); // the point pressed follows the cursor
    EXPECT_NEAR(map.centerLon(), 10.015 - 10 * 0.0001, 1e-12);
    EXPECT_NEAR(map.centerLat(), 47.01 - 10 * 0.0001, 1e-12);
    mouse(map, QEvent::MouseButtonRelease, Qt::LeftButton, 110, 90);
    EXPECT_EQ(clicks.count(), 1) << "a pan's release emits nothing";
}

TEST_F(MapView, DoubleClickEndsAddingAndSwallowsTheNextRelease)
{
    map.setTaskEditMode(true);
    QSignalSpy finished(&map, &MapGraphicsScene::taskEditFinished);
    QSignalSpy adds(&map, &MapGraphicsScene::addTaskPoint);
    QSignalSpy clicks(&map, &MapGraphicsScene::mouseClick);
    const QPoint hill = window(47.005, 10.005);
    click(map, 128, 128);
    ASSERT_TRUE(map.adding());
    // The pair delivers a release, the double click and another release. The first adds "Hill",
    // the double click emits taskEditFinished and clears the adding state, and the last must be
    // swallowed or it would act as one more click.
    doubleClick(map, hill.x(), hill.y());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(map.adding());
    // The first release of the pair added "Hill"; the one after the double click is ignored.
    ASSERT_EQ(adds.count(), 2);
    EXPECT_EQ(adds[1][1].toString(), "Hill");
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_DOUBLE_EQ(map.centerLat(), 47.01) << "no centring while adding";
    // The release after that is a click again.
    click(map, 250, 250);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(MapView, DoubleClickOutsideAddingCentresTheView)
{
    QSignalSpy finished(&map, &MapGraphicsScene::taskEditFinished);
    // With no adding in progress the position under the cursor becomes the centre. Window row 56
    // is row 200 from the bottom, so the latitude is 46.9972 + 0.02 = 47.0172.
    doubleClick(map, 28, 56);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_NEAR(map.centerLon(), 10.015 - 0.0128 + 28 * 0.0001, 1e-12);
    EXPECT_NEAR(map.centerLat(), 47.01 - 0.0128 + 200 * 0.0001, 1e-12);
}

TEST_F(MapView, LegMidpointInsertsAndEscapeRemovesOnlyAnInsertedPoint)
{
    BtkRefPtr<Task> task = twoPointTask();
    map.setTaskEditMode(true);
    map.computeTaskHandles();
    // One midpoint per leg, one label per point.
    ASSERT_EQ(map.legMidpoints().size(), 1u);
    ASSERT_EQ(map.labelHandles().size(), 2u);
    // angle1 0: the label sits 20 pixels south of its point.
    EXPECT_NEAR(map.labelHandles()[0][0], 10.008, 1e-5);
    EXPECT_NEAR(map.labelHandles()[0][1], 47.002 - 20 * 0.0001, 1e-5);
    QSignalSpy inserts(&map, &MapGraphicsScene::insertTaskPoint);
    QSignalSpy removes(&map, &MapGraphicsScene::removeTaskPoint);
    const QPoint middle = window(47.010, 10.008);
    click(map, middle.x() + 3, middle.y());
    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts[0][0].toInt(), 0);
    EXPECT_EQ(inserts[0][1].toString(), "New TP");
    double lat = 0, lon = 0;
    // The new point is placed where the click fell, three pixels right of the midpoint, not on the
    // midpoint itself.
    map.pixelToGeo(middle.x() + 3, 256 - middle.y(), lat, lon);
    EXPECT_DOUBLE_EQ(inserts[0][2].toDouble(), lat);
    EXPECT_DOUBLE_EQ(inserts[0][3].toDouble(), lon);
    // Inserting on leg 0 puts the new point behind point 0, so it becomes the active point 1 and
    // is marked as new. That mark decides what Escape does.
    EXPECT_EQ(map.activePoint(), 1);
    EXPECT_TRUE(map.activeIsNew());
    QTest::keyClick(&map, Qt::Key_Escape);
    ASSERT_EQ(removes.count(), 1);
    EXPECT_EQ(removes[0][0].toInt(), 1);
    EXPECT_EQ(map.activePoint(), -1);

    // A picked point (here by its label) drops back without a removal.
    const QPoint label = window(map.labelHandles()[1][1], map.labelHandles()[1][0]);
    // Label handles store longitude before latitude, the reverse of window()'s arguments, hence
    // the swapped indices above.
    click(map, label.x(), label.y());
    EXPECT_EQ(map.activePoint(), 1);
    EXPECT_FALSE(map.activeIsNew());
    QTest::keyClick(&map, Qt::Key_Escape);
    EXPECT_EQ(removes.count(), 1);
    EXPECT_EQ(map.activePoint(), -1);
}

TEST_F(MapView, APickedPointTakesTheWaypointClickedNext)
{
    BtkRefPtr<Task> task = twoPointTask();
    map.setTaskEditMode(true);
    map.computeTaskHandles();
    QSignalSpy edits(&map, &MapGraphicsScene::editTaskPoint);
    QSignalSpy clicks(&map, &MapGraphicsScene::mouseClick);
    const QPoint a = window(47.002, 10.008);
    click(map, a.x(), a.y());
    ASSERT_EQ(map.activePoint(), 0);
    // The picked point follows the cursor: its label moves with it.
    move(map, 20, 20);
    // Handles are not read live: they have to be computed again after the move before the label
    // shows the cursor's position.
    map.computeTaskHandles();
    double lat = 0, lon = 0;
    map.pixelToGeo(20, 236, lat, lon);
    EXPECT_NEAR(map.labelHandles()[0][0], lon, 1e-5);
    // Empty ground: not an edit, so a plain click.
    click(map, 250, 5);
    EXPECT_EQ(clicks.count(), 1);
    // A miss leaves the point picked, so the next click can still place it.
    EXPECT_EQ(map.activePoint(), 0);
    const QPoint hill = window(47.005, 10.005);
    click(map, hill.x(), hill.y());
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits[0][0].toInt(), 0);
    EXPECT_EQ(edits[0][1].toString(), "Hill");
    EXPECT_DOUBLE_EQ(edits[0][2].toDouble(), 47.005);
    EXPECT_DOUBLE_EQ(edits[0][3].toDouble(), 10.005);
    // A completed edit releases the point, as Escape does.
    EXPECT_EQ(map.activePoint(), -1);
}

TEST_F(MapView, HoverTextsAndToolTips)
{
    const QPoint hill = window(47.005, 10.005);
    // Three pixels off is near enough for the texts; the check below at six is not.
    move(map, hill.x() + 3, hill.y());
    EXPECT_EQ(map.waypointText(), "Hill");
    EXPECT_EQ(map.detailText(), "elev: 720.00m");
    ASSERT_NE(map.toolTip(), nullptr);
    EXPECT_TRUE(map.toolTip()->isShown());

    // Six pixels off is out of the texts' reach (not of the tool tip's radius).
    move(map, hill.x() + 6, hill.y());
    EXPECT_EQ(map.waypointText(), "");
    EXPECT_EQ(map.detailText(), "");

    // Over the airspace, away from every point.
    const QPoint zone = window(47.004, 10.021);
    move(map, zone.x(), zone.y());
    // With no point in reach the detail line falls to the airspace under the cursor, with its
    // lower and upper limits.
    EXPECT_EQ(map.detailText(), "Test R: 1000m MSL -> FL95");
    EXPECT_EQ(map.waypointText(), "");
}

TEST_F(MapView, AirfieldToolTipIsGreenAndWaypointTextHasItsDescription)
{
    // One pixel below the middle, where "Field" and "Tower" share a position. The tool tip takes
    // the airfield's colour while the text names the waypoint.
    move(map, 128, 129);
    ASSERT_NE(map.toolTip(), nullptr);
    EXPECT_FLOAT_EQ(map.toolTip()->backgroundColor[1], 0.5f);
    EXPECT_FLOAT_EQ(map.toolTip()->backgroundColor[3], 0.6f);
    EXPECT_EQ(map.waypointText(), "Tower (by the field)");
    EXPECT_EQ(map.detailText(), "elev: 505.00m");
}

} // namespace
