#include "navdata/VntTask.h"

#include "base/BtkGeodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double lat0 = 47.0, lon0 = 8.0;
constexpr double metresPerDegree = 1852.0 * 60.0; // the task geometry's own sphere

// A position x metres east and y metres north of (lat0, lon0).
void offset(double x, double y, double& lat, double& lon)
{
    lat = lat0 + y / metresPerDegree;
    lon = lon0 + x / (metresPerDegree * std::cos(lat0 * M_PI / 180.0));
}

VntTaskPoint pointAt(double x, double y, double radius, int oz = VntTaskPoint::CYLINDER, double angle1 = 0)
{
    VntTaskPoint p;
    offset(x, y, p.lat, p.lon);
    p.radius = radius;
    p.oz = oz;
    p.angle1 = angle1;
    return p;
}

VntTrackFix fixAt(float time, double x, double y = 0, uint16_t flags = 0, double alt = 1000)
{
    VntTrackFix f;
    f.time = time;
    offset(x, y, f.lat, f.lon);
    f.alt = alt;
    f.flags = flags;
    return f;
}

// Start line at 0 facing east, a 500 m cylinder 10 km east, a 1 km finish cylinder 20 km east.
VntTask eastTask()
{
    VntTask task;
    task.addTurnPoint(pointAt(0, 0, 1000, VntTaskPoint::LINE, 90));
    task.addTurnPoint(pointAt(10000, 0, 500));
    task.addTurnPoint(pointAt(20000, 0, 1000));
    return task;
}

// Eastwards at 50 m/s, a fix every 10 s, from 830 m west of the start line.
std::vector<VntTrackFix> eastTrack(int count, float t0 = 36000)
{
    std::vector<VntTrackFix> fixes;
    for (int i = 0; i < count; ++i)
        fixes.push_back(fixAt(t0 + 10.0f * i, -830.0 + 500.0 * i));
    return fixes;
}

} // namespace

TEST(TaskPoint, ZoneShapes)
{
    VntTaskPoint sector = pointAt(0, 0, 1000, VntTaskPoint::SECTOR, 10);
    sector.angle2 = 45;
    struct Case
    {
        double bearingToCentre;
        bool inside;
    };
    const Case cases[] = {{340, true}, {50, true}, {10, true}, {100, false}, {300, false}, {190, false}};
    for (const Case& c : cases) {
        double lat = 0, lon = 0;
        destinationPoint(sector.lat, sector.lon, c.bearingToCentre + 180, 300, lat, lon);
        EXPECT_EQ(sector.isInside(lat, lon, 1000), c.inside) << c.bearingToCentre;
    }
    // A position exactly on the circle: outside a cylinder, inside a sector or a line.
    double lat = 0, lon = 0;
    offset(-700, 0, lat, lon);
    VntTaskPoint cylinder = pointAt(0, 0, 0);
    cylinder.radius = cylinder.distanceFrom(lat, lon);
    VntTaskPoint line = pointAt(0, 0, cylinder.radius, VntTaskPoint::LINE, 90);
    VntTaskPoint wide = pointAt(0, 0, cylinder.radius, VntTaskPoint::SECTOR, 90);
    wide.angle2 = 45;
    EXPECT_FALSE(cylinder.isInside(lat, lon, 0));
    EXPECT_TRUE(line.isInside(lat, lon, 0));
    EXPECT_TRUE(wide.isInside(lat, lon, 0));
    cylinder.radius += 1;
    cylinder.maxAltitude = 1500;
    EXPECT_TRUE(cylinder.isInside(lat, lon, 1500));
    EXPECT_FALSE(cylinder.isInside(lat, lon, 1501));
}

TEST(Task, ThreePointsTenKilometresApartMakeTwentyKilometres)
{
    VntTask task;
    for (int i = 0; i < 3; ++i)
        task.addTurnPoint(pointAt(0, 10000.0 * i, 500));
    EXPECT_DOUBLE_EQ(task.length, -1);
    task.computeLength();
    EXPECT_NEAR(task.length, 20000.0, 1e-6);
    VntTask single;
    single.addTurnPoint(pointAt(0, 0, 500));
    single.computeLength();
    EXPECT_DOUBLE_EQ(single.length, 0);
}

