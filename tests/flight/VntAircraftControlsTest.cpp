/*
 * Checks the cockpit controls: their starting values, the steps and flap tables read from a file,
 * the limits of the levers and the commands that move them. Tests of file input build a
 * ControlsFile, which writes the text, opens it and keeps the captured log beside the result; the
 * others act on default-constructed controls. Commands pass through applyCommand with a name and a
 * press or release flag, and its result tells whether the controls took the command or leave it to
 * the aircraft.
 */
#include "flight/VntAircraftControls.h"

#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Reads a controls file written into a temporary folder; the log is captured alongside.
struct ControlsFile
{
    TempDir dir;
    // Members are built before the constructor body runs, so the capture is already active when
    // open reports something.
    BtkLogCapture log;
    VntAircraftControls controls;
    bool ok = false;

    explicit ControlsFile(const std::string& text)
    {
        // The stderr text is captured only to be dropped, which keeps expected complaints out of
        // the test output; the tests look at the log instead.
        testing::internal::CaptureStderr();
        ok = controls.open(dir.write("controls.cfg", text));
        testing::internal::GetCapturedStderr();
    }
};

constexpr double rpm = 2.0 * M_PI / 60.0; // rad/s per rpm

} // namespace

TEST(VntAircraftControls, DefaultsAreThoseOfAFreshCockpit)
{
    // The command table further down starts from these values: one right_aileron gives 0.05 and
    // one dec_prop_speed gives 1900 rpm, so a changed default breaks rows there too.
    VntAircraftControls c;
    EXPECT_TRUE(c.gearDown);
    EXPECT_FALSE(c.canopyOpen);
    EXPECT_DOUBLE_EQ(c.aileronsStep, 0.05);
    EXPECT_DOUBLE_EQ(c.elevatorTrimStep, 0.01);
    EXPECT_DOUBLE_EQ(c.airbrakesStep, 0.1);
    EXPECT_DOUBLE_EQ(c.flapsStep, 0.0);
    EXPECT_DOUBLE_EQ(c.flapsMax, 1.0);
    EXPECT_FLOAT_EQ(c.varioVolume, 0.5f);
    EXPECT_DOUBLE_EQ(c.mixture, 1.0);
    EXPECT_DOUBLE_EQ(c.propSpeed, 2000 * rpm);
    EXPECT_DOUBLE_EQ(c.propSpeedMin, 1000 * rpm);
    EXPECT_DOUBLE_EQ(c.propSpeedMax, 4000 * rpm);
    EXPECT_DOUBLE_EQ(c.propSpeedStep, 100 * rpm);
    EXPECT_TRUE(c.mainSwitch && c.ignition && c.fuelPump);
    EXPECT_EQ(c.fuelValve, 1);
    EXPECT_EQ(c.magnetos, 3);
}

