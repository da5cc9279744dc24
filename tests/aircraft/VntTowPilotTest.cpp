// The towplane's pilot, one sub-step at a time on an aircraft held in place: set-up and
// activation, the keys, the look ahead for rising terrain, the emergency releases, the
// turn-away after the release and the thermal search.
#include "AircraftFixture.h"

#include "aircraft/VntTowPilot.h"
#include "flight/VntTowHook.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntThermal.h"

#include <functional>

namespace {

// Multiply km/h by this to get m/s; 140 km/h becomes 38.89 m/s.
constexpr double kmh = 0.2777778; // m/s
constexpr double deg = M_PI / 180.0;
// Sixty nautical miles of 1852 m. Degrees of longitude must also be scaled by the cosine of the
// latitude.
constexpr double metresPerDegree = 111120.0;

// Ground whose elevation depends on the bearing (deg, relative to north) and distance (m)
// from a centre point.
class BearingTerrain : public VntTerrainSurface
{
public:
    // Takes the centre in degrees. The callback is stored by value, but whatever it captures by
    // reference must outlive the terrain.
    BearingTerrain(double latitudeDeg, double longitudeDeg, std::function<double(double, double)> elevationAt)
        : lat0(latitudeDeg), lon0(longitudeDeg), elevation(std::move(elevationAt))
    {
    }
    // Turns the queried point into north and east offsets on a flat earth around the centre, which
    // is accurate enough for the few hundred metres the pilot looks ahead.
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        const double north = (latitude - lat0) * metresPerDegree;
        const double east = (longitude - lon0) * metresPerDegree * std::cos(lat0 * deg);
        // With east as the first argument the angle runs clockwise from north. Adding 360 before
        // the fmod keeps it from going negative: due west gives -90 and ends as 270.
        const double bearing = std::fmod(std::atan2(east, north) / deg + 360.0, 360.0);
        query.elevation = elevation(bearing, std::hypot(north, east));
        query.level = 0;
        return true;
    }
    void calcNormal(VntSurfaceQuery&) override {}
    double lat0, lon0;
    std::function<double(double, double)> elevation;
};

// Two pilots exist here: the one the towplane loads from its own definition, and the separate
// `pilot` member that the tests drive. step() updates only the latter and never flies the
// towplane, so position, speed and attitude stay as a test placed them.
class TowPilotTest : public AircraftTest
{
protected:
    // Leaves a tow in progress: towplane at 1000 m and 140 km/h, rope hooked, pilot active. Tests
    // that need another phase change these flags afterwards.
    void SetUp() override
    {
        AircraftTest::SetUp();
        // The demo towplane, headless as the glider.
        std::filesystem::copy(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-tug", tug.path(),
                              std::filesystem::copy_options::recursive);
        std::string text = TempDir::read(tug.file("aircraft.cfg"));
        // The visual blocks are cut from the temporary copy, so the source data stays untouched. A
        // missing block fails the set-up.
        for (const char* key : {"ext_visual {", "int_visual {"}) {
            const size_t start = text.find(key);
            ASSERT_NE(start, std::string::npos);
            // Removes from the key to the first closing brace that ends a line; the 2 takes the
            // brace and its newline along. A nested block ending the same way would stop the cut
            // too early.
            text.erase(start, text.find("}\n", start) + 2 - start);
        }
        tug.write("aircraft.cfg", text);
        ASSERT_TRUE(towplane.initialize(nullptr, tug.path(), "aircraft.cfg", &flight));
        ASSERT_NE(dynamic_cast<VntTowPilot*>(towplane.pilot), nullptr); // the definition's tow_pilot_file
        place(towplane, 1000.0, 140.0 * kmh);
        towplane.setIndicatedAirspeed(140.0 * kmh);
        // 38.5 m/s is 138.6 km/h, the climb speed from which the speed key test counts down.
        folder.write("tow.dat", "aroll_Kp = 12\nbest_climb = 38.5 m/s\n");
        ASSERT_TRUE(pilot.initialize(folder.file("tow.dat")));
        pilot.active = true;
        // The search turn triggers on altitude, so 5000 m keeps it out of reach of a towplane held
        // at 1000 m.
        pilot.nextTurnAltitude = 5000.0; // no search turn unless a test wants one
        // An active pilot with an open hook flies the turn-away instead, so the hook has to be
        // closed for the towing tests.
        towplane.towHook->engaged = true;
    }
    // One sub-step with standard error kept.
    void step()
    {
        // Each call overwrites `errors`, so a test sees the messages of the latest sub-step only.
        testing::internal::CaptureStderr();
        pilot.update(0.02, &towplane, &flight);
        errors = testing::internal::GetCapturedStderr();
    }
    TempDir tug;
    VntAircraft towplane{"vt-tug"};
    VntTowPilot pilot;
    std::string errors;
};

} // namespace

