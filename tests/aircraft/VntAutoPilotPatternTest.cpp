// The autopilot's take-off roll and landing pattern, stepped on the demo glider standing in
// for a powered aircraft (a piston engine model joins it where a test needs one).
#include "AircraftFixture.h"

#include "aircraft/VntAutoPilot.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntTowHook.h"

namespace {

constexpr double deg = M_PI / 180.0;
constexpr double metresPerDegree = 111120.0; // the great-circle moves: one nautical mile per arc minute

// Each test drives the pilot's step and update by hand. The glider moves only when a test calls
// moveTo, so positions, speeds and rope forces are exact inputs, not the outcome of flying.
class AutoPilotPatternTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        place(glider, 0.8, 0.0, 0.0); // standing
        glider.setIndicatedAirspeed(0.0);
    }
    // Metres north and east of the point (latitude, longitude).
    std::pair<double, double> offset(const VntWaypoint& w) const
    {
        // A degree of longitude shrinks with the cosine of the latitude, so the east part is
        // scaled by it; moveTo divides by the same factor and is the inverse of this.
        return {(w.lat - latitude) * metresPerDegree,
                (w.lon - longitude) * metresPerDegree * std::cos(latitude * deg)};
    }
    // The aircraft moved to metres north and east of the reference point at a height (m).
    void moveTo(double north, double east, double height)
    {
        glider.setPosition(latitude + north / metresPerDegree,
                           longitude + east / (metresPerDegree * std::cos(latitude * deg)), height);
        // The ground point belongs to the old position until it is queried again, so this has to
        // follow setPosition.
        glider.getTerrainElevation(&ground);
    }
    // One step of the take-off as a derived pilot runs it, with standard error kept.
    bool takeoffStep()
    {
        testing::internal::CaptureStderr();
        // The step comes before update here, so holds it switches on already act on the controls
        // in the same time step.
        const bool done = pilot.takeoffStep(0.02, &glider);
        pilot.update(0.02, &glider, &flight);
        errors = testing::internal::GetCapturedStderr();
        return done;
    }
    bool landingStep()
    {
        // The reverse order of the take-off: update runs first and outside the capture, so errors
        // holds only what the landing step itself printed.
        pilot.update(0.02, &glider, &flight);
        testing::internal::CaptureStderr();
        const bool done = pilot.landingStep(0.02, &glider);
        errors = testing::internal::GetCapturedStderr();
        return done;
    }
    VntAircraft glider{"vt-trainer"};
    VntAutoPilot pilot;
    // Overwritten by each step, so a check on it sees the last step's messages only.
    std::string errors;
};

} // namespace

TEST_F(AutoPilotPatternTest, PatternForAWestLandingLiesSouthOfTheTouchdownPoint)
{
    ASSERT_TRUE(pilot.setupLanding(latitude, longitude, 270.0, 150.0, 500.0, 400.0, 1000.0));
    ASSERT_EQ(pilot.route.size(), 3u);
    struct Case
    {
        const char* name;
        double north, east; // m from the touchdown point
    };
    // Landing west means approaching from the east. The downwind leg runs 400 m to the left
    // (south), from 500 m beyond the touchdown point to 1000 m before it, which is where the final
    // begins.
    const Case cases[] = {{"Autoland", -400.0, -500.0}, {"Downwind", -400.0, 1000.0}, {"Touchdown", 0.0, 0.0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pilot.route[i].name, cases[i].name);
        const auto [north, east] = offset(pilot.route[i]);
        EXPECT_NEAR(north, cases[i].north, 1.0) << cases[i].name;
        EXPECT_NEAR(east, cases[i].east, 1.0) << cases[i].name;
    }
    EXPECT_TRUE(pilot.heightByPitch && pilot.airspeedByThrottle && pilot.rollHold && pilot.pitchHold);
    EXPECT_FALSE(pilot.speedByPitch || pilot.trackHold || pilot.headingByRoll);
}