TEST(VntAircraftControls, FileSetsStepsAndTheRudderStepAlsoThePedals)
{
    struct Case { const char* text; double rudderStep; double pedalsStep; };
    // Keys act in file order. The rudder step overwrites the pedal step as well, so a separate
    // pedals_step only lasts when it comes after rudder_step; in the third case 0.02 is replaced
    // by 0.1.
    const Case cases[] = {
        {"rudder_step = 0.1\n", 0.1, 0.1},
        {"rudder_step = 0.1\npedals_step = 0.02\n", 0.1, 0.02},
        {"pedals_step = 0.02\nrudder_step = 0.1\n", 0.1, 0.1},
    };
    for (const Case& c : cases) {
        ControlsFile file(c.text);
        ASSERT_TRUE(file.ok) << c.text;
        EXPECT_DOUBLE_EQ(file.controls.rudderStep, c.rudderStep) << c.text;
        EXPECT_DOUBLE_EQ(file.controls.pedalsStep, c.pedalsStep) << c.text;
    }
    // Besides setting the plain steps, this text names airbrakes_step twice and ends with a key
    // the controls don't know, which must not make the read fail.
    ControlsFile file("ailerons_step = 0.2\nelevator_step = 0.3\nelevator_trim_step = 0.02\nflaps_step = 0.25\n"
                      "airbrakes_step = 0.5\nwheelbrakes_step = 0.4\nwheelbrakes_on_airbrakes = true\n"
                      "throttle_step = 0.05\nprop_pitch_step = 0.2\nairbrakes_step = 0.25\nunknown_key = 7\n");
    ASSERT_TRUE(file.ok);
    const VntAircraftControls& c = file.controls;
    EXPECT_DOUBLE_EQ(c.aileronsStep, 0.2);
    EXPECT_DOUBLE_EQ(c.elevatorStep, 0.3);
    EXPECT_DOUBLE_EQ(c.elevatorTrimStep, 0.02);
    EXPECT_DOUBLE_EQ(c.flapsStep, 0.25);
    EXPECT_DOUBLE_EQ(c.airbrakesStep, 0.25); // the last of two
    EXPECT_DOUBLE_EQ(c.wheelbrakesStep, 0.4);
    EXPECT_TRUE(c.wheelbrakesOnAirbrakes);
    EXPECT_DOUBLE_EQ(c.throttleStep, 0.05);
    EXPECT_DOUBLE_EQ(c.propPitchStep, 0.2);
    // A flap step alone leaves the lever stepless; notches come from a table of deflections.
    EXPECT_FALSE(c.hasFlapNotches);
}

TEST(VntAircraftControls, NotchesGetEvenPositionsAndStopAtTheEnds)
{
    ControlsFile file("flaps_deflections = [ 0 10 20 ]\n");
    ASSERT_TRUE(file.ok);
    VntAircraftControls& c = file.controls;
    EXPECT_TRUE(c.hasFlapNotches);
    EXPECT_EQ(c.flapNotchCount, 3);
    // Without a position table, notch i of n is placed at i/(n - 1), whatever the deflections are:
    // three notches give 0, 1/2 and 1.
    EXPECT_EQ(c.flapPositions, (std::vector<double>{0.0, 0.5, 1.0}));

    struct Case { std::function<void()> act; int notch; double lever; };
    // The cases run in this order on one object, each starting from the notch the one before it
    // left. A requested lever value goes to the first notch at or above it, not to the nearest:
    // 0.51 ends at 1.0 although 0.5 is closer. Requests beyond the table, such as -2 and 7, end at
    // the first and last notch.
    const Case cases[] = {
        {[&] { c.extendFlaps(); }, 1, 0.5},  {[&] { c.extendFlaps(); }, 2, 1.0},
        {[&] { c.extendFlaps(); }, 2, 1.0},  {[&] { c.retractFlaps(); }, 1, 0.5},
        {[&] { c.setFlaps(0.3); }, 1, 0.5},  {[&] { c.setFlaps(-2); }, 0, 0.0},
        {[&] { c.retractFlaps(); }, 0, 0.0}, {[&] { c.setFlaps(7); }, 2, 1.0},
        {[&] { c.setFlaps(0.5); }, 1, 0.5},  {[&] { c.setFlaps(0.51); }, 2, 1.0},
    };
    int step = 0;
    for (const Case& k : cases) {
        k.act();
        EXPECT_EQ(c.flapNotch, k.notch) << "step " << step;
        EXPECT_DOUBLE_EQ(c.flaps, k.lever) << "step " << step;
        ++step;
    }
}

TEST(VntAircraftControls, WithoutNotchesTheLeverStepsWithinItsRange)
{
    VntAircraftControls c;
    c.extendFlaps();
    EXPECT_EQ(c.flaps, 0.0) << "the default flaps step is 0";
    c.setFlaps(1.7);
    EXPECT_EQ(c.flaps, 1.7) << "not limited without notches";
    c.flapsStep = 0.4;
    c.flaps = 0.0;
    // The third step would reach 1.2 and is held at the default flapsMax of 1.0.
    for (double expected : {0.4, 0.8, 1.0, 1.0}) {
        c.extendFlaps();
        EXPECT_DOUBLE_EQ(c.flaps, expected);
    }
    c.flapsMin = -0.5;
    // Starting from 1.0, the fourth step would reach -0.6 and is held at flapsMin. The tolerance
    // takes up the rounding of repeated subtraction.
    for (double expected : {0.6, 0.2, -0.2, -0.5, -0.5}) {
        c.retractFlaps();
        EXPECT_NEAR(c.flaps, expected, 1e-12);
    }
}

