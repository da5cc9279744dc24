// The launch objects: the wing runner holding the glider's wings level until it rolls, the
// aerotow stepping the rope and the winch launch waiting for its start.
#include "AircraftFixture.h"

#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "aircraft/VntWingHolder.h"
#include "flight/VntTowHook.h"

namespace {

// Used for offsets in latitude alone, so no cosine of the latitude is needed.
constexpr double metresPerDegree = 111120.0;

class LaunchTest : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        ASSERT_TRUE(load(glider));
        // Zero speed keeps the glider below the 3 m/s at which the wing runner lets go.
        place(glider, 0.8, 0.0, 0.0);
    }
    // No test here calls the glider's update, so the roll set here stays as a constant error while
    // a holder or launch is stepped.
    void tilt(double roll) { glider.setAttitude(0.0, 0.0, roll); }
    VntAircraft glider{"vt-trainer"};
};

} // namespace

TEST_F(LaunchTest, WingRunnerPushesAgainstTheRollButNeverBeyondItsLimit)
{
    struct Case
    {
        double roll; // rad
    };
    for (const Case& c : {Case{0.05}, Case{-0.05}, Case{0.5}, Case{-1.2}}) {
        // A new holder for each case, so that no output built up against one roll carries over to
        // the next.
        VntWingHolder holder;
        tilt(c.roll);
        double strongest = 0.0;
        // 60 s, long enough to press on the limit: at 0.5 rad the integral alone adds 0.004 per
        // step and would pass full output after 250 steps.
        for (int i = 0; i < 3000; ++i) {
            holder.hold(0.02, &glider);
            strongest = std::max(strongest, std::fabs(glider.externalMoment.x));
            ASSERT_EQ(glider.externalMoment.y, 0.0);
            ASSERT_EQ(glider.externalMoment.z, 0.0);
        }
        EXPECT_LE(strongest, 1000.0) << c.roll;
        // Against the roll, and growing while the wing stays down.
        EXPECT_LT(glider.externalMoment.x * c.roll, 0.0) << c.roll;
        // The moment is the output times 1000 with the sign turned, so an output kept within 1 is
        // what bounds it to 1000.
        EXPECT_NEAR(glider.externalMoment.x, -1000.0 * holder.lastOutput, 1e-9);
    }
}

TEST_F(LaunchTest, WingRunnerDropsIncrementsBeyondFullOutput)
{
    VntWingHolder holder;
    tilt(0.5);
    holder.hold(0.02, &glider); // the first increment (P and D of a step) is far beyond 1
    EXPECT_EQ(holder.lastOutput, 0.0);
    EXPECT_EQ(glider.externalMoment.x, 0.0);
    // The roll no longer changes, so the jump's P and D parts die away and leave the integral
    // alone to be measured.
    for (int i = 0; i < 20; ++i)
        holder.hold(0.02, &glider);
    // Then the integral's 4 x 0.02 / 10 x 0.5 = 0.004 per step is taken.
    const double before = holder.lastOutput;
    holder.hold(0.02, &glider);
    EXPECT_NEAR(holder.lastOutput - before, 0.004, 1e-6);
    // Another 0.004 would make 1.003. The whole increment is dropped, not cut to fit, so the
    // output stays at exactly 0.999 instead of reaching 1.
    holder.lastOutput = 0.999;
    holder.controller.integral = 0.999;
    holder.hold(0.02, &glider);
    EXPECT_EQ(holder.lastOutput, 0.999);
}

TEST_F(LaunchTest, WingRunnerLetsGoAtThreeMetresPerSecond)
{
    struct Case
    {
        double speed; // m/s over ground
        bool holds;
    };
    // 2.99 and 3.0 bracket the limit: at exactly 3 m/s the wing is already let go.
    for (const Case& c : {Case{0.0, true}, Case{2.99, true}, Case{3.0, false}, Case{20.0, false}}) {
        VntWingHolder holder;
        place(glider, 0.8, c.speed, 0.0);
        tilt(0.05);
        for (int i = 0; i < 200; ++i)
            holder.hold(0.02, &glider);
        EXPECT_EQ(glider.externalMoment.x != 0.0, c.holds) << c.speed;
    }
}

TEST_F(LaunchTest, AerotowStepsTheRopeThenHoldsTheWing)
{
    VntAircraft towplane("vt-trainer");
    ASSERT_TRUE(load(towplane));
    towplane.setPosition(latitude + 45.0 / metresPerDegree, longitude, 0.8);
    towplane.setAttitude(0.0, 0.0, 0.0);
    glider.towHook->engaged = towplane.towHook->engaged = true;
    VntTowRope rope(nullptr);
    // Shorter than the 45 m between the aircraft, so the rope is taut from the first step. Both
    // face north, hence the glider is pulled forwards (positive x) and the towplane backwards.
    rope.length = 40.0;
    tilt(0.05);
    VntAerotowLaunch launch;
    for (int i = 0; i < 100; ++i)
        launch.step(0.02, &rope, &towplane, &glider);
    EXPECT_GT(glider.towHook->force.x, 1000.0); // a stretched rope pulls
    EXPECT_LT(towplane.towHook->force.x, -1000.0);
    EXPECT_NE(glider.externalMoment.x, 0.0);
    EXPECT_LE(std::fabs(glider.externalMoment.x), 1000.0);
}

TEST_F(LaunchTest, WinchLaunchOnlyHoldsTheWingUntilStarted)
{
    VntWinch winch(nullptr);
    winch.setPosition(latitude + 800.0 / metresPerDegree, longitude, 0.0);
    testing::internal::CaptureStderr();
    winch.initialize(800.0, &glider);
    glider.winchHook->engaged = true;
    tilt(0.05);
    VntWinchLaunch launch;
    for (int i = 0; i < 100; ++i)
        launch.step(0.02, &winch, &glider);
    // An untouched first-update flag and a length of exactly 800 show that the winch was not
    // stepped before the start.
    EXPECT_TRUE(winch.firstUpdate);
    EXPECT_EQ(winch.cableLength, 800.0);
    EXPECT_NE(glider.externalMoment.x, 0.0);
    launch.start();
    EXPECT_TRUE(launch.started);
    // One step by itself gives the running winch's own cable length as the baseline, so the
    // shortening over the next 2 s is not measured from the initial 800.
    launch.step(0.02, &winch, &glider);
    const double measured = winch.cableLength;
    for (int i = 0; i < 100; ++i)
        launch.step(0.02, &winch, &glider);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(winch.firstUpdate);
    EXPECT_LT(winch.cableLength, measured - 0.5); // taking up the slack
}
