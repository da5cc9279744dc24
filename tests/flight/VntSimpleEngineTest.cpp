/*
 * Checks an engine model that turns horsepower, throttle and airspeed directly into a forward
 * force, and its refusal of a missing configuration file. Each case loads a fresh engine from a
 * temporary file, sets the rig's aircraft and runs a single compute.
 */
#include "EngineTestRig.h"
#include "flight/VntSimpleEngine.h"

#include <gtest/gtest.h>

TEST(SimpleEngine, ThrustFollowsHorsepowerThrottleAndSpeed)
{
    struct Case
    {
        double speed, throttle, forceX, propSpeed;
    };
    // Speed is floored at 10 m/s, so 5 m/s gives 0.5604 * 27500 / 10 = 1541.1. The propeller
    // speeds fit a linear rise to 200 at throttle 0.08, hence 100 at 0.04.
    const Case cases[] = {
        {30.0, 1.0, (0.546 + 0.00144 * 30.0) * 50.0 * 550.0 / 30.0, 200.0}, // 540.1 N
        {5.0, 1.0, (0.546 + 0.0144) * 50.0 * 550.0 / 10.0, 200.0},          // slower counts as 10 m/s
        {0.0, 0.5, (0.546 + 0.0144) * 50.0 * 550.0 * 0.5 / 10.0, 200.0},
        {30.0, 0.08, (0.546 + 0.0432) * 50.0 * 550.0 * 0.08 / 30.0, 200.0},
        {30.0, 0.04, (0.546 + 0.0432) * 50.0 * 550.0 * 0.04 / 30.0, 100.0},
        {30.0, 0.0, 0.0, 0.0},
    };
    EngineTestRig rig;
    const std::string path = rig.dir.write("engine.dat", "engine_hp = 50\n");
    for (const Case& c : cases) {
        VntSimpleEngine engine;
        ASSERT_TRUE(engine.initialize(path, &rig.aircraft));
        EXPECT_DOUBLE_EQ(engine.engineHp, 50.0);
        EXPECT_NEAR(engine.nominalPower, 50.0 * 745.7, 1e-9); // W, what the HUD and sound scale by
        rig.setAirspeed(c.speed);
        rig.controls().throttle = c.throttle;
        engine.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        EXPECT_NEAR(engine.force.x, c.forceX, 1e-9) << c.speed << " m/s, throttle " << c.throttle;
        EXPECT_DOUBLE_EQ(engine.propSpeed, c.propSpeed);
        EXPECT_EQ(engine.force.y, 0.0);
        EXPECT_EQ(engine.moment.x, 0.0);
    }
    EXPECT_NEAR((0.546 + 0.0432) * 50.0 * 550.0 / 30.0, 540.1, 0.05);
}

TEST(SimpleEngine, MissingFileIsRefused)
{
    VntSimpleEngine engine;
    // Capturing must begin before initialize, or the message is missed.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.initialize("/nonexistent/engine.dat", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open config file"), std::string::npos);
}
