// Launches over the demo scenery as the flight screen will run them: the demo glider on
// the demo airfield behind the demo towplane, or on the winch at the far end of the
// runway, both aircraft and the launch object stepped per 0.02 s sub-step. The glider is
// flown by a holder on the autopilot's holds (the test's pilot); the towplane by its own.
#include "AircraftFixture.h"

#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "base/BtkGeodesy.h"
#include "flight/VntAeroModel.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntEngineModel.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "weather/WeatherTestSupport.h"

#include <cstdio>
#include <memory>

namespace {

constexpr double airfieldLat = 47.08993, airfieldLon = 10.16500; // the demo airfield's centre
constexpr double step = 0.02;                                   // s
constexpr double deg = M_PI / 180.0;
constexpr double kmh = 0.2777778;

// The demo glider's pilot for a launch: the autopilot's roll, pitch and rudder holds with
// targets the test sets every sub-step: wings level and straight on the ground, then a
// height above the ground or a place behind the towplane, or a pitch.
struct LaunchHolder
{
    VntAutoPilot* pilot = nullptr;
    double pitchBias = 0.05; // rad, integrates the height error

    void holdWings(VntAircraft& glider, double heading)
    {
        VntAutoPilot& p = *pilot;
        const double height = glider.altitude - glider.terrainQuery.elevation;
        p.rollHold = p.pitchHold = true;
        const double error = VntAutoPilot::wrap180(heading - glider.heading / deg);
        if (height < 1.2 && glider.trueAirspeed < 20.0) {
            p.headingByRudder = true;
            p.rudderCoordination = false;
            p.targetHeading = heading;
            p.targetRoll = 0.0;
        } else {
            p.headingByRudder = false;
            p.rudderCoordination = true;
            p.targetRoll = std::clamp(0.03 * error, -0.5, 0.5);
        }
    }
    // Towards an altitude (m) with the vertical speed of the towplane.
    void holdAltitude(VntAircraft& glider, double altitude, double climb, double dt)
    {
        const double error = altitude - glider.altitude;
        pitchBias = std::clamp(pitchBias + 0.003 * error * dt, -0.2, 0.3);
        pilot->targetPitch = std::clamp(pitchBias + 0.02 * error + 0.05 * (climb - glider.altitudeRate), -0.3, 0.45);
    }
};

// The towplane, its pilot and the rope of one aerotow, and how the tow ended.
struct Aerotow
{
    VntAircraft towplane{"vt-tug"};
    VntTowPilot* pilot = nullptr;
    VntTowRope rope{nullptr};
    std::unique_ptr<VntAerotowLaunch> launch = std::make_unique<VntAerotowLaunch>();
    double startLat = 0.0, startLon = 0.0; // the glider's start, on the runway's line
    bool broken = false;
    double end = -1.0;     // s, when the tow ended
    double peakRope = 0.0; // N
};

class LaunchScenario : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        std::filesystem::copy(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-tug", tugFolder.path(),
                              std::filesystem::copy_options::recursive);
        std::string text = TempDir::read(tugFolder.file("aircraft.cfg"));
        for (const char* key : {"ext_visual {", "int_visual {"}) {
            const size_t start = text.find(key);
            ASSERT_NE(start, std::string::npos);
            text.erase(start, text.find("}\n", start) + 2 - start);
        }
        tugFolder.write("aircraft.cfg", text);
        editDefinition("", "autopilot_file = autopilot.dat");
        group = new GgTerrainGroup();
        group->readerThread->threadLock().lock(); // the ground the scenery opens with
        ASSERT_TRUE(group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
        surface = std::make_unique<GgTerrainSurface>(group.get());
        flight.terrain = surface.get();
        flight.terrainGroup = group.get();
        clock.clockMs = 12.0 * 3600.0 * 1000.0;
        ASSERT_TRUE(load(glider));
        holder.pilot = glider.pilot;
        ASSERT_NE(holder.pilot, nullptr);
        fieldElevation = surface->getElevation(airfieldLat, airfieldLon, 1.0f);
    }
    void TearDown() override
    {
        group->readerThread->threadLock().unlock();
        AircraftTest::TearDown();
    }
    // Standing on the ground (m north of the airfield's centre), heading north or as given.
    void stand(VntAircraft& aircraft, double north, double height, double pitch, double heading = 0.0)
    {
        double lat = 0.0, lon = 0.0;
        destinationPoint(airfieldLat, airfieldLon, 0.0, north, lat, lon);
        aircraft.reset();
        aircraft.setPosition(lat, lon, surface->getElevation(lat, lon, 1.0f) + height);
        aircraft.setAttitude(heading, pitch, 0.0);
        aircraft.setAirspeed(0.0);
        aircraft.getTerrainElevation(surface.get());
    }
    double heightOf(const VntAircraft& a) const { return a.altitude - a.terrainQuery.elevation; }
    // Metres east of the runway's line through the glider's start (the runway runs north).
    double eastOf(const VntAircraft& a, const Aerotow& tow) const
    {
        return (a.longitude - tow.startLon) * 111195.0 * std::cos(tow.startLat * deg);
    }
    // As the flight screen sets an aerotow up: the glider at the runway's south end, the
    // towplane ahead on its tail wheel with the rope 2 m slack, both hooks engaged.
    void startAerotow(Aerotow& tow)
    {
        ASSERT_TRUE(tow.towplane.initialize(nullptr, tugFolder.path(), "aircraft.cfg", &flight));
        tow.pilot = dynamic_cast<VntTowPilot*>(tow.towplane.pilot);
        ASSERT_NE(tow.pilot, nullptr);
        const VntOptions options;
        stand(glider, -350.0, 0.8, 0.0);
        stand(tow.towplane, -350.0 + options.tow_rope_length + 5.0 + 2.9 - 2.0, 1.54, 11.3 * deg);
        tow.startLat = glider.latitude;
        tow.startLon = glider.longitude;
        tow.rope.setUp(options, glider);
        ASSERT_TRUE(tow.pilot->initAerotow(&glider, surface.get(), options.tow_release_left));
        glider.towHook->engaged = tow.towplane.towHook->engaged = true;
    }
    // The test's pilot on tow: level on the ground, off at 65 km/h, then a little above
    // the towplane, keeping it straight ahead (in a crosswind that crabs the glider as the
    // towplane crabs).
    void followTowplane(const Aerotow& tow)
    {
        const double north = (tow.towplane.latitude - glider.latitude) * 111195.0;
        const double east = (tow.towplane.longitude - glider.longitude) * 111195.0 * std::cos(glider.latitude * deg);
        holder.holdWings(glider, std::atan2(east, north) / deg);
        const double wanted = std::max(glider.terrainQuery.elevation + 2.0, tow.towplane.altitude + 3.0);
        if (glider.trueAirspeed > 65.0 * kmh || heightOf(glider) > 1.5)
            holder.holdAltitude(glider, wanted, tow.towplane.altitudeRate, step);
        else
            holder.pilot->targetPitch = 0.0;
    }
    // After the glider's own update: the towplane and the rope for one sub-step (s at its
    // end), and the end of the tow as the flight screen makes it after the frame's sub-steps.
    void stepAerotow(Aerotow& tow, double t)
    {
        tow.towplane.update(step, &flight);
        if (!tow.launch)
            return;
        tow.launch->step(step, &tow.rope, &tow.towplane, &glider);
        tow.peakRope = std::max(tow.peakRope, tow.rope.totalForce);
        if (tow.rope.broken || !glider.towHook->engaged || !tow.towplane.towHook->engaged) {
            tow.broken = tow.rope.broken;
            glider.towHook->engaged = tow.towplane.towHook->engaged = false;
            tow.launch.reset();
            tow.end = t;
        }
    }
    void tick()
    {
        clock.clockMs += step * 1000.0;
        clock.physicsS += step;
    }