// The launch data must come from the glider, not the towplane: heading 120 degrees, and the first
// search turn 100 m above the glider's 0.8 m, hence 100.8.
TEST_F(TowPilotTest, SetUpTakesTheGlidersHeadingAndWaitsBraked)
{
    VntAircraft glider("vt-trainer");
    ASSERT_TRUE(load(glider));
    place(glider, 0.8, 0.0, 0.0);
    glider.setAttitude(120.0 * deg, 0.0, 0.0);
    pilot.active = false;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pilot.initAerotow(&glider, &ground));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("** INIT AEROTOW ** \n"), std::string::npos);
    EXPECT_NEAR(pilot.launchHeading, 120.0, 1e-9);
    EXPECT_NEAR(pilot.targetHeading, 120.0, 1e-9);
    EXPECT_NEAR(pilot.commandedHeading, 120.0, 1e-9);
    EXPECT_NEAR(pilot.nextTurnAltitude, 100.8, 1e-9);
    EXPECT_EQ(pilot.launchLatitude, glider.latitude);
    EXPECT_EQ(pilot.releaseTurnDirection, 1);
    EXPECT_TRUE(pilot.takeoffPhase);
    ASSERT_EQ(pilot.route.size(), 1u);
    EXPECT_EQ(pilot.route.front().name, "Launch position");
    EXPECT_NEAR(pilot.takeoffHeading, 120.0, 1e-9);

    // A recognisable throttle setting: if it is still 0.25 after the step, the waiting pilot has
    // braked without touching the engine.
    towplane.controls->throttle = 0.25;
    step();
    EXPECT_EQ(towplane.controls->wheelbrakes, 1.0);
    EXPECT_EQ(towplane.controls->throttle, 0.25); // nothing flies it yet
    testing::internal::CaptureStderr();
    pilot.activate();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tow activated\n");
    step();
    EXPECT_EQ(towplane.controls->wheelbrakes, 0.0);

    // The third argument selects a left turn after the release, direction -1; without it the
    // direction is 1, to the right.
    ASSERT_TRUE(pilot.initAerotow(&glider, &ground, true));
    EXPECT_EQ(pilot.releaseTurnDirection, -1);
}

