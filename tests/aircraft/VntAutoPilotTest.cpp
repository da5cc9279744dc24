// The autopilot's file reader, its control laws one step at a time on the demo glider, and
// its holds flying the demo glider.
#include "AircraftFixture.h"
#include "flight/VntAircraftConfig.h"

#include "aircraft/VntAutoPilot.h"
#include "base/BtkGeodesy.h"

#include <map>

namespace {

constexpr double kmh = 0.2777778; // m/s
constexpr double deg = M_PI / 180.0;

class AutoPilotTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        flight.playerAircraft = &glider;
        place(glider, 800.0, 95.0 * kmh);
        glider.setIndicatedAirspeed(95.0 * kmh);
    }
    // A pilot read from the text; false when the file fails. Standard error is kept.
    bool readPilot(VntAutoPilot& pilot, const std::string& text)
    {
        folder.write("pilot.dat", text);
        testing::internal::CaptureStderr();
        const bool ok = pilot.initialize(folder.file("pilot.dat"));
        errors = testing::internal::GetCapturedStderr();
        return ok;
    }
    // Steps the pilot alone (the aircraft does not move).
    void stepPilot(VntAutoPilot& pilot, int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            pilot.update(0.02, &glider, &flight);
    }
    // The pilot joins the glider, which flies for the time (s) and records a quantity each step.
    template <typename F> std::vector<double> flyWith(VntAutoPilot* pilot, double seconds, F sample)
    {
        glider.pilot = pilot;
        std::vector<double> samples;
        for (int i = 0; i < int(std::lround(seconds / 0.02)); ++i) {
            glider.update(0.02, &flight);
            samples.push_back(sample());
        }
        return samples;
    }
    VntAircraft glider{"vt-trainer"};
    std::string errors;
};

} // namespace

TEST_F(AutoPilotTest, PilotFile_SpeedsTakeTheirUnitWords)
{
    struct Case
    {
        std::string line;
        double VntAutoPilot::*member;
        double expected; // m/s
    };
    const Case cases[] = {
        {"best_climb = 140 km/h", &VntAutoPilot::climbSpeed, 38.8889},
        {"best_climb = 70kts", &VntAutoPilot::climbSpeed, 36.0111},
        {"min_climb = 30 M/S", &VntAutoPilot::minClimbSpeed, 30.0},
        {"ideal_climb_rate = 500 fpm", &VntAutoPilot::idealClimbRate, 2.54},
        {"ideal_climb_rate = 4kts", &VntAutoPilot::idealClimbRate, 2.05778},
        {"takeoff_speed = 90 km/h", &VntAutoPilot::fileTakeoffSpeed, 25.0},
    };
    for (const Case& c : cases) {
        VntAutoPilot pilot;
        ASSERT_TRUE(readPilot(pilot, c.line + "\n")) << c.line;
        EXPECT_NEAR(pilot.*c.member, c.expected, 1e-4) << c.line;
        EXPECT_TRUE(errors.empty()) << errors;
    }
}

TEST_F(AutoPilotTest, PilotFile_OneEntryLeavesEveryOtherDefault)
{
    VntAutoPilot pilot, defaults;
    ASSERT_TRUE(readPilot(pilot, "best_climb = 140 km/h\n"));
    EXPECT_EQ(pilot.minClimbSpeed, defaults.minClimbSpeed);
    EXPECT_EQ(pilot.idealClimbRate, 2.54);
    EXPECT_EQ(pilot.rollBaseGain, 12.0);
    EXPECT_EQ(pilot.rollController.Ti, 1.0);
    EXPECT_EQ(pilot.headingBank, 45.0);
    EXPECT_NEAR(pilot.speedPitchController.outputMax, 15.0 * deg, 1e-12);
    EXPECT_NEAR(pilot.speedPitchController.outputMin, -30.0 * deg, 1e-12);
}

