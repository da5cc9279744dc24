/*
 * Runs the two demo aircraft's engines from their own data files and holds the results to
 * plausible bands. Each case builds a new rig and engine, sets airspeed and throttle, steps the
 * model until it has settled, then checks thrust and speed against the table and power against the
 * engine's own rating. The combustion engine must first be started with the starter held; the
 * electric one must first bring out its mast. The printed lines show the figures for tuning the
 * data files.
 */
#include "EngineTestRig.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntElectricEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

const std::string tugEngine = std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-tug/engine.dat";
const std::string trainerElectric = std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-trainer/electric_engine.dat";

// Thrust (N) of an ideal actuator disc of this area (m^2) absorbing this power (W) at rest:
// no propeller can beat it.
double idealStaticThrust(double power, double discArea, double rho)
{
    // Momentum theory gives P = T^1.5 / sqrt(2 rho A) at rest, solved here for T. The towplane's
    // 134 kW on a disc of 2.93 m^2 comes to about 5050 N.
    return std::cbrt(2.0 * rho * discArea * power * power);
}

} // namespace

// A 180 hp towplane with a fixed-pitch propeller at full throttle, sea level, after the
// engine has settled at each speed.
TEST(DemoEngine, TowplaneThrustIsPlausibleStandingAndInTheTowClimb)
{
    struct Case
    {
        double speedKmh;
        double thrustMin, thrustMax; // N
        double rpmMin, rpmMax;
    };
    const Case cases[] = {
        {0.0, 3000.0, 4500.0, 2300.0, 2700.0}, // standing: loaded by its own inflow, under the redline
        {36.0, 2800.0, 4000.0, 2200.0, 2700.0},
        {120.0, 2430.0, 2690.0, 2100.0, 2700.0}, // 2560 N within 5 %, as before the inflow at rest

    };
    for (const Case& c : cases) {
        EngineTestRig rig;
        VntCombustionEngine engine;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(engine.initialize(tugEngine, &rig.aircraft));
        testing::internal::GetCapturedStderr();
        EXPECT_NEAR(engine.ratedPower / 745.7, 180.0, 0.5);
        const double speed = c.speedKmh * 0.2777778;
        rig.setAirspeed(speed);
        rig.controls().throttle = 1.0;
        rig.controls().engineStart = true;
        // The starter is held only until the engine reports running, for at most 500 steps; an
        // engine that never catches fails the assertion after the run.
        for (int i = 0; i < 500 && !engine.running; ++i)
            engine.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        rig.controls().engineStart = false;
        rig.run(engine, 60.0);
        ASSERT_TRUE(engine.running) << c.speedKmh;
        std::printf("%5.0f km/h: %6.0f rpm, thrust %6.0f N, shaft %5.1f kW, efficiency %.2f\n", c.speedKmh,
                    rpm(engine.engineSpeed), engine.thrust, engine.power / 1000.0, engine.propEfficiency);
        EXPECT_GE(engine.thrust, c.thrustMin) << c.speedKmh << " km/h";
        EXPECT_LE(engine.thrust, c.thrustMax) << c.speedKmh << " km/h";
        EXPECT_GE(rpm(engine.engineSpeed), c.rpmMin) << c.speedKmh << " km/h";
        EXPECT_LE(rpm(engine.engineSpeed), c.rpmMax) << c.speedKmh << " km/h";
        const double discArea = M_PI * 0.965 * 0.965;
        // The limit at rest also bounds the moving cases, since the ideal thrust from a given
        // power falls as airspeed rises.
        EXPECT_LT(engine.thrust, idealStaticThrust(engine.power, discArea, 1.2255));
        EXPECT_LE(engine.power, engine.ratedPower) << c.speedKmh << " km/h";
        EXPECT_LE(engine.engineSpeed, engine.maxSpeed) << c.speedKmh << " km/h";
        // At rest the quotient is zero and would prove nothing. At 120 km/h, 2560 N is 85.3 kW of
        // useful power, so the shaft must deliver more than 94.8 kW to pass.
        if (speed > 0.0) {
            EXPECT_LT(engine.thrust * speed / engine.power, 0.9) << "propulsive efficiency";
        }
        EXPECT_GT(engine.force.x, 0.9 * engine.thrust);
    }
}

TEST(DemoEngine, SelfLaunchingTrainerPullsAtFullThrottle)
{
    struct Case
    {
        double speedKmh;
        double thrustMin, thrustMax; // N
    };
    const Case cases[] = {{0.0, 1000.0, 3000.0}, {90.0, 900.0, 2200.0}};
    for (const Case& c : cases) {
        EngineTestRig rig;
        VntElectricEngine engine;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(engine.initialize(trainerElectric, &rig.aircraft));
        testing::internal::GetCapturedStderr();
        rig.setAirspeed(c.speedKmh * 0.2777778);
        rig.controls().throttle = 1.0;
        // Full throttle is set with the mast still in, so these 40 s have to cover its extension
        // as well as the propeller's run-up.
        rig.run(engine, 40.0);
        ASSERT_TRUE(engine.mastExtended);
        std::printf("%5.0f km/h: %6.0f rpm, thrust %6.0f N, drawn %5.1f kW, %5.1f A at %5.1f V\n", c.speedKmh,
                    rpm(engine.propSpeed), engine.thrust, engine.power / 1000.0, engine.current, engine.voltage);
        EXPECT_GE(engine.thrust, c.thrustMin) << c.speedKmh << " km/h";
        EXPECT_LE(engine.thrust, c.thrustMax) << c.speedKmh << " km/h";
        EXPECT_LE(rpm(engine.propSpeed), 1700.0);
        // This power is what the motor draws, losses included, not shaft power as in the towplane
        // test.
        EXPECT_LE(engine.power, 1.2 * engine.nominalPower);
    }
}
