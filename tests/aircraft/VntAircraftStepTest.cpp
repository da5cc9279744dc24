// One physics sub-step of a loaded aircraft: what runs while inactive, the gear height,
// the towplane wake, the wind correction of the polar, track fixes and the label title.
#include "AircraftFixture.h"

#include "aircraft/VntAircraftLabel.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntTowHook.h"

namespace {

// Gives each test a loaded demo glider that is also the player's aircraft. The second part matters
// for messages, which are shown for the player's aircraft and dropped for others.
class LoadedAircraft : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        // A fatal failure in SetUp() makes the test framework skip the test body, so the tests can
        // use the hooks, controls and config without checking the load again.
        ASSERT_TRUE(load(aircraft));
        flight.playerAircraft = &aircraft;
    }
    VntAircraft aircraft{"vt-trainer"};
};

} // namespace

TEST_F(LoadedAircraft, InactiveAircraftStaysPutRecordsNothingYetShowsItsMessages)
{
    // The log folder must exist before the flight log is opened in it.
    std::filesystem::create_directories(user.file("log"));
    ASSERT_TRUE(aircraft.openFlightLog(false, &flight));
    place(aircraft, 1000.0, 26.0);
    aircraft.setActive(false);
    aircraft.queueMessage("Tow rope broken");
    const double latitude = aircraft.latitude, altitude = aircraft.altitude;
    // Five seconds would be enough for two track fixes and about ten log records, so finding none
    // shows that recording is suspended and not just not yet due.
    ASSERT_TRUE(fly(aircraft, 5.0));
    EXPECT_EQ(aircraft.latitude, latitude);
    EXPECT_EQ(aircraft.altitude, altitude);
    EXPECT_TRUE(aircraft.trackFixes.empty());
    EXPECT_EQ(aircraft.flightLog.getRecordCount(), 0);
    ASSERT_EQ(flight.recorder.shown.size(), 1u);
    EXPECT_EQ(flight.recorder.shown[0], "Tow rope broken");
    EXPECT_TRUE(aircraft.messages.empty());

    aircraft.setActive(true);
    ASSERT_TRUE(fly(aircraft, 5.0));
    EXPECT_LT(aircraft.altitude, altitude);
    EXPECT_EQ(aircraft.trackFixes.size(), 2u); // one per 2 s
    EXPECT_GE(aircraft.flightLog.getRecordCount(), 9); // one per 0.5 s
    // Ten half seconds fit into 5 s, but the last may fall due just after the final sub-step, so
    // nine records are accepted as well.
    EXPECT_LE(aircraft.flightLog.getRecordCount(), 10);
}

TEST_F(LoadedAircraft, MessagesOfAnotherAircraftAreDropped)
{
    VntAircraft other("vt-trainer");
    ASSERT_TRUE(load(other));
    place(other, 1000.0, 26.0);
    other.queueMessage("Structural damage: Nose wheel");
    // One update empties the queue even though nothing is shown; otherwise the messages of other
    // aircraft would pile up.
    other.update(0.02, &flight);
    EXPECT_TRUE(other.messages.empty());
    EXPECT_TRUE(flight.recorder.shown.empty());
}

TEST_F(LoadedAircraft, GearSetRunsOnlyBelow25MetresAboveTheTerrain)
{
    struct Case
    {
        double height; // m above the terrain
        bool updated;
    };
    for (const Case& c : {Case{24.0, true}, Case{30.0, false}}) {
        // Terrain at 400 m puts the aircraft at 424 and 430 m, so the limit is seen to apply to
        // the height above ground and not to the altitude.
        ground.elevation = 400.0;
        place(aircraft, 400.0 + c.height, 26.0);
        const BtkVec3d marker(1.0, 2.0, 3.0); // left alone unless the gear set runs
        // At 24 m no wheel touches, so a gear update leaves a force of zero in place of the
        // marker; if it is skipped, the marker survives. The two checks below together rule out
        // any third value.
        aircraft.landingGear.force = marker;
        aircraft.update(0.02, &flight);
        EXPECT_EQ(aircraft.landingGear.force.length() == 0.0, c.updated) << c.height << " m";
        EXPECT_EQ(aircraft.landingGear.force.length() == marker.length(), !c.updated) << c.height << " m";
    }
}

