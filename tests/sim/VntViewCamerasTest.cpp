// The view cameras without a display: clamps and zoom, the flyby placement, the spot
// camera's ground clearance, automatic panning, the free-flight, chase and overview
// cameras' motion, and the flight screen's small operations with a fake HUD and client.
#include "FlightModuleFakes.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "base/BtkGeodesy.h"
#include "base/BtkRandom.h"
#include "base/VntTerrainSurface.h"
#include "flight/VntAircraftConfig.h"
#include "terrain/GgRayIntersectVisitor.h"
#include "navdata/VntOptions.h"
#include "net/protocol/VntNetFlight.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double lat0 = 46.0, lon0 = 14.0; // degrees
constexpr double ground = 500.0;           // m

// Reports the same height at every point, so expected eye heights can be worked out by hand. It
// leaves the normal in the query as the caller set it.
struct FlatGround : VntTerrainSurface
{
    bool querySurface(double, double, VntSurfaceQuery& query) override
    {
        query.elevation = elevation;
        return true;
    }
    void calcNormal(VntSurfaceQuery&) override {}
    double elevation = ground;
};

// Records chat lines in place of a window. The two vectors grow together, so the same index in
// both belongs to one line, and only the presence of a colour is kept, not its value.
struct FakeChat : VntNullWidgetOf<VntChatWindowBase>
{
    void addMessage(const std::string& sender, const std::string& text, const float* rgba) override
    {
        lines.push_back(sender + " " + text);
        coloured.push_back(rgba != nullptr);
    }
    std::vector<std::string> lines;
    std::vector<bool> coloured;
};

// Builds a fresh flight screen with one aircraft for each test. The options, time scale, server
// flags and random generator are process-wide, so they are set around each test instead of living
// in the fixture.
class Views : public testing::Test
{
protected:
    void SetUp() override
    {
        // A test that changes the options or the time scale would otherwise carry its settings
        // into the next one.
        theOptions = VntOptions();
        timeScale = 1.0;
        serverFlags = 0xFF;
        flight = std::make_unique<VntFlightModule>(nullptr, &services);
        flight->terrainSurface = std::make_unique<FlatGround>();
        aircraft = new VntAircraft("vt-trainer");
        aircraft->setPosition(lat0, lon0, 1000.0);
        flight->aircraftList.push_back(aircraft); // the flight screen deletes it
        flight->playerAircraft = aircraft;
        flight->viewAircraft = aircraft;
    }
    void TearDown() override
    {
        // Destroys the flight screen, and with it the aircraft, while the services it was given
        // still exist. The aircraft pointer dangles afterwards.
        flight.reset();
        theOptions = VntOptions();
        timeScale = 1.0;
        // Some tests reseed the generator, so a fixed seed is put back to keep later tests
        // repeatable.
        Btk::srand(1);
    }
    // Flying north at speed (m/s), turning at yawRate (rad/s).
    void fly(double speed, double yawRate)
    {
        // The speed is stored apart from the velocity vector, so both must be set to agree.
        // Nothing is integrated here: the aircraft stays where it is until a test moves it.
        aircraft->localVelocity = BtkVec3d(speed, 0, 0);
        aircraft->speed = speed;
        aircraft->bodyRates = BtkVec3d(0, 0, yawRate);
    }
    // Bearing (degrees, 0 .. 360) and ground distance (m) from the aircraft to the point.
    void fromAircraft(double lat, double lon, double& bearing, double& distance) const
    {
        double reversed = 0;
        // The library works in radians and its bearing runs the other way round. Subtracting from
        // 720 keeps the dividend positive: a result of 90 degrees gives 630, which folds to 270.
        greatCircleDistBearing(aircraft->latitude * degToRad, aircraft->longitude * degToRad, lat * degToRad,
                               lon * degToRad, reversed, distance);
        bearing = std::fmod(720.0 - reversed / degToRad, 360.0);
    }

    // Declared before the flight screen, which holds its address, so that it is also destroyed
    // after it.
    FakeServices services;
    std::unique_ptr<VntFlightModule> flight;
    VntAircraft* aircraft = nullptr;
};

TEST(ViewCamera, DestinationPointOneNauticalMileEastOnTheEquator)
{
    // Both outputs start at 9 so that a result that was never written cannot pass as zero. One
    // nautical mile is one arc minute, hence 1/60 degree of longitude on the equator.
    double lat = 9, lon = 9;
    const double returned = destinationPoint(0, 0, 90, 1852, lat, lon);
    EXPECT_EQ(returned, lat);
    EXPECT_NEAR(lat, 0.0, 1e-12);
    EXPECT_NEAR(lon, 1.0 / 60.0, 1e-7);
}