// The first press while the automatic heading is on starts from the present heading and switches
// the automatic off.
TEST_F(TowPilotTest, HeadingKeysTakeOverThePresentHeadingAndWrap)
{
    struct Case
    {
        double heading, delta, expected;
        const char* message;
    };
    // The message shows the sum before wrapping, the command the wrapped value: 355 + 10 is
    // reported as 365 and flown as 5. Left turns pass a negative change.
    const Case cases[] = {{355.0, 10.0, 5.0, "Towplane: heading 355 changing to 365 resulting in 5\n"},
                          {5.0, -10.0, 355.0, "Towplane: heading 5 changing to -5 resulting in 355\n"},
                          {90.0, 10.0, 100.0, "Towplane: heading 90 changing to 100 resulting in 100\n"}};
    for (const Case& c : cases) {
        pilot.autoHeading = true;
        pilot.currentHeading = c.heading;
        testing::internal::CaptureStderr();
        if (c.delta > 0.0)
            pilot.turnRight(c.delta);
        else
            pilot.turnLeft(c.delta);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_NEAR(pilot.commandedHeading, c.expected, 1e-9);
        EXPECT_FALSE(pilot.autoHeading);
    }
    // Later presses add to the commanded heading, not to the present one.
    pilot.currentHeading = 200.0;
    testing::internal::CaptureStderr();
    // The last case left 100 commanded, so this press gives 110. Starting from the present heading
    // of 200 would give 210.
    pilot.turnRight(10.0);
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(pilot.commandedHeading, 110.0, 1e-9);
    // Towing without the automatic heading steers the commanded one.
    step();
    EXPECT_NEAR(pilot.targetHeading, 110.0, 1e-9);
}

// The keys add a signed change to the stored climb speed, and the message converts the result to
// km/h.
TEST_F(TowPilotTest, SpeedKeysStepTheClimbSpeedWithinLimits)
{
    EXPECT_NEAR(pilot.climbSpeed, 38.5, 1e-9);
    testing::internal::CaptureStderr();
    // Five presses of 5 km/h take off 6.944 m/s: 38.5 falls to 31.556 m/s, which the message shows
    // as 113.6 km/h.
    for (int i = 0; i < 5; ++i)
        pilot.decreaseSpeed(-5.0 * kmh);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NEAR(pilot.climbSpeed, 31.556, 5e-4);
    EXPECT_NE(out.find("Towplane: Decreasing speed to 113.6\n"), std::string::npos) << out;
    struct Case
    {
        double start, delta, expected;
    };
    // 12 - 5 = 7 is raised to the lower limit of 10, 248 + 5 = 253 is cut to the upper limit of
    // 250, and 100 + 5 lies between them.
    for (const Case& c : {Case{12.0, -5.0, 10.0}, Case{248.0, 5.0, 250.0}, Case{100.0, 5.0, 105.0}}) {
        pilot.climbSpeed = c.start;
        testing::internal::CaptureStderr();
        if (c.delta < 0.0)
            pilot.decreaseSpeed(c.delta);
        else
            pilot.increaseSpeed(c.delta);
        testing::internal::GetCapturedStderr();
        EXPECT_NEAR(pilot.climbSpeed, c.expected, 1e-9);
    }
    // Towing flies the climb speed.
    step();
    // 105 is what the last case left in the climb speed.
    EXPECT_NEAR(pilot.targetSpeed, 105.0, 1e-9);
}

