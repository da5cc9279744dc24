// The soaring pilot's rules, one sub-step at a time on the demo glider held in place.
#include "AircraftFixture.h"

#include "aircraft/VntSoaringPilot.h"
#include "base/BtkGeodesy.h"
#include "base/BtkRandom.h"
#include "flight/VntAircraftConfig.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntThermal.h"
#include "weather/WeatherTestSupport.h"

#include <functional>

namespace {

constexpr double kmh = 0.2777778; // m/s
constexpr double metresPerDegree = 111120.0;

// Ground that rises to just below the glider where the predicate holds for the offset
// (north, east in m) from the glider's start.
class WedgeTerrain : public VntTerrainSurface
{
public:
    WedgeTerrain(double latitudeDeg, double longitudeDeg, std::function<bool(double, double)> highAt)
        : lat0(latitudeDeg), lon0(longitudeDeg), high(std::move(highAt))
    {
    }
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        const double north = (latitude - lat0) * metresPerDegree;
        const double east = (longitude - lon0) * metresPerDegree * std::cos(lat0 * M_PI / 180.0);
        query.elevation = high(north, east) ? 990.0 : 0.0;
        query.level = 0;
        return true;
    }
    void calcNormal(VntSurfaceQuery&) override {}
    double lat0, lon0;
    std::function<bool(double, double)> high;
};

class SoaringPilotTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        place(glider, 1000.0, 95.0 * kmh);
        glider.setIndicatedAirspeed(95.0 * kmh);
        folder.write("pilot.dat", "aroll_Kp = 12\n");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(pilot.initialize(folder.file("pilot.dat")));
        testing::internal::GetCapturedStderr();
        pilot.initial = false;
        pilot.searchRequest = false;
    }
    // A waypoint metres north and east of the glider.
    void addWaypoint(double north, double east, const std::string& name, double elevation = 0.0)
    {
        pilot.addWaypoint(latitude + north / metresPerDegree,
                          longitude + east / (metresPerDegree * std::cos(latitude * M_PI / 180.0)), name, elevation);
    }
    BtkRefPtr<VntThermal> thermalAt(double north, double east, float strength = 2.0f)
    {
        BtkRefPtr<VntThermal> t =
            new VntThermal(nullptr, latitude + north / metresPerDegree,
                           longitude + east / (metresPerDegree * std::cos(latitude * M_PI / 180.0)), 0.0, 2500.0f,
                           300.0f, strength, 0.0f, 10000.0f, -1.0f);
        t->cloudBase = 2500.0;
        return t;
    }
    // Weather over flat ground around the glider with no thermal of its own, or null.
    BtkRefPtr<VntAtmosphere> emptyAtmosphere()
    {
        BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(&plain);
        VntSituation situation;
        situation.max_num_thermals = 0;
        testing::internal::CaptureStderr();
        const bool ok = atmosphere->initialize(situation, &plain);
        testing::internal::GetCapturedStderr();
        return ok ? atmosphere : nullptr;
    }
    // One sub-step with standard error kept.
    void step()
    {
        testing::internal::CaptureStderr();
        pilot.update(0.02, &glider, &flight);
        errors = testing::internal::GetCapturedStderr();
    }
    VntAircraft glider{"vt-trainer"};
    VntSoaringPilot pilot;
    std::string errors;
    PlaneTerrain plain{45.9, 7.9, 46.1, 8.1};
};

} // namespace

TEST_F(SoaringPilotTest, InitializeSetsTheCruiseDefaults)
{
    EXPECT_TRUE(pilot.rudderCoordination && pilot.speedByPitch && pilot.pitchHold && pilot.rollHold);
    EXPECT_FALSE(pilot.circling);
    EXPECT_NEAR(pilot.targetSpeed, 110.0 * kmh, 1e-4);
    EXPECT_EQ(pilot.startAltitudeLimit, 9999.0);
    EXPECT_EQ(pilot.waypointDistance, 10000.0);
}