TEST(Task, StartLineTheRightWayStartsWithItsExitTime)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = eastTrack(3);
    testing::internal::CaptureStderr();
    task.updateProgress(36020, fixes, -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(task.curr_tp, 1);
    EXPECT_FALSE(task.inStartZone);
    // The line lies 330 m past fix 1, 66 % of the segment: the last inside sample is 65 %.
    EXPECT_NEAR(task.startTime, 36016.5, 1e-3);
    EXPECT_NEAR(task.startTime, 36016.6, 0.5);
    ASSERT_EQ(task.achievedPoints.size(), 1u);
    EXPECT_NE(err.find("exit index = 14\n"), std::string::npos);
    EXPECT_NE(err.find("Found exit time: 36016.5\n"), std::string::npos);
    EXPECT_NE(err.find("Started: t = 36016.5 curr_tp = 1\n"), std::string::npos);
    EXPECT_NEAR(task.distanceAchieved, 170, 1e-3);
    EXPECT_DOUBLE_EQ(task.averageSpeed, -1); // not beyond 5000 m yet
    EXPECT_NEAR(task.bearingToPoint, 90, 0.1); // great-circle course along the parallel
}

TEST(Task, StartLineTheWrongWayDoesNotStart)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = {fixAt(100, -500), fixAt(110, -1200), fixAt(120, -1800)};
    task.updateProgress(120, fixes, -1);
    EXPECT_EQ(task.curr_tp, 0);
    EXPECT_TRUE(task.achievedPoints.empty());
    EXPECT_DOUBLE_EQ(task.startTime, 0);
}

TEST(Task, GateTimeBlocksArming)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = {fixAt(35990, -800), fixAt(35999.9f, -790)};
    task.updateProgress(36000, fixes, 36000);
    EXPECT_FALSE(task.inStartZone);
    EXPECT_EQ(task.curr_tp, 0);
    fixes.push_back(fixAt(36000, -780));
    task.updateProgress(36000, fixes, 36000);
    EXPECT_TRUE(task.inStartZone);
    EXPECT_EQ(task.curr_tp, 1);
}

TEST(Task, StartAtGateTimeTakesTheGateOpening)
{
    VntTask task = eastTask();
    task.startAtGateTime = true;
    std::vector<VntTrackFix> fixes = eastTrack(3, 36100);
    task.updateProgress(36200, fixes, 36000);
    EXPECT_EQ(task.curr_tp, 1);
    EXPECT_DOUBLE_EQ(task.startTime, 36000);
}

TEST(Task, ReenteringTheStartZoneBeforeTheFirstPointRestarts)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = eastTrack(3);
    task.updateProgress(36020, fixes, -1);
    double firstStart = task.startTime;
    // Back west into the zone, then out again over the line.
    fixes.push_back(fixAt(36030, -200));
    fixes.push_back(fixAt(36040, 300));
    task.updateProgress(36030, fixes, -1);
    EXPECT_TRUE(task.inStartZone);
    task.updateProgress(36040, fixes, -1);
    EXPECT_FALSE(task.inStartZone);
    EXPECT_GT(task.startTime, firstStart + 10);
    EXPECT_EQ(task.curr_tp, 1);
}

TEST(Task, AerotowFixChangesOnlyTheExaminedFix)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = {fixAt(100, -500, 0, VntTrackFix::ON_AEROTOW)};
    task.updateProgress(100, fixes, -1);
    EXPECT_EQ(task.curr_tp, 0);
    EXPECT_FALSE(task.inStartZone);
    EXPECT_DOUBLE_EQ(task.lastFixTime, 100);
}

TEST(Task, EngineAfterTheStartIsAnOutlanding)
{
    VntTask task = eastTask();
    // As in flight: one evaluation per recorded fix.
    std::vector<VntTrackFix> all = eastTrack(14);
    all.push_back(fixAt(36140, -830 + 500 * 14, 0, VntTrackFix::ENGINE_RUNNING));
    all.push_back(fixAt(36150, -830 + 500 * 15));
    std::vector<VntTrackFix> fixes;
    for (const VntTrackFix& fix : all) {
        fixes.push_back(fix);
        task.updateProgress(fix.time, fixes, -1);
        if (fix.time < 36140) {
            EXPECT_FALSE(task.outlanded);
        }
    }
    EXPECT_TRUE(task.outlanded);
    EXPECT_EQ(task.curr_tp, 0);
    EXPECT_NEAR(task.elapsedTime, 36140 - 36016.5, 1e-3);
    EXPECT_GT(task.averageSpeed, 0); // more than 5 km were flown
}