TEST_F(AutoPilotTest, PilotFile_NumberWithoutUnitFailsKeepingEarlierValues)
{
    VntAutoPilot pilot;
    EXPECT_FALSE(readPilot(pilot, "aroll_Kp = 8\nbest_climb = 75\napitch_Kp = 2\n"));
    EXPECT_EQ(errors, "VntAutoPilot: parse error on best_climb entry: 75\n");
    EXPECT_EQ(pilot.rollBaseGain, 8.0);
    EXPECT_EQ(pilot.pitchBaseGain, 3.0); // reading stopped
    EXPECT_EQ(pilot.climbSpeed, 38.5);
}

TEST_F(AutoPilotTest, PilotFile_UnknownUnitKeepsTheDefaultAndReadsOn)
{
    VntAutoPilot pilot;
    EXPECT_TRUE(readPilot(pilot, "ideal_climb_rate = 3 furlongs\nbest_climb = 9 mph\naroll_Kp = 8\n"));
    EXPECT_EQ(pilot.idealClimbRate, 2.54);
    EXPECT_EQ(pilot.climbSpeed, 38.5);
    EXPECT_EQ(pilot.rollBaseGain, 8.0);
    EXPECT_EQ(errors, "VntAutoPilot: Unknown unit for ideal climb rate: furlongs\n"
                      "legal values are: fpm, kts, km/h or m/s\n"
                      "VntAutoPilot: Unknown unit for best_climb speed: mph\n"
                      "legal values are: kts, km/h or m/s\n");
}

TEST_F(AutoPilotTest, PilotFile_UnknownKeysIgnoredAndTheLastOccurrenceWins)
{
    VntAutoPilot pilot;
    EXPECT_TRUE(readPilot(pilot, "no_such_key = 4\naroll_Kp = 8\nhhold_Kp = 2\naroll_Kp = 6\n"
                                 "auto_pitch_speed_maxpitch = 10\nrudder_Kp = 4\n"));
    EXPECT_EQ(pilot.rollBaseGain, 6.0);
    EXPECT_EQ(pilot.rollController.Kp, 6.0);
    EXPECT_EQ(pilot.sideslipBaseGain, 4.0);
    EXPECT_NEAR(pilot.speedPitchController.outputMax, 10.0 * deg, 1e-12);
}