TEST(VntAircraftControls, BadFlapTablesAreRefusedOrReported)
{
    struct Case { const char* text; bool ok; const char* logged; };
    // Two deflection tables of different length, or a table with a single entry, make open fail. A
    // position table that doesn't fit the deflections, or an empty deflection table, is only
    // logged and the read still succeeds.
    const Case cases[] = {
        {"flaps_deflections = [ 0 10 20 ]\nflaps_deflections = [ 0 5 10 15 ]\n", false,
         "Flap deflection array size mismatch"},
        {"flaps_deflections = [ 10 ]\n", false, "Must have more than one flap deflection defined"},
        {"flaps_positions = [ 0 1 ]\nflaps_deflections = [ 0 10 20 ]\n", true, "Flap position array size mismatch"},
        {"flaps_deflections = [ ]\n", true,
         "VntAircraftControls: flaps positions definition error (forgot something?)"},
        {"flaps_positions = [ 0 0.2 1 ]\nflaps_deflections = [ 0 10 20 ]\n", true, "We never log this"},
    };
    for (const Case& c : cases) {
        ControlsFile file(c.text);
        EXPECT_EQ(file.ok, c.ok) << c.text;
        // The marker text turns the check round for the well-formed table, whose case expects no
        // match in the log.
        bool expectLogged = std::string(c.logged) != "We never log this";
        EXPECT_EQ(file.log.contains(c.logged), expectLogged) << c.text << file.log.text();
    }
    // Only the temporary folder of this object is used; absent.cfg was never written there.
    ControlsFile missing("");
    VntAircraftControls none;
    BtkLogCapture log;
    EXPECT_FALSE(none.open(missing.dir.file("absent.cfg")));
    EXPECT_TRUE(log.contains("VntAircraftControls: couldn't open config file!"));
}

TEST(VntAircraftControls, NotchesStayWithinAShortPositionTable)
{
    ControlsFile file("flaps_positions = [ 0 0.7 ]\nflaps_deflections = [ 0 10 20 ]\n");
    ASSERT_TRUE(file.ok);
    VntAircraftControls& c = file.controls;
    // Three steps for a table of two positions: the notch has to stop at the last position, index
    // 1, although there are three deflections. Going by the deflection count would read past the
    // positions.
    for (int i = 0; i < 3; ++i)
        c.extendFlaps();
    EXPECT_EQ(c.flapNotch, 1);
    EXPECT_DOUBLE_EQ(c.flaps, 0.7);
    // No position reaches 1.0, so the search has to fall back to the last notch.
    c.setFlaps(1.0);
    EXPECT_EQ(c.flapNotch, 1);

    // Positions given as an empty table after the deflections leave the lever alone.
    ControlsFile empty("flaps_deflections = [ 0 10 20 ]\nflaps_positions = [ ]\n");
    ASSERT_TRUE(empty.ok);
    // With no positions at all there is no valid index, so both calls must return without touching
    // notch or lever.
    empty.controls.extendFlaps();
    empty.controls.setFlaps(1.0);
    EXPECT_EQ(empty.controls.flapNotch, 0);
    EXPECT_EQ(empty.controls.flaps, 0.0);
}

