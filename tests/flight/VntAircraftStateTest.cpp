// The aircraft state's frames, setters, force application and integrator.
#include "FlightTestSupport.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntAircraftState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A mass model with the given totals, without reading a file.
struct MassOf : VntAircraftMass
{
    MassOf(double kg, double ixxValue, double iyyValue, double izzValue)
    {
        totalMass = kg;
        ixx = ixxValue;
        iyy = iyyValue;
        izz = izzValue;
    }
};

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(AircraftState, FramesAreTransposesAndAttitudeIsUnit)
{
    VntAircraftState state;
    state.setPosition(47.3, 8.5, 900.0);
    state.setAttitude(2.0, 0.3, -0.7);
    const VntFrameMatrix identity = state.bodyToLocal * state.localToBody;
    const VntFrameMatrix earth = state.earthToLocal * state.localToEarth;
    const VntFrameMatrix body = state.earthToBody * state.bodyToEarth;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(identity.m[r][c], r == c, 1e-12);
            EXPECT_NEAR(earth.m[r][c], r == c, 1e-12);
            EXPECT_NEAR(body.m[r][c], r == c, 1e-12);
        }
    EXPECT_NEAR(state.attitude.length(), 1.0, 1e-12);
    // the local down axis points to the centre of the sphere
    const BtkVec3d down = transformVector(state.localToEarth, {0.0, 0.0, 1.0});
    const BtkVec3d toCentre = state.earthPosition * (-1.0 / state.earthPosition.length());
    EXPECT_NEAR((down - toCentre).length(), 0.0, 1e-12);
    EXPECT_NEAR(state.earthPosition.length(), 6378000.0 + 900.0, 1e-6);
}

TEST(AircraftState, EastwardFlightAtTheEquatorChangesOnlyLongitude)
{
    VntAircraftState state;
    state.localVelocity = {0.0, 20.0, 0.0};
    state.previousLongitudeRate = 20.0 / 6378000.0;
    for (int i = 0; i < 50; ++i)
        state.step(0.02, nullptr, nullptr);
    EXPECT_NEAR(state.longitude, 20.0 / 6378000.0 * 180.0 / M_PI, 1e-15);
    EXPECT_EQ(state.latitude, 0.0);
    EXPECT_EQ(state.altitude, 0.0);
}

TEST(AircraftState, AttitudeSettersGiveEulerAnglesAndNoseHeading)
{
    struct Case
    {
        double heading, pitch, roll;
        double noseHeading;
    };
    const Case cases[] = {{M_PI / 2, 0.0, 0.0, 90.0}, {0.0, 0.0, -0.1, 0.0}, {4.0, 0.4, 1.2, 4.0 * 180.0 / M_PI},
                          {0.5, -0.3, -2.5, 0.5 * 180.0 / M_PI}};
    for (const Case& c : cases) {
        VntAircraftState state;
        state.setAttitude(c.heading, c.pitch, c.roll);
        state.step(0.02, nullptr, nullptr);
        EXPECT_NEAR(state.heading, c.heading, 1e-12);
        EXPECT_NEAR(state.pitch, c.pitch, 1e-12);
        EXPECT_NEAR(state.roll, c.roll, 1e-12);
        EXPECT_NEAR(state.noseHeading, c.noseHeading, 1e-9);
    }
}

TEST(AircraftState, VelocityBeyondLimitIsClampedWithOneMessage)
{
    for (double north : {350.0, -350.0}) {
        VntAircraftState state;
        state.localVelocity = {north, 0.0, 0.0};
        testing::internal::CaptureStderr();
        state.step(0.02, nullptr, nullptr);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.localVelocity.x, north > 0 ? 300.0 : -300.0);
        EXPECT_EQ(countOf(messages, "Maximum linear velocity limit reached (x component)\n"), 1);
        EXPECT_EQ(countOf(messages, "limit reached"), 1);
    }
    VntAircraftState spinning;
    spinning.bodyRates = {0.0, 0.0, -40.0};
    testing::internal::CaptureStderr();
    spinning.step(0.02, nullptr, nullptr);
    EXPECT_EQ(countOf(testing::internal::GetCapturedStderr(), "Maximum rotational velocity limit reached (z component)\n"), 1);
    EXPECT_EQ(spinning.bodyRates.z, -31.4);
}