TEST_F(AutoPilotTest, PilotFile_MissingFileFails)
{
    VntAutoPilot pilot;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pilot.initialize(folder.file("none.dat")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VntAutoPilot: couldn't open config file\n");
}

TEST_F(AutoPilotTest, DefinitionNamingAPilotFileGetsAnAutopilot)
{
    folder.write("pilot.dat", "aroll_Kp = 7\n");
    editDefinition("", "autopilot_file = pilot.dat");
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    ASSERT_NE(aircraft.pilot, nullptr);
    EXPECT_EQ(aircraft.pilot->rollBaseGain, 7.0);
}

TEST(AutoPilot, Wrap180BringsAnglesIntoTheHalfOpenRange)
{
    const std::pair<double, double> cases[] = {{0, 0},      {180, 180},  {-180, 180}, {190, -170},
                                               {-190, 170}, {540, 180},  {-350, 10},  {719, -1}};
    for (const auto& c : cases)
        EXPECT_NEAR(VntAutoPilot::wrap180(c.first), c.second, 1e-12) << c.first;
}

TEST_F(AutoPilotTest, GainScheduleDividesTheRollGainAboveHundredKmh)
{
    const std::pair<double, double> cases[] = {{90.0, 12.0}, {100.0, 12.0}, {200.0, 3.0}, {141.421356, 6.0}};
    for (const auto& c : cases) {
        VntAutoPilot pilot;
        pilot.rollHold = true;
        glider.setIndicatedAirspeed(c.first * kmh);
        stepPilot(pilot);
        EXPECT_NEAR(pilot.rollController.Kp, c.second, 1e-4) << c.first;
    }
}

TEST_F(AutoPilotTest, HeadingErrorGivesProportionalBankUpToTheLimit)
{
    const std::pair<double, double> cases[] = {{10.0, 22.5}, {-35.0, -45.0}, {-10.0, -22.5}, {200.0, -45.0}};
    for (const auto& c : cases) {
        VntAutoPilot pilot;
        pilot.headingByRoll = true;
        pilot.targetHeading = c.first;
        pilot.headingLimiter.reset(c.first);
        stepPilot(pilot);
        EXPECT_NEAR(pilot.targetRoll / deg, c.second, 1e-6) << c.first;
    }
}

TEST_F(AutoPilotTest, DirectAileronLawSaturatesBeyondTenDegrees)
{
    const std::pair<double, double> cases[] = {{5.0, 0.4}, {30.0, 0.8}, {-5.0, -0.4}, {-10.0, -0.8}};
    for (const auto& c : cases) {
        VntAutoPilot pilot;
        pilot.rollByAileronDirect = true;
        pilot.targetRoll = c.first; // deg, wings level
        stepPilot(pilot);
        EXPECT_NEAR(glider.controls->aileron, c.second, 1e-9) << c.first;
    }
}

TEST_F(AutoPilotTest, TrackCorrectionLimitGrowsWithTheCrossTrackDistance)
{
    const std::pair<double, double> cases[] = {{50.0, 30.0}, {200.0, 60.0}, {1000.0, 90.0}};
    for (const auto& c : cases) {
        VntAutoPilot pilot;
        pilot.trackHold = true;
        // The track runs north through a point 5 km north and c.first metres west of the glider.
        const double west = c.first / (6378000.0 * std::cos(latitude * deg)) / deg;
        pilot.addWaypoint(latitude + 5000.0 / 111195.0, longitude - west, "W1", 0.0);
        stepPilot(pilot);
        EXPECT_NEAR(pilot.crossTrack, c.first, 0.02 * c.first) << c.first;
        EXPECT_NEAR(pilot.trackController.outputMax, c.second, 0.3);
        EXPECT_EQ(pilot.trackController.outputMin, -pilot.trackController.outputMax);
        EXPECT_LT(pilot.targetHeading, 0.0); // steers left, back to the track
    }
}

TEST_F(AutoPilotTest, CrossTrackKeepsItsSignBehindTheWaypoint)
{
    const double west = 100.0 / (6378000.0 * std::cos(latitude * deg)) / deg;
    for (double north : {5000.0, -5000.0}) {
        VntAutoPilot pilot;
        pilot.trackHold = true;
        pilot.addWaypoint(latitude + north / 111195.0, longitude - west, "W1", 0.0);
        stepPilot(pilot);
        EXPECT_NEAR(pilot.crossTrack, 100.0, 2.0) << north;
        EXPECT_EQ(pilot.trackDirection, north > 0 ? 1 : -1);
    }
}

TEST_F(AutoPilotTest, SpeedByPitchCutsTheTargetTo250Kmh)
{
    VntAutoPilot pilot;
    pilot.speedByPitch = true;
    pilot.targetSpeed = 300.0 * kmh;
    stepPilot(pilot);
    EXPECT_NEAR(pilot.targetSpeed, 69.44445, 1e-9);
}

TEST_F(AutoPilotTest, ThrottleHoldNeverFallsBelowFivePercent)
{
    VntAutoPilot pilot;
    pilot.airspeedByThrottle = true;
    pilot.targetSpeed = 10.0; // far below the 26 m/s flown
    stepPilot(pilot, 50);
    EXPECT_DOUBLE_EQ(pilot.lastThrottle, 0.05);
    EXPECT_DOUBLE_EQ(glider.controls->throttle, 0.05);
    pilot.targetSpeed = 60.0;
    stepPilot(pilot, 50);
    EXPECT_DOUBLE_EQ(glider.controls->throttle, 1.0);
}

TEST_F(AutoPilotTest, SpeedByPitchInvertsTheElevatorBeyondNinetyDegreesOfRoll)
{
    std::map<double, double> elevator;
    for (double roll : {60.0, 120.0}) {
        VntAutoPilot pilot;
        pilot.speedByPitch = pilot.pitchHold = true;
        pilot.targetPitch = 0.0;
        glider.setAttitude(0.0, -0.2, roll * deg);
        stepPilot(pilot);
        elevator[roll] = glider.controls->elevator;
    }
    EXPECT_GT(elevator[60.0], 0.01);
    EXPECT_NEAR(elevator[120.0], -elevator[60.0], 1e-9);
}

TEST_F(AutoPilotTest, EngagingAHoldStartsFromThePresentControl)
{
    glider.controls->aileron = 0.3;
    glider.controls->elevator = -0.2;
    glider.setAttitude(0.0, -0.05, 10.0 * deg);
    VntAutoPilot pilot;
    // As the flight screen engages the roll and speed holds.
    pilot.targetRoll = glider.roll;
    pilot.rudderCoordination = pilot.rollHold = pilot.rollHoldEngage = true;
    pilot.targetSpeed = glider.indicatedAirspeed;
    pilot.speedLimiter.reset(pilot.targetSpeed);
    pilot.speedByPitch = pilot.speedByPitchEngage = pilot.pitchHold = pilot.pitchHoldEngage = true;
    stepPilot(pilot);
    EXPECT_NEAR(glider.controls->aileron, 0.3, 1e-6);
    EXPECT_NEAR(pilot.targetPitch, -0.05, 1e-6);
    EXPECT_NEAR(glider.controls->elevator, -0.2, 1e-6);
    EXPECT_FALSE(pilot.rollHoldEngage || pilot.pitchHoldEngage || pilot.speedByPitchEngage);
}

TEST_F(AutoPilotTest, CirclingBankFollowsTheTurnAndItsLimits)
{
    struct Case
    {
        int direction;
        double maxBankDeg;
        double expectedDeg; // after the filter settles in steady lift
    };
    const Case cases[] = {{-1, 55.0, -40.0}, {1, 55.0, 40.0}, {1, 30.0, 30.0}};
    for (const Case& c : cases) {
        VntAutoPilot pilot;
        pilot.circling = true;
        pilot.turnDirection = c.direction;
        pilot.maxBank = c.maxBankDeg * deg;
        stepPilot(pilot, 1000);
        EXPECT_NEAR(pilot.targetRoll / deg, c.expectedDeg, 1e-3) << c.direction << " " << c.maxBankDeg;
    }
}

// The circling law's centring on the lift: lift growing along the circle flattens the
// bank, so the circle widens towards the better lift; lift falling off steepens it.
TEST_F(AutoPilotTest, CirclingFlattensInGrowingLiftAndSteepensInFallingLift)
{
    struct Case
    {
        double varioRate; // m/s^2
        double expectedDeg;
    };
    // 40 deg less half the vario's rate of change in radians
    const Case cases[] = {{0.2, 40.0 - 0.1 / deg}, {-0.2, 40.0 + 0.1 / deg}, {0.0, 40.0}};
    for (const Case& c : cases) {
        VntAutoPilot pilot;
        pilot.circling = true;
        pilot.turnDirection = 1;
        for (int i = 0; i < 1000; ++i) {
            glider.vario = 1.0 + c.varioRate * 0.02 * i;
            stepPilot(pilot);
        }
        EXPECT_NEAR(pilot.targetRoll / deg, c.expectedDeg, 1e-3) << c.varioRate;
    }
}

// In wind the circle is moved through the air against the wind, so that it stays over
// the lift that stands on the ground: turning right in a wind blowing east, the bank is
// steeper while the track, as it will be once the bank has followed, points downwind
// (from heading north), and shallower half a turn on.
TEST_F(AutoPilotTest, CirclingInWindSwingsTheBankToHoldTheCircleOverTheGround)
{
    struct Case
    {
        double headingDeg;
        double windEast;  // m/s
        int steeper;      // +1 steeper than the calm 40 deg, -1 shallower, 0 neither
    };
    const Case cases[] = {{0.0, 5.0, 1}, {180.0, 5.0, -1}, {0.0, -5.0, -1}, {0.0, 0.0, 0}};
    for (const Case& c : cases) {
        place(glider, 800.0, 95.0 * kmh);
        glider.setAttitude(c.headingDeg * deg, 0.0, 40.0 * deg);
        glider.setAirspeed(95.0 * kmh);
        glider.setAirVelocity(glider.bodyVelocity);
        glider.localVelocity += BtkVec3d(0.0, c.windEast, 0.0);
        VntAutoPilot pilot;
        pilot.circling = true;
        pilot.turnDirection = 1;
        glider.vario = 1.0;
        stepPilot(pilot, 1000);
        const double bank = pilot.targetRoll / deg;
        if (c.steeper > 0) {
            EXPECT_GT(bank, 45.0) << c.headingDeg << " " << c.windEast;
        } else if (c.steeper < 0) {
            EXPECT_LT(bank, 35.0) << c.headingDeg << " " << c.windEast;
        } else {
            EXPECT_NEAR(bank, 40.0, 1e-3);
        }
    }
}

// Circling round a point met at the edge of its lift, 200 m ahead and a little to the turn's
// side: the glider flies on into it before it turns, rather than turning at once and leaving
// it outside the circle, and then holds its circle round it, whether the point stands still
// in the air or moves through it (as lift standing on the ground does in wind). The faster
// it moves, the wider the circle, so that its downwind side stays within the bank the law
// holds; in strong drift across the entry the glider turns for it sooner.
TEST_F(AutoPilotTest, CirclingRoundAPointEntersFromTheEdgeAndHoldsTheCircleOnIt)
{
    struct Case
    {
        double north, east; // m/s the point moves through the air
        double farthest;    // m from the point, from 30 s into the climb
        bool entersStraight;
    };
    const Case cases[] = {{0.0, 0.0, 110.0, true},    {5.0, 0.0, 150.0, true},    {-5.0, 0.0, 150.0, true},
                          {0.0, 5.0, 150.0, true},    {12.0, 0.0, 240.0, true},   {0.0, -12.0, 240.0, false}};
    const double metresPerDegree = VntAircraftState::earthRadius * deg;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.north << " " << c.east);
        place(glider, 800.0, 95.0 * kmh);
        auto* pilot = new VntAutoPilot;
        ASSERT_TRUE(pilot->initialize(folder.file("autopilot.dat")));
        pilot->rollHold = pilot->rollHoldEngage = pilot->rudderCoordination = true;
        pilot->targetSpeed = 95.0 * kmh;
        pilot->speedLimiter.reset(pilot->targetSpeed);
        pilot->speedByPitch = pilot->speedByPitchEngage = pilot->pitchHold = pilot->pitchHoldEngage = true;
        pilot->circling = pilot->circleCentreSet = true;
        pilot->turnDirection = 1;
        pilot->circleGroundVelocity = {c.north, c.east, 0.0};
        destinationPoint(glider.latitude, glider.longitude, 3.0, 200.0, pilot->circleCentreLatitude,
                         pilot->circleCentreLongitude);
        bool near = false;            // the point has come within 100 m
        double steepestBefore = 0.0; // deg of bank until then
        const std::vector<double> distance = flyWith(pilot, 90.0, [&] {
            pilot->circleCentreLatitude += c.north * 0.02 / metresPerDegree;
            pilot->circleCentreLongitude += c.east * 0.02 / (metresPerDegree * std::cos(glider.latitude * deg));
            double courseRad = 0.0, metres = 0.0;
            greatCircleDistBearing(glider.latitude * deg, glider.longitude * deg, pilot->circleCentreLatitude * deg,
                                   pilot->circleCentreLongitude * deg, courseRad, metres);
            near = near || metres < 100.0;
            if (!near)
                steepestBefore = std::max(steepestBefore, std::fabs(glider.roll) / deg);
            return metres;
        });
        glider.pilot = nullptr;
        delete pilot;
        if (c.entersStraight) {
            EXPECT_LT(steepestBefore, 5.0);
            EXPECT_LT(*std::min_element(distance.begin(), distance.end()), 50.0);
        }
        // Round the point, not drifting off it: the distance stays within a narrow band.
        const auto held = std::minmax_element(distance.begin() + int(30.0 / 0.02), distance.end());
        EXPECT_LT(*held.second, c.farthest);
        EXPECT_LT(*held.second - *held.first, 40.0);
    }
}