TEST_F(AutoPilotPatternTest, GlidePathDescendsStraightThenFlattensOntoTheTouchdownHeight)
{
    pilot.setupLanding(latitude, longitude, 270.0, 150.0, 500.0, 400.0, 1000.0);
    pilot.touchdownHeight = 4.5; // h0 = 6.5 m
    // The height stays at 150 m out to 1000 m and beyond. Inside that the slope is (150 - 6.5) /
    // (1000 - 150) = 0.16882, so 500 m gives 150 - 500 * 0.16882 = 65.59. Below 300 m the values
    // follow a parabola: 6.5 + 25.32 * (d / 300)^2, which gives 12.83 at 150 m.
    const std::pair<double, double> cases[] = {{2000.0, 150.0}, {1000.0, 150.0}, {500.0, 65.59},
                                               {300.0, 31.82},  {150.0, 12.83},  {0.0, 6.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(pilot.glidePathHeight(c.first), c.second, 0.005) << c.first;
    // The two parts meet at 300 m with one slope.
    const double slopeIn = (pilot.glidePathHeight(300.001) - pilot.glidePathHeight(300.0)) / 0.001;
    // One-sided differences over a millimetre on either side of the joint; a kink there would show
    // as two different slopes.
    const double slopeOut = (pilot.glidePathHeight(300.0) - pilot.glidePathHeight(299.999)) / 0.001;
    EXPECT_NEAR(slopeIn, slopeOut, 1e-6);
}

TEST_F(AutoPilotPatternTest, TakeoffStartsTheEngineBeforeRolling)
{
    auto* engine = new VntCombustionEngine;
    glider.engine = engine;
    glider.controls->mainSwitch = glider.controls->ignition = false;
    glider.controls->fuelValveMax = 2;
    pilot.setupTakeoff(&glider, &ground, 0.0, 10000.0);
    pilot.addLaunchWaypoint(&glider, 50.0, 30.55556, 0.0);
    EXPECT_FALSE(takeoffStep());
    // A reference to the live controls, so the checks after the second step see what that step
    // changed.
    const VntAircraftControls& c = *glider.controls;
    EXPECT_TRUE(c.mainSwitch && c.ignition && c.fuelPump && c.engineStart);
    EXPECT_EQ(c.fuelValve, 3);
    EXPECT_FALSE(pilot.rolling);
    // Nothing here simulates the engine starting, so the test reports it running; the next step
    // then releases the starter and begins the roll.
    engine->running = true;
    EXPECT_FALSE(takeoffStep());
    EXPECT_FALSE(c.engineStart);
    EXPECT_TRUE(pilot.rolling);
    // The standing height set by place in SetUp, which the pilot takes as its height at touchdown.
    EXPECT_NEAR(pilot.touchdownHeight, 0.8, 1e-9);
}

TEST_F(AutoPilotPatternTest, TakeoffWaitsForATautRope)
{
    ASSERT_NE(glider.towHook, nullptr);
    glider.towHook->engaged = true;
    pilot.addLaunchWaypoint(&glider, 50.0, 30.55556, 0.0);
    // 120 N is still a slack rope however many steps pass: the brakes stay partly on and the
    // target speed is held at 2 km/h.
    glider.towHook->force = BtkVec3d(120.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(takeoffStep());
    EXPECT_FALSE(pilot.rolling);
    EXPECT_DOUBLE_EQ(glider.controls->wheelbrakes, 0.3);
    EXPECT_TRUE(pilot.groundSpeedByThrottle);
    EXPECT_NEAR(pilot.targetSpeed, 0.5555556, 1e-9);
    glider.towHook->force = BtkVec3d(140.0, 0.0, -60.0); // 152 N
    EXPECT_FALSE(takeoffStep());
    EXPECT_TRUE(pilot.rolling);
    EXPECT_FALSE(pilot.groundSpeedByThrottle);
    EXPECT_DOUBLE_EQ(glider.controls->wheelbrakes, 0.0);
    // Rolling has begun but the target is checked one step later, so the throttle is saved here to
    // measure a single step's opening of 0.006.
    const double throttle = glider.controls->throttle;
    EXPECT_FALSE(takeoffStep());
    EXPECT_NEAR(pilot.targetSpeed, 30.55556, 1e-9);
    EXPECT_NEAR(glider.controls->throttle - throttle, 0.3 * 0.02, 1e-12); // opening steadily
}

TEST_F(AutoPilotPatternTest, LiftOffThenClimbOutEndsTheTakeoff)
{
    pilot.addLaunchWaypoint(&glider, 50.0, 30.55556, 0.0);
    EXPECT_FALSE(takeoffStep());
    EXPECT_TRUE(pilot.headingByRudder && pilot.rollHold && pilot.trackHold);
    moveTo(200.0, 0.0, 10.0);
    EXPECT_FALSE(takeoffStep());
    // On the ground the rudder steers and the wings are held level; once airborne the ailerons
    // take over the heading and the rudder only coordinates.
    EXPECT_FALSE(pilot.headingByRudder || pilot.rollHold);
    EXPECT_TRUE(pilot.rudderCoordination && pilot.headingByAileron);
    moveTo(800.0, 0.0, 60.0);
    EXPECT_TRUE(takeoffStep());
    EXPECT_TRUE(pilot.takeoffDone);
    // The launch waypoint was the only one, so removing it leaves no next waypoint to announce.
    EXPECT_TRUE(pilot.route.empty());
    EXPECT_EQ(errors.find("UAV: Next WP: "), std::string::npos);
    EXPECT_FALSE(glider.controls->gearDown);
    // A finished take-off keeps reporting done when it is stepped again.
    EXPECT_TRUE(takeoffStep());
}

TEST_F(AutoPilotPatternTest, ClimbOutTurnsOntoTheNextWaypoint)
{
    pilot.addLaunchWaypoint(&glider, 50.0, 30.55556, 0.0);
    pilot.addWaypoint(latitude, longitude + 0.1, "East", 0.0);
    // Straight above the starting point: the take-off ends on height, with no distance covered.
    moveTo(0.0, 0.0, 60.0);
    EXPECT_TRUE(takeoffStep());
    EXPECT_NEAR(pilot.course, 90.0, 0.1);
    // rfind with position 0 tests for a prefix. The great circle to a point due east on the same
    // northern parallel sets out slightly north of east, hence 89.96 and not 90.
    EXPECT_EQ(errors.rfind("UAV: Next WP: East heading: 89.96", 0), 0u) << errors;
}

TEST_F(AutoPilotPatternTest, FlareStartsOnceTheTouchdownPointIsBehind)
{
    pilot.setupLanding(latitude, longitude, 0.0, 150.0, 500.0, 400.0, 1000.0);
    pilot.removeFirstWaypoint();
    pilot.removeFirstWaypoint();
    // With the first two waypoints removed and these flags set, the pilot is on final with only
    // the touchdown point left.
    pilot.downwindReached = pilot.finalReached = true;
    pilot.course = 0.0;
    pilot.touchdownHeight = 1.0;
    // The runway heading is north, so negative values lie before the touchdown point; even 1 m
    // short must not start the flare.
    for (double north : {-200.0, -20.0, -1.0}) {
        moveTo(north, 0.0, 10.0);
        EXPECT_FALSE(landingStep());
        EXPECT_FALSE(pilot.flareStarted) << north;
    }
    EXPECT_TRUE(pilot.finalApproachTrack); // on the centre line and the runway heading
    moveTo(1.0, 0.0, 4.0);
    EXPECT_FALSE(landingStep());
    EXPECT_TRUE(pilot.flareStarted);
    EXPECT_NE(errors.find("reached waypt Touchdown"), std::string::npos);
    EXPECT_NE(errors.find(", flare \n"), std::string::npos);
    EXPECT_EQ(pilot.targetSpeed, 0.0);
    // Touchdown height 1 m plus the same 2 m margin that makes h0 6.5 m from 4.5 m in the glide
    // path test.
    EXPECT_EQ(pilot.targetAltitude, 3.0);
    EXPECT_NEAR(pilot.heightPitchController.outputMax, 30.0 * deg, 1e-12);
    // The touchdown waypoint stays in the route although it has been reached; an empty route would
    // end the landing at once.
    EXPECT_EQ(pilot.route.size(), 1u);
}

TEST_F(AutoPilotPatternTest, RolloutStopsBelowWalkingSpeed)
{
    pilot.setupLanding(latitude, longitude, 0.0, 150.0, 500.0, 400.0, 1000.0);
    // Setting every earlier stage as passed takes the step straight to the rollout. It is called
    // without update, so the elevator read below is what the step itself wrote.
    pilot.downwindReached = pilot.finalReached = pilot.flareStarted = true;
    glider.setAirspeed(6.0); // slow roll: brake and switch off
    EXPECT_FALSE(pilot.landingStep(0.02, &glider));
    EXPECT_FALSE(pilot.pitchHold);
    EXPECT_EQ(glider.controls->elevator, 1.0);
    EXPECT_FALSE(glider.controls->ignition || glider.controls->mainSwitch);
    glider.setAirspeed(1.0);
    EXPECT_TRUE(pilot.landingStep(0.02, &glider));
    EXPECT_TRUE(pilot.stopped);
}

TEST_F(AutoPilotPatternTest, EmptyRouteEndsBothSteps)
{
    // No set-up has been called, so there is no waypoint to steer for; both steps report done at
    // once and a caller waiting for the end is not held up.
    EXPECT_TRUE(pilot.takeoffStep(0.02, &glider));
    EXPECT_TRUE(pilot.landingStep(0.02, &glider));
}