TEST(Task, FinishWithItsCrossingTimeAndFrozenAfterwards)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = eastTrack(41);
    task.updateProgress(36400, fixes, -1);
    ASSERT_TRUE(task.finished);
    EXPECT_NEAR(task.finishTime, 36396.5, 1e-3); // true crossing 36396.6
    EXPECT_NEAR(task.elapsedTime, 380, 1e-3);
    ASSERT_EQ(task.achievedPoints.size(), 2u);
    EXPECT_NEAR(task.distanceAchieved, 20000, 0.01);
    EXPECT_NEAR(task.averageSpeed, 20000 / 380.0 * 3.6, 1e-3);

    fixes.push_back(fixAt(36410, 21000));
    fixes.push_back(fixAt(36420, 25000, 0, VntTrackFix::ON_GROUND));
    task.updateProgress(36420, fixes, -1);
    EXPECT_TRUE(task.finished);
    EXPECT_FALSE(task.outlanded);
    EXPECT_NEAR(task.elapsedTime, 380, 1e-3);

    // Time going backwards evaluates the whole track again to the same result.
    task.updateProgress(36400, fixes, -1);
    EXPECT_TRUE(task.finished);
    EXPECT_NEAR(task.finishTime, 36396.5, 1e-3);
}

TEST(Task, LargeTurnPointTakesTheFixThatMakesTheLongestCourse)
{
    VntTask task;
    task.addTurnPoint(pointAt(0, 0, 1000, VntTaskPoint::LINE, 90));
    task.addTurnPoint(pointAt(10000, 0, 3000));
    task.addTurnPoint(pointAt(10000, 20000, 1000));
    // Through the zone of the turn point from the west, then north to the finish.
    std::vector<VntTrackFix> fixes = {fixAt(0, -500), fixAt(10, 500), fixAt(200, 7500), fixAt(210, 8000, 500),
                                      fixAt(220, 9000, 3500)};
    task.updateProgress(220, fixes, -1);
    ASSERT_EQ(task.achievedPoints.size(), 2u);
    EXPECT_EQ(task.curr_tp, 2);
    double lat = 0, lon = 0;
    offset(7500, 0, lat, lon); // farthest from the start plus the finish among the zone's fixes
    EXPECT_NEAR(task.achievedPoints[1].lat, lat, 1e-9);
    EXPECT_NEAR(task.achievedPoints[1].lon, lon, 1e-9);
}

TEST(Task, OverlappingZonesAndShortTasksStayInBounds)
{
    // A start zone that overlaps the first turn point: a fix goes from one into the other.
    VntTask overlap;
    overlap.addTurnPoint(pointAt(0, 0, 1000));
    overlap.addTurnPoint(pointAt(1500, 0, 1000));
    overlap.addTurnPoint(pointAt(3000, 0, 1000));
    std::vector<VntTrackFix> fixes = {fixAt(0, 0), fixAt(10, 1500), fixAt(20, 3000)};
    overlap.updateProgress(20, fixes, -1);
    EXPECT_TRUE(overlap.finished);
    EXPECT_EQ(overlap.achievedPoints.size(), 2u);

    VntTask single;
    single.addTurnPoint(pointAt(0, 0, 1000));
    single.updateProgress(20, fixes, -1);
    EXPECT_EQ(single.curr_tp, 0);
    single.forceTPFix(fixes);

    VntTask empty;
    empty.updateProgress(20, fixes, -1);
    std::vector<VntTrackFix> none;
    VntTask task = eastTask();
    task.updateProgress(20, none, -1);
    task.forceTPFix(none);
    EXPECT_TRUE(none.empty());

    // A start or a finish on the very first fix has no segment to search.
    VntTask firstFix = eastTask();
    std::vector<VntTrackFix> later = {fixAt(100, 19500)};
    firstFix.updateProgress(100, later, -1);
    EXPECT_FALSE(firstFix.finished);
}

