/*
 * Checks how joystick slots turn device readings into control values, button presses and pan
 * requests, and how the mapping and calibration files fill those slots. Most tests list fake
 * sticks and set their records directly, while the last one drives SDL virtual sticks through
 * initDevices(), readConfig() and poll(). Sticks have to be listed before the files are read,
 * because a file's device block is matched by name against the connected sticks. A slot then
 * refers to its stick by position in that list, with -1 meaning unbound.
 */
#include "devices/joystick/VntJoystick.h"

#include "VirtualSticks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A listed controller without an SDL device: its records are set by the test.
GngJoystick& addFakeStick(VntJoystick& joystick, const std::string& name, int hats = 1)
{
    // The stick's index is the number of sticks added before it. The list holds pointers, so the
    // returned reference stays good when more sticks are added.
    auto stick = std::make_unique<GngJoystick>();
    stick->productName = name;
    stick->axes.resize(GngJoystick::axisRecords);
    stick->buttons.resize(16);
    stick->hats.resize(hats);
    joystick.devices.devices.push_back(std::move(stick));
    return *joystick.devices.devices.back();
}

void bindAxis(VntJoystick& joystick, int slot, int id, bool reverse, float deadzone, bool exponential)
{
    // Binds to device 0, so the stick under test must be the first one added. Reversal is stored
    // as a scale of -1.
    joystick.axisSlot[slot] = {0, id, reverse ? -1 : 1, exponential, deadzone};
}

const char* const twoAxisFile = R"(# joystick.dat: Ventora joystick definition.
device {
   id = 03020100-0504-0706-0809-0a0b0c0d0e0f
   name = Test Stick
   axis {
       func    = ailerons
       id      = 0
       reverse = true
       exponential = false
       deadzone    = 0.1
   }
   axis {
       func    = pan_vert
       id      = 3
   }
   button {
       func   = tow_release
       id     = 7
       repeat = true
   }
}
)";

} // namespace

// The expected values follow from removing the dead zone, stretching the rest back to full range,
// squaring with the sign kept if exponential, and reversing. For 0.6 with dead zone 0.2, reversed
// and exponential: (0.6 - 0.2) / 0.8 = 0.5, squared 0.25, reversed -0.25. A reading on the edge of
// the dead zone gives 0, and full deflection still gives 1.
TEST(VntJoystick, BipolarValueAppliesReverseDeadZoneAndCurve)
{
    struct Case { double reading; bool reverse; float deadzone; bool exponential; float expected; };
    const Case cases[] = {
        {0.55, true, 0.1f, false, -0.5f},   {0.1, false, 0.1f, false, 0.0f},   {-0.1, false, 0.1f, false, 0.0f},
        {0.05, false, 0.1f, false, 0.0f},   {1.0, false, 0.1f, false, 1.0f},   {-1.0, false, 0.1f, false, -1.0f},
        {-0.5, false, 0.0f, true, -0.25f},  {0.3, false, 0.2f, false, 0.125f}, {0.6, true, 0.2f, true, -0.25f},
        {0.7, false, 0.0f, false, 0.7f},
    };
    for (const Case& c : cases) {
        VntJoystick joystick;
        addFakeStick(joystick, "Stick").axes[4].value = c.reading;
        bindAxis(joystick, 0, 4, c.reverse, c.deadzone, c.exponential);
        // Starts outside the result range, so a call that returns true without writing the value
        // fails the check.
        float out = 99;
        ASSERT_TRUE(joystick.axis(0, out));
        EXPECT_NEAR(out, c.expected, 1e-6) << c.reading << " d " << c.deadzone;
    }
}