// The pilot probes to both sides in steps of 29 degrees and takes the smallest clear angle; the
// case angles are multiples of that step, up to 6 x 29 = 174.
TEST_F(TowPilotTest, RisingTerrainAheadTurnsTowardsTheNearerClearSide)
{
    struct Case
    {
        double leftClear, rightClear; // deg off the heading where 500 m out is clear
        double turn;                  // deg, signed
        double heading;               // after the turn
    };
    const Case cases[] = {{58.0, 29.0, 29.0, 29.0},
                          {29.0, 58.0, -29.0, 331.0},
                          {87.0, 145.0, -87.0, 273.0},
                          {999.0, 999.0, 174.0, 174.0}}; // nothing clear: the last probe
    for (const Case& c : cases) {
        // 20 m below the towplane straight ahead, blocked up to the clear angle each side.
        BearingTerrain terrain(latitude, longitude, [&](double bearing, double distance) {
            // Low ground under the towplane itself, so only the terrain ahead can cause the turn.
            if (distance < 100.0)
                return 0.0;
            // Folds the bearing to a signed angle, left negative: 331 becomes -29.
            const double off = bearing > 180.0 ? bearing - 360.0 : bearing;
            if (std::fabs(off) < 10.0)
                return 980.0;
            const double clearAt = off < 0.0 ? c.leftClear : c.rightClear;
            // Clear ground lies 100 m below the towplane, blocked ground only 10 m. The one degree
            // of slack keeps a probe at exactly the clear angle from failing on rounding.
            return std::fabs(off) >= clearAt - 1.0 ? 900.0 : 990.0;
        });
        flight.terrain = &terrain;
        towplane.getTerrainElevation(&terrain);
        pilot.targetHeading = 0.0;
        pilot.autoHeading = true;
        // Puts the timer past the check period, so the look ahead falls due in this very step.
        pilot.terrainCheckTimer = 10.0;
        step();
        EXPECT_EQ(pilot.terrainCheckPeriod, 5.1);
        char message[64];
        std::snprintf(message, sizeof message, "Towplane: turning away with %g \n", c.turn);
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_NEAR(pilot.targetHeading, c.heading, 1e-9) << c.leftClear << " " << c.rightClear;
        // The commanded heading has to follow the turn, otherwise leaving the automatic heading
        // would steer back towards the terrain.
        EXPECT_NEAR(pilot.commandedHeading, c.heading, 1e-9);
    }
    // The terrain of each case dies with its loop pass, so the flight must not keep pointing at
    // it.
    flight.terrain = &ground;
}

TEST_F(TowPilotTest, LookAheadPeriodFollowsTheClearance)
{
    struct Case
    {
        double groundAhead; // m
        double period;      // s after the look
    };
    // From 1000 m the clearances are 300, 500 and 1000 m. The first sets the short period, the
    // second leaves the period as it was, the third sets the long one.
    for (const Case& c : {Case{700.0, 5.1}, Case{500.0, 5.05}, Case{0.0, 15.2}}) {
        pilot.terrainCheckPeriod = 5.05;
        BearingTerrain terrain(latitude, longitude,
                               [&](double, double distance) { return distance < 100.0 ? 0.0 : c.groundAhead; });
        flight.terrain = &terrain;
        // One step brings the timer to 5.04 s, still below the 5.05 s period; the second brings it
        // to 5.06 s and triggers the look.
        pilot.terrainCheckTimer = 5.02;
        step();
        EXPECT_EQ(pilot.terrainCheckPeriod, 5.05); // not yet
        step();
        EXPECT_EQ(pilot.terrainCheckPeriod, c.period) << c.groundAhead;
        EXPECT_EQ(pilot.terrainCheckTimer, 0.0);
        EXPECT_EQ(errors.find("turning away"), std::string::npos);
    }
    flight.terrain = &ground;
}