// The speed to fly is an airspeed: slower through the air than it, the glider is pushed
// down to it however fast a tailwind carries it over the ground.
TEST_F(AutoPilotTest, SpeedToFlyHoldWorksOnTheAirspeedInATailwind)
{
    glider.controls->macCready = 2.0f;
    glider.config->update(&glider); // the polar scaled to the glider's mass
    const double speedToFly = glider.getSpeedToFly(); // km/h
    ASSERT_GT(speedToFly, 110.0);
    glider.setIndicatedAirspeed((speedToFly - 20.0) * kmh);         // slow through the air
    glider.localVelocity = {(speedToFly + 30.0) * kmh, 0.0, 0.0}; // a tailwind over the ground
    glider.speed = glider.localVelocity.length();
    VntAutoPilot pilot;
    pilot.speedByPitch = pilot.speedByPitchEngage = pilot.speedToFly = true;
    pilot.speedLimiter.reset(speedToFly / 3.6);
    stepPilot(pilot, 200);
    EXPECT_NEAR(pilot.targetSpeed, speedToFly / 3.6, 1e-9);
    EXPECT_LT(pilot.targetPitch, glider.pitch - 0.05); // nose down for speed
}

// In a wind the polar's speed to fly is one along the course; the airspeed held is the one
// that makes it good there: into wind faster through the air, with the wind slower.
TEST_F(AutoPilotTest, SpeedToFlyInAWindHoldsTheAirspeedThatMakesTheCourseSpeedGood)
{
    glider.controls->macCready = 2.0f;
    struct Case
    {
        double angle; // rad between the air's velocity and the reverse course (0 headwind)
    };
    const double windKmh = 25.0;
    std::vector<double> airspeeds;
    for (Case c : {Case{0.0}, Case{M_PI / 3}, Case{M_PI}}) {
        glider.config->setWind(windKmh / 3.6, c.angle, &glider);
        const double along = glider.getSpeedToFly(); // km/h over the ground along the course
        VntAutoPilot pilot;
        pilot.speedByPitch = pilot.speedByPitchEngage = pilot.speedToFly = true;
        stepPilot(pilot);
        const double v = pilot.targetSpeed * 3.6; // km/h through the air
        ASSERT_GT(v, 96.0) << c.angle;            // above the hold's floor
        // Back along the course as the polar fit turns airspeeds into course speeds.
        const double s = std::sin(c.angle), made = v * std::sqrt(1.0 - windKmh * windKmh * s * s / (v * v)) -
                                                   windKmh * std::cos(c.angle);
        EXPECT_NEAR(made, along, 1e-6) << c.angle;
        airspeeds.push_back(v);
    }
    EXPECT_GT(airspeeds[0], airspeeds[1]);
    EXPECT_GT(airspeeds[1], airspeeds[2]);
}