    TestSimContext clock;
    TempDir tugFolder;
    BtkRefPtr<GgTerrainGroup> group;
    std::unique_ptr<GgTerrainSurface> surface;
    VntAircraft glider{"vt-trainer"};
    LaunchHolder holder;
    double fieldElevation = 0.0;
};

} // namespace

TEST_F(LaunchScenario, AerotowClimbsReleasesAndTheTowplaneLandsAgain)
{
    Aerotow tow;
    testing::internal::CaptureStderr();
    ASSERT_NO_FATAL_FAILURE(startAerotow(tow));
    VntAircraft& towplane = tow.towplane;
    const VntTowRope& rope = tow.rope;

    bool released = false;
    double tautTime = -1.0, rollTime = -1.0, liftOffTime = -1.0, releaseTime = -1.0;
    double at100 = -1.0, at450 = -1.0; // s at those heights above the airfield
    double creep = 0.0, liftOffHeading = 0.0, liftOffRun = 0.0, releaseAltitude = 0.0, turnAwayBank = 0.0;
    double t = 0.0;
    for (int i = 0; i < int(1200.0 / step) && !tow.pilot->done; ++i, t += step) {
        tick();
        if (i == 50)
            tow.pilot->activate();
        if (!released) {
            followTowplane(tow);
            glider.update(step, &flight);
            if (glider.altitude - fieldElevation > 500.0) {
                glider.towHook->engaged = false; // the glider's pilot pulls the release
                released = true;
                releaseTime = t;
                releaseAltitude = glider.altitude - fieldElevation;
            }
        }
        stepAerotow(tow, t);
        if (tautTime < 0.0 && rope.stretch > 0.0)
            tautTime = t;
        if (tow.pilot->active && !tow.pilot->rolling)
            creep = std::max(creep, towplane.speed);
        if (rollTime < 0.0 && tow.pilot->rolling)
            rollTime = t;
        if (liftOffTime < 0.0 && heightOf(towplane) > 1.54 + 10.0) {
            liftOffTime = t;
            liftOffHeading = towplane.noseHeading;
            liftOffRun = surfaceDistance(tow.startLat, tow.startLon, towplane.latitude, towplane.longitude);
        }
        const double above = glider.altitude - fieldElevation;
        if (at100 < 0.0 && above > 100.0)
            at100 = t;
        if (at450 < 0.0 && above > 450.0)
            at450 = t;
        if (released && !tow.pilot->turnAwayDone)
            turnAwayBank = std::max(turnAwayBank, towplane.roll / deg);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // Creeping with the rope slack, rolling once it pulls.
    EXPECT_LT(creep, 1.0);
    EXPECT_GT(tautTime, 0.0);
    EXPECT_GE(rollTime, tautTime);
    // Off along the glider's heading within the airfield.
    EXPECT_GT(liftOffTime, rollTime);
    EXPECT_NEAR(VntAutoPilot::wrap180(liftOffHeading), 0.0, 5.0);
    EXPECT_LT(liftOffRun, 1000.0);
    // Towed without a break until the glider let go, climbing 1.5 to 4 m/s.
    EXPECT_FALSE(tow.broken);
    EXPECT_LT(tow.peakRope, 0.5 * rope.maxForce); // far from the glider's weak link
    EXPECT_TRUE(released);
    EXPECT_NEAR(tow.end, releaseTime, 0.03);
    EXPECT_NEAR(releaseAltitude, 500.0, 2.0);
    const double climb = 350.0 / (at450 - at100);
    EXPECT_GT(climb, 1.5);
    EXPECT_LT(climb, 4.0);
    // Away to the right, round the left-hand pattern, landed and stopped.
    EXPECT_GT(turnAwayBank, 60.0);
    for (const char* line : {"Towplane: Glider release \n", ", entering downwind leg \n", ", entering final leg \n",
                             ", flare \n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_TRUE(tow.pilot->done) << log.substr(0, 3000);
    EXPECT_FALSE(towplane.active);
    EXPECT_LT(heightOf(towplane), 2.0);
    EXPECT_LT(towplane.speed, 2.0);
    // Down on the runway's line, rolled out to the far end of the field.
    const double north = (towplane.latitude - tow.startLat) * 111195.0;
    EXPECT_LT(std::fabs(eastOf(towplane, tow)), 60.0);
    EXPECT_GT(north, 0.0);
    EXPECT_LT(north, 1000.0);
}

// A crosswind of 8 m/s from either side: the towplane's rudder, in its slipstream, and its
// heading hold keep it on the runway's line with its tail up, and the glider behind it
// until the glider is off the ground.
TEST_F(LaunchScenario, AerotowInACrosswindKeepsTheRunwayLine)
{
    for (double towardsEast : {8.0, -8.0}) {
        SCOPED_TRACE(testing::Message() << "wind " << towardsEast << " m/s towards the east");
        UniformWind wind({0.0, towardsEast, 0.0});
        Aerotow tow;
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(startAerotow(tow));
        // each to its own lift-off
        bool gliderOff = false, towplaneOff = false;
        double worstGlider = 0.0, worstTowplane = 0.0, t = 0.0;
        for (int i = 0; i < int(200.0 / step) && !(gliderOff && towplaneOff); ++i, t += step) {
            tick();
            if (i == 50)
                tow.pilot->activate();
            followTowplane(tow);
            glider.update(step, &flight);
            stepAerotow(tow, t);
            gliderOff = gliderOff || heightOf(glider) > 2.0;
            towplaneOff = towplaneOff || heightOf(tow.towplane) > 1.54 + 2.0;
            if (!gliderOff)
                worstGlider = std::max(worstGlider, std::fabs(eastOf(glider, tow)));
            if (!towplaneOff)
                worstTowplane = std::max(worstTowplane, std::fabs(eastOf(tow.towplane, tow)));
        }
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(tow.broken);
        EXPECT_TRUE(gliderOff && towplaneOff);
        EXPECT_LT(worstGlider, 30.0);
        EXPECT_LT(worstTowplane, 30.0);
    }
}

TEST_F(LaunchScenario, WinchLaunchClimbsReleasesAndReelsTheCableIn)
{
    // As the flight screen sets a winch launch up: the glider at the runway's south end,
    // the winch on the terrain the cable's length ahead, the winch hook engaged.
    const VntOptions options;
    stand(glider, -350.0, 0.8, 0.0);
    VntWinch winch(nullptr);
    double lat = 0.0, lon = 0.0;
    destinationPoint(glider.latitude, glider.longitude, 0.0, options.winch_cable_length, lat, lon);
    winch.setPosition(lat, lon, surface->getElevation(lat, lon, 1.0f));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(winch.initialize(options.winch_cable_length, &glider, &options));
    glider.winchHook->engaged = true;
    VntWinchLaunch launch;

    double highest = 0.0, releaseHeight = -1.0, liftOff = -1.0, t = 0.0;
    bool endFell = false;
    const BtkVec3d up = winch.position * (1.0 / winch.position.length());
    for (int i = 0; i < int(400.0 / step) && winch.active; ++i, t += step) {
        tick();
        if (i == 50)
            launch.start();
        const double height = heightOf(glider);
        holder.holdWings(glider, 0.0);
        if (glider.winchHook->engaged) {
            // Level on the ground, lifting off at 65 km/h, then rotating into the climb.
            const double rotate = glider.trueAirspeed > 65.0 * kmh ? 6.0 * deg : 0.0;
            holder.pilot->targetPitch = rotate + std::clamp((height - 5.0) / 40.0, 0.0, 1.0) * 29.0 * deg;
        } else {
            holder.holdAltitude(glider, glider.altitude, 0.0, step);
        }
        glider.update(step, &flight);
        launch.step(step, &winch, &glider);
        if (liftOff < 0.0 && height > 2.0)
            liftOff = t;
        highest = std::max(highest, glider.altitude - fieldElevation);
        if (releaseHeight < 0.0 && !glider.winchHook->engaged)
            releaseHeight = glider.altitude - fieldElevation;
        if (winch.released && (winch.cableEnd - winch.position).dot(up) < releaseHeight - 50.0)
            endFell = true;
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(winch.broken);
    EXPECT_GT(liftOff, 0.0);
    EXPECT_LT(liftOff, 20.0);
    EXPECT_GT(releaseHeight, 150.0) << log.substr(0, 3000);
    EXPECT_GE(highest, releaseHeight);
    EXPECT_NE(log.find("Winch: Towhook automatic release \n"), std::string::npos);
    EXPECT_TRUE(endFell);
    EXPECT_FALSE(winch.active);
    EXPECT_NE(log.find("Winch: Done. \n"), std::string::npos);
}

// The scenery ends 10 km south of the airfield (47.0 N). Beyond it the ground continues
// level at the elevation of its edge: the aircraft's height above it (what the HUD shows),
// its gear and its landing agree on that ground, whether the flight began in the air or
// with a take-off whose gear last touched the airfield. The self-launching variant flies
// south at the height under power to 1.5 km past the edge, then glides down, lands and
// stops.
TEST_F(LaunchScenario, BeyondTheSceneryTheGroundContinuesLevelFromItsEdge)
{
    editDefinition("engine_model = none", "engine_model = electric\nengine_file = electric_engine.dat");
    constexpr double edgeLatitude = 47.0, south = 180.0;
    struct Case
    {
        bool takeOff;
        double height; // m above the ground, across the edge
    };
    const Case cases[] = {{false, 30.0}, {true, 30.0}, {false, 600.0}, {true, 600.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.takeOff ? "after a take-off at " : "from an air start at ") << c.height);
        VntAircraft a("vt-trainer");
        ASSERT_TRUE(load(a));
        ASSERT_NE(a.engine, nullptr);
        LaunchHolder pilot;
        pilot.pilot = a.pilot;
        if (c.takeOff) {
            stand(a, 350.0, 0.8, 0.0, south * deg);
        } else {
            stand(a, -8000.0, c.height, 0.0, south * deg); // 2 km short of the edge
            a.setAirspeed(100.0 * kmh);
        }
        a.controls->throttle = 1.0;
        bool beyond = false, landing = false, active = true;
        double worstGround = 0.0, touchHeight = -1.0, lowest = 1e9;
        double edgeElevation = 0.0;
        for (int i = 0; i < int(1800.0 / step); ++i) {
            tick();
            const double height = heightOf(a);
            pilot.holdWings(a, south);
            if (!landing && a.trueAirspeed > 75.0 * kmh)
                pilot.holdAltitude(a, a.terrainQuery.elevation + c.height, 0.0, step);
            else if (!landing)
                pilot.pilot->targetPitch = 0.0;
            if (a.latitude < edgeLatitude - 1500.0 / 111195.0)
                landing = true;
            if (landing) {
                // Motor off, 95 km/h on the pitch, the airbrakes out down to 40 m; a flare.
                a.controls->throttle = 0.0;
                a.controls->airbrakes = height > 40.0 ? 1.0 : 0.0;
                pilot.pilot->targetPitch = height < 3.0 ? 0.03 : std::clamp(0.01 * (a.trueAirspeed / kmh - 95.0), -0.3, 0.1);
            }
            a.update(step, &flight);
            active = active && a.active;
            if (a.latitude < edgeLatitude) {
                if (!beyond)
                    edgeElevation = surface->getElevation(edgeLatitude + 1e-5, a.longitude, 1.0f);
                beyond = true;
                worstGround = std::max(worstGround, std::fabs(a.terrainQuery.elevation - edgeElevation));
                lowest = std::min(lowest, a.altitude - edgeElevation);
                if (touchHeight < 0.0 && a.landingGear.force.length() > 1.0)
                    touchHeight = height;
            }
            if (landing && a.speed < 0.5 && a.landingGear.force.length() > 1.0)
                break;
        }
        EXPECT_TRUE(beyond);
        EXPECT_TRUE(active) << "destroyed";
        EXPECT_LT(worstGround, 0.5);
        EXPECT_GT(lowest, 0.0); // never under the ground it flew over
        EXPECT_GE(touchHeight, 0.0);
        EXPECT_LT(touchHeight, 1.5);
        EXPECT_LT(a.speed, 0.5);
        EXPECT_NEAR(heightOf(a), a.landingGear.gearHeight, 0.3);
        EXPECT_LT(a.latitude, edgeLatitude);
    }
}
