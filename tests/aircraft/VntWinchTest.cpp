// The winch on the demo glider: cable length limits, the slack taken up, the drum's speed
// control and power limit, the releases, the cable end's fall under its parachute, the
// mirror of another player's winch and the position on the sphere.
#include "AircraftFixture.h"

#include "aircraft/VntWinch.h"
#include "base/BtkSimContext.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntTowHook.h"

namespace {

// A nautical mile per arc minute, 60 x 1852 m. The sphere of the position test, 6378000 m in
// radius, has about 111317 m per degree, so a winch asked 800 m ahead really lies about 801.4 m
// away. Expected distances are therefore measured between positions, not taken from the figure
// asked for.
constexpr double metresPerDegree = 111120.0;
constexpr double degToRad = M_PI / 180.0;

// A clock the test moves by hand.
class HandClock : public BtkNullSimContext
{
public:
    double simulationTimeMs() const override { return ms; }
    double ms = 36000000.0;
};

// Each test gets a fresh glider and winch, but the cases looped over inside one test share them,
// so a loop must put back whatever the case before it changed.
class WinchTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        place(glider, 1.0, 0.0, 0.0);
        glider.winchHook->engaged = true;
        winch.setPosition(latitude + ahead / metresPerDegree, longitude, 0.0);
    }
    // Each call replaces errors, so messages must be checked before the next initialize() or
    // step(). Googletest allows one capture of standard error at a time; a test that holds its own
    // must call the winch directly instead of these helpers.
    bool initialize(double length)
    {
        testing::internal::CaptureStderr();
        const bool ok = winch.initialize(length, &glider);
        errors = testing::internal::GetCapturedStderr();
        return ok;
    }
    // Sub-steps of 0.02 s with standard error kept.
    void step(int n = 1)
    {
        testing::internal::CaptureStderr();
        for (int i = 0; i < n; ++i)
            winch.update(0.02, &glider);
        errors = testing::internal::GetCapturedStderr();
    }
    // The winch at distance (m) from the hook, angle (deg) below the glider's nose.
    void winchBelowTheNose(double angle, double distance)
    {
        // A unit vector in body axes, x forward and z down: 0 deg is dead ahead, 90 deg straight
        // below, and 95 deg points slightly backwards. Having length 1, it can be scaled by the
        // distance in metres.
        const BtkVec3d body(std::cos(angle * degToRad), 0.0, std::sin(angle * degToRad));
        winch.setEcefPosition(VntWinch::winchHookPoint(glider) + transformVector(glider.bodyToEarth, body) * distance);
    }
    // Taut and under speed control, the cable as long as the distance.
    void running()
    {
        // This also sets the cable length and runs a step, so a test must set its own length, drum
        // speed or filter value after calling running().
        initialize(800.0);
        step();
        // Skips taking up the slack, which needs about 92 steps. The flags are set after the step,
        // so speed control acts from the test's own next step.
        winch.started = winch.running = true;
    }
    double ahead = 800.0; // m north of the glider
    VntAircraft glider{"vt-trainer"};
    VntWinch winch{nullptr};
    std::string errors;
};

} // namespace

TEST_F(WinchTest, InitializeLimitsTheCableAndHangsItsEndShortOfTheHook)
{
    struct Case
    {
        double length, maxLength;
    };
    // The limit is the length plus 200 m, but at most 2000 m: 1500 gives 1700, while 2500 gives
    // 2000 and not 2700. The cable length itself is not cut.
    for (const Case& c : {Case{800.0, 1000.0}, Case{1500.0, 1700.0}, Case{2500.0, 2000.0}}) {
        ASSERT_TRUE(initialize(c.length));
        EXPECT_EQ(winch.cableLength, c.length);
        EXPECT_EQ(winch.maxCableLength, c.maxLength) << c.length;
    }
    EXPECT_EQ(winch.points.size(), 11u); // the options' 10 segments
    const BtkVec3d hook = VntWinch::winchHookPoint(glider);
    EXPECT_NEAR((hook - winch.cableEnd).length(), 10.0, 1e-6);
    // Together with the 10 m checked above, this holds only if the cable end lies on the straight
    // line from hook to winch.
    EXPECT_NEAR((winch.position - winch.cableEnd).length(), (winch.position - hook).length() - 10.0, 1e-6);
    // No models in the source data folder: both messages, no parachute drawn.
    EXPECT_NE(errors.find("VntWinch: couldn't load parachute open visual model!"), std::string::npos);
    EXPECT_NE(errors.find("VntWinch: couldn't load parachute closed visual model!"), std::string::npos);
    // A missing model only costs the drawing: initialize() still returned true in the cases above.
    EXPECT_EQ(winch.parachuteOpen, nullptr);
}