TEST_F(AutoPilotTest, WithoutCoordinationThePedalsPassThrough)
{
    VntAutoPilot pilot;
    glider.controls->pedals = 0.4;
    stepPilot(pilot);
    EXPECT_DOUBLE_EQ(glider.controls->rudder, 0.4);
    pilot.headingByRudder = true;
    pilot.targetHeading = 20.0;
    stepPilot(pilot);
    EXPECT_DOUBLE_EQ(glider.controls->rudder, 1.0); // the heading law's full right rudder
    pilot.targetHeading = -20.0;
    stepPilot(pilot);
    EXPECT_DOUBLE_EQ(glider.controls->rudder, -1.0);
}

TEST_F(AutoPilotTest, TerrainElevationAheadQueriesThePointOnTheBearing)
{
    SlopedTerrain slope(0.1); // 1 m per 10 m north
    VntAutoPilot pilot;
    const double here = 0.1 * latitude * deg * 6378000.0;
    EXPECT_NEAR(pilot.terrainElevationAhead(&slope, &glider, 1000.0, 0.0) - here, 100.0, 0.5);
    EXPECT_NEAR(pilot.terrainElevationAhead(&slope, &glider, 1000.0, 90.0) - here, 0.0, 0.5);
    EXPECT_NEAR(pilot.terrainElevationAhead(&slope, &glider, 500.0, 180.0) - here, -50.0, 0.5);
}