TEST_F(SoaringPilotTest, SetSkillDrawsWithinAHundredthOfTheSourceAndRepeatsForASeed)
{
    Btk::srand(42);
    const int r = Btk::rand() & 0x7fff;
    Btk::srand(42);
    pilot.setSkill(1.0);
    EXPECT_NEAR(pilot.skill, 1.0 + r / 32767.0 * 0.1 - 0.05, 1e-6);
    for (int i = 0; i < 100; ++i) {
        pilot.setSkill(0.8);
        ASSERT_GE(pilot.skill, 0.75 - 1e-6);
        ASSERT_LE(pilot.skill, 0.85 + 1e-6);
    }
}

TEST_F(SoaringPilotTest, StayOrLeaveByTheClimbAgainstTheGrowingThreshold)
{
    struct Case
    {
        double modeTime, climbAverage, vario; // s, m/s, m/s
        bool stays;
    };
    // At 1000 m with MacCready 2 the threshold after 10 s is min(1.6, 10 * 1.6 / 30) = 0.533.
    // The aircraft's own average still holds the glide's sink: the rule does not read it.
    const Case cases[] = {{10.0, 1.0, 0.0, true}, {10.0, 0.5, 0.0, false}, {10.0, 0.5, 0.5, true},
                          {60.0, 1.0, 0.0, false}};
    for (const Case& c : cases) {
        pilot.currentThermal = thermalAt(0.0, 0.0);
        addWaypoint(20000.0, 0.0, "Far");
        pilot.thermalling = pilot.circling = true;
        pilot.cruising = false;
        pilot.macCreadySetting = 2.0;
        pilot.modeTime = c.modeTime;
        pilot.climbAverage.value = c.climbAverage;
        glider.varioAverage = -1.1;
        glider.vario = c.vario;
        step();
        EXPECT_EQ(pilot.thermalling, c.stays) << c.modeTime << " " << c.climbAverage << " " << c.vario;
        pilot.route.clear();
    }
}

// Short of the height the glide on needs over high ground ahead, a climb too weak for the
// rule but still going is kept; one that has stopped is left all the same.
TEST_F(SoaringPilotTest, AWeakClimbIsKeptWhileTheWayOnNeedsTheHeight)
{
    struct Case
    {
        bool ridge;          // ground above the glider 3 km out on the way on
        double climbAverage; // m/s; MacCready 2 makes it weak after a minute
        bool stays;
    };
    const Case cases[] = {{true, 0.5, true}, {false, 0.5, false}, {true, 0.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ridge << " " << c.climbAverage);
        WedgeTerrain ridge(latitude, longitude, [](double n, double) { return n > 3000.0 && n < 3500.0; });
        flight.terrain = c.ridge ? static_cast<VntTerrainSurface*>(&ridge) : &ground;
        place(glider, 1000.0, 95.0 * kmh);
        glider.config->setWind(0.0, 0.0, &glider); // the polar of calm air, as the flight's first step fits it
        pilot.currentThermal = thermalAt(0.0, 0.0);
        pilot.route.clear();
        addWaypoint(20000.0, 0.0, "Far");
        pilot.thermalling = pilot.circling = true;
        pilot.cruising = false;
        pilot.macCreadySetting = 2.0;
        pilot.terrainCheckTimer = 0.0;
        pilot.modeTime = 0.0; // the height needed is taken as the circling begins
        glider.vario = pilot.climbAverage.value = c.climbAverage;
        step();
        ASSERT_TRUE(pilot.thermalling);
        pilot.modeTime = 60.0;
        pilot.climbAverage.value = c.climbAverage;
        glider.vario = 0.0;
        step();
        EXPECT_EQ(pilot.thermalling, c.stays);
    }
    flight.terrain = &ground;
}

TEST_F(SoaringPilotTest, LeavingAfterAGoodClimbRaisesTheMacCready)
{
    pilot.currentThermal = thermalAt(0.0, 0.0);
    pilot.currentThermal->cloudBase = 1200.0; // 1000 m lies within 300 m of the base: leave
    addWaypoint(20000.0, 0.0, "Far");
    pilot.thermalling = pilot.circling = true;
    pilot.macCreadySetting = 1.0;
    pilot.modeTime = 100.0;
    pilot.entryAltitude = glider.altitude - 300.0;
    glider.varioAverage = glider.vario = 3.0;
    step();
    EXPECT_FALSE(pilot.thermalling);
    EXPECT_TRUE(pilot.cruising);
    EXPECT_NEAR(pilot.macCreadySetting, 2.0, 1e-9);
    EXPECT_NEAR(glider.controls->macCready, 2.0, 1e-6);
}