TEST_F(WinchTest, FirstUpdateMeasuresTheCableAndRaisesTheLimitForALongOne)
{
    struct Case
    {
        double winchAhead; // m
        double length;     // m asked
    };
    for (const Case& c : {Case{800.0, 800.0}, Case{2500.0, 2500.0}}) {
        VntWinch w(nullptr);
        w.setPosition(latitude + c.winchAhead / metresPerDegree, longitude, 0.0);
        testing::internal::CaptureStderr();
        w.initialize(c.length, &glider);
        w.update(0.02, &glider);
        testing::internal::GetCapturedStderr();
        const double distance = (VntWinch::winchHookPoint(glider) - w.position).length();
        // By the time update() returns, the drum has already wound in one step of cable; adding
        // drumSpeed x 0.02 s gives back the distance that was measured.
        EXPECT_NEAR(w.cableLength + w.drumSpeed * 0.02, distance, 1e-9) << c.winchAhead;
        // A cable longer than its limit ends the launch, so the 2000 m from initialize() would not
        // do for the 2500 m case. There the limit becomes the measured distance plus 200 m; the
        // short cable keeps the one from its asked length, 1000 m.
        EXPECT_EQ(w.maxCableLength, c.length > 2000.0 ? distance + 200.0 : c.length + 200.0) << c.winchAhead;
        EXPECT_NEAR(w.targetSpeed, 110.0 * 0.2777778, 1e-9); // the glider's winch_speed
        EXPECT_FALSE(w.firstUpdate);
    }
}

TEST_F(WinchTest, SlackIsTakenUpAtOneKmhUntilHalfAMetreOfStretch)
{
    initialize(800.0);
    int steps = 0;
    double lastLength = winch.cableLength;
    testing::internal::CaptureStderr();
    while (!winch.started && steps < 1000) {
        winch.update(0.02, &glider);
        // The first step replaces the asked 800 m by the measured distance, so its change in
        // length says nothing about the drum's speed.
        if (steps > 0) {
            ASSERT_NEAR(lastLength - winch.cableLength, 0.2777777778 * 0.02, 1e-9);
        }
        lastLength = winch.cableLength;
        ++steps;
    }
    testing::internal::GetCapturedStderr();
    // 0.5 m at 1 km/h: 1.8 s, the first step only measuring.
    EXPECT_NEAR(steps, 92, 1);
    EXPECT_FALSE(winch.running);
    // started and running are set one step apart. The step between them must leave the drum's
    // speed as it was, so that speed control takes over without a jump.
    const double drum = winch.drumSpeed;
    step();
    EXPECT_TRUE(winch.running);
    EXPECT_EQ(winch.drumSpeed, drum);
    EXPECT_EQ(winch.drumPull, 0.0); // the controller starts with the next step
}

