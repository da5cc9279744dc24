#include "aircraft/VntScriptAircraft.h"

#include "AircraftFixture.h"
#include "ReplayFixtures.h"
#include "navdata/VntOptions.h"

#include <gtest/gtest.h>

namespace {

constexpr double radius = 6378000.0; // m
constexpr double degPerRad = 180.0 / M_PI;
constexpr double t0 = 36000.0;       // s of the day of the first fix

class ReplayStepTest : public AircraftTest
{
public:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(aircraft));
        aircraft.subdivisions = 5;
        flight.options = &options;
    }
    // Rewinds and steps 0.02 s for the time (s), calling check after every step.
    void replay(double seconds, const std::function<void()>& check = {})
    {
        aircraft.rewind();
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) {
            aircraft.update(0.02, &flight);
            if (check)
                check();
        }
    }
    // Level flight at constant speed (m/s) on a circle of radius r (m) clockwise, centred
    // at (lat0, lon0), at the altitude, sampled every interval seconds. It starts at the
    // circle's west point, half a fix early, so that its first leg heads north: the wind
    // estimate measures the first leg's turn from north.
    void circle(double r, double v, double alt, double seconds, double interval = 1.0)
    {
        const double w = v / r, cosLat = std::cos(lat0 / degPerRad), phase = -0.5 * w * interval;
        sampleTrack(aircraft, t0, seconds, interval, [&](double t, double& lat, double& lon, double& a) {
            lat = lat0 + r * std::sin(w * t + phase) / (radius + alt) * degPerRad;
            lon = lon0 - r * std::cos(w * t + phase) / ((radius + alt) * cosLat) * degPerRad;
            a = alt;
        });
    }
    // Straight along a meridian northward at v (m/s), descending at sink (m/s).
    void meridian(double v, double alt, double sink, double seconds, double interval = 2.0)
    {
        sampleTrack(aircraft, t0, seconds, interval, [&](double t, double& lat, double& lon, double& a) {
            a = alt - sink * t;
            lat = lat0 + v * t / (radius + alt) * degPerRad;
            lon = lon0;
        });
    }
    // Straight up or down at the vertical speed (m/s, up positive).
    void vertical(double climb, double alt, double seconds)
    {
        sampleTrack(aircraft, t0, seconds, 1.0, [&](double t, double& lat, double& lon, double& a) {
            lat = lat0;
            lon = lon0;
            a = alt + climb * t;
        });
    }

    VntScriptAircraft aircraft{"vt-trainer"};
    VntOptions options;
    double lat0 = 1.0, lon0 = 8.0; // deg: near the equator single-precision fixes hold centimetres
};

TEST_F(ReplayStepTest, StraightAlongAMeridian)
{
    meridian(30.0, 1000.0, 0.0, 120.0);
    replay(60.0);
    EXPECT_NEAR(aircraft.localVelocity.x, 30.0, 0.02);
    EXPECT_NEAR(aircraft.localVelocity.y, 0.0, 0.02);
    EXPECT_NEAR(aircraft.localVelocity.z, 0.0, 0.02);
    EXPECT_NEAR(aircraft.trueAirspeed, 30.0, 0.02);
    EXPECT_NEAR(aircraft.heading, 0.0, 1e-3);
    EXPECT_NEAR(aircraft.roll, 0.0, 1e-3);
    EXPECT_NEAR(aircraft.pitch, 0.0, 1e-3);
    EXPECT_NEAR(aircraft.vario, 0.0, 0.02);
    EXPECT_NEAR(aircraft.controls->aileron, 0.0, 1e-3);
    EXPECT_NEAR(aircraft.controls->rudder, 0.0, 1e-3);
    EXPECT_NEAR(aircraft.controls->elevator, 0.0, 1e-3);
    // Density-corrected at 1000 m, after the 3 s lag has settled.
    EXPECT_NEAR(aircraft.indicatedAirspeed, 30.0 * aircraft.standardAtmosphere.getSqrtDensityRatio(1000.0), 0.02);
    EXPECT_NEAR(aircraft.altitude, 1000.0 + aircraft.landingGear.gearHeight, 0.01);
    EXPECT_FALSE(aircraft.controls->gearDown); // retracted by the first step, 1000 m up
}

// The ±2 s central difference sees the circle's chord, 2 r sin(2 w) / 4 = 23.97 m/s, not the
// 25 m/s along the arc, so the coordinated bank atan(v w / g) settles at 31.4 degrees
// rather than the 32.5 of the true speed.
TEST_F(ReplayStepTest, SteadyCircleSettlesAtTheCoordinatedBank)
{
    const double r = 100.0, v = 25.0, w = v / r;
    // 24.5 fixes a turn: the wind estimate's turns hold whole fixes, alternately 24 and 25.
    circle(r, v, 1000.0, 200.0, 2.0 * M_PI / w / 25.0);
    double maxAileron = 0.0;
    int step = 0;
    replay(60.0, [&] {
        if (++step > 1000)
            maxAileron = std::max(maxAileron, std::fabs(aircraft.controls->aileron));
    });
    const double chordSpeed = 2.0 * r * std::sin(2.0 * w) / 4.0;
    EXPECT_NEAR(aircraft.trueAirspeed, chordSpeed, 0.05);
    EXPECT_NEAR(aircraft.roll * degPerRad, std::atan(chordSpeed * w / 9.80665) * degPerRad, 0.1);
    EXPECT_NEAR(aircraft.roll * degPerRad, 31.43, 0.1);
    EXPECT_LT(maxAileron, 0.01); // no roll rate in the steady turn
    EXPECT_NEAR(aircraft.turnRate, w * degPerRad, 0.2);
}