TEST(AircraftState, ApplyingNoForceLeavesGravityAlone)
{
    VntAircraftState state;
    state.setAttitude(1.0, 0.2, 0.3);
    state.bodyRates = {0.1, 0.2, 0.3};
    state.applyForces(BtkVec3d(), BtkVec3d(), MassOf(500.0, 2000.0, 2000.0, 2000.0));
    EXPECT_EQ(state.localAcceleration.x, 0.0);
    EXPECT_EQ(state.localAcceleration.y, 0.0);
    EXPECT_EQ(state.localAcceleration.z, 9.80665);
    // equal inertias: no gyroscopic coupling
    EXPECT_NEAR(state.angularAcceleration.length(), 0.0, 1e-15);
}

TEST(AircraftState, FreeFallMatchesTheAnalyticFall)
{
    const MassOf mass(400.0, 1000.0, 1000.0, 1000.0);
    VntAircraftState state;
    state.setPosition(10.0, 20.0, 1000.0);
    state.setAttitude(0.0, 0.0, 0.0);
    const double dt = 0.02;
    const int steps = 250; // 5 s
    for (int i = 0; i < steps; ++i) {
        state.step(dt, nullptr, nullptr);
        state.applyForces(BtkVec3d(), BtkVec3d(), mass);
    }
    // The first step integrates the placement's zero acceleration and the second starts
    // Adams-Bashforth without history (1.5 a dt); the rules are exact for a constant
    // acceleration after that, so the fall runs half a step behind the analytic one.
    const double t = (steps - 0.5) * dt;
    EXPECT_NEAR(state.localVelocity.z, 9.80665 * t, 1e-9);
    EXPECT_NEAR(1000.0 - state.altitude, 0.5 * 9.80665 * t * t, 9.80665 * dt * dt * steps);
    EXPECT_NEAR(state.latitude, 10.0, 1e-12);
    // no drag: what is lost in height is gained in speed, so the total energy stays
    EXPECT_NEAR(state.vario, 0.0, 0.05);
}

TEST(AircraftState, ConstantRollRateTurnsTheAttitudeAnalytically)
{
    VntAircraftState state;
    state.setAttitude(0.3, 0.0, 0.0);
    state.bodyRates = {0.5, 0.0, 0.0};
    const int steps = 100; // 2 s
    for (int i = 0; i < steps; ++i)
        state.step(0.02, nullptr, nullptr);
    // the first step's trapezoid has no previous rate: half an Euler step; the linear
    // quaternion update with renormalisation is second order
    const double expectedRoll = 0.5 * (steps - 0.5) * 0.02;
    EXPECT_NEAR(state.roll, expectedRoll, 1e-4);
    EXPECT_NEAR(state.heading, 0.3, 1e-9);
    EXPECT_NEAR(state.pitch, 0.0, 1e-9);
    EXPECT_NEAR(state.attitude.length(), 1.0, 1e-12);
}

TEST(AircraftState, AirDataFromTheWind)
{
    {
        VntAircraftState state;
        state.setAirspeed(30.0);
        state.step(0.02, nullptr, nullptr);
        EXPECT_EQ(state.alpha, 0.0);
        EXPECT_EQ(state.beta, 0.0);
        EXPECT_NEAR(state.trueAirspeed, 30.0, 1e-12);
        EXPECT_EQ(state.turnRate, 0.0);
        EXPECT_EQ(state.airspeedRate, 0.0);
        EXPECT_NEAR(state.indicatedAirspeed, 30.0, 1e-9); // sea level
    }
    {
        // rising air of 2 m/s and a 5 m/s wind from the east on a northbound aircraft
        UniformWind wind({0.0, -5.0, -2.0});
        VntAircraftState state;
        state.setAirspeed(30.0);
        state.step(0.02, nullptr, nullptr);
        EXPECT_NEAR(state.airmassVerticalSpeed, 2.0, 1e-12);
        EXPECT_NEAR(state.airVelocity.y, 5.0, 1e-12);
        EXPECT_NEAR(state.beta, std::asin(5.0 / state.trueAirspeed), 1e-12);
        EXPECT_NEAR(state.alpha, std::atan2(2.0, 30.0), 1e-12);
    }
    {
        UniformWind wind({0.0, 0.25, 0.0}); // below 0.3 m/s: no angles
        VntAircraftState state;
        state.step(0.02, nullptr, nullptr);
        EXPECT_EQ(state.alpha, 0.0);
        EXPECT_EQ(state.beta, 0.0);
    }
}