TEST_F(WinchTest, SlowGliderAsksProportionalPullPlusIntegralNeverAboveTheLimit)
{
    running();
    // At 5 m/s the power limit would allow 223709 / 5, about 44742 N, so the 4000 N limit decides.
    // Power only becomes the tighter limit above about 55.9 m/s.
    winch.drumSpeed = 5.0; // far below the power limit
    // The test never steps the glider, so the speed error stays at 20 m/s and the pull changes
    // through the controller alone.
    glider.trueAirspeed = winch.targetSpeed - 20.0;
    std::vector<double> pulls;
    for (int i = 0; i < 10; ++i) {
        step();
        pulls.push_back(winch.drumPull);
        EXPECT_LE(winch.drumPull, 4000.0);
    }
    EXPECT_EQ(pulls[0], 4000.0); // the derivative's kick saturates
    // Once the derivative has settled: 150 N per m/s, and the integral adds 150 x 20 x
    // 0.02 / 0.5 = 120 N per step.
    EXPECT_NEAR(pulls[9] - pulls[8], 120.0, 0.01);
    // The integral is kept in newtons, gain included, so it adds directly to the proportional 150
    // x 20 = 3000 N.
    EXPECT_NEAR(pulls[9], 3000.0 + winch.speedController.integral, 1e-3);
    EXPECT_GT(pulls[9], 3500.0);
    // Held at the limit, the integral no longer grows.
    step(40);
    EXPECT_EQ(winch.drumPull, 4000.0);
    // 4000 - 3000 N leaves the integral at most 1000 N. If it went on growing at the limit, 40
    // steps would add up to 4800 N, and the pull would stay on long after the glider became too
    // fast.
    EXPECT_LE(winch.speedController.integral, 1000.0);
    // A fast glider: no pull at all.
    glider.trueAirspeed = winch.targetSpeed + 20.0;
    // The proportional part is now -3000 N and outweighs an integral of at most 1000 N. The result
    // is cut off at zero, since a cable can't push.
    step(20);
    EXPECT_EQ(winch.drumPull, 0.0);
}

TEST_F(WinchTest, PowerLimitCapsThePullAtSpeed)
{
    struct Case
    {
        double drumSpeed, pull;
    };
    for (const Case& c : {Case{60.0, 223709.0 / 60.0}, Case{100.0, 2237.09}, Case{10.0, 4000.0}}) {
        running();
        // After a reset the derivative's kick asks for the full 4000 N in the first step, so the
        // limits decide the result. The proportional 3000 N alone would stay below the 3728 N
        // allowed at 60 m/s and never reach that limit.
        winch.speedController.reset();
        winch.drumSpeed = c.drumSpeed;
        glider.trueAirspeed = winch.targetSpeed - 20.0;
        step();
        EXPECT_NEAR(winch.drumPull, c.pull, 1e-6) << c.drumSpeed;
        EXPECT_LE(winch.power, 223709.0 + 1e-6);
    }
    EXPECT_NEAR(223709.0 / 60.0, 3728.48, 0.01);
}

TEST_F(WinchTest, CablePullingFromFarBelowTheNoseReleasesTheHook)
{
    struct Case
    {
        double angle; // deg below the nose
        bool releases;
    };
    for (const Case& c : {Case{88.0, true}, Case{86.0, false}, Case{30.0, false}, Case{95.0, true}}) {
        // The 88 deg case opens the hook, so it has to be closed again for the next one.
        glider.winchHook->engaged = true;
        winchBelowTheNose(c.angle, 400.0);
        initialize(400.0);
        step();
        EXPECT_EQ(!glider.winchHook->engaged, c.releases) << c.angle;
        EXPECT_EQ(errors.find("Winch: Towhook automatic release \n") != std::string::npos, c.releases) << errors;
        // Unlike a broken cable, an automatic release leaves the winch active, as the loose cable
        // still has to be wound in.
        EXPECT_TRUE(winch.active);
    }
}

TEST_F(WinchTest, BreakOrTheCableRunningOutEndsTheLaunch)
{
    struct Case
    {
        double filtered, length; // N left in the filter, m of cable set before the step
        const char* message;
    };
    const Case cases[] = {{50000.0, 0.0, "Winch: Force too high, cable broke \n"},
                          {0.0, 1200.0, "Winch: Cable length exceeded, cable released \n"}};
    for (const Case& c : cases) {
        running();
        // The case before ended with the hook open and the winch broken and inactive; all three
        // are undone here.
        glider.winchHook->engaged = true;
        winch.active = true;
        winch.broken = false;
        // The break is judged on the filtered force, so a preloaded filter breaks the cable within
        // one step without a real overload. The second case's 0.0 clears it again, leaving the
        // length as the only cause.
        winch.forceFilter.value = c.filtered;
        // Zero keeps the measured length. 1200 m exceeds the 1000 m limit that initialize(800.0)
        // sets.
        if (c.length > 0.0)
            winch.cableLength = c.length;
        step();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_TRUE(winch.broken);
        EXPECT_FALSE(winch.active);
        EXPECT_FALSE(glider.winchHook->engaged);
    }
}

