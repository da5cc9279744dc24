/*
 * Checks the electric engine on its retractable mast, and the visual that imitates it for aircraft
 * simulated elsewhere. The engine tests write a small engine.dat, load it through ElectricRig and
 * step compute() at a fixed dt while reading the engine's public state. Throttle drives
 * everything: past one threshold the doors open, the mast travels and the doors close; above idle
 * the torque ramps up; pulled back, the propeller must be parked before the mast may move. Some
 * tests set the state directly to skip these phases.
 */
#include "EngineTestRig.h"
#include "flight/VntDigest.h"
#include "flight/VntElectricEngine.h"
#include "flight/VntElectricEngineVisual.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Mast = VntElectricEngineMast;

// Loads an engine from the given text during construction. The outcome is kept in loaded and log
// instead of being asserted, so that tests of bad files can inspect it; the others must check
// loaded before they go on.
struct ElectricRig : EngineTestRig
{
    explicit ElectricRig(const std::string& contents = "pot_extend = 0.1\n")
    {
        path = dir.write("engine.dat", contents);
        testing::internal::CaptureStderr();
        loaded = engine.initialize(path, &aircraft);
        log = testing::internal::GetCapturedStderr();
    }

    // Jumps to the end of the extension, which would take about 13 s of steps. The extension
    // fraction and the state are set together so that they agree.
    void extendMast()
    {
        engine.mast.extension = 1.0;
        Mast::setState(engine, Mast::State::Extended);
    }

    std::string path, log;
    bool loaded = false;
    VntElectricEngine engine;
};

// Times (s) of the mast's phases from the retracted state at a throttle that extends it.
struct ExtensionTimes
{
    // -1 marks a phase that has not been reached; a phase that never comes therefore fails the
    // caller's comparisons.
    double travelStarts = -1.0, extended = -1.0, doorsClosed = -1.0;
};

// A template so that the same timing loop can drive the engine and its visual. It has no early
// exit: after the full 20 s the callers also rely on the mast being out and at rest. The throttle
// of 0.2 is enough to extend the mast but stays below idle, so no torque disturbs the run.
template <class Engine>
ExtensionTimes extend(EngineTestRig& rig, Engine& engine)
{
    ExtensionTimes times;
    rig.controls().throttle = 0.2;
    for (double t = EngineTestRig::dt; t < 20.0; t += EngineTestRig::dt) {
        engine.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        if (times.travelStarts < 0.0 && engine.mastExtension > 0.0)
            times.travelStarts = t;
        if (times.extended < 0.0 && engine.mastExtended)
            times.extended = t;
        // The door timer also reads zero with the mast in, so this phase counts only once the mast
        // is out.
        if (times.extended > 0.0 && times.doorsClosed < 0.0 && engine.doorTimer <= 0.0)
            times.doorsClosed = t;
    }
    return times;
}

} // namespace

TEST(ElectricEngine, ReadsItsFileIntoTheDigestAndFillsTheBattery)
{
    // With aero_coordinate_system set, x and z change sign on reading: [ 1 0 2 ] becomes (-1, 0,
    // -2).
    ElectricRig rig("power = 50000\ncapacity = 8000\nengine_rpm_max = 1800\nnum_blades = 3\n"
                    "aero_coordinate_system = true\nposition = [ 1 0 2 ]\n");
    ASSERT_TRUE(rig.loaded);
    EXPECT_EQ(rig.engine.nominalPower, 50000.0);
    EXPECT_EQ(rig.engine.energy, 8000.0);
    EXPECT_NEAR(rig.engine.maxSpeed, radPerS(1800.0), 1e-12);
    EXPECT_EQ(rig.engine.propeller.blades, 3);
    EXPECT_EQ(rig.engine.position, BtkVec3d(-1.0, 0.0, -2.0));
    // The digest depends on the order of the values as well as on the values. The speed goes in as
    // the 1800 rpm read from the file, not as rad/s, while the position goes in after its change
    // of axes.
    MD5 expected;
    Vnt::digestDouble(&expected, 50000.0);
    Vnt::digestDouble(&expected, 8000.0);
    Vnt::digestDouble(&expected, 1800.0);
    Vnt::digestInt(&expected, 3);
    Vnt::digestVector(&expected, BtkVec3d(-1.0, 0.0, -2.0));
    expected.finalize();
    rig.aircraft.digest.finalize();
    EXPECT_EQ(rig.aircraft.digest.hexDigest(), expected.hexDigest());
    EXPECT_TRUE(rig.engine.mastRetracted);
}