TEST(VntAircraftControls, AirbrakesWorkTheWheelBrakeInTheirLastFifthWhenCoupled)
{
    struct Case { bool coupled; double airbrakes; double wheelbrakeRequest; double lever; double wheelbrake; };
    // While coupled, the wheel brake is (airbrakes - 0.8) / 0.2, and zero below 0.8: a lever at
    // 0.9 gives 0.5. The lever is limited to 0..1 first, so 1.7 gives full brake rather than 4.5.
    // Uncoupled, the two levers are limited separately.
    const Case cases[] = {
        {true, 0.9, 0.0, 0.9, 0.5},  {true, 0.5, 0.0, 0.5, 0.0}, {true, 0.8, 0.0, 0.8, 0.0},
        {true, 1.7, 0.0, 1.0, 1.0},  {true, 0.5, 1.0, 0.5, 0.0}, // the request is ignored while coupled
        {false, 0.9, 0.0, 0.9, 0.0}, {false, -1, 0.6, 0.0, 0.6}, {false, 0.2, 3.0, 0.2, 1.0},
    };
    for (const Case& k : cases) {
        VntAircraftControls c;
        c.wheelbrakesOnAirbrakes = k.coupled;
        c.setAirbrakes(k.airbrakes);
        // The request comes after the airbrakes on purpose: with a lever at 0.9, a request of 0
        // would wipe out the coupled 0.5 if it were obeyed.
        c.setWheelbrakes(k.wheelbrakeRequest);
        EXPECT_DOUBLE_EQ(c.airbrakes, k.lever) << k.airbrakes;
        EXPECT_NEAR(c.wheelbrakes, k.wheelbrake, 1e-12) << k.airbrakes << (k.coupled ? " coupled" : "");
    }
}

TEST(VntAircraftControls, WaterValveWrapsAndFuelSelectorSetsValveOrNone)
{
    VntAircraftControls c;
    c.setMaxWaterValve(2);
    c.waterValve = 2;
    // Stepping wraps round at both ends of 0..2, whereas setting a position directly, as with 5
    // and -1 below, is limited to the nearest end.
    c.nextWaterValve();
    EXPECT_EQ(c.waterValve, 0);
    c.prevWaterValve();
    EXPECT_EQ(c.waterValve, 2);
    c.setWaterValve(5);
    EXPECT_EQ(c.waterValve, 2);
    c.setWaterValve(-1);
    EXPECT_EQ(c.waterValve, 0);
    c.nextWaterValve();
    EXPECT_EQ(c.waterValve, 1);

    c.fuelValveMax = 2;
    c.setFuelSelector(2);
    EXPECT_EQ(c.fuelValve, 2);
    // A negative selector means no selectable valve: the maximum drops to 0 while the valve itself
    // stays where it was.
    c.setFuelSelector(-1);
    EXPECT_EQ(c.fuelValveMax, 0);
    EXPECT_EQ(c.fuelValve, 2);
}