TEST(ViewCamera, InsidePanStopsAtItsLimitWhileTheSpotCameraWraps)
{
    theOptions = VntOptions();
    theOptions.cam_max_pan_left = 120;
    VntViewCamera inside(VntViewCamera::Inside), spot(VntViewCamera::Spot);
    // Twenty steps of 10 degrees would reach -200, so the result can only be -120 if the option
    // limits it. Left is the negative direction.
    for (int i = 0; i < 20; ++i)
        inside.panLeft(10);
    EXPECT_DOUBLE_EQ(inside.heading, -120.0);
    spot.setHeading(-175);
    // -175 - 10 = -185, which wraps to 175. The step to the right crosses the same seam back.
    spot.panLeft(10);
    EXPECT_DOUBLE_EQ(spot.heading, 175.0);
    spot.panRight(10);
    EXPECT_DOUBLE_EQ(spot.heading, -175.0);
    spot.setPitch(100);
    EXPECT_DOUBLE_EQ(spot.pitch, 90.0);
    theOptions = VntOptions();
}

TEST(ViewCamera, InsideZoomTakesOneTenDegreeStepPerPressDownToTen)
{
    VntViewCamera inside(VntViewCamera::Inside);
    // The fifth press finds the field of view already at 10 degrees and must leave it there.
    const double expected[] = {40, 30, 20, 10, 10};
    for (double fov : expected) {
        inside.zoomIn(1);
        inside.zoomIn(1); // held: the latch keeps it to one step
        EXPECT_DOUBLE_EQ(inside.fieldOfView, fov);
        // Clearing the latch by hand plays the part of letting the key go. Without it the next
        // press would be ignored.
        inside.zoomLatch = false;
    }
    // Ten steps out from 10 degrees would reach 110, so 80 is the upper limit taking hold.
    for (int i = 0; i < 10; ++i) {
        inside.zoomOut(1);
        inside.zoomLatch = false;
    }
    EXPECT_DOUBLE_EQ(inside.fieldOfView, 80.0);
    EXPECT_DOUBLE_EQ(inside.distance, 0.0);
    VntViewCamera spot(VntViewCamera::Spot);
    // The spot camera zooms by moving closer, not by narrowing its view. The new distance must
    // also reach the matrix, or the picture would not follow.
    spot.zoomIn(3);
    EXPECT_DOUBLE_EQ(spot.distance, 7.0);
    EXPECT_DOUBLE_EQ(spot.distanceMatrix.at(0, 3), 7.0);
}

TEST_F(Views, FlybyJumpsAheadPastTheSwitchDistanceAndLooksBackInTheSameFrame)
{
    theOptions.flyby_switch_distance = 500;
    // 0.1 rad/s is about 5.7 degrees per second, well into the range where the camera is placed
    // without a sideways angle, so the expected course below is exactly north.
    fly(30, 0.1); // turning: straight ahead
    flight->setFlybyView();
    // From here on this name hides the fixture's helper of the same name, so the aircraft's motion
    // has to be set before this line.
    VntViewCamera& fly = flight->flybyCamera;
    ASSERT_EQ(flight->currentCamera, &fly);
    struct Case
    {
        double metres; // north of the camera, same height
        bool moves;
    };
    for (Case c : {Case{500, false}, Case{501, true}}) {
        SCOPED_TRACE(c.metres);
        // The camera is put back at the start point for each case, because a case that moves it
        // would spoil the distance of the next.
        fly.latitude = lat0;
        fly.longitude = lon0;
        fly.altitude = 1000;
        double lat = 0, lon = 0;
        destinationPoint(lat0, lon0, 0, c.metres, lat, lon);
        aircraft->setPosition(lat, lon, 1000);
        // One update has to do both the jump and the aiming. If the angles were worked out before
        // the jump, the camera would face north, away from the aircraft, for a frame.
        flight->updateCameraOrientation(0.02);
        // The camera starts south of the aircraft, so being north of it afterwards proves that it
        // jumped.
        EXPECT_EQ(fly.latitude > lat, c.moves);
        double course = 0, groundDistance = 0;
        fromAircraft(fly.latitude, fly.longitude, course, groundDistance);
        const double rise = aircraft->altitude - fly.altitude;
        const double d = std::hypot(groundDistance, rise);
        EXPECT_NEAR(fly.distance, d, 0.5);
        // The rise is divided by the slant distance, not by the ground distance, and the expected
        // value has to use the same ratio.
        EXPECT_NEAR(fly.pitch, std::atan2(rise, d) / degToRad, 0.01);
        // Still behind: it looks north at the aircraft; moved ahead: back south at it.
        EXPECT_NEAR(std::fabs(fly.heading), c.moves ? 180.0 : 0.0, 0.01);
        if (c.moves) {
            EXPECT_NEAR(course, 0.0, 0.01);
            EXPECT_NEAR(groundDistance, theOptions.flyby_drop_distance, 0.5);
            // The height varies with the random draw, so only a band can be checked here.
            EXPECT_NEAR(rise, 0.0, 20.0);
        }
    }
}