TEST(VntJoystick, OneSidedValueMapsToZeroOneWithDeadZoneAtTheLowEnd)
{
    struct Case { double reading; int sign; bool reverse; float deadzone; bool exponential; float expected; };
    const Case cases[] = {
        {-1.0, -1, false, 0.0f, false, 1.0f}, {1.0, -1, false, 0.0f, false, 0.0f}, {0.0, -1, false, 0.0f, false, 0.5f},
        {-1.0, 1, false, 0.0f, false, 0.0f},  {0.5, 1, false, 0.0f, false, 0.75f}, {0.5, 1, true, 0.0f, false, 0.25f},
        {0.0, 1, false, 0.2f, false, 0.375f}, {-0.7, 1, false, 0.2f, false, 0.0f}, {0.0, 1, false, 0.0f, true, 0.25f},
        {1.0, 1, false, 0.2f, false, 1.0f},
    };
    for (const Case& c : cases) {
        VntJoystick joystick;
        addFakeStick(joystick, "Stick").axes[1].value = c.reading;
        bindAxis(joystick, 3, 1, c.reverse, c.deadzone, c.exponential);
        float out = 99;
        ASSERT_TRUE(joystick.unipolarAxis(3, out, c.sign));
        EXPECT_NEAR(out, c.expected, 1e-6) << c.reading << " sign " << c.sign;
    }
}

TEST(VntJoystick, UnboundSlotsReportNothingAndLeaveTheValue)
{
    VntJoystick joystick;
    addFakeStick(joystick, "Stick").buttons[0].pressed = true;
    float out = 7;
    EXPECT_FALSE(joystick.axis(0, out));
    EXPECT_FALSE(joystick.unipolarAxis(4, out, 1));
    // axisSlots is one past the last slot and must be refused like an unbound one.
    EXPECT_FALSE(joystick.axis(VntJoystick::axisSlots, out));
    EXPECT_EQ(out, 7);
    // Button 0 of the stick is pressed, but slot 0 is bound to no button, so the press must not
    // show.
    EXPECT_FALSE(joystick.button(0));
    joystick.axisSlot[0] = {0, 9, 1, false, 0};
    EXPECT_TRUE(joystick.axis(0, out)); // an axis id past the records reads 0
    EXPECT_EQ(out, 0);
    // The fake stick has 16 buttons, so id 40 has no record and must read as not pressed.
    joystick.buttonSlot[1] = {0, 40, false};
    EXPECT_FALSE(joystick.button(1));
}

TEST(VntJoystick, PanRequestsFromButtonsAxesAndHats)
{
    VntJoystick joystick;
    GngJoystick& stick = addFakeStick(joystick, "Stick");
    // A stick without hats, so the pan functions must cope with an empty hat list. It also carries
    // the pan button used at the end.
    addFakeStick(joystick, "Other", 0);
    // Calls all four pan functions and lists the hits in the fixed order L, R, U, D, which is why
    // a right-up hat reads "RU". Each call also uses up the press of a button without repeat.
    auto requests = [&] {
        return std::string() + (joystick.panLeft() ? "L" : "") + (joystick.panRight() ? "R" : "") +
               (joystick.panUp() ? "U" : "") + (joystick.panDown() ? "D" : "");
    };
    struct Case { int hat; const char* expected; };
    const Case hats[] = {{0, ""}, {1, "U"}, {2, "R"}, {3, "D"}, {4, "L"}, {5, "RU"}, {6, "RD"}, {7, "LD"}, {8, "LU"}};
    for (const Case& c : hats) {
        stick.hats[0].direction = c.hat;
        EXPECT_EQ(requests(), c.expected) << c.hat;
    }
    // Hats, axes and buttons all feed the same requests, so each source is put back to neutral
    // before the next is tried.
    stick.hats[0].direction = 0;
    joystick.axisSlot[VntJoystick::panHorizSlot] = {0, 0, 1, false, 0};
    joystick.axisSlot[VntJoystick::panVertSlot] = {0, 1, 1, false, 0};
    stick.axes[0].value = 0.5; // the thresholds are strict
    stick.axes[1].value = -0.51;
    // Horizontal 0.5 is exactly on the threshold and asks for nothing; vertical -0.51 is past it,
    // and negative means up.
    EXPECT_EQ(requests(), "U");
    stick.axes[0].value = -0.6;
    stick.axes[1].value = 0.6;
    EXPECT_EQ(requests(), "LD");
    stick.axes[0].value = stick.axes[1].value = 0;
    joystick.buttonSlot[VntJoystick::panRightButton] = {1, 3, false};
    joystick.devices.at(1).buttons[3].pressed = true;
    EXPECT_EQ(requests(), "R");
    EXPECT_EQ(requests(), ""); // a pan button without repeat fires once per press
}