TEST(VntAircraftControls, CommandsMoveTheirControlWithinItsRange)
{
    using C = VntAircraftControls;
    // Each row prepares fresh controls, presses one command and reads one value back. Reading as
    // double lets switches, valve positions and float settings share the table.
    struct Case
    {
        const char* command;
        std::function<void(C&)> before;
        std::function<double(const C&)> read;
        double expected;
    };
    auto none = [](C&) {};
    // Many rows start just short of a limit so that a full step would overshoot, as with 3950 +
    // 100 rpm held at 4000. The trim counts in the elevator's limit: 0.8 with trim 0.2 goes
    // straight to 1.0 instead of 0.85, while 0.5 with the same trim takes the plain step to 0.55.
    // A partly set prop brake is released, not completed. Position 0 drops the water and the
    // highest position closes it. A fuel valve already above its maximum is neither raised nor
    // pulled back.
    const Case cases[] = {
        {"elevator_up", [](C& c) { c.elevator = 0.8; c.trim = 0.2; }, [](const C& c) { return c.elevator; }, 1.0},
        {"elevator_up", [](C& c) { c.elevator = 0.5; c.trim = 0.2; }, [](const C& c) { return c.elevator; }, 0.55},
        {"elevator_down", [](C& c) { c.elevator = -0.5; c.trim = -0.48; }, [](const C& c) { return c.elevator; }, -1.0},
        {"left_aileron", [](C& c) { c.aileron = -0.98; }, [](const C& c) { return c.aileron; }, -1.0},
        {"right_aileron", none, [](const C& c) { return c.aileron; }, 0.05},
        {"center_stick", [](C& c) { c.aileron = 0.3; c.elevator = 0.4; },
         [](const C& c) { return std::fabs(c.aileron) + std::fabs(c.elevator); }, 0.0},
        {"right_rudder", [](C& c) { c.pedals = 0.99; }, [](const C& c) { return c.pedals; }, 1.0},
        {"trim_up", [](C& c) { c.trim = 0.995; }, [](const C& c) { return c.trim; }, 1.0},
        {"trim_down", none, [](const C& c) { return c.trim; }, -0.01},
        {"extend_airbrakes", [](C& c) { c.wheelbrakesOnAirbrakes = true; c.airbrakes = 0.8; },
         [](const C& c) { return c.wheelbrakes; }, 0.5},
        {"retract_airbrakes", [](C& c) { c.airbrakes = 0.05; }, [](const C& c) { return c.airbrakes; }, 0.0},
        {"drop_water", [](C& c) { c.waterValveMax = 1; c.waterValve = 1; }, [](const C& c) { return c.waterValve; }, 0},
        {"close_water", [](C& c) { c.waterValveMax = 3; }, [](const C& c) { return c.waterValve; }, 3},
        {"inc_throttle", [](C& c) { c.throttle = 0.95; }, [](const C& c) { return c.throttle; }, 1.0},
        {"dec_prop_pitch", [](C& c) { c.propPitch = 0.05; }, [](const C& c) { return c.propPitch; }, 0.0},
        {"inc_prop_speed", [](C& c) { c.propSpeed = 3950 * rpm; }, [](const C& c) { return c.propSpeed; }, 4000 * rpm},
        {"dec_prop_speed", none, [](const C& c) { return c.propSpeed; }, 1900 * rpm},
        {"prop_brake", [](C& c) { c.propBrake = 0.3; }, [](const C& c) { return c.propBrake; }, 0.0},
        {"prop_brake", none, [](const C& c) { return c.propBrake; }, 1.0},
        {"main_switch", none, [](const C& c) { return c.mainSwitch; }, 0},
        {"carb_heat", none, [](const C& c) { return c.carbHeat; }, 1},
        {"parkbrake", none, [](const C& c) { return c.parkBrake; }, 1},
        {"dec_engine_mixture", none, [](const C& c) { return c.mixture; }, 0.9},
        {"inc_engine_turbo", [](C& c) { c.turbo = 0.97; }, [](const C& c) { return c.turbo; }, 1.0},
        {"inc_fuel_valve", [](C& c) { c.fuelValveMax = 1; c.fuelValve = 2; }, [](const C& c) { return c.fuelValve; }, 2},
        {"dec_fuel_valve", [](C& c) { c.fuelValve = 0; }, [](const C& c) { return c.fuelValve; }, 0},
        {"inc_magnetos", none, [](const C& c) { return c.magnetos; }, 3},
        {"dec_magnetos", none, [](const C& c) { return c.magnetos; }, 2},
        {"inc_mcready", [](C& c) { c.macCready = 5.0f; }, [](const C& c) { return c.macCready; }, 5.1},
        {"dec_mcready", [](C& c) { c.macCready = 0.05f; }, [](const C& c) { return c.macCready; }, 0.0},
        {"extend_flaps", [](C& c) { c.flapsStep = 0.25; }, [](const C& c) { return c.flaps; }, 0.25},
    };
    for (const Case& k : cases) {
        C c;
        k.before(c);
        EXPECT_TRUE(c.applyCommand(k.command, true)) << k.command;
        // The MacCready setting is a float, so 5.1 is met only to about 1e-7; a double tolerance
        // such as 1e-12 would fail.
        EXPECT_NEAR(k.read(c), k.expected, 1e-6) << k.command;
    }
}