TEST(Task, ForceTPFixFirstMiddleAndLast)
{
    struct Case
    {
        const char* name;
        std::vector<VntTrackFix> fixes;
        size_t expectedSize;
        size_t insertedAt;
        float insertedTime;
    };
    // The current point (0 before the start) is the start line at x = 0.
    const std::vector<Case> cases = {
        {"nearest is the first", {fixAt(100, 2000), fixAt(110, 4000), fixAt(120, 6000)}, 4, 0, 90},
        {"nearest is the last", {fixAt(100, -6000), fixAt(110, -4000), fixAt(120, -2000)}, 3, 0, 0},
        {"longer gap after", {fixAt(100, -4000), fixAt(110, -2000), fixAt(150, 3000)}, 4, 2, 130},
        {"longer gap before", {fixAt(100, -4000), fixAt(140, -2000), fixAt(150, 3000)}, 4, 1, 120},
        {"nearest already inside", {fixAt(100, -500), fixAt(110, -4000)}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VntTask task = eastTask();
        std::vector<VntTrackFix> fixes = c.fixes;
        testing::internal::CaptureStderr();
        task.forceTPFix(fixes);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(fixes.size(), c.expectedSize);
        if (c.expectedSize == c.fixes.size())
            continue;
        const VntTrackFix& inserted = fixes[c.insertedAt];
        EXPECT_FLOAT_EQ(inserted.time, c.insertedTime);
        EXPECT_DOUBLE_EQ(inserted.lat, task.points[0].lat);
        EXPECT_DOUBLE_EQ(inserted.lon, task.points[0].lon);
        EXPECT_EQ(inserted.flags, 0);
    }
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = cases[1].fixes;
    testing::internal::CaptureStderr();
    task.forceTPFix(fixes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "forceTPFix: Still closing in on wp! - wait a bit...\n");
}

// The server sets the current point; an index beyond the points must never be read.
TEST(Task, CurrentPointOutsideTheTaskIsRefused)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = eastTrack(3);
    task.updateProgress(36020, fixes, -1);
    ASSERT_EQ(task.curr_tp, 1);
    testing::internal::CaptureStderr();
    for (int32_t bad : {7, 3, -1})
        EXPECT_FALSE(task.setCurrentTurnPoint(bad)) << bad;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("current point 7 refused"), std::string::npos);
    EXPECT_EQ(task.curr_tp, 1);
    EXPECT_TRUE(task.setCurrentTurnPoint(2));

    // A field written directly is caught before the progress reads the points.
    task.curr_tp = 7;
    fixes = eastTrack(4);
    testing::internal::CaptureStderr();
    task.updateProgress(36030, fixes, -1);
    task.forceTPFix(fixes);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("outside the task of 3 points"), std::string::npos);
    EXPECT_EQ(task.curr_tp, 7);
    EXPECT_EQ(fixes.size(), 4u);
}

// The track flies past turn point 1 (10 km east, 500 m) with fixes 600 m either side of
// it; the progress has already examined the whole track when the point is forced.
TEST(Task, ForcedPointIsTakenAfterTheTrackHasPassedIt)
{
    VntTask task = eastTask();
    std::vector<VntTrackFix> fixes = eastTrack(19); // up to x = 8170 m at 36180 s
    for (auto [time, x] : {std::pair{36190.f, 9400.0}, {36210.f, 10600.0}, {36220.f, 11100.0}, {36230.f, 11600.0}})
        fixes.push_back(fixAt(time, x));
    testing::internal::CaptureStderr();
    task.updateProgress(36230, fixes, -1);
    ASSERT_EQ(task.curr_tp, 1);
    task.forceTPFix(fixes);
    ASSERT_EQ(fixes.size(), 24u);
    EXPECT_FLOAT_EQ(fixes[20].time, 36200);
    task.updateProgress(36230, fixes, -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(task.curr_tp, 2);
    ASSERT_EQ(task.achievedPoints.size(), 2u);
    EXPECT_DOUBLE_EQ(task.achievedPoints[1].lon, task.points[1].lon);
    EXPECT_NEAR(task.completedLegsLength, 10000.0, 1.0);
    EXPECT_EQ(task.lastFixIndex, 23);
}
