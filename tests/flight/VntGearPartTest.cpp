#include "flight/VntAircraftMass.h"
#include "flight/VntGearPart.h"

#include "FlightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double dt = 0.02;

// A level aircraft whose reference point is `height` m above the ground under it, with one
// part whose contact point lies 1.05 m below the reference point.
struct GearFixture
{
    GearFixture(double latitude = 0.0, double longitude = 0.0, double heading = 0.0, double height = 1.0)
    {
        aircraft.setFrames(latitude, longitude, height, heading, 0.0, 0.0);
        part.setup("Main", {0, 0, 1.05}, 100000, 0, 0.5, 0.8, 0.05, 0.5, false, false, true, 0, 0, false);
    }
    double press(VntTerrainSurface& terrain)
    {
        const double c = part.calcCompression(aircraft, terrain);
        part.calcAirflow(aircraft);
        part.calcForce(dt, &aircraft);
        return c;
    }
    void raise(double metres)
    {
        aircraft.setFrames(aircraft.latitude, aircraft.longitude, aircraft.altitude + metres,
                           aircraft.noseHeading * M_PI / 180, 0, 0);
    }

    FakeAircraft aircraft;
    VntGearPart part;
    FlatTerrain flat;
};

void expectVector(const BtkVec3d& actual, const BtkVec3d& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(GearPart, FiveCentimetresIntoFlatGroundGiveFiveThousandNewtonsAlongTheNormal)
{
    struct Case
    {
        double latitude, longitude, heading;
    };
    const Case cases[] = {{0, 0, 0}, {47.3, 8.5, 1.0}, {-33.9, -70.2, 4.0}};
    for (const Case& c : cases) {
        GearFixture f(c.latitude, c.longitude, c.heading);
        EXPECT_NEAR(f.press(f.flat), 0.05, 1e-6) << c.latitude;
        expectVector(f.part.force, {0, 0, -5000}, 0.1); // up, in body axes of a level aircraft
        EXPECT_EQ(f.flat.queries, 1);
    }
}

TEST(GearPart, OnASlopeTheCompressionAndForceFollowTheTerrainNormal)
{
    GearFixture f(0.0, 0.0, 0.0, 1.0);
    SlopedTerrain slope(0.2);
    const double depth = 0.05; // vertical, at the equator where the slope's elevation is 0
    const double cosine = 1.0 / std::sqrt(1.0 + 0.2 * 0.2);
    EXPECT_NEAR(f.press(slope), depth * cosine, 1e-6);
    const double n = 100000 * depth * cosine;
    // Heading north and level: body axes are north-east-down.
    expectVector(f.part.force, BtkVec3d(-0.2, 0, -1) * (n * cosine), 0.1);
}

TEST(GearPart, PenetrationIsLimitedToTheMaximumCompression)
{
    GearFixture f(0, 0, 0, 0.5); // 0.55 m deep, 0.5 allowed
    EXPECT_DOUBLE_EQ(f.press(f.flat), 0.5);
    GearFixture clear(0, 0, 0, 3.0);
    EXPECT_NEAR(clear.part.calcCompression(clear.aircraft, clear.flat), -1.95, 1e-6);
}

TEST(GearPart, DamperActsOnlyWhileCompressing)
{
    GearFixture f;
    f.part.damperConstant = 10000;
    f.press(f.flat); // 0.05 m after 0 two steps earlier: compressing at 0.05 m / 0.04 s
    EXPECT_NEAR(-f.part.force.z, 5000 + 10000 * 0.05 / (2 * dt), 0.5);
    f.press(f.flat);
    f.press(f.flat); // held: no rate
    EXPECT_NEAR(-f.part.force.z, 5000, 0.5);
    f.raise(0.02); // 0.03 m: rising out of the ground
    f.press(f.flat);
    EXPECT_NEAR(-f.part.force.z, 3000, 0.5);
    f.raise(0.05); // clear of the ground: nothing pulls it down
    f.press(f.flat);
    EXPECT_EQ(f.part.force, BtkVec3d());
}

TEST(GearPart, RollingBrakeAndSideFriction)
{
    struct Case
    {
        BtkVec3d velocity; // body axes, heading north: north-east-down
        double wheelbrakes;
        bool parkBrake;
        BtkVec3d expected; // horizontal force, N
    };
    const Case cases[] = {
        {{1, 0, 0}, 0, false, {-250, 0, 0}},     // kinetic 0.05 x 5000
        {{0.01, 0, 0}, 0, false, {-90, 0, 0}},   // from rest: 0.2 mm and 0.07 s of it at 5000 N / 5 cm
        {{-3, 0, 0}, 0, false, {250, 0, 0}},     // rolling backwards
        {{1, 0, 0}, 0.5, false, {-1500, 0, 0}},  // (0.5 x 0.5 + 0.05) x 5000
        {{1, 0, 0}, 0, true, {-2750, 0, 0}},     // the park brake brakes fully
        {{0, 1, 0}, 0, false, {0, -4000, 0}},    // side 0.8 x 5000
        {{0, -0.1, 0}, 0, false, {0, 900, 0}},   // from rest: 2 mm and 0.07 s of it, under the limit
        {{0, 0, 0}, 1, true, {0, 0, 0}},         // standing still: no friction
    };
    for (const Case& c : cases) {
        GearFixture f;
        f.aircraft.bodyVelocity = c.velocity;
        f.aircraft.ownControls.wheelbrakes = c.wheelbrakes;
        f.aircraft.ownControls.parkBrake = c.parkBrake;
        f.press(f.flat);
        EXPECT_NEAR(f.part.force.x, c.expected.x, 0.5) << c.velocity.x << " " << c.velocity.y;
        EXPECT_NEAR(f.part.force.y, c.expected.y, 0.5) << c.velocity.x << " " << c.velocity.y;
        EXPECT_NEAR(f.part.force.z, -5000, 0.5);
    }
}

// At rest the friction holds like a stiff spring up to its limit: pushed 1 cm across, the
// part pulls back with 1 cm of 5000 N / 5 cm and stays held; pushed past what the side
// friction holds, it slides with the limit and its travel stays at the limit's.
TEST(GearPart, StaticFrictionHoldsAPartAtRestUpToItsLimit)
{
    GearFixture f;
    f.aircraft.bodyVelocity = {0, 0.5, 0};
    f.press(f.flat); // 1 cm in one sub-step
    f.aircraft.bodyVelocity = {0, 0, 0};
    f.press(f.flat);
    EXPECT_NEAR(f.part.sideSlip, 0.01, 1e-9);
    EXPECT_NEAR(f.part.force.y, -1000, 0.5);
    for (int i = 0; i < 100; ++i)
        f.press(f.flat);
    EXPECT_NEAR(f.part.force.y, -1000, 0.5); // held, not creeping back or on
    f.aircraft.bodyVelocity = {0, 5, 0};
    for (int i = 0; i < 10; ++i)
        f.press(f.flat);
    EXPECT_NEAR(f.part.force.y, -4000, 0.5);
    EXPECT_NEAR(f.part.sideSlip, 4000.0 / (5000.0 / 0.05), 1e-9);
    f.aircraft.bodyVelocity = {0, 0, 0};
    f.press(f.flat);
    EXPECT_NEAR(f.part.force.y, -4000, 0.5); // the travel it keeps pulls back at the limit
    f.raise(0.1); // lifted off: the contact starts afresh
    f.press(f.flat);
    EXPECT_EQ(f.part.sideSlip, 0.0);
}

TEST(GearPart, UnbrakedPartIgnoresTheBrakes)
{
    GearFixture f;
    f.part.braked = false;
    f.aircraft.bodyVelocity = {2, 0, 0};
    f.aircraft.ownControls.parkBrake = true;
    f.press(f.flat);
    EXPECT_NEAR(f.part.force.x, -250, 0.5);
}

TEST(GearPart, SteeringTurnsTheWheelWithTheRudder)
{
    GearFixture f;
    f.part.steerable = true;
    f.part.steerAngle = 90; // full rudder turns the wheel to the east
    f.aircraft.ownControls.rudder = 1.0;
    f.aircraft.bodyVelocity = {0, 2, 0}; // moving east: rolling along the wheel
    f.press(f.flat);
    EXPECT_NEAR(f.part.force.x, 0, 0.5);
    EXPECT_NEAR(f.part.force.y, -250, 0.5);
    EXPECT_DOUBLE_EQ(f.part.steerPosition, 1.0);
}

TEST(GearPart, DrivablePartPushesWithTheThrottle)
{
    GearFixture f;
    f.part.drivable = true;
    f.part.kineticFriction = 0;
    f.aircraft.ownControls.throttle = 0.5;
    f.aircraft.bodyVelocity = {4, 0, 0};
    f.press(f.flat);
    EXPECT_NEAR(f.part.force.x, 700000.0 / 16.0 * 0.5, 1e-6);
}

TEST(GearPart, MomentIsAboutTheCentreOfGravity)
{
    GearFixture f;
    VntAircraftMass mass;
    mass.centreOfGravity = {0.3, 0, 0};
    f.aircraft.massModel = &mass;
    f.part.setPosition({1.3, 0.5, 1.05});
    f.press(f.flat);
    const BtkVec3d arm(1.0, 0.5, 1.05);
    expectVector(f.part.moment, arm.cross(f.part.force), 1e-6);
}

TEST(GearPart, WheelTurnsAndShowsItsCompression)
{
    GearFixture f;
    f.part.setup("Wheel", {0, 0, 0.85}, 100000, 0, 0.2, 0, 0, 0, false, false, true, 0, 0.2, false);
    EXPECT_DOUBLE_EQ(f.part.position.z, 1.05); // the contact point lies one radius below the axle
    f.aircraft.bodyVelocity = {2 * M_PI * 0.2 / dt * 0.3, 0, 0}; // 0.3 revolutions per step
    f.press(f.flat);
    EXPECT_NEAR(f.part.wheelRotation, 0.3, 1e-9);
    EXPECT_NEAR(f.part.compressionFraction, 0.5, 1e-6);
    for (int i = 0; i < 3; ++i)
        f.press(f.flat);
    EXPECT_NEAR(f.part.wheelRotation, 0.2, 1e-9); // wrapped once
}

TEST(GearPart, OverloadBreaksOnceOrDestroysACriticalAircraft)
{
    struct Case
    {
        double limit;
        bool critical;
        int impacts;
        size_t damage;
        bool broken;
    };
    const Case cases[] = {{2000, false, 0, 1, true}, {2000, true, 1, 0, false}, {0, false, 0, 0, false},
                          {20000, false, 0, 0, false}};
    for (const Case& c : cases) {
        GearFixture f;
        f.part.loadLimit = c.limit;
        f.part.critical = c.critical;
        f.part.gfxNode = "MainWheel";
        bool brokeAt = false;
        for (int i = 0; i < 100 && !f.aircraft.impacts; ++i) {
            f.press(f.flat);
            if (f.part.broken && !brokeAt) {
                brokeAt = true;
                EXPECT_GT(i, 0); // the filter lags: not on the first step
            }
        }
        EXPECT_EQ(f.aircraft.impacts, c.impacts) << c.limit << c.critical;
        ASSERT_EQ(f.aircraft.damage.size(), c.damage);
        EXPECT_EQ(f.part.broken, c.broken);
        if (c.damage) {
            EXPECT_EQ(f.aircraft.damage[0], "Main/MainWheel");
        }
        if (c.broken) {
            EXPECT_EQ(f.part.force, BtkVec3d());
            EXPECT_EQ(f.part.moment, BtkVec3d());
        }
    }
}

TEST(GearPart, ClearContactForgetsTheCompressionHistory)
{
    GearFixture f;
    f.part.damperConstant = 10000;
    f.press(f.flat);
    f.press(f.flat);
    f.part.clearContact();
    EXPECT_EQ(f.part.previousCompression, 0.0);
    f.press(f.flat); // compressing again from nothing
    EXPECT_NEAR(-f.part.force.z, 5000 + 10000 * 0.05 / (2 * dt), 0.5);
}