TEST(VntAircraftControls, HeldCommandsFollowThePressAndTheWheelBrakeKeyReleases)
{
    VntAircraftControls c;
    // Testing all five flags together after each release also shows that no earlier command left
    // its flag set.
    for (const char* name : {"mast_extend", "mast_retract", "decompression", "engine_start", "fuel_primer"}) {
        c.applyCommand(name, true);
        EXPECT_TRUE(c.mastExtend || c.mastRetract || c.decompression || c.engineStart || c.fuelPrimer) << name;
        c.applyCommand(name, false);
        EXPECT_FALSE(c.mastExtend || c.mastRetract || c.decompression || c.engineStart || c.fuelPrimer) << name;
    }
    // Pressing the wheel brake key also lets go the parking brake, and the release puts the wheel
    // brake back to zero.
    c.parkBrake = true;
    c.applyCommand("wheelbrakes", true);
    EXPECT_EQ(c.wheelbrakes, 1.0);
    EXPECT_FALSE(c.parkBrake);
    c.applyCommand("wheelbrakes", false);
    EXPECT_EQ(c.wheelbrakes, 0.0);
    // Coupled, the airbrake lever keeps the wheel brake.
    c.wheelbrakesOnAirbrakes = true;
    // A full airbrake lever now holds the wheel brake at 1, so releasing the key must not clear
    // it.
    c.setAirbrakes(1.0);
    c.applyCommand("wheelbrakes", false);
    EXPECT_NEAR(c.wheelbrakes, 1.0, 1e-12);
    // A release does not repeat a press action.
    c.applyCommand("inc_throttle", false);
    EXPECT_EQ(c.throttle, 0.0);
}

TEST(VntAircraftControls, VarioVolumeStepsByATenthWithinZeroAndOne)
{
    struct Case
    {
        float start;
        bool up;
        float expected;
    } cases[] = {{0.5f, true, 0.6f}, {0.5f, false, 0.4f}, {0.95f, true, 1.0f}, {0.05f, false, 0.0f},
                 {1.0f, true, 1.0f}, {0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        VntAircraftControls controls;
        // Starts within a tenth of an end, such as 0.95 and 0.05, must land exactly on 1 and 0,
        // and starts on the end must stay there.
        controls.varioVolume = c.start;
        if (c.up)
            controls.varioVolumeUp();
        else
            controls.varioVolumeDown();
        EXPECT_NEAR(controls.varioVolume, c.expected, 1e-6f) << c.start << (c.up ? " up" : " down");
    }
}

TEST(VntAircraftControls, VarioCommandsReportOnTheHudAndOthersAreLeftToTheAircraft)
{
    VntAircraftControls c;
    std::string message;
    c.applyCommand("inc_vario_vol", true, &message);
    EXPECT_EQ(message, "Vario volume: 0.6");
    // Six more steps from 0.6 would give 1.2. The message has to show the limited value, with one
    // decimal.
    for (int i = 0; i < 6; ++i)
        c.applyCommand("inc_vario_vol", true, &message);
    EXPECT_EQ(message, "Vario volume: 1.0");
    EXPECT_FLOAT_EQ(c.varioVolume, 1.0f);
    // One command switches between the two modes, so the second press returns to the variometer
    // mode and leaves speedCommandMode false.
    c.applyCommand("vario_mode", true, &message);
    EXPECT_EQ(message, "Vario set to Speed Command mode");
    c.applyCommand("vario_mode", true, &message);
    EXPECT_EQ(message, "Vario set to Variometer mode");
    EXPECT_FALSE(c.speedCommandMode);
    // False tells the caller to handle the command itself. The gear command must therefore not
    // move gearDown here, and an empty name is treated like any other unknown one.
    for (const char* other : {"gear", "canopy", "eng_retract", "pause", ""})
        EXPECT_FALSE(c.applyCommand(other, true)) << other;
    EXPECT_TRUE(c.gearDown);
}