TEST_F(SoaringPilotTest, FinalGlideSwitchesOnAboveAndOffBelowItsArrivalMargins)
{
    ASSERT_TRUE(fly(glider, 0.02)); // the first step fits the speed polar
    glider.controls->macCready = float(pilot.macCreadySetting);
    const double glideRatio = (glider.getSpeedToFly() / 3.6) / glider.getSinkAtSpeedToFly();
    ASSERT_LT(glideRatio, -20.0);
    struct Case
    {
        double aotp; // m
        bool finalGlide;
        const char* logged;
    };
    const Case cases[] = {{160.0, true, ": Finalglide activated, aotp = 160"},
                          {100.0, true, ""},
                          {4.0, false, ": Finalglide disabled (too low), aotp = 4"}};
    addWaypoint(3000.0, 0.0, "Goal");
    pilot.currentThermal = thermalAt(-6000.0, 0.0);
    pilot.cruising = pilot.lastLeg = pilot.taskStarted = pilot.startPermitted = true;
    for (const Case& c : cases) {
        double distance = 0.0, bearing = 0.0;
        pilot.route.front().bearingFrom(glider.latitude, glider.longitude, distance, bearing);
        pilot.route.front().elevation = glider.altitude + distance / glideRatio - c.aotp;
        glider.controls->macCready = float(pilot.macCreadySetting);
        step();
        EXPECT_EQ(pilot.finalGlide, c.finalGlide) << c.aotp;
        EXPECT_NE(errors.find(c.logged), std::string::npos) << errors;
    }
}

// Gliding to a thermal the pilot aims 3 deg to the side away from its turning sense, so
// that the turn it starts at the core curves round the core rather than away from it.
// A final glide with height to spare speeds up by a step of MacCready, but not past the
// fastest a pilot glides at (200 km/h).
TEST_F(SoaringPilotTest, AFinalGlideWithHeightToSpareSpeedsUpNoFasterThanAPilotGlides)
{
    ASSERT_TRUE(fly(glider, 0.02)); // the first step fits the speed polar
    struct Case
    {
        double macCready; // m/s
        bool faster;
    };
    const Case cases[] = {{2.0, true}, {12.0, false}};
    addWaypoint(3000.0, 0.0, "Goal");
    pilot.currentThermal = thermalAt(-6000.0, 0.0);
    pilot.cruising = pilot.lastLeg = pilot.taskStarted = pilot.startPermitted = true;
    for (const Case& c : cases) {
        glider.controls->macCready = float(c.macCready);
        ASSERT_EQ(glider.getSpeedToFly() < 200.0, c.faster) << glider.getSpeedToFly() << " km/h";
        const double glideRatio = (glider.getSpeedToFly() / 3.6) / glider.getSinkAtSpeedToFly();
        double distance = 0.0, bearing = 0.0;
        pilot.route.front().bearingFrom(glider.latitude, glider.longitude, distance, bearing);
        pilot.route.front().elevation = glider.altitude + distance / glideRatio - 600.0; // 600 m to spare
        pilot.macCreadySetting = c.macCready;
        pilot.finalGlide = pilot.finalGlidePlanned = true;
        pilot.finalGlideCourse = bearing;
        step();
        EXPECT_DOUBLE_EQ(pilot.macCreadySetting, c.faster ? c.macCready + 0.5 : c.macCready) << c.macCready;
        EXPECT_TRUE(pilot.finalGlide);
    }
}

TEST_F(SoaringPilotTest, CruiseAimsBesideTheCoreAgainstTheTurningSense)
{
    struct Case
    {
        double north, east; // m to the core
        int turnDirection;
        double aimed; // deg, the bearing to the core plus the lead
    };
    const Case cases[] = {{2000.0, 0.0, 1, -3.0}, {2000.0, 0.0, -1, 3.0}, {0.0, 2000.0, 1, 87.0}, {0.0, -2000.0, -1, -87.0}};
    addWaypoint(20000.0, 0.0, "Far");
    for (const Case& c : cases) {
        pilot.currentThermal = thermalAt(c.north, c.east);
        pilot.turnDirection = c.turnDirection;
        pilot.cruising = true;
        glider.vario = 0.0;
        step();
        EXPECT_NEAR(VntAutoPilot::wrap180(pilot.targetHeading), c.aimed, 0.05) << c.north << " " << c.east;
    }
}