TEST_F(Views, FlybyStandsAsideInStraightFlightOnBothSides)
{
    fly(30, 0.0);
    bool left = false, right = false;
    // Side and angle come from the random generator. Forty different seeds give both sides a
    // chance to appear, and the seeds are fixed so the outcome repeats.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Btk::srand(seed);
        flight->setFlybyView();
        double bearing = 0, distance = 0;
        fromAircraft(flight->flybyCamera.latitude, flight->flybyCamera.longitude, bearing, distance);
        // Folds the bearing to a signed angle around north: 350 becomes -10, which is left of the
        // flight path.
        const double aside = bearing > 180 ? bearing - 360 : bearing;
        EXPECT_GE(std::fabs(aside), 5.0 - 0.01);
        EXPECT_LE(std::fabs(aside), 15.0 + 0.01);
        (aside > 0 ? right : left) = true;
    }
    EXPECT_TRUE(left && right);
    // 0.02 rad/s is 1.15 degrees per second, so the turn counts and the sideways angle is dropped.
    fly(30, 0.02); // just above 1 degree per second
    flight->setFlybyView();
    double bearing = 0, distance = 0;
    fromAircraft(flight->flybyCamera.latitude, flight->flybyCamera.longitude, bearing, distance);
    // Shifting by 180 before and after the remainder keeps a bearing of 359.99 close to zero:
    // 539.99 folds to 179.99, giving -0.01.
    EXPECT_NEAR(std::fmod(bearing + 180, 360) - 180, 0.0, 0.01);
}

TEST_F(Views, FlybyPlacedAtRestHasAFiniteHeightAboveTheGround)
{
    // The placement height depends on the time needed to reach the camera, distance over speed,
    // which has no finite value at rest.
    fly(0, 0);
    aircraft->setPosition(lat0, lon0, ground);
    flight->setFlybyView();
    EXPECT_TRUE(std::isfinite(flight->flybyCamera.altitude));
    EXPECT_GE(flight->flybyCamera.altitude, ground + 1.75);
    EXPECT_LE(flight->flybyCamera.altitude, ground + 20.0);
    // Sinking at 2 m/s over 100 m at 25 m/s: the camera waits 8 m lower.
    aircraft->setPosition(lat0, lon0, 1000);
    // The third component points down, so a positive 2 means sinking. 100 m at 25 m/s takes 4 s,
    // and 4 s at 2 m/s gives the 8 m below 1000.
    aircraft->localVelocity = BtkVec3d(25, 0, 2);
    aircraft->speed = 25;
    // A single height is scattered by the random draw, so the mean over 200 seeds is compared with
    // 992.
    double sum = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Btk::srand(seed);
        flight->setFlybyView();
        sum += flight->flybyCamera.altitude;
    }
    EXPECT_NEAR(sum / 200, 992.0, 2.0);
}

TEST_F(Views, SpotCameraOnTheRunwayKeepsItsEyeAMetreAboveTheGround)
{
    aircraft->setPosition(lat0, lon0, ground);
    flight->setSpotView();
    VntViewCamera& spot = flight->spotCamera;
    spot.distance = 20;
    // The distance was written straight into the field, so the matrix made from it has to be
    // brought up to date.
    spot.applyDistance();
    struct Case
    {
        double pitch;       // degrees as set
        double eyeAtLeast;  // m above the ground afterwards
        bool changed;
    };
    // The aircraft sits on the ground, so the eye height is -sin(pitch) x 20 m. At -5 degrees that
    // is 1.74 m and stays. At 5 it would be 1.74 m below the surface, and at 0 level with it, so
    // the pitch is lowered to about -2.9 degrees, where the eye is 1 m up.
    for (Case c : {Case{-5, 20 * std::sin(5 * degToRad), false}, Case{5, 1.0, true}, Case{0, 1.0, true}}) {
        SCOPED_TRACE(c.pitch);
        spot.setPitch(c.pitch);
        flight->cameraViewTransform(*aircraft);
        const double eye = ground - std::sin(spot.pitch * degToRad) * spot.distance;
        EXPECT_NEAR(eye - ground, c.eyeAtLeast, 0.01);
        // The correction is written back to the camera's own pitch, so a changed pitch shows that
        // the clearance rule acted.
        EXPECT_EQ(spot.pitch != c.pitch, c.changed);
    }
}