TEST_F(WinchTest, ReleasedCableFallsUnderItsParachuteWhileTheDrumPullsItIn)
{
    // The glider let go 300 m up, 400 m short of the winch.
    ahead = 400.0;
    glider.setPosition(latitude, longitude, 300.0);
    // Both ends are moved before running(), because initialize() hangs the cable end on the line
    // between them. The hook is opened only afterwards, so the fall starts from a taut cable about
    // 500 m long.
    winch.setPosition(latitude + ahead / metresPerDegree, longitude, 0.0);
    running();
    glider.winchHook->engaged = false;
    const BtkVec3d up = winch.position * (1.0 / winch.position.length());
    const double startHeight = (winch.cableEnd - winch.position).dot(up);
    double lowest = startHeight, fastestSink = 0.0;
    int steps = 0;
    testing::internal::CaptureStderr();
    // The cap of 30000 steps, 600 s, only keeps a winch that never finishes from hanging the test;
    // the real bound is the 300 s checked below.
    while (winch.active && steps < 30000) {
        winch.update(0.02, &glider);
        // Once released, the drum pulls with a constant 750 N, whatever the glider's airspeed.
        ASSERT_EQ(winch.drumPull, 750.0);
        ASSERT_EQ(winch.maxForce, 999999.9);
        ASSERT_TRUE(std::isfinite(winch.cableEnd.x));
        lowest = std::min(lowest, (winch.cableEnd - winch.position).dot(up));
        fastestSink = std::max(fastestSink, -winch.cableEndVelocity.dot(up));
        ++steps;
    }
    errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(winch.released);
    EXPECT_FALSE(winch.active);
    EXPECT_LT(winch.cableLength, 2.0);
    EXPECT_NE(errors.find("Winch: Done. \n"), std::string::npos);
    EXPECT_EQ(errors.find("cable broke"), std::string::npos);
    EXPECT_LT(steps * 0.02, 300.0);
    EXPECT_LT(lowest, startHeight - 50.0); // it came down
    EXPECT_LT(fastestSink, 20.0);          // but held back by the parachute
}

TEST_F(WinchTest, TargetSpeedStaysWithinTenAndTwoHundredFiftyMetresPerSecond)
{
    struct Case
    {
        double delta, expected;
        const char* message;
    };
    // Both methods add a signed change, negative for slower, and report the speed after limiting
    // it, in whole km/h: 30.56 - 100 is held at 10 m/s, printed as 36.
    const Case cases[] = {{-100.0, 10.0, "Winch: Decreasing speed to 36\n"},
                          {300.0, 250.0, "Winch: Increasing speed to 900\n"},
                          {-5.0 * 0.2777778, 30.5555558 - 5.0 * 0.2777778, "Winch: Decreasing speed to 105\n"}};
    for (const Case& c : cases) {
        winch.targetSpeed = 30.5555558;
        testing::internal::CaptureStderr();
        if (c.delta < 0.0)
            winch.decreaseSpeed(c.delta);
        else
            winch.increaseSpeed(c.delta);
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NEAR(winch.targetSpeed, c.expected, 1e-9);
        EXPECT_EQ(out, c.message);
    }
}

TEST(Winch, PositionOnTheSphereAndBack)
{
    struct Case
    {
        double latitude, longitude, altitude;
        BtkVec3d ecef;
    };
    // The radius is 6378000 m plus the altitude. In the last case x is 6378500 x cos(-45) x
    // cos(-135) = 6378500 x -0.5 = -3189250.
    const Case cases[] = {{0.0, 0.0, 0.0, {6378000.0, 0.0, 0.0}},
                          {0.0, 90.0, 100.0, {0.0, 6378100.0, 0.0}},
                          {90.0, 0.0, 0.0, {0.0, 0.0, 6378000.0}},
                          {-45.0, -135.0, 500.0, {-3189250.0, -3189250.0, -6378500.0 * std::sqrt(0.5)}}};
    for (const Case& c : cases) {
        VntWinch winch(nullptr);
        winch.setPosition(c.latitude, c.longitude, c.altitude);
        EXPECT_NEAR((winch.position - c.ecef).length(), 0.0, 1e-6) << c.latitude << " " << c.longitude;
        VntWinch back(nullptr);
        back.setEcefPosition(winch.position);
        EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
        // At a pole every longitude gives the same point, so it can't be recovered.
        if (std::fabs(c.latitude) < 90.0) {
            EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
        }
        EXPECT_NEAR(back.altitude, c.altitude, 1e-6);
    }
}