TEST_F(SoaringPilotTest, WeakThermalReachedIsExcludedFromLaterSearches)
{
    pilot.currentThermal = thermalAt(25.0, 0.0);
    addWaypoint(20000.0, 0.0, "Far");
    pilot.cruising = true;
    pilot.macCreadySetting = 2.0;
    glider.vario = 0.5; // below half the MacCready
    step();
    EXPECT_TRUE(pilot.currentThermal->searchExcluded);
    EXPECT_TRUE(pilot.searchRequest);
    EXPECT_FALSE(pilot.thermalling);
}

TEST_F(SoaringPilotTest, StrongThermalReachedStartsCircling)
{
    pilot.currentThermal = thermalAt(25.0, 0.0);
    addWaypoint(20000.0, 0.0, "Far");
    pilot.cruising = true;
    pilot.macCreadySetting = 1.0;
    glider.vario = 1.5;
    step();
    EXPECT_TRUE(pilot.thermalling && pilot.circling);
    EXPECT_FALSE(pilot.cruising || pilot.currentThermal->searchExcluded);
    EXPECT_EQ(pilot.entryAltitude, glider.altitude);
}

// Circling, the centre moves with the core along its lean as the glider climbs: at 60 degrees
// north a core leaning east moves as many metres east as it leans, not twice as many.
TEST_F(SoaringPilotTest, CircleCentreFollowsTheCoresLeanInMetresAtHighLatitude)
{
    latitude = 60.0, longitude = 10.0;
    place(glider, 1000.0, 95.0 * kmh);
    PlaneTerrain high{59.9, 9.8, 60.1, 10.2};
    BtkRefPtr<VntAtmosphere> air = new VntAtmosphere(&high);
    VntSituation situation;
    situation.max_num_thermals = 0;
    situation.windLayers.push_back({0.0, 270.0, 8.0}); // m/s from the west: the core leans east
    testing::internal::CaptureStderr();
    ASSERT_TRUE(air->initialize(situation, &high));
    testing::internal::GetCapturedStderr();
    pilot.currentThermal = new VntThermal(air.get(), latitude, longitude, 0.0, 2500.0f, 300.0f, 3.0f, 0.0f,
                                          10000.0f, -1.0f);
    pilot.currentThermal->cloudBase = 2500.0;
    addWaypoint(20000.0, 0.0, "Far");
    pilot.thermalling = pilot.circling = true;
    glider.vario = 2.0;
    step();
    ASSERT_TRUE(pilot.circleCentreSet);
    const BtkVec3d low = pilot.currentThermal->getCorePosition(glider.altitude);
    const BtkVec3d high50 = pilot.currentThermal->getCorePosition(glider.altitude + 50.0);
    // m over the ground from the core at the height flown to the core 50 m above it
    const double east = std::copysign(surfaceDistance(low.x, low.y, low.x, high50.y), high50.y - low.y);
    const double north = std::copysign(surfaceDistance(low.x, low.y, high50.x, low.y), high50.x - low.x);
    ASSERT_GT(east, 1.0) << "the core leans east";
    EXPECT_NEAR(pilot.circleGroundVelocity.y, east / 50.0 * glider.vario, 0.02 * std::fabs(east / 50.0 * glider.vario));
    EXPECT_NEAR(pilot.circleGroundVelocity.x, north / 50.0 * glider.vario, 0.02 * std::fabs(east / 50.0 * glider.vario));
}

TEST_F(SoaringPilotTest, LiftOnTheWayIsCircledAfter25SecondsAboveHalfTheMacCready)
{
    struct Case
    {
        double vario;    // m/s
        double modeTime; // s before the sub-step
        bool circles;
    };
    // m = 1: lift above 0.5 m/s met 300 m short of the core counts once cruising has lasted 25 s.
    const Case cases[] = {{0.6, 25.1, true}, {0.5, 25.1, false}, {2.0, 24.9, false}, {1.4, 30.0, true}};
    for (const Case& c : cases) {
        pilot.currentThermal = thermalAt(300.0, 0.0);
        pilot.route.clear();
        addWaypoint(20000.0, 0.0, "Far");
        pilot.cruising = true;
        pilot.thermalling = pilot.circling = false;
        pilot.macCreadySetting = 1.0;
        pilot.modeTime = c.modeTime;
        glider.vario = c.vario;
        step();
        EXPECT_EQ(pilot.thermalling, c.circles) << c.vario << " after " << c.modeTime;
        EXPECT_EQ(pilot.circling, c.circles) << c.vario << " after " << c.modeTime;
        EXPECT_FALSE(pilot.currentThermal->searchExcluded) << c.vario;
    }
}

