#include "aircraft/VntUAVPilot.h"

#include "AircraftFixture.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypointAction.h"

#include <gtest/gtest.h>

namespace {

constexpr double degPerRad = 180.0 / M_PI;

class UAVPilotTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(aircraft));
        aircraft.reset();
        aircraft.setPosition(46.0, 8.0, 500.0);
        aircraft.setAttitude(90.0 / degPerRad, 0.0, 0.0);
        aircraft.task = new VntTask;
        VntTaskPoint scanned(VntWaypoint(46.1, 8.1, "T", 600.0));
        scanned.actions.push_back(new VntWaypointActionScanArea(50.0, 1000.0, 0.0, 300.0, 30.0, 10));
        aircraft.task->addTurnPoint(scanned);
        aircraft.task->addTurnPoint(VntTaskPoint(VntWaypoint(46.2, 8.0, "U", 700.0)));
    }
    // Metres north and east of the turn point T, a nautical mile per arc minute as the
    // pilot moves its points.
    static void offsetFromT(const VntWaypoint& w, double& north, double& east)
    {
        const double metresPerDegree = 1852.0 * 60.0;
        north = (w.lat - 46.1) * metresPerDegree;
        east = (w.lon - 8.1) * metresPerDegree * std::cos(46.1 / degPerRad);
    }

    VntAircraft aircraft{"vt-trainer"};
    VntUAVPilot pilot;
};

TEST_F(UAVPilotTest, AreaScanBecomesLinesBetweenTheTurnpointVisits)
{
    ASSERT_TRUE(pilot.initTask(&aircraft, &ground, 400.0, 100.0));
    EXPECT_NEAR(pilot.cruiseSpeed, 27.7778, 1e-4);
    EXPECT_EQ(pilot.cruiseAltitude, 400.0);
    EXPECT_NEAR(pilot.launchHeading, 90.0, 1e-9);
    EXPECT_FALSE(pilot.active);
    ASSERT_EQ(pilot.route.size(), 14u); // launch, T, ten scan lines, T, U
    EXPECT_EQ(pilot.route[0].name, "Launch position");
    EXPECT_EQ(pilot.route[1].name, "T");
    EXPECT_EQ(pilot.route[12].name, "T");
    EXPECT_EQ(pilot.route[13].name, "U");
    for (int i : {1, 12, 13}) {
        EXPECT_FALSE(pilot.route[i].hasHeading || pilot.route[i].hasAltitude || pilot.route[i].hasSpeed);
        EXPECT_EQ(pilot.route[i].elevation, 0.0);
    }
    // Line i ends 1000 m north of T (odd lines, flown north) or back level with it (even
    // lines, flown south), 50 m further east each line.
    for (int i = 1; i <= 10; ++i) {
        const VntWaypoint& leg = pilot.route[1 + i];
        double north = 0, east = 0;
        offsetFromT(leg, north, east);
        EXPECT_EQ(leg.name, "scan");
        EXPECT_NEAR(north, i % 2 ? 1000.0 : 0.0, 1.5) << i;
        EXPECT_NEAR(east, 50.0 * (i - 1), 1.5) << i;
        EXPECT_TRUE(leg.hasHeading && leg.hasAltitude && leg.hasSpeed);
        EXPECT_EQ(leg.heading, i == 1 ? 0.0 : i % 2 ? 360.0 : 180.0) << i; // 180 + 180 is not above 360
        EXPECT_EQ(leg.altitude, 300.0);
        EXPECT_EQ(leg.speed, 30.0);
    }
}

// An aircraft put on each route point in turn: every leg flies with its own overrides or
// the cruise values, and after the last turn point the landing at the launch point follows.
TEST_F(UAVPilotTest, ReachingEachPointSetsTheNextLegAndFinallyTheLanding)
{
    ASSERT_TRUE(pilot.initTask(&aircraft, &ground, 400.0, 100.0));
    pilot.activate();
    pilot.takeoffPhase = false; // climbed out: the take-off drops the launch point itself
    pilot.removeFirstWaypoint();
    const std::deque<VntWaypoint> route = pilot.route;
    for (size_t i = 0; i < route.size(); ++i) {
        aircraft.setPosition(route[i].lat, route[i].lon, 400.0);
        pilot.update(0.02, &aircraft, &flight);
        ASSERT_EQ(pilot.route.size(), pilot.landing ? 3u : route.size() - i - 1) << i;
        if (i + 1 == route.size())
            break;
        const VntWaypoint& next = route[i + 1];
        EXPECT_EQ(pilot.targetAltitude, next.hasAltitude ? 300.0 : 400.0) << i;
        EXPECT_NEAR(pilot.targetSpeed, next.hasSpeed ? 30.0 : 100.0 / 3.6, 1e-9) << i;
        if (next.hasHeading) {
            EXPECT_EQ(pilot.course, next.heading) << i;
        }
        EXPECT_FALSE(pilot.landing) << i;
    }
    EXPECT_TRUE(pilot.landing);
    ASSERT_EQ(pilot.route.size(), 3u);
    EXPECT_EQ(pilot.route[0].name, "Autoland");
    EXPECT_EQ(pilot.route[2].name, "Touchdown");
    EXPECT_NEAR(pilot.route[2].lat, 46.0, 1e-9);
    EXPECT_NEAR(pilot.route[2].lon, 8.0, 1e-9);
    EXPECT_NEAR(pilot.runwayHeading, 90.0, 1e-9);
}

TEST_F(UAVPilotTest, CourseOfALegWithoutHeadingIsItsGreatCircleCourse)
{
    ASSERT_TRUE(pilot.initTask(&aircraft, &ground, 400.0, 100.0));
    pilot.activate();
    pilot.takeoffPhase = false;
    while (pilot.route.front().name != "T" || pilot.route.size() != 2)
        pilot.removeFirstWaypoint(); // T then U left
    aircraft.setPosition(46.1, 8.1, 400.0);
    pilot.update(0.02, &aircraft, &flight);
    EXPECT_NEAR(pilot.course, 360.0 - 34.7, 0.3); // 0.1 deg north and west at 46 deg
    EXPECT_TRUE(pilot.trackHold && pilot.heightByPitch && pilot.airspeedByThrottle && pilot.headingByRoll);
    EXPECT_FALSE(pilot.speedByPitch || pilot.headingByAileron || pilot.rollByAileronDirect);
    EXPECT_NEAR(pilot.heightPitchController.outputMax, 10.0 / degPerRad, 1e-12);
}

TEST_F(UAVPilotTest, InactiveItDoesNothingButBrake)
{
    ASSERT_TRUE(pilot.initTask(&aircraft, &ground, 400.0, 100.0));
    const size_t before = pilot.route.size();
    aircraft.setPosition(pilot.route.front().lat, pilot.route.front().lon, 500.0);
    aircraft.controls->aileron = 0.3;
    pilot.update(0.02, &aircraft, &flight);
    EXPECT_EQ(pilot.route.size(), before);
    EXPECT_EQ(aircraft.controls->aileron, 0.3); // no autopilot step
}

TEST_F(UAVPilotTest, NoTaskLeavesOnlyTheLaunchPoint)
{
    delete aircraft.task;
    aircraft.task = nullptr;
    ASSERT_TRUE(pilot.initTask(&aircraft, &ground, 400.0, 100.0));
    ASSERT_EQ(pilot.route.size(), 1u);
    EXPECT_EQ(pilot.route[0].name, "Launch position");
}

} // namespace