TEST_F(Views, AutomaticPanningTargetsRowByRow)
{
    flight->setInsideView();
    flight->autoPan = true;
    // Level flight without rotation keeps the look into the turn at zero, so only the requested
    // offsets show in the result.
    aircraft->roll = aircraft->pitch = 0;
    aircraft->bodyRates = BtkVec3d();
    struct Case
    {
        bool left, right, up, back;
        double yaw, pitch; // targets
    };
    // The rows build on each other, so their order matters. Looking straight back turns to the
    // side of the present offset: that row follows one that ends at +45 and therefore expects
    // +120. With left and right together, right wins and up or back is ignored.
    const Case cases[] = {
        {false, false, false, false, 0, 0},   {true, false, false, false, -45, 0}, {false, true, false, false, 45, 0},
        {true, true, false, false, 45, 0},    {true, true, true, false, 45, 0},   {true, true, false, true, 45, 0},
        {false, false, true, false, 0, 60},   {true, false, true, false, -45, 60}, {false, true, true, false, 45, 60},
        {false, false, false, true, 120, 30}, {true, false, false, true, -90, 0},  {false, true, false, true, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << c.right << c.up << c.back);
        flight->panLeftRequest = c.left;
        flight->panRightRequest = c.right;
        flight->panUpRequest = c.up;
        flight->panDownRequest = c.back;
        flight->updateCameraOrientation(0.2); // k = 1: the offsets reach their targets
        EXPECT_NEAR(flight->autoPanRest[0], c.yaw, 1e-9);
        EXPECT_NEAR(flight->autoPanRest[1], c.pitch, 1e-9);
        EXPECT_NEAR(flight->insideCamera.heading, c.yaw, 1e-9);
        // The view rests 10 degrees below the requested pitch in level flight.
        EXPECT_NEAR(flight->insideCamera.pitch, c.pitch - 10.0, 1e-9);
        // Requests that do not come from held keys last for one update, so each row starts without
        // leftovers.
        EXPECT_FALSE(flight->panLeftRequest || flight->panRightRequest || flight->panUpRequest || flight->panDownRequest);
    }
    // Looking back from a left offset turns the other way round.
    flight->panLeftRequest = true;
    // This update brings the offset to -45. The next one finds it negative and goes to -120
    // instead of +120.
    flight->updateCameraOrientation(0.2);
    flight->panDownRequest = true;
    flight->updateCameraOrientation(0.2);
    EXPECT_NEAR(flight->autoPanRest[0], -120.0, 1e-9);
    // Held keys keep their requests; half the frame time goes half way.
    flight->panRequestFromKeys = true;
    flight->panRightRequest = true;
    // 0.1 s gives a factor of one half: from -120 towards 45 is 165 degrees, so the offset stops
    // at -37.5.
    flight->updateCameraOrientation(0.1);
    EXPECT_NEAR(flight->autoPanRest[0], -120.0 + (45.0 + 120.0) * 0.5, 1e-9);
    EXPECT_TRUE(flight->panRightRequest);
}

TEST_F(Views, AutomaticPanningLooksIntoTheTurn)
{
    flight->setInsideView();
    flight->autoPan = true;
    struct Case
    {
        double rollDegrees, pitchDegrees, yawRate, pitchRate; // rad/s
        double heading, pitch;
    };
    // The heading is 20 x yaw rate plus 0.4 x bank in degrees. In the last row that makes -20 - 32
    // = -52, which the limit cuts to -30.
    const Case cases[] = {
        {30, 0, 0.2, 0.1, 16.0, 0.3 * 0.1 * 30 - 10},   // 20 x 0.2 + 0.4 x 30
        {150, 0, 0, 0, 12.0, -10},                      // folded to 30
        {60, 70, 0, 0, 12.0, -30},                      // bank halved above 60 degrees of pitch
        {-80, 0, -1, 0, -30, -10},                      // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rollDegrees);
        aircraft->roll = c.rollDegrees * degToRad;
        aircraft->pitch = c.pitchDegrees * degToRad;
        aircraft->bodyRates = BtkVec3d(0, c.pitchRate, c.yawRate);
        flight->autoPanRest[0] = flight->autoPanRest[1] = 0;
        // A time step of zero leaves the pan offsets at rest, so the angles show the turn part
        // alone, which applies at once without easing.
        flight->updateCameraOrientation(0.0);
        EXPECT_NEAR(flight->insideCamera.heading, c.heading, 1e-9);
        EXPECT_NEAR(flight->insideCamera.pitch, c.pitch, 1e-9);
    }
}

// Its update leaves the pose alone, so the values a test writes into the fields are the ones the
// camera reads.
struct FakeHead : VntHeadTracker
{
    bool init(void*) override { return true; }
    int update() override { return 0; }
    void shutdown() override {}
};

TEST_F(Views, HeadTrackerTurnsTheInsideViewOverThePanLimits)
{
    flight->setInsideView();
    auto head = std::make_unique<FakeHead>();
    head->active = true;
    head->yaw = -0.5;  // right
    head->pitch = 0.25; // down
    head->roll = 0.5;
    head->x = -1.0; // forward
    // Ownership moves to the flight screen on the next line. This plain pointer remains for
    // changing the pose later and is valid as long as the screen keeps the tracker.
    FakeHead* tracker = head.get();
    flight->trackIR = std::move(head);
    // Switched off so that the exact head shifts below rest on the tracker alone.
    theOptions.g_effects = false;
    flight->updateCameraOrientation(0.02);
    EXPECT_DOUBLE_EQ(flight->insideCamera.heading, 0.5 * theOptions.cam_max_pan_right);
    // The pitch input counts double, 0.25 giving half of the limit, while yaw maps one to one.
    // Both have the opposite sign to the camera's angles.
    EXPECT_DOUBLE_EQ(flight->insideCamera.pitch, -0.5 * theOptions.cam_max_pan_down);
    EXPECT_DOUBLE_EQ(flight->headRoll, M_PI / 4);
    EXPECT_DOUBLE_EQ(flight->headShift.x, aircraft->config->cameraFront);
    tracker->x = 1.0;
    tracker->z = 1.0; // up
    flight->updateCameraOrientation(0.02);
    EXPECT_DOUBLE_EQ(flight->headShift.x, -aircraft->config->cameraRear);
    // The body axis points down, so moving the head up gives a negative shift.
    EXPECT_DOUBLE_EQ(flight->headShift.z, -aircraft->config->cameraTop);
}