// Lift met on the way to the thermal flown to: the circle is centred on the core of the
// thermal whose lift it is, and turns towards the side that core lies on whatever sense
// the thermal has; in lift of no thermal it is flown where it is, round no centre.
TEST_F(SoaringPilotTest, LiftMetOnTheWayIsCircledRoundItsOwnCoreTurningTowardsIt)
{
    struct Case
    {
        double metEast; // m east of the glider to the core of the thermal met; 0: none
        int turn;       // +1 right, -1 left
    };
    const Case cases[] = {{150.0, 1}, {-150.0, -1}, {0.0, 0}};
    TestSimContext clock;
    clock.clockMs = 3600e3; // an hour into thermals born at 0 s: at full strength
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metEast);
        BtkRefPtr<VntAtmosphere> atmosphere = emptyAtmosphere();
        ASSERT_TRUE(atmosphere);
        flight.atmosphere = atmosphere.get();
        VntThermal* aimed = atmosphere->addThermal(latitude + 3000.0 / metresPerDegree, longitude, 0.0, 2500.0,
                                                   300.0, 2.0, 0.0, 10000.0, 0.0);
        VntThermal* met = nullptr;
        if (c.metEast != 0.0) {
            const double east = c.metEast / (metresPerDegree * std::cos(latitude * M_PI / 180.0)); // deg
            met = atmosphere->addThermal(latitude, longitude + east, 0.0, 2500.0, 300.0, 2.0, 0.0, 10000.0, 0.0);
            met->turningSense = -c.turn; // its own sense would turn away from the core
        }
        place(glider, 1000.0, 95.0 * kmh);
        pilot.route.clear();
        addWaypoint(20000.0, 0.0, "Far");
        pilot.currentThermal = aimed;
        pilot.cruising = true;
        pilot.thermalling = pilot.circling = false;
        pilot.turnDirection = 0;
        pilot.modeTime = 30.0;
        glider.vario = 2.0; // as the lift met lifts it
        step();
        ASSERT_TRUE(pilot.circling);
        if (met) {
            EXPECT_EQ(pilot.currentThermal.get(), met);
            EXPECT_EQ(pilot.turnDirection, c.turn);
            ASSERT_TRUE(pilot.circleCentreSet);
            const BtkVec3d core = met->getCorePosition(glider.altitude);
            EXPECT_NEAR(pilot.circleCentreLatitude, core.x, 1e-7);
            EXPECT_NEAR(pilot.circleCentreLongitude, core.y, 1e-7);
        } else {
            EXPECT_FALSE(pilot.circleCentreSet);
        }
        pilot.currentThermal = nullptr;
        flight.atmosphere = nullptr;
    }
}

