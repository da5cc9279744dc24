#include "aircraft/VntMPAircraft.h"

#include "AircraftFixture.h"
#include "aircraft/VntAircraftVisual.h"
#include "flight/VntTowHook.h"

#include <gtest/gtest.h>

namespace {

constexpr double radius = 6378000.0; // m
constexpr double degPerRad = 180.0 / M_PI;

VntMPState stateAt(double time, double alt = 1000.0, double north = 0.0)
{
    VntMPState s;
    s.time = time;
    s.lat = 1.0;
    s.lon = 8.0;
    s.alt = alt;
    s.heading = 0.3;
    s.velocity = {north, 0.0, 0.0};
    return s;
}

// Radians into (-pi, pi].
double wrapAngle(double a)
{
    return std::remainder(a, 2.0 * M_PI);
}

class MPAircraftTest : public AircraftTest
{
protected:
    // The position the running correction aims at (deg, deg, m).
    static BtkVec3d target(const VntMPAircraft& a)
    {
        const int n = a.correctionSteps;
        return {a.latitude + n * a.latitudeStep, a.longitude + n * a.longitudeStep, a.altitude + n * a.altitudeStep};
    }
    void predict(VntMPAircraft& a, int steps)
    {
        for (int i = 0; i < steps; ++i)
            a.predict(0.02, &flight);
    }
};

// The state is carried to the clock in 0.02 s steps, at most 100 of them.
TEST_F(MPAircraftTest, StatesAreDeadReckonedToTheClock)
{
    struct Case
    {
        double age;     // s the state is older than the clock
        double advance; // m it is carried north at 50 m/s
    } cases[] = {{-1.0, 0.0}, {0.0, 0.0}, {0.02, 0.0}, {0.5, 24.0}, {1.5, 74.0}, {5.0, 100.0}};
    for (const Case& c : cases) {
        VntMPAircraft aircraft("vt-trainer");
        aircraft.clock = 40000.0;
        aircraft.applyState(stateAt(39990.0));
        aircraft.applyState(stateAt(aircraft.clock - c.age, 1000.0, 50.0));
        const double north = (target(aircraft).x - 1.0) / degPerRad * (radius + 1000.0);
        EXPECT_NEAR(north, c.advance, 1.05) << "age " << c.age; // the last step falls on the clock or not
        EXPECT_NEAR(aircraft.velocityStep.x * aircraft.correctionSteps, 50.0, 1e-9);
    }
}

// Each component of the velocity carries the state its own way: north, east, and up for a
// negative down component (a climb).
TEST_F(MPAircraftTest, DeadReckoningMovesNorthEastAndUpAsTheVelocitySays)
{
    VntMPAircraft aircraft("vt-trainer");
    aircraft.clock = 40000.0;
    aircraft.applyState(stateAt(39990.0));
    VntMPState s = stateAt(aircraft.clock - 2.0);
    s.velocity = {30.0, 40.0, -5.0}; // m/s north, east, down: climbing at 5 m/s
    aircraft.applyState(s);
    const BtkVec3d aim = target(aircraft);
    const double r = radius + 1000.0;
    const double north = (aim.x - s.lat) / degPerRad * r;
    const double east = (aim.y - s.lon) / degPerRad * r * std::cos(s.lat / degPerRad);
    const double up = aim.z - s.alt;
    // 2 s of 0.02 s steps, the last of which may fall on the clock or not
    EXPECT_NEAR(north, 30.0 * 2.0, 30.0 * 0.021);
    EXPECT_NEAR(east, 40.0 * 2.0, 40.0 * 0.021);
    EXPECT_NEAR(up, 5.0 * 2.0, 5.0 * 0.021);
}

TEST_F(MPAircraftTest, CorrectionTakes20StepsNearTheGroundAnd50Above)
{
    struct Case
    {
        double height; // m above the terrain
        int steps;
    } cases[] = {{30.0, 20}, {49.0, 20}, {51.0, 50}, {300.0, 50}};
    for (const Case& c : cases) {
        VntMPAircraft aircraft("vt-trainer");
        aircraft.clock = 40000.0;
        aircraft.applyState(stateAt(40000.0, c.height));
        aircraft.getTerrainElevation(&ground);
        VntMPState next = stateAt(40000.0, c.height);
        next.lat += 0.0001;
        aircraft.applyState(next);
        EXPECT_EQ(aircraft.correctionSteps, c.steps) << c.height;
        predict(aircraft, c.steps);
        EXPECT_NEAR(aircraft.latitude, next.lat, 1e-9) << c.height;
        EXPECT_NEAR(aircraft.altitude, c.height, 1e-6) << c.height;
        const double after = aircraft.latitude;
        predict(aircraft, 10); // the correction is over
        EXPECT_NEAR(aircraft.latitude, after, 1e-12);
    }
}

// The state carries Euler angles; a heading 2 pi further gives the same attitude as the
// opposite quaternion.
TEST_F(MPAircraftTest, OppositeQuaternionsDoNotTurnIt)
{
    struct Case
    {
        double headingChange; // rad
    } cases[] = {{0.0}, {0.2}, {-0.3}};
    for (const Case& c : cases) {
        VntMPAircraft aircraft("vt-trainer");
        aircraft.clock = 40000.0;
        aircraft.applyState(stateAt(40000.0));
        VntMPState next = stateAt(40000.0);
        next.heading += 2.0 * M_PI + c.headingChange;
        aircraft.applyState(next);
        double largest = 0.0;
        for (int i = 0; i < 50; ++i) {
            aircraft.predict(0.02, &flight);
            largest = std::max(largest, std::fabs(wrapAngle(aircraft.heading - 0.3)));
        }
        EXPECT_LE(largest, std::fabs(c.headingChange) + 1e-9) << c.headingChange;
        // Reached, to the renormalisation's small lag (the sign-blind form got a third of it).
        EXPECT_NEAR(wrapAngle(aircraft.heading - 0.3), c.headingChange, 1e-3) << c.headingChange;
    }
}

TEST_F(MPAircraftTest, GearFollowsTheStatesAnimatedAfterTheFirst)
{
    VntMPAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    aircraft.exteriorVisual = new VntAircraftVisual;
    ASSERT_TRUE(aircraft.controls->gearDown);
    VntMPState first = stateAt(40000.0);
    first.gearDown = false;
    aircraft.applyState(first);
    EXPECT_FALSE(aircraft.controls->gearDown);
    EXPECT_EQ(aircraft.exteriorVisual->gearAnimation.state, 0); // placed, not animated
    for (const VntGearPart& part : aircraft.landingGear.parts)
        EXPECT_EQ(part.retracted, part.retractable);

    VntMPState next = first;
    next.gearDown = true;
    aircraft.applyState(next);
    EXPECT_TRUE(aircraft.controls->gearDown);
    EXPECT_EQ(aircraft.exteriorVisual->gearAnimation.state, 1);
    for (const VntGearPart& part : aircraft.landingGear.parts)
        EXPECT_FALSE(part.retracted);
}

TEST_F(MPAircraftTest, ControlsFollowTheStateWithinTheirRanges)
{
    VntMPAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    VntAircraftControls& c = *aircraft.controls;
    c.setMaxWaterValve(3);
    VntMPState s = stateAt(40000.0);
    s.aileron = 1.5f;
    s.elevator = -2.0f;
    s.rudder = 0.25f;
    s.throttle = 1.2f;
    s.airbrakes = 0.5f;
    s.waterValveOpen = true;
    s.canopyOpen = true;
    aircraft.applyState(s);
    EXPECT_EQ(c.aileron, 1.0);
    EXPECT_EQ(c.elevator, -1.0);
    EXPECT_EQ(c.rudder, 0.25);
    EXPECT_EQ(c.throttle, 1.0);
    EXPECT_DOUBLE_EQ(c.airbrakes, 0.5);
    EXPECT_TRUE(c.canopyOpen);
    EXPECT_EQ(c.waterValve, 3); // the first state opens it fully

    // Later states close it one step at a time and open it by one step.
    s.waterValveOpen = false;
    const int expected[] = {2, 1, 0, 0};
    for (int e : expected) {
        aircraft.applyState(s);
        EXPECT_EQ(c.waterValve, e);
    }
    s.waterValveOpen = true;
    aircraft.applyState(s);
    EXPECT_EQ(c.waterValve, 1);
}

TEST_F(MPAircraftTest, InactiveItNeitherMovesNorAdvancesItsClock)
{
    VntMPAircraft aircraft("vt-trainer");
    aircraft.clock = 40000.0;
    aircraft.applyState(stateAt(40000.0, 1000.0, 30.0));
    aircraft.active = false;
    predict(aircraft, 50);
    EXPECT_EQ(aircraft.clock, 40000.0);
    EXPECT_EQ(aircraft.latitude, 1.0);
    aircraft.active = true;
    predict(aircraft, 50);
    EXPECT_NEAR(aircraft.clock, 40001.0, 1e-9);
    // The trapezoid starts from a zero rate: half a step (0.3 m) short of 30 m.
    EXPECT_NEAR((aircraft.latitude - 1.0) / degPerRad * (radius + 1000.0), 29.7, 0.01);
}

TEST_F(MPAircraftTest, ClockWrapsAtMidnightAndAgeMarksStalePlayers)
{
    VntMPAircraft aircraft("vt-trainer");
    EXPECT_TRUE(aircraft.isStale());
    aircraft.clock = 86399.99;
    predict(aircraft, 1);
    EXPECT_NEAR(aircraft.clock, 0.01, 1e-6);
    aircraft.clock = 40000.0;
    aircraft.applyState(stateAt(39985.0));
    EXPECT_FALSE(aircraft.isStale());
    aircraft.clock = 40005.5;
    EXPECT_NEAR(aircraft.dataAge(), 20.5, 1e-9);
    EXPECT_TRUE(aircraft.isStale());
}

TEST_F(MPAircraftTest, FirstStepHasNoAirspeedJump)
{
    VntMPAircraft aircraft("vt-trainer");
    aircraft.clock = 40000.0;
    aircraft.applyState(stateAt(40000.0, 1000.0, 30.0));
    aircraft.predict(0.02, &flight);
    EXPECT_EQ(aircraft.airspeedRate, 0.0);
    EXPECT_NEAR(aircraft.trueAirspeed, 30.0, 1e-6);
}

TEST_F(MPAircraftTest, ImplausibleStatesAreDropped)
{
    struct Case
    {
        const char* name;
        void (*spoil)(VntMPState&);
    } cases[] = {{"nan latitude", [](VntMPState& s) { s.lat = NAN; }},
                 {"latitude off the earth", [](VntMPState& s) { s.lat = 91.0; }},
                 {"longitude off the earth", [](VntMPState& s) { s.lon = -181.0; }},
                 {"infinite velocity", [](VntMPState& s) { s.velocity.y = INFINITY; }},
                 {"nan rate", [](VntMPState& s) { s.rates.z = NAN; }},
                 {"nan time", [](VntMPState& s) { s.time = NAN; }},
                 {"nan aileron", [](VntMPState& s) { s.aileron = NAN; }},
                 {"nan angular acceleration", [](VntMPState& s) { s.angularAcceleration.x = NAN; }}};
    for (const Case& c : cases) {
        VntMPAircraft aircraft("vt-trainer");
        aircraft.clock = 40000.0;
        aircraft.applyState(stateAt(40000.0));
        VntMPState bad = stateAt(40000.5, 1000.0, 20.0);
        c.spoil(bad);
        aircraft.applyState(bad);
        EXPECT_EQ(aircraft.lastState.time, 40000.0) << c.name;
        EXPECT_EQ(aircraft.correctionSteps, 0) << c.name;
        predict(aircraft, 5);
        EXPECT_TRUE(std::isfinite(aircraft.latitude)) << c.name;
    }
    EXPECT_NE(logText().find("state at 40000.500000 dropped"), std::string::npos);
    VntMPAircraft fresh("vt-trainer");
    VntMPState bad = stateAt(40000.0);
    bad.alt = NAN;
    fresh.applyState(bad);
    EXPECT_LT(fresh.lastState.time, 0.0);
}

} // namespace