// The cases bracket each limit: pitch between 29 and 35 degrees, roll between 59 and 65, height
// between 15 and 25 m. Low height alone is not enough; the vario must be negative too.
TEST_F(TowPilotTest, BadAttitudeOrLowAndFallingReleasesTheRope)
{
    struct Case
    {
        double pitch, roll; // deg
        double height;      // m above the terrain
        double vario;       // m/s
        const char* message; // null: no release
    };
    const Case cases[] = {{35.0, 0.0, 500.0, 1.0, "Towplane emergency release (bad attitude) \n"},
                          {-31.0, 0.0, 500.0, 1.0, "Towplane emergency release (bad attitude) \n"},
                          {5.0, 65.0, 500.0, 1.0, "Towplane emergency release (bad attitude) \n"},
                          {5.0, 0.0, 15.0, -0.5, "Towplane emergency release (low and falling) \n"},
                          {5.0, 0.0, 15.0, 0.5, nullptr},
                          {5.0, 0.0, 25.0, -0.5, nullptr},
                          {29.0, 59.0, 500.0, 1.0, nullptr}};
    for (const Case& c : cases) {
        place(towplane, c.height, 140.0 * kmh, c.pitch * deg);
        // Sets the roll, which place() is not given here.
        towplane.setAttitude(0.0, c.pitch * deg, c.roll * deg);
        towplane.vario = c.vario;
        towplane.towHook->engaged = true;
        pilot.takeoffPhase = false;
        step();
        EXPECT_EQ(towplane.towHook->engaged, c.message == nullptr) << c.pitch << " " << c.height;
        if (c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        else
            EXPECT_EQ(errors.find("emergency release"), std::string::npos) << errors;
    }
    // Never during the take-off.
    place(towplane, 10.0, 20.0, 35.0 * deg);
    // 35 degrees of pitch released the rope in the first case above; here the take-off phase alone
    // holds it.
    towplane.towHook->engaged = true;
    pilot.takeoffPhase = true;
    step();
    EXPECT_TRUE(towplane.towHook->engaged);
}

// The time of the turn depends on the height at the release, with the change somewhere between 200
// and 300 m.
TEST_F(TowPilotTest, TurnAwayLastsTwoSecondsLowAndFiveHigh)
{
    struct Case
    {
        double height; // m above the terrain at the release
        bool left;
        double duration; // s
    };
    for (const Case& c : {Case{200.0, false, 2.0}, Case{300.0, false, 5.0}, Case{200.0, true, 2.0}}) {
        VntTowPilot p;
        p.active = true;
        p.releaseTurnDirection = c.left ? -1 : 1;
        place(towplane, c.height, 140.0 * kmh);
        towplane.towHook->engaged = false;
        double bankAtOneSecond = 0.0, firstFullBank = -1.0;
        int steps = 0;
        testing::internal::CaptureStderr();
        // The cap of 1000 steps, 20 s, ends the loop if the turn never finishes.
        while (!p.turnAwayDone && steps < 1000) {
            p.update(0.02, &towplane, &flight);
            ++steps;
            // Step 50 is one second after the release. The target bank grows by 60 degrees per
            // second up to 110, so it must read 60 here.
            if (steps == 50)
                bankAtOneSecond = p.targetRoll;
            if (firstFullBank < 0.0 && std::fabs(p.targetRoll) >= 110.0 * deg - 1e-12)
                firstFullBank = p.releaseTime;
            EXPECT_TRUE(p.rollHold);
            EXPECT_FALSE(p.pitchHold || p.speedByPitch || p.headingByAileron || p.rudderCoordination);
            // The elevator is held at a fixed value during the turn, which is why pitch hold and
            // speed by pitch must both be off.
            EXPECT_EQ(towplane.controls->elevator, 0.6);
        }
        errors = testing::internal::GetCapturedStderr();
        const double sign = c.left ? -1.0 : 1.0;
        EXPECT_GT(p.releaseTime, c.duration) << c.height;
        // The turn ends on the first step past its duration, so it may overrun by one step; 1e-9
        // absorbs the rounding of the summed steps.
        EXPECT_LE(p.releaseTime, c.duration + 0.02 + 1e-9) << c.height;
        EXPECT_NEAR(bankAtOneSecond, sign * 60.0 * deg, 1e-9);
        EXPECT_NEAR(p.targetRoll, sign * 110.0 * deg, 1e-12);
        EXPECT_NEAR(firstFullBank, 1.84, 0.011); // 110 / 60 = 1.83 s, on the step after
        EXPECT_EQ(errors.find("Glider release"), std::string::npos);
        // Then the pattern back to the launch point, once.
        testing::internal::CaptureStderr();
        p.update(0.02, &towplane, &flight);
        p.update(0.02, &towplane, &flight);
        errors = testing::internal::GetCapturedStderr();
        // First and last occurrence coincide only if the message appears once in the two updates,
        // or not at all; the next check rules out the latter.
        EXPECT_EQ(errors.find("Towplane: Glider release \n"), errors.rfind("Towplane: Glider release \n"));
        EXPECT_NE(errors.find("Towplane: Glider release \n"), std::string::npos);
        EXPECT_TRUE(p.landingSet);
        EXPECT_EQ(p.route.size(), 3u);
        EXPECT_NEAR(p.speedPitchController.outputMax, 15.0 * deg, 1e-12);
        EXPECT_NEAR(p.speedPitchController.outputMin, -15.0 * deg, 1e-12);
    }
}

TEST_F(TowPilotTest, SlowingToAWalkOutsideTheTakeoffSwitchesItOff)
{
    place(towplane, 0.8, 0.5, 0.0); // 1.8 km/h
    // The shutdown applies only outside the take-off; a towplane waiting for its launch is just as
    // slow.
    pilot.takeoffPhase = false;
    towplane.controls->throttle = 0.5;
    int steps = 0;
    // 2000 steps are 40 s, well over the expected 8.85 s, so a pilot that never stops fails the
    // test instead of hanging it.
    while (!pilot.done && steps < 2000) {
        step();
        ++steps;
    }
    EXPECT_TRUE(pilot.done);
    EXPECT_FALSE(pilot.active);
    EXPECT_FALSE(towplane.active);
    EXPECT_EQ(towplane.controls->throttle, 0.0);
    // The 2 s filter starts at 100 km/h and falls below 3 km/h after 2 ln(98.2 / 1.2) s.
    EXPECT_NEAR(steps * 0.02, 8.85, 0.05);
}

// Climbing past the turn altitude adds 90 degrees to the target heading and 100 m to that
// altitude. A known thermal takes over the steering until it is reached.
TEST_F(TowPilotTest, SquareSearchTurnsRightEvery100MetresAndReachedThermalsAreLeft)
{
    VntAtmosphere atmosphere(&ground);
    VntSituation situation;
    situation.max_num_thermals = 10;
    situation.max_num_sink = 0;
    ASSERT_TRUE(atmosphere.initialize(situation, &ground));
    flight.atmosphere = &atmosphere;
    pilot.targetHeading = 300.0;
    // Already below the towplane's 1000 m, so the first step turns: 300 + 90 = 390, flown as 30.
    // The next altitude counts from 950, not from the present height, and so becomes 1050.
    pilot.nextTurnAltitude = 950.0;
    step();
    EXPECT_NEAR(pilot.targetHeading, 30.0, 1e-9);
    EXPECT_NE(errors.find("Towplane: target heading = 390\n"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Towplane: next altitude = 1050\n"), std::string::npos) << errors;
    EXPECT_TRUE(pilot.headingByAileron);
    EXPECT_EQ(pilot.thermal, nullptr); // none around yet
    step();
    EXPECT_NEAR(pilot.targetHeading, 30.0, 1e-9); // one turn per 100 m

    // Two thermals: one 40 m east (reached), one 1500 m north.
    auto at = [&](double north, double east) {
        // Converts metre offsets from the towplane into degrees, the reverse of what
        // BearingTerrain does.
        return atmosphere.addThermal(latitude + north / metresPerDegree,
                                     longitude + east / (metresPerDegree * std::cos(latitude * deg)), 0.0, 2500.0,
                                     300.0, 3.0, 0.0, 10000.0, -1.0);
    };
    VntThermal* reached = at(0.0, 40.0);
    VntThermal* next = at(1500.0, 0.0);
    ASSERT_TRUE(reached && next);
    // The pilot is handed the thermal it is practically in, so one step must drop it and choose
    // the other.
    pilot.thermal = reached;
    step();
    EXPECT_EQ(pilot.thermal.get(), next);
    EXPECT_NEAR(pilot.coreDistance, 1500.0, 10.0);
    // Flying to it: the bearing to its core, north.
    step();
    EXPECT_EQ(pilot.thermal.get(), next);
    // Folds headings just west of north to small negative angles, so 359.9 counts as -0.1 and
    // passes.
    EXPECT_NEAR(pilot.targetHeading > 180.0 ? pilot.targetHeading - 360.0 : pilot.targetHeading, 0.0, 0.5);
}