TEST(AircraftWake, TowplaneWakeIsStrongestJustBelowTheTowplanesAxis)
{
    struct Case
    {
        BtkVec3d u;     // rope direction, towplane body axes
        double wake;    // N
        double within;  // N
    };
    // The wake line runs aft and 1 down for every 5.5 back, and atan(1 / 5.5) is 10.3 degrees
    // below the axis. The force peaks on that line, has dropped to 127 N on the axis and is cut to
    // zero between 24.65 and 25.8 degrees off the line. A rope direction of zero length has no
    // angle and must give 0, not NaN.
    const Case cases[] = {
        {{-1.0, 0.0, 0.0}, 127.46, 0.05},  // on the axis: 10.3 degrees off the wake line
        {{-5.5, 0.0, 1.0}, 5000.0, 1e-6},  // on the wake line
        {{-11.0, 0.0, 2.0}, 5000.0, 1e-6}, // its length does not matter
        // 34.95 degrees below the axis: 24.65 degrees off the line, just inside the cone
        {{-std::cos(0.61), 0.0, std::sin(0.61)}, 22.762, 0.05},
        // 36.1 degrees below: 25.8 degrees off, outside
        {{-std::cos(0.63), 0.0, std::sin(0.63)}, 0.0, 0.0},
        {{0.0, 0.0, 0.0}, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VntAircraft::towplaneWake(c.u), c.wake, c.within) << c.u.x << " " << c.u.y << " " << c.u.z;
}

TEST_F(LoadedAircraft, EngagedTowHookShakesTheGliderInTheWake)
{
    ASSERT_NE(aircraft.towHook, nullptr);
    place(aircraft, 1000.0, 30.0);
    aircraft.update(0.02, &flight);
    EXPECT_FALSE(aircraft.towHookEngaged);
    EXPECT_EQ(aircraft.turbulenceForce.length(), 0.0); // calm air, no wake
    aircraft.towHook->engaged = true;
    // This direction lies on the wake line, where the wake is strongest.
    aircraft.towHook->ropeDirection = {-5.5, 0.0, 1.0};
    // Taken just before the update so that the difference covers one step of 0.02 s. At 30 m/s the
    // wake moves the phase by 30 / 30 * 50 * 0.02 = 1.0, against 0.2 from the airspeed alone.
    const double phase = aircraft.turbulencePhase;
    aircraft.update(0.02, &flight);
    EXPECT_TRUE(aircraft.towHookEngaged);
    EXPECT_GT(aircraft.turbulenceForce.length(), 1.0);
    // the wake runs the noise 40 / 30 times faster than the airspeed alone (10 / 30)
    EXPECT_NEAR(aircraft.turbulencePhase - phase, aircraft.trueAirspeed / 30.0 * 50.0 * 0.02, 0.01);
}

TEST_F(LoadedAircraft, WindCorrectsThePolarAtOnceAfterANewWaypointThenEvery58Seconds)
{
    UniformWind wind({0.0, 5.0, 0.0}); // from the west
    place(aircraft, 1500.0, 26.0);
    const double north = 1.0; // deg: some 111 km away
    // The goal lies due north, so a west wind meets the course at a right angle and a north wind
    // meets it head on.
    aircraft.setNextWaypoint(VntWaypoint(latitude + north, longitude, "Goal", 0.0));
    aircraft.update(0.02, &flight);
    const double first = aircraft.config->windSpeed;
    EXPECT_GT(first, 0.0);
    EXPECT_NEAR(aircraft.config->windAngle, M_PI / 2.0, 0.01); // a cross wind

    wind.wind = {0.0, 10.0, 0.0};
    // The doubled wind must go unnoticed up to here and be picked up within the next 0.04 s, which
    // pins the interval down between the two flights.
    ASSERT_TRUE(fly(aircraft, 58.14));
    EXPECT_EQ(aircraft.config->windSpeed, first);
    ASSERT_TRUE(fly(aircraft, 0.04));
    // Comparing with the first value keeps the test free of the unit of windSpeed: 10 m/s against
    // 5 must give a ratio of 2.
    EXPECT_NEAR(aircraft.config->windSpeed / first, 2.0, 1e-6);

    // The last correction is only just past, so a change in the very next update shows that
    // setting a waypoint makes one due at once.
    aircraft.setNextWaypoint(VntWaypoint(latitude + north, longitude, "Goal", 0.0));
    wind.wind = {-5.0, 0.0, 0.0}; // from the north: a head wind
    aircraft.update(0.02, &flight);
    EXPECT_NEAR(aircraft.config->windAngle, 0.0, 0.01);
    EXPECT_NEAR(aircraft.config->windSpeed / first, 1.0, 1e-6);
}

TEST_F(LoadedAircraft, WaypointWithinTheBeercanRadiusBecomesThePreviousOne)
{
    place(aircraft, 1000.0, 26.0);
    aircraft.setNextWaypoint(VntWaypoint(latitude + 0.003, longitude, "Near", 0.0)); // 330 m ahead
    aircraft.update(0.02, &flight);
    // The waypoint counts as reached and moves to previousWaypoint, and with no other waypoint
    // set, nothing takes its place.
    EXPECT_EQ(aircraft.nextWaypoint, nullptr);
    ASSERT_NE(aircraft.previousWaypoint, nullptr);
    EXPECT_EQ(aircraft.previousWaypoint->name, "Near");
}

TEST_F(LoadedAircraft, TrackFixesCarryTheClockThePositionAndTheFlags)
{
    struct Clock : BtkNullSimContext
    {
        double simulationTimeMs() const override { return 36000500.0; }
    } clock;
    // Fixes take their time from this clock, so it has to be installed before flying; 36000500 ms
    // become 36000.5 s, which a float holds exactly. It is a local object and is uninstalled again
    // below, before it goes out of scope.
    BtkSimContext::install(&clock);
    place(aircraft, 1000.0, 26.0);
    // Slightly more than the 2 s interval gives exactly one fix. The aircraft flies at most a step
    // or so beyond it, about half a metre at 26 m/s, which the position tolerance of 1e-5 degrees,
    // some 1.1 m, allows.
    ASSERT_TRUE(fly(aircraft, 2.02));
    ASSERT_EQ(aircraft.trackFixes.size(), 1u);
    const VntTrackFix& inFlight = aircraft.trackFixes[0];
    EXPECT_EQ(inFlight.time, 36000.5f);
    EXPECT_NEAR(inFlight.lat, aircraft.latitude, 1e-5);
    EXPECT_NEAR(inFlight.alt, aircraft.altitude, 1.0);
    EXPECT_EQ(inFlight.flags, 0);

    place(aircraft, aircraft.landingGear.gearHeight, 0.0, 0.0); // on its wheels
    aircraft.towHook->engaged = true;
    ASSERT_TRUE(fly(aircraft, 2.02));
    BtkSimContext::install(nullptr);
    ASSERT_EQ(aircraft.trackFixes.size(), 2u);
    // The flags are bits that combine: standing on the wheels with the hook engaged sets both.
    EXPECT_EQ(aircraft.trackFixes[1].flags, VntTrackFix::ON_GROUND | VntTrackFix::ON_AEROTOW);
}

TEST_F(LoadedAircraft, LabelTitleIsTheTypeWithTheCompetitionIdInBrackets)
{
    struct Case
    {
        const char* competitionId;
        const char* title;
    };
    // updateLabel() builds the title from the aircraft type, whereas the label's own updateText()
    // takes the pilot's name. An aircraft without a competition id gets no empty brackets.
    for (const Case& c : {Case{"VT", "VT Trainer (VT)"}, Case{"", "VT Trainer"}}) {
        aircraft.competitionId = c.competitionId;
        aircraft.updateLabel();
        ASSERT_NE(aircraft.label, nullptr);
        EXPECT_EQ(aircraft.label->text, c.title);
    }
}

TEST_F(LoadedAircraft, SpeedToFlyFollowsMacCreadyAndTheAirmass)
{
    // w = a v^2 + b v + c (v km/h, w m/s): minimum sink -0.575 m/s at 90 km/h.
    VntAircraftConfig& polar = *aircraft.config;
    // A polar with round numbers replaces the loaded one so that the results can be worked out by
    // hand; minSink must match the three coefficients.
    polar.scaledA = -0.00025;
    polar.scaledB = 0.045;
    polar.scaledC = -2.6;
    polar.minSink = -0.575;
    struct Case
    {
        float macCready;      // m/s
        double netto;         // m/s, up positive
        double speedToFly;    // km/h
        double speedForNetto; // km/h
    };
    // The speeds follow from v = sqrt((c - macCready + netto) / a). For 1.0 and 0.5 that is
    // sqrt(3.1 / 0.00025) = 111.355. For a netto of 2.0 it would give 80 km/h, slower than the 90
    // of minimum sink, so 90 is the answer.
    const Case cases[] = {
        {0.0f, 0.0, 101.980, 101.980},
        {1.0f, 0.5, 120.000, 111.355},  // rising air: slower
        {1.0f, -1.0, 120.000, 135.647}, // sinking air: faster
        {1.0f, 2.0, 120.000, 90.000},   // too strong to fly through: minimum sink
    };
    for (const Case& c : cases) {
        aircraft.controls->macCready = c.macCready;
        aircraft.airmassVerticalSpeed = c.netto;
        EXPECT_NEAR(aircraft.getSpeedToFly(), c.speedToFly, 0.001) << c.macCready;
        EXPECT_NEAR(aircraft.getSpeedToFlyNetto(), c.speedForNetto, 0.001) << c.netto;
    }
}

TEST_F(LoadedAircraft, CanopyOpenedOnTheGroundClosesOnceMovingFasterThan5MetresASecond)
{
    aircraft.toggleCanopy();
    EXPECT_TRUE(aircraft.controls->canopyOpen);
    // The aircraft is high in the air here and the canopy still stays open at 4.9 m/s, so speed
    // alone decides, not contact with the ground.
    place(aircraft, 1000.0, 4.9);
    aircraft.update(0.02, &flight);
    EXPECT_TRUE(aircraft.controls->canopyOpen);
    place(aircraft, 1000.0, 26.0);
    aircraft.update(0.02, &flight);
    EXPECT_FALSE(aircraft.controls->canopyOpen);

    // The starting position is read instead of assumed, so the test holds whichever way the gear
    // is set after loading.
    const bool down = aircraft.controls->gearDown;
    aircraft.toggleGear();
    EXPECT_NE(aircraft.controls->gearDown, down);
    aircraft.toggleGear();
    EXPECT_EQ(aircraft.controls->gearDown, down);
}

TEST_F(AircraftTest, Aircraft_DamageAndImpactTellThePilotAndTheSound)
{
    // The definition has to be changed before loading, as the sound object comes from this line;
    // hence the plain fixture and not the one that loads in SetUp().
    editDefinition("", "sound_file = sound.dat");
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    ASSERT_NE(aircraft.sound, nullptr);
    aircraft.structuralDamage("Nose wheel", "NoseWheel");
    EXPECT_TRUE(aircraft.sound->creak);
    EXPECT_TRUE(aircraft.active);
    // A throttle above zero beforehand proves that impact() closes it. Damage alone leaves the
    // aircraft active; the impact also deactivates it.
    aircraft.controls->throttle = 0.7;
    aircraft.impact();
    EXPECT_TRUE(aircraft.sound->crash);
    EXPECT_FALSE(aircraft.active);
    EXPECT_EQ(aircraft.controls->throttle, 0.0);
    // No update has run since, so both messages are still queued, in the order of the events.
    ASSERT_EQ(aircraft.messages.size(), 2u);
    EXPECT_EQ(aircraft.messages[0], "Structural damage: Nose wheel");
    EXPECT_EQ(aircraft.messages[1], "Aircraft destroyed!");
}