TEST(FreeFlightCamera, SpeedGrowsWithHeightAboveAThousandMetresASecond)
{
    struct Case
    {
        double altitude, throttle, speed;
    };
    // The throttle multiplies a top speed that depends on height and does not fall below 1000 m/s,
    // so 10 m and -5 m share that floor. A negative throttle flies backwards at the same rate.
    for (Case c : {Case{1000, 1, 5647.0}, Case{10, 1, 1000.0}, Case{-5, 0.5, 500.0}, Case{1000, -1, -5647.0}}) {
        SCOPED_TRACE(c.altitude);
        VntFreeFlightCamera free;
        free.latitude = lat0;
        free.longitude = lon0;
        free.altitude = c.altitude;
        free.throttle = c.throttle;
        free.updateAttitude();
        free.update(0.01, nullptr);
        EXPECT_NEAR(free.speed, c.speed, 0.5);
        // Heading north, level: the latitude moves by speed x dt over the radius.
        EXPECT_NEAR(free.latitude - lat0, free.speed * 0.01 / (6378000.0 + c.altitude) / degToRad, 1e-9);
        EXPECT_NEAR(free.longitude, lon0, 1e-12);
    }
}

TEST(FreeFlightCamera, LeftDragCommandsTurnAndBankUpToSixtyDegrees)
{
    struct Case
    {
        double dragTo, turnRate, bank;
    };
    // Drag positions are fractions of the window, and each unit commands 180 degrees per second:
    // 0.25 to the right gives 45, and 0.5 gives 90. The bank follows the command but stops at 60.
    for (Case c : {Case{0.75, 45, 45}, Case{1.0, 90, 60}, Case{0.0, -90, -60}}) {
        VntFreeFlightCamera free;
        free.latitude = lat0;
        free.longitude = lon0;
        free.mousePress(1, 0.5, 0.5);
        free.mouseDrag(c.dragTo, 0.5);
        EXPECT_DOUBLE_EQ(free.turnRateCommand, c.turnRate);
        free.update(0.1, nullptr);
        EXPECT_DOUBLE_EQ(free.bank, c.bank);
        // 90 degrees per second for 0.1 s turns the heading by 9 degrees, although the bank has
        // stopped at 60.
        EXPECT_DOUBLE_EQ(free.flightHeading, c.turnRate * 0.1); // the turn itself is not limited
        free.mouseRelease(c.dragTo, 0.5);
        EXPECT_EQ(free.turnRateCommand, 0.0);
    }
    VntFreeFlightCamera free;
    free.mousePress(4, 0.5, 0.5);
    // Moving y down from 0.5 to 0.2 raises the throttle by 0.3. The next drag would go far beyond
    // 1 and is cut there.
    free.mouseDrag(0.5, 0.2);
    EXPECT_NEAR(free.throttle, 0.3, 1e-12);
    free.mouseDrag(0.5, -2.0);
    EXPECT_DOUBLE_EQ(free.throttle, 1.0);
    free.stop();
    EXPECT_EQ(free.throttle, 0.0);
}

TEST(ChaseCamera, UsesThePoseOneSecondBehindScaledByTheTimeSpeedUp)
{
    VntAircraftState aircraft;
    aircraft.setPosition(lat0, lon0, 1000);
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        timeScale = scale;
        VntChaseCamera chase;
        chase.reset();
        // 150 frames of 0.02 s cover 3 s, longer than the delay, so the oldest poses have to be
        // dropped along the way.
        for (int i = 0; i < 150; ++i) {
            // The latitude grows by a fixed step per pose, which lets the test read back from the
            // camera's position which pose it used.
            chase.addPose(0.02, lat0 + i * 1e-5, lon0, 1000, 0, 0, 0);
            chase.update(aircraft);
        }
        // Pose i is stored after the clock has advanced, at (i + 1) x 0.02 s, hence the extra
        // 0.02. The result is the age of the pose in use, which may miss the target by one frame.
        const double usedTime = chase.time - (chase.latitude - lat0) / 1e-5 * 0.02 - 0.02;
        EXPECT_NEAR(chase.time - (chase.poses[1].time), 1.0 / scale, 0.021);
        EXPECT_NEAR(usedTime, 1.0 / scale, 0.021);
        // The history must not grow with flight time: about 50 poses at normal speed and 25 at
        // double speed, with a little slack.
        EXPECT_LE(chase.poses.size(), size_t(1.0 / scale / 0.02) + 3);
    }
    // No fixture puts this global back here, so the test does it itself.
    timeScale = 1.0;
}

TEST(ChaseCamera, NeverNearerThanSevenMetres)
{
    VntAircraftState aircraft;
    aircraft.setPosition(lat0, lon0, 1000);
    // The pose lies aheadMetres south of the aircraft. If distance and path together are under 7
    // m, the distance becomes 7 minus the path: 2 + 3 = 5 gives 4, and 6.5 + 0.4 = 6.9 gives 6.6.
    // Otherwise it stays as set.
    struct Case
    {
        double distance, aheadMetres, expected;
    };
    // The rule acts on the distance plus the path behind: 5 m with 3 m behind stays 5 m.
    for (Case c : {Case{2, 0, 7}, Case{2, 3, 4}, Case{10, 30, 10}, Case{-5, 0, 7}, Case{5, 3, 5}, Case{6.5, 0.4, 6.6}}) {
        SCOPED_TRACE(c.distance);
        VntChaseCamera chase;
        chase.distance = c.distance;
        chase.applyDistance();
        double lat = 0, lon = 0;
        destinationPoint(lat0, lon0, 180, c.aheadMetres, lat, lon);
        chase.addPose(0, lat, lon, 1000, 0, 0, 0);
        chase.update(aircraft);
        // The course metres are arc minutes of 1852 m, the earth-centred ones on 6378 km.
        EXPECT_NEAR(chase.distance, c.expected, 0.01);
        // The update may change the distance, so the matrix must be rebuilt after the rule has
        // acted.
        EXPECT_NEAR(chase.distanceMatrix.at(0, 3), chase.distance, 1e-12);
    }
}

