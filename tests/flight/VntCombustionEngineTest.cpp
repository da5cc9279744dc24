/*
 * Runs the piston engine model through loading, starting, running dry and stopping, and checks its
 * speeds, powers, temperatures and forces against values worked out by hand. CombustionRig writes
 * an engine file, loads it and keeps the outcome and the log. Tests then set the controls,
 * airspeed or fuel on the rig and advance the engine in fixed steps with compute() or run(). State
 * such as speed, boost and the fuel left in the line carries over between steps, so the order in
 * which controls change is part of each test.
 */
#include "EngineTestRig.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntDigest.h"
#include "flight/VntSimpleEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ends with a newline so that a test can append further keys, as the boost test does.
const char* const engineFile =
    "power = 134226\n"
    "rpm = 2700\n"
    "rpm_max = 2700\n"
    "prop_diameter = 1.93\n"
    "prop_pitch = 90\n"
    "prop_chord = 0.18\n"
    "prop_cd = 0.006\n"
    "inertia = 1.6\n"
    "ref_area = 0.5\n"
    "cd = 0.1\n"
    "position = [ 2.2 0 0.2 ]\n";

// Loading happens in the constructor, which keeps the result and the messages instead of failing.
// Tests that need a working engine must assert loaded first, and the refusal test expects it to be
// false.
struct CombustionRig : EngineTestRig
{
    explicit CombustionRig(const std::string& contents = engineFile)
    {
        path = dir.write("engine.dat", contents);
        testing::internal::CaptureStderr();
        loaded = engine.initialize(path, &aircraft);
        log = testing::internal::GetCapturedStderr();
    }

    // Cranks with the starter until the engine runs, then lets it settle.
    bool start(double throttle)
    {
        // The loop ends as soon as the engine catches, or after 1000 steps if it never does. The
        // starter is released before the ten seconds of settling, so a true result means that the
        // engine keeps itself running.
        controls().throttle = throttle;
        controls().engineStart = true;
        for (int i = 0; i < 1000 && !engine.running; ++i)
            engine.compute(dt, &aircraft, nullptr);
        controls().engineStart = false;
        run(engine, 10.0);
        return engine.running;
    }

    std::string path, log;
    bool loaded = false;
    VntCombustionEngine engine;
};

// ASSERT_TRUE leaves only this helper and not the calling test, so a loop around it goes on after
// a failure. The text in where tells which step went wrong.
void expectFiniteOutputs(const VntCombustionEngine& e, const std::string& where)
{
    const double values[] = {e.force.x, e.force.y, e.force.z, e.moment.x, e.moment.y, e.moment.z,
                             e.torque, e.power, e.fuelFlow, e.exhaustTemperature, e.oilTemperature,
                             e.manifoldPressure, e.boostPressure, e.thrust, e.drag, e.propEfficiency,
                             e.slipstream.x, e.engineSpeed, e.propSpeed, e.propAngle, e.propTorque};
    for (double value : values)
        ASSERT_TRUE(std::isfinite(value)) << where;
}

} // namespace

TEST(CombustionEngine, ReadsRatedSpeedInRadiansPerSecond)
{
    CombustionRig rig;
    ASSERT_TRUE(rig.loaded);
    // 2700 rpm * 2 pi / 60 = 282.743 rad/s. The file gives rpm, but the engine stores and logs
    // radians per second.
    EXPECT_NEAR(rig.engine.ratedSpeed, 282.7433388230814, 1e-9);
    EXPECT_NE(rig.log.find("ENGINE: Read rpm 282.743 omega ref"), std::string::npos) << rig.log;
    EXPECT_NEAR(rig.engine.maxSpeed, 282.7433388230814, 1e-9);
    EXPECT_EQ(rig.engine.nominalPower, 134226.0); // W, what the HUD and sound scale by
    // 134226 W at 7.62e-8 kg/s per watt comes to about 0.0102 kg/s at rated power.
    EXPECT_NEAR(rig.engine.ratedFuelFlow, 134226 * 7.62e-8, 1e-15);
    EXPECT_NEAR(rig.engine.fuelCoefficient, 134226 * 7.62e-8 * 1.375 * 1.1 / 282.7433388230814, 1e-15);
    EXPECT_NEAR(rig.engine.propPitch, M_PI / 2.0, 1e-12);
    ASSERT_EQ(rig.engine.propeller.elements.size(), 5u);
    // The outermost blade element ends at the propeller's radius, half of 1.93 m.
    EXPECT_NEAR(rig.engine.propeller.elements.back().tipRadius, 0.965, 1e-12);
}