TEST_F(ReplayStepTest, AttitudeLimits)
{
    struct Case
    {
        const char* name;
        std::function<void(ReplayStepTest&)> track;
        double rollDeg, pitchDeg;
    } cases[] = {
        // 300 m/s on 500 m: a coordinated bank of 86 degrees is wanted.
        {"tight fast circle", [](ReplayStepTest& t) { t.circle(500.0, 300.0, 3000.0, 120.0, 0.5); }, 85.0, 0.0},
        // Straight up or down at 100 m/s in sea-level air (the table holds its density below
        // sea level): the energy balance asks for +-64 degrees.
        {"climb", [](ReplayStepTest& t) { t.vertical(100.0, -4500.0, 60.0); }, 0.0, 60.0},
        {"dive", [](ReplayStepTest& t) { t.vertical(-100.0, -500.0, 60.0); }, 0.0, -45.0},
    };
    ground.elevation = -6000.0;
    for (const Case& c : cases) {
        aircraft.rawFixes.clear();
        aircraft.trackFixes.clear();
        c.track(*this);
        replay(40.0);
        EXPECT_NEAR(std::fabs(aircraft.roll) * degPerRad, c.rollDeg, 0.01) << c.name;
        if (c.rollDeg == 0.0) { // a circle's pitch follows the wind estimate's small errors
            EXPECT_NEAR(aircraft.pitch * degPerRad, c.pitchDeg, 0.01) << c.name;
        }
    }
}

TEST_F(ReplayStepTest, LandingGliderLowersGearAndOpensAirbrakes)
{
    // 100 km/h at 40 m, sinking 0.5 m/s: gear down, airbrakes out once the vario has
    // settled from the start of the replay; high up: gear up again.
    meridian(100.0 / 3.6, 45.0, 0.5, 60.0);
    replay(30.0);
    EXPECT_LT(aircraft.indicatedAirspeed, 36.111111);
    EXPECT_TRUE(aircraft.controls->gearDown);
    EXPECT_FLOAT_EQ(float(aircraft.controls->airbrakes), 0.8f);
    EXPECT_FALSE(aircraft.landingGear.parts.empty());

    aircraft.rawFixes.clear();
    meridian(100.0 / 3.6, 150.0, 0.0, 30.0);
    aircraft.controls->gearDown = true;
    aircraft.gearCheckPending = false;
    replay(12.0);
    EXPECT_FALSE(aircraft.controls->gearDown);
    EXPECT_EQ(aircraft.controls->airbrakes, 0.0);

    // Without the option the replay leaves them alone.
    options.auto_gear_anim = false;
    aircraft.rawFixes.clear();
    meridian(100.0 / 3.6, 45.0, 0.5, 60.0);
    aircraft.controls->gearDown = false;
    aircraft.controls->airbrakes = 0.3;
    replay(30.0);
    EXPECT_FALSE(aircraft.controls->gearDown);
    EXPECT_DOUBLE_EQ(aircraft.controls->airbrakes, 0.3);
}

TEST_F(ReplayStepTest, BelowTheTerrainStandsOnIt)
{
    ground.elevation = 500.0;
    meridian(20.0, 450.0, 0.0, 30.0);
    replay(10.0);
    EXPECT_NEAR(aircraft.altitude, 500.0 + aircraft.landingGear.gearHeight, 1e-6);
}

TEST_F(ReplayStepTest, AfterTheLastFixItStandsAtIt)
{
    meridian(30.0, 1000.0, 0.0, 20.0);
    replay(30.0);
    const VntRawFix& last = aircraft.rawFixes.back();
    EXPECT_NEAR(aircraft.latitude, last.lat, 1e-7);
    EXPECT_NEAR(aircraft.altitude, last.alt + aircraft.landingGear.gearHeight, 1e-3);
    EXPECT_EQ(aircraft.speed, 0.0);
}

// The first replayed step has no earlier airspeeds: it counts them as the present one
// rather than as the "none" marker, which made a total-energy jump of thousands of m/s.
TEST_F(ReplayStepTest, FirstStepHasNoAirspeedJump)
{
    meridian(30.0, 1000.0, 0.0, 40.0);
    aircraft.rewind();
    aircraft.replayTime = t0 + 10.0;
    aircraft.cursor = 5;
    aircraft.replayStep(0.02, flight);
    EXPECT_NEAR(aircraft.airspeedRate, 0.0, 1e-9);
    EXPECT_LT(std::fabs(aircraft.vario), 0.1);
    aircraft.replayTime += 0.02;
    aircraft.replayStep(0.02, flight);
    EXPECT_LT(std::fabs(aircraft.airspeedRate), 60.0); // the 3 s lag rising from 0 towards 30 m/s
}

TEST_F(ReplayStepTest, InterpolationFailureLeavesTheState)
{
    meridian(30.0, 1000.0, 0.0, 40.0);
    aircraft.rewind();
    aircraft.replayTime = t0 + 3.0; // +2 s still inside, -2 s in the first interval
    aircraft.cursor = 1;
    const double before = aircraft.latitude;
    testing::internal::CaptureStderr();
    aircraft.replayStep(0.02, flight);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Interpolation error, curr time - dt_num"), std::string::npos) << errors;
    EXPECT_EQ(aircraft.latitude, before);
    EXPECT_NE(logText().find("Interpolation error -1: t = 36001.000000"), std::string::npos);
}

} // namespace
