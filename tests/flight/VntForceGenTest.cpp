/*
 * Checks the geometry shared by everything that exerts a force: the airflow at its mounting point,
 * the moment of its force, and the wind that engine models add to that airflow. Each test sets a
 * position and an aircraft state, calls one calculation and reads the result from the object's
 * public fields.
 */
#include "flight/VntEngineModel.h"
#include "flight/VntForceGen.h"
#include "flight/VntTowHook.h"

#include "FlightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stubs out the engine itself, leaving the base class's airflow code to be tested alone.
class TestEngine : public VntEngineModel
{
public:
    void compute(double, VntAircraftBase*, VntAtmosphere*) override {}
    bool initialize(const std::string&, VntAircraftBase*) override { return true; }
};

void expectVector(const BtkVec3d& actual, const BtkVec3d& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(ForceGen, AirflowAddsTheRotationOfThePoint)
{
    VntAircraftState state;
    state.bodyVelocity = {20, 0, 0};
    state.bodyRates = {0, 0, 1};
    VntForceGen gen;
    gen.setPosition({1, 0, 0});
    // The local velocity is v + omega x r: (0, 0, 1) x (1, 0, 0) adds (0, 1, 0), so the speed
    // squared is 400 + 1.
    EXPECT_DOUBLE_EQ(gen.calcAirflow(state), std::sqrt(401.0));
    expectVector(gen.localVelocity, {20, 1, 0});
    EXPECT_DOUBLE_EQ(gen.localSpeedSquared, 401.0);

    VntForceGen atReference;
    state.bodyRates = {0.3, -2, 5};
    atReference.calcAirflow(state);
    expectVector(atReference.localVelocity, state.bodyVelocity);
}

TEST(ForceGen, MomentIsPositionCrossForce)
{
    VntTowHook hook;
    hook.setPosition({0, 2, 0});
    hook.force = {0, 0, -100};
    hook.calcMoment();
    // (0, 2, 0) x (0, 0, -100) = (2 x -100, 0, 0).
    expectVector(hook.moment, {-200, 0, 0});
    EXPECT_FALSE(hook.engaged);
}

TEST(EngineModel, CalmAirflowWithWindEqualsAirflowAndCopiesRates)
{
    VntAircraftState state;
    state.setFrames(47.0, 8.0, 1200.0, 0.4, 0.1, -0.2);
    state.bodyVelocity = {30, 1, -2};
    state.bodyRates = {0.1, 0.2, -0.3};
    TestEngine engine;
    engine.setPosition({2, 0, 0.3});
    engine.calcAirflowWithWind(state, nullptr);
    VntForceGen reference;
    reference.setPosition(engine.position);
    reference.calcAirflow(state);
    expectVector(engine.localVelocity, reference.localVelocity);
    expectVector(engine.bodyRates, state.bodyRates);
    EXPECT_NEAR(engine.localSpeed, reference.localSpeed, 1e-9);
    EXPECT_EQ(engine.charge, 1.0);
    EXPECT_TRUE(engine.mastRetracted);
}

TEST(EngineModel, HeadwindAddsToTheAirspeed)
{
    // The wind is passed to nobody; it acts by existing, so it must stay alive across the call
    // below.
    UniformWind wind({-10, 0, 0}); // air moving south: a wind from the north
    VntAircraftState state;
    state.setFrames(10.0, 20.0, 500.0, 0.0, 0.0, 0.0); // level, heading north
    state.bodyVelocity = {30, 0, 0};
    TestEngine engine;
    engine.setPosition({1.5, 0, 0});
    engine.calcAirflowWithWind(state, nullptr);
    // The airflow is the aircraft's velocity less the air's: 30 - (-10) = 40.
    expectVector(engine.localVelocity, {40, 0, 0});
    EXPECT_NEAR(engine.localSpeed, 40.0, 1e-9);
}