TEST(AircraftState, GlideRatioFollowsASteadyGlideAndIsZeroWhileClimbing)
{
    VntAircraftState state;
    state.setPosition(0.0, 0.0, 1000.0);
    for (int i = 0; i < 500; ++i) {
        state.localVelocity = {25.0, 0.0, 1.0};
        state.step(0.02, nullptr, nullptr);
    }
    EXPECT_NEAR(state.glideRatio, 25.0, 0.1);
    EXPECT_NEAR(state.vario, -1.0, 0.01);
    for (int i = 0; i < 200; ++i) {
        state.localVelocity = {25.0, 0.0, -1.0};
        state.step(0.02, nullptr, nullptr);
    }
    EXPECT_GT(state.vario, 0.0);
    EXPECT_EQ(state.glideRatio, 0.0);
}

namespace {

// A tumbling fixture aircraft: air drag on three points (two wing tips and a tail) and a
// thrust off the axis, all positions from its reference point, the centre of gravity
// `shift` behind where the reference point sits. Flown from the same motion of its centre
// of gravity, it must follow the same path wherever its reference point lies.
struct PointForceAircraft
{
    explicit PointForceAircraft(double shiftX)
    {
        const BtkVec3d origin(-shiftX, 0.0, 0.0);
        mass.centreOfGravity = BtkVec3d(0.44, 0.0, 0.05) + origin;
        points[0] = BtkVec3d(0.3, -7.0, 0.0) + origin;
        points[1] = BtkVec3d(0.3, 7.0, -0.2) + origin;
        points[2] = BtkVec3d(-5.0, 0.0, -0.8) + origin;
        thrustPoint = BtkVec3d(2.0, 0.4, 0.1) + origin;
    }

    // Places the centre of gravity at 1000 m over (46N, 8E) moving north at 30 m/s, with
    // the body rates (rad/s).
    void place(const BtkVec3d& rates)
    {
        state.setPosition(46.0, 8.0, 1000.0);
        state.setAttitude(0.0, 0.0, 0.0);
        state.setAirspeed(30.0);
        state.bodyRates = rates;
        // the reference point's motion that puts the centre of gravity there
        const BtkVec3d arm = mass.centreOfGravity;
        state.setPosition(46.0 - arm.x / (6378000.0 + 1000.0) * 180.0 / M_PI, 8.0, 1000.0 + arm.z);
        state.setAttitude(0.0, 0.0, 0.0);
        state.localVelocity = BtkVec3d(30.0, 0.0, 0.0) - rates.cross(arm);
        state.setBodyVelocity(state.localVelocity);
        state.setAirVelocity(state.bodyVelocity);
        applyForces();
    }

    void applyForces()
    {
        BtkVec3d force(0.0, 0.0, 0.0), moment(0.0, 0.0, 0.0);
        auto add = [&](const BtkVec3d& at, const BtkVec3d& f) {
            force += f;
            moment += (at - mass.centreOfGravity).cross(f);
        };
        for (const BtkVec3d& at : points)
            add(at, (state.bodyVelocity + state.bodyRates.cross(at)) * -6.0); // N per m/s
        add(thrustPoint, {900.0, 0.0, 0.0});
        state.applyForces(force, moment, mass);
    }

    // Earth-centred position (m) of the centre of gravity.
    BtkVec3d centreOfGravity() const
    {
        return state.earthPosition + transformVector(state.bodyToEarth, mass.centreOfGravity);
    }

    VntAircraftState state;
    MassOf mass{500.0, 4000.0, 900.0, 4700.0};
    BtkVec3d points[3];
    BtkVec3d thrustPoint;
};

} // namespace