TEST_F(AutoPilotTest, HeadingHoldTurnsTheGliderOntoTheTargetAndSettles)
{
    auto* pilot = new VntAutoPilot;
    ASSERT_TRUE(pilot->initialize(folder.file("autopilot.dat")));
    // Engaged as the flight screen does, with the speed hold keeping 95 km/h.
    pilot->targetHeading = 90.0;
    pilot->headingByRoll = pilot->rollHold = pilot->rollHoldEngage = pilot->rudderCoordination = true;
    pilot->targetSpeed = glider.indicatedAirspeed;
    pilot->speedLimiter.reset(pilot->targetSpeed);
    pilot->speedByPitch = pilot->speedByPitchEngage = pilot->pitchHold = pilot->pitchHoldEngage = true;
    const std::vector<double> heading = flyWith(pilot, 60.0, [&] { return VntAutoPilot::wrap180(glider.heading / deg); });
    const double overshoot = *std::max_element(heading.begin(), heading.end()) - 90.0;
    EXPECT_LT(overshoot, 0.5);
    EXPECT_NEAR(heading[int(4.0 / 0.02)], 36.0, 4.0); // about 15 deg/s at 30 degrees of bank
    EXPECT_NEAR(heading[int(15.0 / 0.02)], 90.0, 1.0);
    for (size_t i = size_t(25.0 / 0.02); i < heading.size(); ++i)
        ASSERT_NEAR(heading[i], 90.0, 0.1) << i * 0.02;
    EXPECT_NEAR(glider.roll, 0.0, 2.0 * deg);
}

TEST_F(AutoPilotTest, SpeedHoldSettlesOnANewTargetWithoutOscillating)
{
    auto* pilot = new VntAutoPilot;
    ASSERT_TRUE(pilot->initialize(folder.file("autopilot.dat")));
    pilot->rollHold = pilot->rollHoldEngage = pilot->rudderCoordination = true;
    pilot->targetSpeed = glider.indicatedAirspeed;
    pilot->speedLimiter.reset(pilot->targetSpeed);
    pilot->speedByPitch = pilot->speedByPitchEngage = pilot->pitchHold = pilot->pitchHoldEngage = true;
    flyWith(pilot, 20.0, [] { return 0.0; });
    pilot->targetSpeed = 120.0 * kmh;
    const std::vector<double> speed = flyWith(pilot, 90.0, [&] { return glider.indicatedAirspeed / kmh; });
    const double peak = *std::max_element(speed.begin(), speed.end());
    EXPECT_LT(peak, 124.5); // a few per cent over, once
    for (size_t i = size_t(60.0 / 0.02); i < speed.size(); ++i)
        ASSERT_NEAR(speed[i], 120.0, 1.5) << i * 0.02;
}