// Low, the pilot lands out once neither the thermal it glides to nor the goal is reached
// with height to spare and no climb holds it; higher, on a final glide that gets there, in
// a climb or in lift it has only just met, it flies on.
TEST_F(SoaringPilotTest, LandsOutWhenNeitherLiftNorTheGoalIsInReach)
{
    struct Case
    {
        const char* name;
        double height;       // m
        double thermalNorth; // m to the thermal glided to; 0: circling in it
        double climb;        // m/s, the climb's average there
        double circled;      // s
        bool wall;           // ground above the glider 400 to 600 m north
        bool goal;           // 2 km north on the last leg
        bool landsOut;
    };
    const Case cases[] = {
        {"high, thermal far", 1000.0, 8000.0, 0.0, 0.0, false, false, false},
        {"low, thermal near", 300.0, 1000.0, 0.0, 0.0, false, false, false},
        {"low, thermal far", 300.0, 8000.0, 0.0, 0.0, false, false, true},
        {"low, thermal near behind a wall", 300.0, 1000.0, 0.0, 0.0, true, false, true},
        {"low, climbing", 300.0, 0.0, 0.5, 60.0, false, false, false},
        {"low, the climb too weak", 300.0, 0.0, 0.1, 60.0, false, false, true},
        {"low, lift just met", 300.0, 0.0, 0.0, 10.0, false, false, false},
        {"below the lowest circling, climbing", 110.0, 0.0, 1.0, 60.0, false, false, true},
        {"low, thermal far, the goal in reach", 300.0, 8000.0, 0.0, 0.0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WedgeTerrain wall(latitude, longitude, [](double n, double) { return n > 400.0 && n < 600.0; });
        flight.terrain = c.wall ? static_cast<VntTerrainSurface*>(&wall) : &ground;
        place(glider, c.height, 95.0 * kmh);
        glider.config->setWind(0.0, 0.0, &glider); // the polar of calm air, as the flight's first step fits it
        pilot.landingOut = false;
        pilot.route.clear();
        addWaypoint(c.goal ? 2000.0 : 20000.0, 0.0, "Goal");
        pilot.lastLeg = c.goal;
        pilot.currentThermal = thermalAt(c.thermalNorth, 0.0);
        pilot.thermalDistance = c.thermalNorth;
        pilot.cruising = c.thermalNorth > 0.0;
        pilot.thermalling = pilot.circling = !pilot.cruising;
        pilot.climbAverage.value = c.climb;
        pilot.modeTime = c.circled;
        glider.vario = c.climb;
        step();
        EXPECT_EQ(pilot.landingOut, c.landsOut);
        EXPECT_EQ(errors.find(": Landing out at ") != std::string::npos, c.landsOut) << errors;
    }
    flight.terrain = &ground;
}

TEST_F(SoaringPilotTest, OnePointTaskEndsInFollowMode)
{
    addWaypoint(300.0, 0.0, "Goal");
    pilot.startPermitted = true;
    pilot.waypointDistance = 300.0;
    pilot.currentThermal = thermalAt(5000.0, 0.0);
    step();
    EXPECT_TRUE(pilot.taskEnded);
    EXPECT_EQ(pilot.mode, 2);
    EXPECT_NE(errors.find("AI pilot = Unknown Pilot: Ending task. \n"), std::string::npos) << errors;
    EXPECT_NE(errors.find(": Switching to follow mode (no task) "), std::string::npos);
}

TEST_F(SoaringPilotTest, TooHighBeforeTheStartPutsTheAirbrakesOut)
{
    addWaypoint(400.0, 0.0, "Start");
    pilot.tooHigh = true;
    pilot.waypointDistance = 400.0;
    step();
    EXPECT_EQ(glider.controls->airbrakes, 1.0);
    EXPECT_FALSE(pilot.taskStarted);
}

TEST_F(SoaringPilotTest, StandingStillOnTheGroundDeactivates)
{
    place(glider, 0.8, 0.0, 0.0);
    pilot.speedFilter.value = 0.0;
    step();
    EXPECT_FALSE(glider.active);
    EXPECT_NE(errors.find(": On ground and not moving, deactivating. "), std::string::npos);
}

TEST_F(SoaringPilotTest, TurnsAwayFromRisingGroundTowardTheFreerSideAndSearchesThere)
{
    // A thermal 3 km out on either side of the course north; the next one is searched on
    // the side turned to.
    BtkRefPtr<VntAtmosphere> atmosphere = emptyAtmosphere();
    ASSERT_TRUE(atmosphere);
    VntThermal* sideThermal[2] = {}; // left, right
    for (int s = 0; s < 2; ++s) {
        double lat = 0.0, lon = 0.0;
        destinationPoint(latitude, longitude, s == 0 ? -20.0 : 20.0, 3000.0, lat, lon);
        sideThermal[s] = atmosphere->addThermal(lat, lon, 0.0, 2500.0, 300.0, 2.0, 0.0, 10000.0, -1.0);
    }
    flight.atmosphere = atmosphere.get();
    struct Case
    {
        std::function<bool(double, double)> high;
        double turn; // deg, right positive
        int side;    // of the thermal searched next
    };
    const Case cases[] = {{[](double n, double e) { return n > 500.0 && e < 300.0; }, 30.0, 1},
                          {[](double n, double e) { return n > 500.0 && e > -300.0; }, -30.0, 0}};
    for (const Case& c : cases) {
        WedgeTerrain terrain(latitude, longitude, c.high);
        flight.terrain = &terrain;
        pilot.currentThermal = thermalAt(8000.0, 0.0);
        pilot.backupThermal = nullptr;
        addWaypoint(20000.0, 0.0, "Far");
        pilot.cruising = true;
        pilot.terrainCheckTimer = 100.0;
        step();
        EXPECT_NEAR(pilot.targetHeading, c.turn, 0.01);
        EXPECT_EQ(pilot.terrainCheckPeriod, 1.0);
        EXPECT_EQ(pilot.currentThermal.get(), sideThermal[c.side]) << c.turn;
        EXPECT_EQ(pilot.backupThermal.get(), sideThermal[c.side]) << c.turn;
        pilot.route.clear();
        flight.terrain = &ground;
    }
    flight.atmosphere = nullptr;
}

// A search that finds nothing is made again after a minute's glide, so a thermal that
// has come up since is found; before, the pilot never searched again.
TEST_F(SoaringPilotTest, FailedSearchIsMadeAgainAfterACruiseLeg)
{
    BtkRefPtr<VntAtmosphere> atmosphere = emptyAtmosphere();
    ASSERT_TRUE(atmosphere);
    flight.atmosphere = atmosphere.get();
    addWaypoint(20000.0, 0.0, "Far");
    pilot.searchRequest = true;
    step();
    ASSERT_TRUE(pilot.cruising);
    ASSERT_FALSE(pilot.currentThermal);
    double lat = 0.0, lon = 0.0;
    destinationPoint(latitude, longitude, 0.0, 3000.0, lat, lon);
    VntThermal* later = atmosphere->addThermal(lat, lon, 0.0, 2500.0, 300.0, 2.0, 0.0, 10000.0, -1.0);
    int steps = 1;
    while (!pilot.currentThermal && steps < 100 * 50) {
        place(glider, 1000.0, 95.0 * kmh); // held where it is
        step();
        ++steps;
    }
    EXPECT_EQ(pilot.currentThermal.get(), later);
    EXPECT_NEAR(steps * 0.02, pilot.searchRetryLeg, 0.1);
    flight.atmosphere = nullptr;
}

// The terrain check runs whatever the pilot does: gliding on without a thermal it turns
// away from rising ground, and circling it leaves the circle to do so.
TEST_F(SoaringPilotTest, TerrainChecksRunWithoutAThermalAndWhileCircling)
{
    WedgeTerrain terrain(latitude, longitude, [](double n, double e) { return n > 500.0 && e < 300.0; });
    flight.terrain = &terrain;
    for (bool circlingThermal : {false, true}) {
        SCOPED_TRACE(circlingThermal);
        addWaypoint(20000.0, 0.0, "Far");
        pilot.currentThermal = circlingThermal ? thermalAt(0.0, 0.0) : nullptr;
        pilot.cruising = !circlingThermal;
        pilot.thermalling = pilot.circling = circlingThermal;
        pilot.headingByRoll = !circlingThermal;
        pilot.modeTime = 5.0; // not yet weak enough to leave
        glider.vario = glider.varioAverage = 2.0;
        pilot.targetHeading = 0.0;
        pilot.terrainCheckTimer = 100.0;
        step();
        EXPECT_NEAR(pilot.targetHeading, 30.0, 0.01); // to the freer east
        EXPECT_EQ(pilot.terrainCheckPeriod, 1.0);
        EXPECT_FALSE(pilot.circling);
        EXPECT_TRUE(pilot.cruising && pilot.headingByRoll);
        pilot.route.clear();
    }
    flight.terrain = &ground;
}

TEST_F(SoaringPilotTest, DemoAiDefinitionFliesWithASoaringPilot)
{
    dropVisualBlocks("AI_aircraft.cfg");
    VntAircraft aircraft("vt-trainer");
    testing::internal::CaptureStderr();
    const bool loaded = aircraft.initialize(nullptr, folder.path(), "AI_aircraft.cfg", &flight);
    const std::string text = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    EXPECT_NE(dynamic_cast<VntSoaringPilot*>(aircraft.pilot), nullptr);
    EXPECT_NE(text.find("Soaring pilot initialized! \n"), std::string::npos);
}