TEST(ElectricEngine, BadFilesAreRefused)
{
    struct Case
    {
        const char* contents;
        const char* message;
    };
    const Case cases[] = {
        {"position = [ 1 0 ]\n", "Electric engine: syntax error in position value"},
        {"power = 0\n", "must be above 0"},
        {"engine_inertia = -1\n", "must be above 0"},
        {"engine_efficiency = 0\n", "must be above 0"},
    };
    for (const Case& c : cases) {
        ElectricRig rig(c.contents);
        EXPECT_FALSE(rig.loaded) << c.contents;
        EXPECT_NE(rig.log.find(c.message), std::string::npos) << rig.log;
    }
    // A bare engine is used because the rig would write the file. The aircraft is null, so the
    // refusal must not depend on one.
    VntElectricEngine engine;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.initialize("/nonexistent/engine.dat", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open config file"), std::string::npos);
}

TEST(ElectricEngine, MastOpensTheDoorsExtendsInElevenSecondsAndClosesThem)
{
    ElectricRig rig;
    ASSERT_TRUE(rig.loaded);
    const ExtensionTimes times = extend(rig, rig.engine);
    EXPECT_NEAR(times.travelStarts, 1.02, 0.03);
    EXPECT_NEAR(times.extended - times.travelStarts, 11.0, 0.03);
    EXPECT_NEAR(times.doorsClosed - times.extended, 1.02, 0.03);
    EXPECT_TRUE(rig.engine.mastExtended);
    EXPECT_FALSE(rig.engine.mastExtending || rig.engine.mastRetracting || rig.engine.mastRetracted);
    EXPECT_EQ(rig.engine.mastExtension, 1.0);
    EXPECT_EQ(rig.engine.motorTorque, 0.0); // 0.2 is below the idle position
}

TEST(ElectricEngine, ThrottleInsideTheBandLeavesTheMastIn)
{
    ElectricRig rig;
    ASSERT_TRUE(rig.loaded);
    // 0.12 is above pot_extend = 0.1 and still does not move the mast: the threshold has a band
    // around it, which the 0.2 used in extend() clears.
    rig.controls().throttle = 0.12;
    rig.run(rig.engine, 5.0);
    EXPECT_TRUE(rig.engine.mastRetracted);
    EXPECT_EQ(rig.engine.mastExtension, 0.0);
    EXPECT_EQ(rig.engine.doorTimer, 0.0);
}

TEST(ElectricEngine, TorqueRampsInThreeSecondsAboveIdle)
{
    struct Case
    {
        double throttle, after, ramp;
    };
    // Full torque is 220 Nm, reached in 3 s, so 1.5 s gives 110. The target grows from zero at the
    // idle position 0.3: a throttle of 0.65 asks for (0.65 - 0.3) / 0.7 = half of it, again 110.
    const Case cases[] = {{1.0, 3.0, 220.0}, {1.0, 1.5, 110.0}, {0.3, 3.0, 0.0}, {0.65, 3.0, 110.0}};
    for (const Case& c : cases) {
        ElectricRig rig;
        ASSERT_TRUE(rig.loaded);
        rig.extendMast();
        rig.controls().throttle = c.throttle;
        rig.run(rig.engine, c.after);
        EXPECT_NEAR(rig.engine.torqueRamp, c.ramp, 1e-9) << c.throttle << " for " << c.after << " s";
        EXPECT_TRUE(rig.engine.mastExtended);
    }
}

TEST(ElectricEngine, TorqueFadesOverTheLastFiftyRpm)
{
    struct Case
    {
        double rpmNow, factor;
    };
    // The factor is (1700 - rpm) / 50 held between 0 and 1: at 1680 rpm it is 20 / 50 = 0.4, and
    // at 1750 rpm it stays 0 instead of turning into braking torque.
    const Case cases[] = {{1600.0, 1.0}, {1650.0, 1.0}, {1680.0, 0.4}, {1690.0, 0.2}, {1700.0, 0.0}, {1750.0, 0.0}};
    for (const Case& c : cases) {
        ElectricRig rig;
        ASSERT_TRUE(rig.loaded);
        rig.extendMast();
        rig.controls().throttle = 1.0;
        VntElectricEngine& e = rig.engine;
        // Speed, ramp and filter all start at their settled values, so a single step shows the
        // fade alone. Run up normally, the ramp and the filter's lag would mix into the result.
        e.propSpeed = radPerS(c.rpmNow);
        e.torqueRamp = e.maxTorque;
        e.torqueFilter.value = c.factor * e.maxTorque; // the filter holds its input
        e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        EXPECT_NEAR(e.motorTorque, c.factor * 220.0, 1e-9) << c.rpmNow << " rpm";
        // The power belongs to the speed at which the step began. At 1600 rpm that is 167.55 rad/s
        // x 220 Nm / 0.89, about 41.4 kW.
        EXPECT_NEAR(e.power, radPerS(c.rpmNow) * e.motorTorque / 0.89, 1e-6);
    }
}

TEST(ElectricEngine, ThrottleBackParksThePropellerThenRetractsTheMast)
{
    ElectricRig rig;
    ASSERT_TRUE(rig.loaded);
    VntElectricEngine& e = rig.engine;
    rig.extendMast();
    rig.controls().throttle = 1.0;
    rig.run(e, 5.0);
    // The propeller must really be turning and pulling, or the parking below would have nothing to
    // stop.
    ASSERT_GT(rpm(e.propSpeed), 800.0);
    ASSERT_GT(e.thrust, 500.0);

    rig.controls().throttle = 0.0;
    double t = 0.0, parkedAt = -1.0, retractedAt = -1.0;
    bool turnedBack = false, heldParking = false;
    for (; t < 40.0 && retractedAt < 0.0; t += EngineTestRig::dt) {
        e.compute(EngineTestRig::dt, &rig.aircraft, nullptr);
        turnedBack = turnedBack || e.propSpeed < 0.0;
        heldParking = heldParking || e.propParking;
        // The first step that reports retracting is the moment of parking. By then the propeller
        // must stand at angle zero, with the filtered torque and the blades' inductions reset, so
        // that nothing from the last run carries over.
        if (parkedAt < 0.0 && e.mastRetracting) {
            parkedAt = t;
            EXPECT_EQ(e.propAngle, 0.0);
            EXPECT_EQ(e.propSpeed, 0.0);
            EXPECT_FALSE(e.propParking);
            EXPECT_EQ(e.torqueFilter.value, 0.0);
            for (const VntBladeElement& element : e.propeller.elements)
                EXPECT_EQ(element.axialInduction, -9999999.0);
        }
        if (parkedAt > 0.0 && e.mastRetracted)
            retractedAt = t;
        // Checked on every step from here on: a propeller that turned again would do so while the
        // mast folds in.
        if (parkedAt > 0.0) {
            EXPECT_EQ(e.propSpeed, 0.0);
        }
    }
    EXPECT_TRUE(turnedBack);
    EXPECT_TRUE(heldParking);
    // Retraction travels at half the speed of extension, 22 s against 11 s.
    ASSERT_GT(parkedAt, 0.0);
    EXPECT_LT(parkedAt, 10.0);
    // one second of doors, 22 s of travel, one second of doors
    EXPECT_NEAR(retractedAt - parkedAt, 24.0, 0.1);
    EXPECT_EQ(e.mastExtension, 0.0);
    EXPECT_EQ(e.drag, 0.0);
}

TEST(ElectricEngine, EmptyBatteryGivesNoTorqueAndOpenCircuitVoltage)
{
    ElectricRig rig;
    ASSERT_TRUE(rig.loaded);
    VntElectricEngine& e = rig.engine;
    rig.extendMast();
    rig.controls().throttle = 1.0;
    rig.setAirspeed(25.0);
    rig.run(e, 3.0);
    ASSERT_GT(e.power, 10000.0);
    EXPECT_NEAR(e.current * e.voltage, e.power, 1e-6);
    // The open-circuit voltage falls linearly with charge, from 288 V full to 230 V empty; over 72
    // cells that is 4.0 V down to about 3.2 V each.
    const double openCircuit = 288.0 - 58.0 * (1.0 - e.charge);
    EXPECT_LT(e.voltage, openCircuit); // sags under load

    // This is 3.6 J, gone in under a millisecond at more than 10 kW. The step that drains it may
    // take the energy slightly below zero.
    e.energy = 0.001; // Wh
    rig.run(e, 2.0);
    EXPECT_LE(e.energy, 0.0);
    EXPECT_EQ(e.power, 0.0);
    EXPECT_EQ(e.torqueRamp, 0.0);
    EXPECT_EQ(e.current, 0.0);
    EXPECT_NEAR(e.voltage, 230.0, 0.01);
    EXPECT_DOUBLE_EQ(e.cellVoltage, e.voltage / 72.0);
    EXPECT_GT(e.propSpeed, 0.0); // windmilling in the 25 m/s airflow
}

TEST(ElectricEngine, ForceIsThrustLessMastDragAboutTheCentreOfGravity)
{
    ElectricRig rig("position = [ 0 0 -1 ]\n");
    ASSERT_TRUE(rig.loaded);
    rig.mass.centreOfGravity = {0.5, 0.0, 0.0};
    rig.setAirspeed(20.0);
    rig.controls().throttle = 0.2;
    // About 1 s goes to the doors, which leaves 5 s of the 11 s travel: an extension near 0.45.
    rig.run(rig.engine, 6.0); // half way out
    const VntElectricEngine& e = rig.engine;
    ASSERT_GT(e.mastExtension, 0.3);
    ASSERT_LT(e.mastExtension, 0.7);
    // The dynamic pressure at 20 m/s is 245.1 Pa, so the drag is 122.55 N with the mast fully out
    // and scales with the extension, about 55 N here.
    EXPECT_NEAR(e.drag, 0.5 * 1.0 * 0.5 * 1.2255 * 400.0 * e.mastExtension, 1e-9);
    EXPECT_DOUBLE_EQ(e.force.x, -e.drag);
    // The engine sits 1 m above the centre of gravity, so drag alone pitches the nose up by its
    // own value in Nm. The 0.5 m offset along x adds nothing, as the force has no z part.
    EXPECT_NEAR(e.moment.y, (BtkVec3d(0.0, 0.0, -1.0) - BtkVec3d(0.5, 0.0, 0.0)).cross(e.force).y, 1e-9);
}

TEST(ElectricEngineVisual, AnimatesOnlyAReceivedAircraft)
{
    EngineTestRig rig;
    const std::string path = rig.dir.write("engine.dat", "");
    VntElectricEngineVisual own, received;
    ASSERT_TRUE(own.initialize(path, &rig.aircraft));
    ASSERT_TRUE(received.initialize(path, &rig.aircraft));

    // An aircraft simulated here has a real engine, so the visual must leave its state alone even
    // at full throttle.
    rig.aircraft.simulated = true;
    rig.controls().throttle = 1.0;
    rig.run(own, 20.0);
    EXPECT_TRUE(own.mastRetracted);
    EXPECT_EQ(own.mastExtension, 0.0);
    EXPECT_EQ(own.propSpeed, 0.0);

    rig.aircraft.simulated = false;
    const ExtensionTimes times = extend(rig, received);
    EXPECT_NEAR(times.travelStarts, 1.02, 0.03);
    EXPECT_NEAR(times.extended - times.travelStarts, 11.0, 0.03);
    rig.controls().throttle = 1.0;
    rig.run(received, 1.0);
    EXPECT_NEAR(rpm(received.propSpeed), 1652.3, 1e-9);
    EXPECT_EQ(received.force, BtkVec3d());

    // Spun down at 500 rpm per second, turned back to its parking angle, then retracted.
    rig.controls().throttle = 0.0;
    // From 1652.3 rpm at 500 rpm per second, 152 rpm are left after 3 s, so the mast has to stay
    // out. The stop comes after about 3.3 s, and the next 4 s also cover the turn back to the
    // parking angle.
    rig.run(received, 3.0);
    EXPECT_TRUE(received.mastExtended);
    rig.run(received, 4.0);
    EXPECT_TRUE(received.mastRetracting);
    EXPECT_EQ(received.propSpeed, 0.0);
    rig.run(received, 25.0);
    EXPECT_TRUE(received.mastRetracted);
}

TEST(ElectricEngineVisual, MissingFileIsRefused)
{
    VntElectricEngineVisual engine;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine.initialize("/nonexistent/engine.dat", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open config file"), std::string::npos);
}