TEST(VntJoystick, FunctionNamesMatchExactly)
{
    EXPECT_EQ(VntJoystick::axisIndex("ailerons"), 0);
    EXPECT_EQ(VntJoystick::axisIndex("right_wheelbrake"), 17);
    EXPECT_EQ(VntJoystick::axisIndex("Ailerons"), -1);
    EXPECT_EQ(VntJoystick::axisIndex("aileron"), -1);
    EXPECT_EQ(VntJoystick::buttonIndex("pan_padlock"), 6);
    EXPECT_EQ(VntJoystick::buttonIndex("prop_brake"), 28);
    EXPECT_EQ(VntJoystick::buttonIndex("speak"), 45);
    EXPECT_EQ(VntJoystick::buttonIndex(""), -1);
    // Button slots 2 to 5 exist but have no function name, so a caller must expect a null pointer
    // here.
    for (int slot = 2; slot <= 5; ++slot)
        EXPECT_EQ(VntJoystick::buttonName(slot), nullptr);
}

TEST(VntJoystickFile, BindsTheFirstStickOfTheNameAndSkipsTheIdLine)
{
    TempDir dir;
    dir.write("joystick.dat", twoAxisFile);
    VntJoystick joystick;
    addFakeStick(joystick, "Other");
    addFakeStick(joystick, "Test Stick");
    addFakeStick(joystick, "Test Stick");
    LogCapture log;
    ASSERT_TRUE(joystick.readConfig(dir.path()));
    EXPECT_TRUE(joystick.enabled);
    // Device 1 is the first of the two sticks named "Test Stick"; the later one at index 2 must
    // not take over the binding.
    const VntJoystick::AxisSlotRecord& ailerons = joystick.axisSlot[0];
    EXPECT_EQ(ailerons.device, 1);
    EXPECT_EQ(ailerons.id, 0);
    EXPECT_EQ(ailerons.scale, -1);
    EXPECT_FLOAT_EQ(ailerons.deadzone, 0.1f);
    EXPECT_EQ(joystick.axisSlot[VntJoystick::panVertSlot].device, 1);
    EXPECT_EQ(joystick.axisSlot[VntJoystick::panVertSlot].id, 3);
    // The pan_vert block sets no reverse, so the scale falls back to 1.
    EXPECT_EQ(joystick.axisSlot[VntJoystick::panVertSlot].scale, 1);
    EXPECT_EQ(joystick.buttonSlot[21].id, 7);
    EXPECT_TRUE(joystick.buttonSlot[21].repeat);
    EXPECT_EQ(joystick.axisSlot[1].device, -1);
    EXPECT_TRUE(log.contains("VntJoystick: Found connected Joystick unit: Test Stick"));
    // The folder has no calibration file. That is logged, but readConfig() still succeeds.
    EXPECT_TRUE(log.contains("couldn't open calibration file"));
}