TEST(ChaseCamera, UserAnglesMoveTheViewpointAsideAndUp)
{
    VntAircraftState aircraft;
    aircraft.setPosition(lat0, lon0, 1000);
    VntChaseCamera chase;
    chase.setOrientation(60, 30);
    chase.addPose(0, lat0, lon0, 1000, 0, 0, 0);
    chase.update(aircraft);
    // User angles of 60 and 30 degrees act as 30 and 10 on a distance of 10 m, which shifts the
    // viewpoint by 5 m sideways and 1.74 m in height.
    EXPECT_NEAR(chase.attitude.at(1, 3), -std::sin(30 * degToRad) * 10, 1e-9);
    EXPECT_NEAR(chase.attitude.at(2, 3), std::sin(10 * degToRad) * 10, 1e-9);
    // The angles go into the position only. Had they turned the axes too, this element would be a
    // cosine below 1.
    EXPECT_NEAR(chase.attitude.at(0, 0), 1.0, 1e-9); // the pose heads north, level
}

TEST(OverviewCamera, WheelStepsATenthOfTheDistance)
{
    VntOverviewCamera overview;
    overview.distance = 10000;
    overview.setOrientation(0, -45);
    const double expected[] = {11000, 12100, 13310};
    for (double d : expected) {
        overview.wheel(-120);
        EXPECT_NEAR(overview.distance, d, 1e-6);
        // The eye height belongs to the distance and has to follow each wheel step: 11000 m at 45
        // degrees gives 7778 m.
        EXPECT_NEAR(overview.eyeHeight, d * std::sin(45 * degToRad), 1e-6);
    }
    overview.wheel(120);
    // Stepping in multiplies by 0.9 and does not divide by 1.1, so it gives 11979 and not the
    // 12100 of the step before.
    EXPECT_NEAR(overview.distance, 13310 * 0.9, 1e-6);
}

TEST(OverviewCamera, PanAcrossTheDateLineWrapsTheLongitude)
{
    // The expected pixel scale reads the field of view from the global options, so they must not
    // hold values from another test.
    theOptions = VntOptions();
    VntOverviewCamera overview;
    overview.latitude = 0;
    overview.longitude = 179.999;
    overview.distance = 10000;
    overview.setOrientation(0, -45);
    overview.setViewport(800, 600);
    overview.mousePress(400, 300, 1);
    EXPECT_TRUE(overview.panning);
    // Dragging the ground westwards under the cursor moves the pivot east.
    overview.mouseDrag(300, 300);
    // The pixel scale is the width of one pixel at a distance of 1 m, so a 100 pixel drag at 10000
    // m covers 100 x scale x 10000 metres of ground.
    const double metres = 100 * overview.pixelScale * 10000;
    EXPECT_NEAR(overview.pixelScale, 2 * std::tan(theOptions.fov_angle / 2 * degToRad) / 600, 1e-6);
    EXPECT_LT(overview.longitude, -179.0);
    // Adding 360 undoes the wrap. 111120 m is one degree, 60 arc minutes of 1852 m, and on the
    // equator this holds for longitude as well.
    EXPECT_NEAR(overview.longitude + 360 - 179.999, metres / 111120.0, 1e-4);
    EXPECT_NEAR(overview.latitude, 0.0, 1e-9);
    overview.mouseRelease(300, 300, 1);
    EXPECT_FALSE(overview.panning);
}

TEST(OverviewCamera, NearestHitInFrontOfTheRayIsThePivot)
{
    // The hits are out of order and the smallest value is negative, behind the eye. Taking the
    // first or the plain minimum would choose wrongly, and the x of each point tells which one was
    // taken.
    std::vector<GgRayHit> hits(3);
    hits[0].t = 900;
    hits[0].point = BtkVec3d(1, 0, 0);
    hits[1].t = -5;
    hits[1].point = BtkVec3d(2, 0, 0);
    hits[2].t = 400;
    hits[2].point = BtkVec3d(3, 0, 0);
    BtkVec3d point;
    ASSERT_TRUE(VntOverviewCamera::nearestHit(hits, point));
    EXPECT_EQ(point.x, 3.0);
    // Without a hit there is no pivot, which the return value has to report.
    EXPECT_FALSE(VntOverviewCamera::nearestHit({}, point));
}