TEST(CombustionEngine, FeedsTheDigestInReadingOrder)
{
    CombustionRig rig("debug = true\n"
                      "power = 100000\n"
                      "rpm = 2500\n"
                      "rpm_max = 2800\n"
                      "supercharge = true\n"
                      "prop_pitch = 80\n"
                      "prop_blades = 3\n"
                      "cd = 0.3\n"
                      "has_turbo = true\n"
                      "aero_coordinate_system = true\n"
                      "position = [ 1 2 3 ]\n");
    ASSERT_TRUE(rig.loaded);
    // With aero_coordinate_system set, x and z change sign on reading while y stays. The digest
    // below takes this converted position.
    EXPECT_EQ(rig.engine.position, BtkVec3d(-1.0, 2.0, -3.0));
    EXPECT_EQ(rig.engine.propeller.blades, 3);
    EXPECT_TRUE(rig.engine.supercharge);
    EXPECT_NEAR(rig.engine.propPitch, 80.0 * M_PI / 180.0, 1e-12);
    MD5 expected;
    // Speeds enter the digest in rpm as written in the file, not in the radians per second that
    // the engine stores, so the digest doesn't depend on the conversion.
    for (double value : {100000.0, 2500.0, 2800.0})
        Vnt::digestDouble(&expected, value);
    // The text sets four flags, but only two are part of the expected digest. Adding or moving a
    // digested key changes the result, so this sequence must follow the reader.
    Vnt::digestFlag(&expected, true);
    Vnt::digestDouble(&expected, 80.0); // degrees as read
    Vnt::digestInt(&expected, 3);
    Vnt::digestDouble(&expected, 0.3);
    Vnt::digestFlag(&expected, true);
    Vnt::digestVector(&expected, BtkVec3d(-1.0, 2.0, -3.0));
    expected.finalize();
    rig.aircraft.digest.finalize();
    EXPECT_EQ(rig.aircraft.digest.hexDigest(), expected.hexDigest());
}