TEST_F(WinchTest, RemoteWinchFollowsTheHookThenDropsTheEndUntilItSinksBelowTheWinch)
{
    HandClock clock;
    // The context keeps pointing at this local clock until install(nullptr) below. Don't use
    // ASSERT in between: its early return would leave the pointer to a destroyed object.
    BtkSimContext::install(&clock);
    ahead = 400.0;
    glider.setPosition(latitude, longitude, 200.0);
    winch.setPosition(latitude + ahead / metresPerDegree, longitude, 0.0);
    initialize(450.0);
    glider.winchHook->engaged = false;
    winch.updateCableEnd(&glider);
    EXPECT_FALSE(winch.tracking); // not hooked yet: nothing to mirror
    glider.winchHook->engaged = true;
    winch.updateCableEnd(&glider);
    EXPECT_TRUE(winch.tracking);
    const BtkVec3d hook = VntWinch::winchHookPoint(glider);
    EXPECT_NEAR((hook - winch.cableEnd).length(), 10.0, 1e-6);
    // The mirrored length is the whole distance from winch to hook, although the cable end hangs
    // 10 m short of it.
    EXPECT_NEAR(winch.cableLength, (hook - winch.position).length(), 1e-6);

    glider.winchHook->engaged = false;
    const BtkVec3d up = winch.position * (1.0 / winch.position.length());
    int frames = 0;
    while (winch.active && frames < 10000) {
        // updateCableEnd() is given no time step and takes it from the clock: 40 ms at 20 m/s
        // moves the end 0.8 m.
        clock.ms += 40.0;
        const BtkVec3d before = winch.cableEnd;
        winch.updateCableEnd(&glider);
        if (!winch.active)
            break;
        EXPECT_TRUE(winch.released);
        // 20 m/s, down and towards the winch.
        EXPECT_NEAR((winch.cableEnd - before).length(), 0.8, 1e-6);
        EXPECT_LT((winch.cableEnd - before).dot(up), 0.0);
        ++frames;
    }
    BtkSimContext::install(nullptr);
    EXPECT_FALSE(winch.active);
    // It ends once the end lies below the winch, not before.
    EXPECT_LT((winch.cableEnd - winch.position).dot(up), 0.0);
    // A frame moves the end 0.8 m at most, so it can't be further than that below the winch when
    // the winch stops.
    EXPECT_GT((winch.cableEnd - winch.position).dot(up), -1.0);
    // Falling from about 195 m by at most 0.8 m a frame takes over 240 frames, so 100 is a loose
    // lower bound.
    EXPECT_GT(frames, 100);
}

TEST_F(WinchTest, ZeroDistancesAndAStoppedDrumGiveNoNaN)
{
    // With the winch on the hook, the cable has no length and so no direction to normalise.
    winch.setEcefPosition(VntWinch::winchHookPoint(glider));
    initialize(800.0);
    step(5);
    winch.started = winch.running = true;
    // No power at no drum speed makes the power limit 0 / 0.
    winch.drumSpeed = 0.0;
    winch.maxPower = 0.0;
    glider.trueAirspeed = 0.0;
    step(5);
    for (const BtkVec3d& v : {glider.winchHook->force, glider.winchHook->moment, winch.cableEnd})
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_TRUE(std::isfinite(winch.drumPull) && std::isfinite(winch.drumSpeed));
    glider.winchHook->engaged = false;
    // The same for a released cable: its end lies on the winch, so the pull towards the winch has
    // no direction either.
    winch.cableEnd = winch.position;
    winch.cableEndVelocity = BtkVec3d();
    step(5);
    EXPECT_TRUE(std::isfinite(winch.cableEnd.x) && std::isfinite(winch.cableEndVelocity.z));
    // Both ends of the drawn cable coincide here, so its points must come out finite for a span of
    // zero.
    winch.updateCableShape(winch.position);
    for (const VntRopePoint& p : winch.points)
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
}