TEST_F(Views, TimeScaleIsClampedAndRefusedInMultiplayer)
{
    struct Case
    {
        double factor, stored;
        const char* message;
    };
    for (Case c : {Case{100, 64, "Time speedup: x64.0"}, Case{0.1, 0.5, "Time speedup: x0.5"},
                   Case{4, 4, "Time speedup: x4.0"}}) {
        flight->setTimeScale(c.factor);
        EXPECT_DOUBLE_EQ(timeScale, c.stored);
        // The message shows the value after clamping, not the one asked for: 100 is announced as
        // 64.
        EXPECT_EQ(services.hud->messages.back(), c.message);
    }
    flight->connected = true;
    flight->setTimeScale(8);
    // The refused call leaves the 4 from the last row in force.
    EXPECT_DOUBLE_EQ(timeScale, 4.0);
    EXPECT_EQ(services.hud->messages.back(), "Not available in multiplayer");
}

TEST(FlightOperations, NeedsStateUpdateTable)
{
    struct Case
    {
        double dt;
        BtkVec3d acceleration, angularAcceleration; // differences
        bool expected;
    };
    // The limits are exceeded only by more than 1 s, 1 in acceleration or 0.1 in angular
    // acceleration, and any one is enough. The acceleration counts by its length: 0.6 and 0.8 make
    // exactly 1.0 and stay quiet, while 0.6 and 0.81 make 1.008.
    const Case cases[] = {
        {1.01, {}, {}, true},           {1.0, {}, {}, false},
        {0.5, {1.1, 0, 0}, {}, true},   {0.5, {0.9, 0, 0}, {}, false},
        {0.5, {0.6, 0.8, 0}, {}, false}, {0.5, {0.6, 0.81, 0}, {}, true},
        {0.5, {}, {0, 0.11, 0}, true},  {0.5, {}, {0, 0, 0.09}, false},
        {-3.0, {}, {}, true}, // the clock went back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dt << " " << c.acceleration.x << " " << c.angularAcceleration.y);
        VntNetState last, next;
        // The base values are not zero, so a rule that looked at the new state alone instead of
        // the difference would fail.
        last.time = 100;
        last.acceleration = BtkVec3d(1, 2, 3);
        last.angularAcceleration = BtkVec3d(0.1, 0.2, 0.3);
        next.time = 100 + c.dt;
        next.acceleration = last.acceleration + c.acceleration;
        next.angularAcceleration = last.angularAcceleration + c.angularAcceleration;
        EXPECT_EQ(VntFlightModule::needsStateUpdate(next, last), c.expected);
    }
}

TEST_F(Views, CommChannelIsSentOnceOnChangeAfterTheServerAccepted)
{
    flight->client = std::make_unique<FakeClient>();
    // The flight screen owns the client. This pointer only gives access to the list of sent
    // messages.
    auto* client = static_cast<FakeClient*>(flight->client.get());
    flight->setCommChannel(200); // not accepted yet: stored only
    EXPECT_EQ(flight->commChannel, 200);
    EXPECT_TRUE(client->sent.empty());
    flight->connected = flight->connectOk = true;
    flight->playerId = 3;
    flight->setCommChannel(300);
    // The repeated channel must not produce a second message, which the count below confirms.
    flight->setCommChannel(300);
    ASSERT_EQ(client->sent.size(), 1u);
    // The player id follows the leading byte, then the channel with its low byte first: 300 is
    // 0x012C.
    EXPECT_EQ(client->sent[0].bytes, (std::vector<uint8_t>{0x13, 3, 0x2C, 0x01}));
    EXPECT_TRUE(client->sent[0].reliable);
}

TEST_F(Views, ChatCommandsStayLocalAndLinesGoOutOnlyWhenAccepted)
{
    flight->client = std::make_unique<FakeClient>();
    auto* client = static_cast<FakeClient*>(flight->client.get());
    BtkRefPtr<FakeChat> chat(new FakeChat());
    flight->chatWindow = chat.get();
    flight->nick = "Ana";
    flight->connected = flight->connectOk = true;
    flight->playerId = 7;
    EXPECT_TRUE(flight->sendChatMessage("/debug"));
    EXPECT_TRUE(theOptions.debug_mode);
    EXPECT_TRUE(flight->sendChatMessage("/debug"));
    EXPECT_FALSE(theOptions.debug_mode);
    EXPECT_TRUE(flight->sendChatMessage("/weather"));
    EXPECT_TRUE(client->sent.empty());
    // The weather command adds no line here, so only the two debug answers are listed.
    EXPECT_EQ(chat->lines, (std::vector<std::string>{"<system> Debug mode on", "<system> Debug mode off"}));
    EXPECT_TRUE(chat->coloured[0]);

    flight->sendChatMessage("hi");
    ASSERT_EQ(client->sent.size(), 1u);
    // The text follows the player id and ends with a zero byte. Unlike the channel change, it is
    // sent without asking for reliable delivery.
    EXPECT_EQ(client->sent[0].bytes, (std::vector<uint8_t>{0x0B, 7, 'h', 'i', 0}));
    EXPECT_FALSE(client->sent[0].reliable);
    // With the acceptance withdrawn, the line still appears in the player's own window but the
    // client's count stays at one.
    flight->connectOk = false;
    flight->sendChatMessage("alone");
    EXPECT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(chat->lines.back(), "<Ana> alone");
    EXPECT_FALSE(chat->coloured.back());
}