TEST(CombustionEngine, BadFilesAreRefusedWithAMessage)
{
    struct Case
    {
        const char* contents;
        const char* message;
    };
    // Only rpm_max has no default, so the first case leaves it out and expects the message to name
    // it. Rated speed and inertia are both divisors, in the fuel coefficient and in the speed
    // change, so zero has to be refused at loading. A position must have exactly three numbers.
    const Case cases[] = {
        {"power = 134226\nrpm = 2700\n", "rpm_max"},
        {"rpm_max = 2700\nposition = [ 1 2 ]\n", "Combustion engine: syntax error in position value"},
        {"rpm_max = 2700\nposition = [ 1 2 3 4 ]\n", "Combustion engine: syntax error in position value"},
        {"rpm_max = 2700\nrpm = 0\n", "must be above 0"},
        {"rpm_max = 2700\ninertia = 0\n", "must be above 0"},
        {"rpm_max = -100\n", "must be above 0"},
    };
    for (const Case& c : cases) {
        CombustionRig rig(c.contents);
        EXPECT_FALSE(rig.loaded) << c.contents;
        EXPECT_NE(rig.log.find(c.message), std::string::npos) << rig.log;
    }
    VntCombustionEngine engine;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.initialize("/nonexistent/engine.dat", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open config file"), std::string::npos);
}

TEST(CombustionEngine, StarterCranksUntilTheEngineCatchesAboveSixtyRpm)
{
    CombustionRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.controls().throttle = 0.3;
    rig.controls().engineStart = true;
    VntCombustionEngine& e = rig.engine;

    // From rest the starter's torque passes the 0.5 s filter; friction starts once it turns.
    e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
    // 15 percent of the rated torque: 0.15 * 134226 / 282.743 is about 71.2 Nm.
    const double starterTorque = 0.15 * e.ratedPower / e.ratedSpeed;
    const double k = EngineTestRig::dt / 0.5;
    // The filter is stepped implicitly, so a first step from zero lets through k / (1 + k) of the
    // torque. Multiplied by the step and divided by the inertia, that gives the speed.
    EXPECT_NEAR(e.engineSpeed, starterTorque * k / (1.0 + k) * EngineTestRig::dt / e.inertia, 1e-12);
    EXPECT_FALSE(e.running);

    bool caught = false;
    for (int i = 0; i < 500 && !caught; ++i) {
        const double before = e.engineSpeed;
        e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        // Whether the engine runs is decided from the speed at the start of the step. 2 pi rad/s
        // is one turn per second, or 60 rpm, which is why the speed is saved before compute().
        EXPECT_EQ(e.running, before > 2.0 * M_PI) << rpm(before) << " rpm";
        caught = e.running;
    }
    ASSERT_TRUE(caught);
    rig.controls().engineStart = false;
    // Ten seconds without the starter show that combustion alone keeps up the speed.
    rig.run(e, 10.0);
    EXPECT_TRUE(e.running);
    EXPECT_GT(rpm(e.engineSpeed), 1000.0);
    EXPECT_GT(e.power, 10000.0);
}

TEST(CombustionEngine, NeedsMagnetosIgnitionMainSwitchAndFuelToRun)
{
    struct Case
    {
        const char* what;
        int magnetos;
        bool ignition, mainSwitch;
        double fuelKg;
    };
    // Each case takes away one condition and leaves the others met, so a failure points to the
    // condition that was ignored. The starter still turns the engine past the catching speed,
    // which rules out slow cranking as the reason for not running.
    const Case cases[] = {
        {"magnetos off", 0, true, true, 100.0},
        {"ignition off", 3, false, true, 100.0},
        {"main switch off", 3, true, false, 100.0},
        {"no fuel", 3, true, true, 0.0},
    };
    for (const Case& c : cases) {
        CombustionRig rig;
        ASSERT_TRUE(rig.loaded);
        rig.controls().magnetos = c.magnetos;
        rig.controls().ignition = c.ignition;
        rig.controls().mainSwitch = c.mainSwitch;
        rig.mass.fuelMass = c.fuelKg;
        rig.controls().throttle = 0.3;
        rig.controls().engineStart = true;
        rig.run(rig.engine, 5.0);
        EXPECT_GT(rig.engine.engineSpeed, 2.0 * M_PI) << c.what; // the starter turns it
        EXPECT_FALSE(rig.engine.running) << c.what;
        EXPECT_EQ(rig.engine.power, 0.0) << c.what;
    }
}

TEST(CombustionEngine, OneMagnetoGivesNinetyPercentPower)
{
    CombustionRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.setAirspeed(30.0);
    ASSERT_TRUE(rig.start(1.0));
    // Copies the whole running state, so that both engines take the next step from the same point.
    // The magnetos are switched only after the first has been stepped, which leaves them as the
    // sole difference and makes the power ratio 0.9 to rounding.
    VntCombustionEngine single = rig.engine;
    rig.engine.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
    rig.controls().magnetos = 1;
    single.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
    ASSERT_GT(rig.engine.power, 50000.0);
    EXPECT_NEAR(single.power / rig.engine.power, 0.9, 1e-12);
}

TEST(CombustionEngine, PropellerStopHoldsOnlyBelowTwentyRpm)
{
    struct Case
    {
        double rpmBefore;
        bool propStop, stopped;
    };
    // The pairs bracket the limit of 20 rpm: 19.9 is held and 30 is not. The last case shows that
    // a slow propeller keeps turning when the stop isn't used.
    const Case cases[] = {{15.0, true, true}, {19.9, true, true}, {30.0, true, false}, {15.0, false, false}};
    for (const Case& c : cases) {
        CombustionRig rig;
        ASSERT_TRUE(rig.loaded);
        rig.controls().propStop = c.propStop;
        rig.engine.engineSpeed = radPerS(c.rpmBefore);
        rig.engine.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        if (c.stopped) {
            EXPECT_EQ(rig.engine.engineSpeed, 0.0) << c.rpmBefore;
        } else {
            // Friction may slow the propeller a little within the step, so the check allows a loss
            // of up to a fifth.
            EXPECT_GT(rpm(rig.engine.engineSpeed), 0.8 * c.rpmBefore) << c.rpmBefore;
        }
    }
}

TEST(CombustionEngine, DryTanksDrainTheLineAndStopTheEngineUntilRefuelled)
{
    CombustionRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.setAirspeed(30.0);
    VntCombustionEngine& e = rig.engine;
    ASSERT_TRUE(rig.start(1.0));
    // The line between tank and engine holds half a kilogram, which the engine can still burn once
    // the tanks are dry.
    EXPECT_DOUBLE_EQ(e.fuelLine, 0.5);

    rig.mass.fuelMass = 0.0;
    double burnedKg = 0.0, seconds = 0.0;
    // The time limit keeps the test from hanging if the engine never stops.
    while (e.running && seconds < 300.0) {
        burnedKg += e.fuelFlow * EngineTestRig::dt; // the line drains by the last step's flow
        e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        seconds += EngineTestRig::dt;
        if (e.running) {
            EXPECT_GT(e.fuelLine, 0.0);
        }
    }
    EXPECT_FALSE(e.running);
    EXPECT_EQ(e.fuelLine, 0.0);
    // The fuel burnt since the tanks ran dry must match what the line held. The tolerance covers
    // the last, partly supplied step.
    EXPECT_NEAR(burnedKg, 0.5, 0.02);
    // At the rated flow the line would last 0.5 / 0.0102, about 49 s. Half of that is the lower
    // bound, since the real flow may be above the rated one.
    EXPECT_GT(seconds, 0.5 / e.ratedFuelFlow / 2.0);
    EXPECT_EQ(e.power, 0.0);

    // Cranking with an empty line must not start the engine. The starter stays on while fuel is
    // added, so the second run shows that refuelling alone brings it back.
    rig.controls().engineStart = true;
    rig.run(e, 3.0);
    EXPECT_FALSE(e.running);
    rig.mass.fuelMass = 20.0;
    rig.run(e, 3.0);
    EXPECT_TRUE(e.running);
}

// The exhaust formula divides by the gas flow through the engine, which is 0 at rest.
TEST(CombustionEngine, StandingEngineHasAmbientExhaustAndNoNaN)
{
    CombustionRig rig;
    ASSERT_TRUE(rig.loaded);
    VntCombustionEngine& e = rig.engine;
    e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
    EXPECT_EQ(e.engineSpeed, 0.0);
    // With no gas flow the exhaust takes the temperature of the surrounding air.
    EXPECT_EQ(e.exhaustTemperature, 15.0); // degC at sea level
    expectFiniteOutputs(e, "at rest");

    // Start, run, cut the ignition and let it stand again.
    rig.controls().throttle = 0.5;
    rig.controls().engineStart = true;
    // Goes through a whole cycle: starter off at step 200, ignition off at 700 and propeller stop
    // at 1000. The stop grips only below 20 rpm, so the engine needs the steps after the ignition
    // cut to run down. Outputs are checked at each step because a division by zero could show for
    // just one of them.
    for (int i = 0; i < 1500; ++i) {
        if (i == 200)
            rig.controls().engineStart = false;
        if (i == 700)
            rig.controls().ignition = false;
        if (i == 1000)
            rig.controls().propStop = true;
        e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        expectFiniteOutputs(e, "step " + std::to_string(i));
    }
    EXPECT_EQ(e.engineSpeed, 0.0);
    EXPECT_EQ(e.exhaustTemperature, 15.0);
}

TEST(CombustionEngine, SuperchargerBoostJumpsWhileTurboLags)
{
    for (bool supercharge : {true, false}) {
        CombustionRig rig(std::string(engineFile) + "turbo = 2\nsupercharge = " + (supercharge ? "true" : "false") + "\n");
        ASSERT_TRUE(rig.loaded);
        rig.controls().turbo = 1.0;
        // Setting the speed directly avoids cranking, during which the turbo would already have
        // started to build up.
        rig.engine.engineSpeed = rig.engine.ratedSpeed; // and so running
        rig.engine.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        ASSERT_TRUE(rig.engine.running);
        // The full target is about 1.998. For the turbo the rise of 0.998 is cut to a quarter,
        // giving about 1.25.
        double target = 1.0 + 1.795206541 * 0.55620178; // at the rated speed
        if (!supercharge)
            target = (target - 1.0) * 0.25 + 1.0; // a running turbo aims at a quarter of the rise
        EXPECT_NEAR(rig.engine.boostTarget, target, 1e-9);
        const double u = 2.3 * EngineTestRig::dt / 2.0;
        // The supercharger reaches its target within the step. The turbo moves only part of the
        // way from its starting boost of 1, which is the 1.0 in the numerator.
        EXPECT_NEAR(rig.engine.boost, supercharge ? target : (u * target + 1.0) / (u + 1.0), 1e-12);
    }
}

TEST(CombustionEngine, ForceIsThrustLessDragAndTheMomentCarriesThePropellerTorque)
{
    CombustionRig rig;
    ASSERT_TRUE(rig.loaded);
    rig.mass.centreOfGravity = {0.2, 0.0, 0.0};
    rig.setAirspeed(30.0);
    ASSERT_TRUE(rig.start(1.0));
    const VntCombustionEngine& e = rig.engine;
    // cd * ref_area * 0.5 * 1.2255 * 30 squared, about 27.6 N.
    EXPECT_NEAR(e.drag, 0.1 * 0.5 * 0.5 * 1.2255 * 900.0, 1e-9);
    EXPECT_DOUBLE_EQ(e.force.x, e.thrust - e.drag);
    const BtkVec3d arm = BtkVec3d(2.2, 0.0, 0.2) - BtkVec3d(0.2, 0.0, 0.0);
    // The engine sits 0.2 m below the centre of gravity, as z points down, so a forward force
    // pitches the nose up by 0.2 times that force.
    EXPECT_NEAR(e.moment.y, arm.cross(e.force).y, 1e-9);
    // The arm has no sideways part, so the force adds nothing about x and the propeller's torque
    // is all that remains.
    EXPECT_DOUBLE_EQ(e.moment.x, e.propTorque);
    // The slipstream blows backwards, against the forward x axis.
    EXPECT_LT(e.slipstream.x, 0.0);
}

namespace {
// An aircraft that answers the tanks' fuel question the way the simulated aircraft does.
class PlainAircraft : public VntAircraftBase
{
public:
    // These overrides only make the class concrete. engineFuelFlow() is left to the base class,
    // and that is what the test is about.
    BtkVec3d getLoadFactor() const override { return {0, 0, -1}; }
    void impact() override {}
    void structuralDamage(const std::string&, const std::string&) override {}
};
} // namespace

TEST(CombustionEngine, TanksFeedOnlyACombustionEngineAtItsFuelFlow)
{
    PlainAircraft aircraft;
    double flow = -1.0;
    // False tells the tanks not to drain, both without an engine and with one that has no fuel
    // flow to report. Only for the combustion engine is flow filled in and true returned.
    EXPECT_FALSE(aircraft.engineFuelFlow(flow)); // no engine
    VntSimpleEngine simple;
    aircraft.engine = &simple;
    EXPECT_FALSE(aircraft.engineFuelFlow(flow));
    VntCombustionEngine combustion;
    combustion.fuelFlow = 0.0125;
    aircraft.engine = &combustion;
    ASSERT_TRUE(aircraft.engineFuelFlow(flow));
    EXPECT_DOUBLE_EQ(flow, 0.0125);
}