TEST(AircraftState, PathDoesNotDependOnWhereTheReferencePointLies)
{
    PointForceAircraft here(0.0), shifted(1.0);
    const BtkVec3d rates(1.5, -0.8, 2.0);
    here.place(rates);
    shifted.place(rates);
    EXPECT_NEAR((here.centreOfGravity() - shifted.centreOfGravity()).length(), 0.0, 1e-6);
    double largest = 0.0, turned = 0.0;
    for (int i = 0; i < 3000; ++i) { // 60 s
        for (PointForceAircraft* a : {&here, &shifted}) {
            a->state.step(0.02, nullptr, nullptr);
            a->applyForces();
        }
        largest = std::max(largest, (here.centreOfGravity() - shifted.centreOfGravity()).length());
        turned = std::max(turned, here.state.bodyRates.length());
    }
    EXPECT_GT(turned, 1.0); // the fixture does tumble
    EXPECT_LT(largest, 0.01); // m
    // the same attitude and rates too
    EXPECT_NEAR(here.state.heading, shifted.state.heading, 1e-6);
    EXPECT_NEAR((here.state.bodyRates - shifted.state.bodyRates).length(), 0.0, 1e-6);
}

TEST(AircraftState, FramesAsGngMatricesTransformAlikeWithTheirKinds)
{
    VntAircraftState state;
    state.setPosition(47.3, 8.5, 900.0);
    state.setAttitude(2.0, 0.3, -0.7);
    struct Case
    {
        VntAircraftState::Frame frame;
        const VntFrameMatrix* matrix;
        uint32_t kind;
    };
    const Case cases[] = {{VntAircraftState::Frame::bodyToLocal, &state.bodyToLocal, 0xff},
                          {VntAircraftState::Frame::localToBody, &state.localToBody, 0xff},
                          {VntAircraftState::Frame::earthToLocal, &state.earthToLocal, 1},
                          {VntAircraftState::Frame::localToEarth, &state.localToEarth, 1},
                          {VntAircraftState::Frame::earthToBody, &state.earthToBody, 0xff},
                          {VntAircraftState::Frame::bodyToEarth, &state.bodyToEarth, 0xff}};
    const BtkVec3d v(1.0, -2.0, 3.0);
    for (const Case& c : cases) {
        const GngMatrixd m = state.getFrame(c.frame);
        EXPECT_EQ(m.kind, c.kind);
        const GngVec3d g = transformPoint(m, GngVec3d(v.x, v.y, v.z));
        const BtkVec3d expected = transformVector(*c.matrix, v);
        EXPECT_NEAR(g.x, expected.x, 1e-12);
        EXPECT_NEAR(g.y, expected.y, 1e-12);
        EXPECT_NEAR(g.z, expected.z, 1e-12);
        EXPECT_EQ(m.m[15], 1.0);
        EXPECT_EQ(m.m[12], 0.0); // no translation
    }
}

TEST(AircraftState, GeodeticAndEarthCentredPointsConvertBothWays)
{
    const VntGeoPoint points[] = {{46.0, 8.0, 1200.0}, {-33.9, -70.6, 0.0}, {0.0, 179.9, -50.0}};
    for (const VntGeoPoint& p : points) {
        const BtkVec3d e = VntAircraftState::earthCentredOf(p.latitude, p.longitude, p.altitude);
        EXPECT_NEAR(e.length(), 6378000.0 + p.altitude, 1e-6);
        const VntGeoPoint back = VntAircraftState::geoPointOf(e);
        EXPECT_NEAR(back.latitude, p.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-9);
        EXPECT_NEAR(back.altitude, p.altitude, 1e-6);
    }
    // a body point 100 m ahead of a northbound aircraft lies 100 m further north
    VntAircraftState state;
    state.setPosition(46.0, 8.0, 500.0);
    state.setAttitude(0.0, 0.0, 0.0);
    const VntGeoPoint ahead = state.geoPointOfBody({100.0, 0.0, 0.0});
    EXPECT_NEAR((ahead.latitude - 46.0) * M_PI / 180.0 * 6378500.0, 100.0, 1e-3);
    EXPECT_NEAR(ahead.altitude, 500.0, 1e-3);
}