TEST_F(Views, AutopilotHoldsTakeTheValuesOfTheMoment)
{
    auto* pilot = new VntAutoPilot();
    aircraft->pilot = pilot; // the aircraft deletes it
    aircraft->indicatedAirspeed = 27.5;
    aircraft->roll = 20 * degToRad;
    flight->setAutoSpeed(true, true);
    EXPECT_DOUBLE_EQ(pilot->targetSpeed, 27.5);
    // The limiter must start at the present speed too, or the hold would begin by running from an
    // old value towards the target.
    EXPECT_DOUBLE_EQ(pilot->speedLimiter.p, 27.5);
    EXPECT_TRUE(pilot->speedByPitch && pilot->speedByPitchEngage && pilot->pitchHold && pilot->pitchHoldEngage);
    EXPECT_FALSE(pilot->speedToFly);
    EXPECT_TRUE(flight->isAutoSpeedOn());
    EXPECT_EQ(services.hud->messages.back(), "Auto Speed ON");
    flight->setAutoSpeedCommand(true, true);
    EXPECT_TRUE(pilot->speedToFly);
    EXPECT_EQ(services.hud->messages.back(), "Auto Speed Command ON");
    flight->setAutoSpeed(false, true);
    EXPECT_FALSE(flight->isAutoSpeedOn());
    EXPECT_EQ(services.hud->messages.back(), "Auto Speed OFF");

    // Set beforehand to show that the roll hold releases the heading hold, which also steers
    // through roll.
    pilot->headingByRoll = true;
    flight->setAutoRoll(true, true);
    EXPECT_DOUBLE_EQ(pilot->targetRoll, 20 * degToRad); // rad, as the roll hold's controller compares
    EXPECT_TRUE(pilot->rollHold && pilot->rollHoldEngage && pilot->rudderCoordination);
    EXPECT_FALSE(pilot->headingByRoll || pilot->groundHeadingSet);
    EXPECT_TRUE(flight->isAutoRollOn());
    EXPECT_EQ(services.hud->messages.back(), "Auto Roll ON");
    flight->setAutoRoll(false, false);
    EXPECT_FALSE(flight->isAutoRollOn() || pilot->rudderCoordination);
    // The second argument decides whether the HUD is told, so the silent switch-off leaves the
    // earlier message as the last one.
    EXPECT_EQ(services.hud->messages.back(), "Auto Roll ON");
}

TEST_F(Views, ChaseViewStartsAtThePresentPoseAndSwitchesLeaveTheDisplaysAlone)
{
    aircraft->roll = 0.1;
    aircraft->heading = 1.0;
    flight->setChaseView();
    ASSERT_EQ(flight->currentCamera, &flight->chaseCamera);
    // The history starts with one pose at time zero, so the camera has something to follow before
    // any frame has passed.
    ASSERT_EQ(flight->chaseCamera.poses.size(), 1u);
    EXPECT_EQ(flight->chaseCamera.poses[0].time, 0.0);
    // Poses keep their angles in degrees as floats while the aircraft uses radians: 1 rad becomes
    // 57.2958.
    EXPECT_FLOAT_EQ(flight->chaseCamera.poses[0].heading, float(57.29577951308232));
    EXPECT_FLOAT_EQ(flight->chaseCamera.poses[0].roll, float(5.729577951308232));
    EXPECT_TRUE(flight->viewChanged);
    flight->viewAircraft = nullptr;
    flight->setInsideView(); // nothing without a viewed aircraft
    EXPECT_EQ(flight->currentCamera, &flight->chaseCamera);
}
// Passes for the results menu and counts how often it is told to rebuild.
struct FakeResults : VntNullWidget
{
    bool isResultsMenu() const override { return true; }
    void update() override { ++updates; }
    int updates = 0;
};

TEST_F(Views, RemovingTheViewedAircraftViewsTheFirstAndRebuildsResults)
{
    auto* second = new VntAircraft("vt-trainer");
    flight->aircraftList.push_back(second);
    // The padlock target is an iterator into the aircraft list. Removing its element would leave
    // it invalid, so it has to be moved to the end, meaning no target.
    flight->padlockTarget = std::next(flight->aircraftList.begin());
    BtkRefPtr<FakeResults> results(new FakeResults());
    BtkRefPtr<VntNullWidget> other(new VntNullWidget());
    // An ordinary widget comes first, so the results menu has to be found by asking each widget
    // and not by position.
    flight->rootWidgets.push_back(other.get());
    flight->rootWidgets.push_back(results.get());
    flight->setViewAircraft(second);
    ASSERT_EQ(flight->viewAircraft, second);
    flight->removeAircraft(second);
    // Removal only takes the aircraft off the list, so the caller still owns it and deletes it
    // once nothing in the flight screen refers to it.
    delete second;
    EXPECT_EQ(flight->viewAircraft, aircraft);
    EXPECT_TRUE(flight->padlockTarget == flight->aircraftList.end());
    EXPECT_EQ(results->updates, 1);
    EXPECT_EQ(flight->aircraftList.size(), 1u);
}
} // namespace