TEST(VntJoystickFile, BlocksThatCannotBindChangeNothing)
{
    struct Case { const char* name; const char* file; };
    const Case cases[] = {
        {"name after the axis blocks",
         "device {\n axis {\n func = ailerons\n id = 0\n }\n button {\n func = gear\n id = 1\n }\n name = Test Stick\n}\n"},
        {"unconnected device", "device {\n name = Gone Stick\n axis {\n func = ailerons\n id = 0\n }\n}\n"},
        {"unknown function", "device {\n name = Gone Stick\n}\ndevice {\n name = Test\n axis {\n func = aileron\n id = 0\n }\n}\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("joystick.dat", c.file);
        VntJoystick joystick;
        addFakeStick(joystick, "Test Stick");
        // True means that the file could be read, not that anything in it was bound.
        EXPECT_TRUE(joystick.readConfig(dir.path())) << c.name;
        EXPECT_EQ(joystick.axisSlot[0].device, -1) << c.name;
        EXPECT_EQ(joystick.buttonSlot[18].device, -1) << c.name;
    }
    TempDir dir;
    dir.write("joystick.dat", cases[1].file);
    VntJoystick joystick;
    addFakeStick(joystick, "Test Stick");
    EXPECT_TRUE(joystick.readConfig(dir.path()));
    EXPECT_FALSE(joystick.enabled);
}

TEST(VntJoystickFile, DisableHatsEmptiesTheHats)
{
    TempDir dir;
    dir.write("joystick.dat", "device {\n name = Test Stick\n disable_hats = true\n}\n");
    VntJoystick joystick;
    GngJoystick& stick = addFakeStick(joystick, "Test Stick", 2);
    ASSERT_TRUE(joystick.readConfig(dir.path()));
    // The hats are removed from the device record itself, so panUp() below runs against a stick
    // with no hats.
    EXPECT_TRUE(stick.hats.empty());
    EXPECT_TRUE(stick.disableHats());
    EXPECT_FALSE(joystick.panUp());
}

TEST(VntJoystickFile, DeadZoneOutsideZeroToOneIsRefused)
{
    // A dead zone of 1 would make the divisor 1 - deadzone zero. 0.99999999 belongs here because
    // it rounds to 1.0 as a float, and nan because it fails every ordered comparison.
    for (const char* deadzone : {"1", "1.5", "-0.2", "0.99999999", "nan"}) {
        TempDir dir;
        dir.write("joystick.dat", std::string("device {\n name = Test Stick\n axis {\n func = elevator\n id = 1\n"
                                              " deadzone = ") + deadzone + "\n }\n}\n");
        VntJoystick joystick;
        addFakeStick(joystick, "Test Stick").axes[1].value = 1.0;
        LogCapture log;
        ASSERT_TRUE(joystick.readConfig(dir.path()));
        // Only the dead zone is refused: the axis stays bound with a dead zone of 0, so a full
        // reading still gives 1.0.
        EXPECT_EQ(joystick.axisSlot[1].id, 1) << deadzone;
        EXPECT_EQ(joystick.axisSlot[1].deadzone, 0.0f) << deadzone;
        EXPECT_TRUE(log.contains(dir.file("joystick.dat"))) << deadzone;
        float out = 0;
        ASSERT_TRUE(joystick.axis(1, out));
        EXPECT_EQ(out, 1.0f) << deadzone;
    }
}

TEST(VntJoystickFile, MissingOrBrokenFilesDoNotCrash)
{
    TempDir dir;
    VntJoystick joystick;
    addFakeStick(joystick, "Test Stick");
    LogCapture log;
    EXPECT_FALSE(joystick.readConfig(dir.path()));
    EXPECT_TRUE(log.contains("couldn't open joystick file \"" + dir.file("joystick.dat") + "\""));
    const char* broken[] = {
        "device {\n name = Test Stick\n axis {\n func = ailerons\n id = 99999999999\n",
        "device\n",
        "}}}\ndevice {\n axis {\n button {\n",
        "device {\n name = Test Stick\n button {\n func = gear\n id = -5\n }\n axis {\n func = rudder\n id = -1\n }\n}\n",
        "\xff\xfe\x00garbage = = =\n{\n",
    };
    // One joystick is reused for all the texts, so each file is read on top of whatever the
    // earlier ones left. The same text also serves as calibration file.
    for (const char* text : broken) {
        dir.write("joystick.dat", text);
        dir.write("joycalib.dat", text);
        EXPECT_TRUE(joystick.readConfig(dir.path()));
        float out = 0;
        // The results are ignored on purpose; what counts is that reading and querying the slots
        // after a broken file returns at all.
        joystick.axis(0, out);
        joystick.axis(2, out);
        joystick.button(18);
    }
}

TEST(VntJoystickFile, CalibrationBindsByNameAndAxisId)
{
    TempDir dir;
    // An empty mapping file is enough to get the calibration read, so calibration does not depend
    // on any binding.
    dir.write("joystick.dat", "");
    // The first block names no connected stick and axis id 9 lies past the records, so neither -5
    // nor -7 may turn up in any axis checked below.
    dir.write("joycalib.dat", "device {\n name = Nobody\n hw_calib = false\n axis {\n id = 0\n min = -5\n }\n}\n"
                              "device {\n name = Test Stick\n hw_calib = false\n"
                              " axis {\n id = 9\n min = -7\n }\n"
                              " axis {\n id = 2\n min = -0.9\n max = 0.8\n ctr = 0.05\n }\n}\n");
    VntJoystick joystick;
    GngJoystick& other = addFakeStick(joystick, "Other");
    GngJoystick& stick = addFakeStick(joystick, "Test Stick");
    ASSERT_TRUE(joystick.readConfig(dir.path()));
    EXPECT_TRUE(other.hwCalib);
    EXPECT_DOUBLE_EQ(other.axes[0].calibMin, -1.0);
    EXPECT_FALSE(stick.hwCalib);
    EXPECT_DOUBLE_EQ(stick.axes[2].calibMin, -0.9);
    EXPECT_DOUBLE_EQ(stick.axes[2].calibMax, 0.8);
    EXPECT_DOUBLE_EQ(stick.axes[2].calibCentre, 0.05);
    for (int i : {0, 1, 3, 7}) {
        EXPECT_DOUBLE_EQ(stick.axes[i].calibMin, -1.0) << i;
        EXPECT_DOUBLE_EQ(stick.axes[i].calibMax, 1.0) << i;
    }
    EXPECT_FALSE(joystick.devices.readCalibration(dir.file("none.dat")));
}

TEST(VntJoystickSdl, FileBindsTheFirstOfTwoVirtualSticks)
{
    VirtualSticks sticks;
    // The trailing spaces are not in the mapping file's name, so the match works only if they are
    // trimmed.
    SDL_Joystick* first = sticks.attach("Test Stick  ");
    SDL_Joystick* second = sticks.attach("Test Stick  ");
    TempDir dir;
    dir.write("joystick.dat", twoAxisFile);
    VntJoystick joystick;
    // The devices must be opened before the file is read, or its name would find no stick to bind.
    ASSERT_TRUE(joystick.initDevices(nullptr));
    ASSERT_TRUE(joystick.readConfig(dir.path()));
    ASSERT_TRUE(joystick.enabled);
    EXPECT_EQ(joystick.axisSlot[0].device, 0);
    SDL_JoystickSetVirtualAxis(first, 0, -16384);
    // The second stick gets a very different reading, so a binding to the wrong stick would show
    // in the result.
    SDL_JoystickSetVirtualAxis(second, 0, 32767);
    // Set on the stick that the file does not bind: hats of any listed stick make pan requests.
    SDL_JoystickSetVirtualHat(second, 0, SDL_HAT_RIGHTUP);
    joystick.poll();
    float out = 0;
    ASSERT_TRUE(joystick.axis(0, out));
    // -16384 / 32768 = -0.5, reversed to 0.5; without the dead zone of 0.1 and stretched, that is
    // 0.4 / 0.9 = 0.444.
    EXPECT_NEAR(out, (0.5 - 0.1) / 0.9, 1e-6); // reversed -0.5
    EXPECT_TRUE(joystick.panUp());
    EXPECT_TRUE(joystick.panRight());
    EXPECT_FALSE(joystick.panLeft());
    EXPECT_FALSE(joystick.panDown());
    SDL_JoystickSetVirtualButton(first, 7, SDL_PRESSED);
    int fired = 0;
    // The button stays down over three polls. With repeat each one counts, whereas without it a
    // press would fire once.
    for (int step = 0; step < 3; ++step) {
        joystick.poll();
        fired += joystick.button(21);
    }
    EXPECT_EQ(fired, 3); // the file sets repeat
}
