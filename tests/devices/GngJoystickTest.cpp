/*
 * Checks how joystick input becomes the values the program reads: first the plain conversions of
 * hats, axis readings, names and GUID bytes, then whole devices fed by SDL virtual sticks. In the
 * device tests the sticks are attached before GngJoysticks::init() builds its list. A test then
 * sets values through the SDL handle, calls poll() to bring them into the GngJoystick, and reads
 * its axes, buttons and hats. button() answers from that stored state and also keeps track of
 * whether a press has been reported.
 */
#include "devices/joystick/GngJoysticks.h"

#include "VirtualSticks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// 8-4-4-4-12 lower-case hexadecimal digits.
bool isGuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The groups of 8, 4, 4 and 4 digits put the dashes at 8, 8 + 1 + 4 = 13, 18 and 23.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = text[i];
        // The cast is needed because isdigit() is undefined for negative char values. Upper-case
        // digits are rejected.
        if (dash ? c != '-' : !(isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

TEST(GngJoystick, HatReadingsGiveDirectionCodes)
{
    struct Case { unsigned hundredths; int code; };
    // Codes 1 to 4 are up, right, down and left, and 5 to 8 the diagonals clockwise from up-right.
    // 4000 is not rounded to the nearby 4500, and 36000 is not wrapped to 0: both read as no
    // direction, like a centred hat.
    const Case cases[] = {{0, 1},     {4500, 5},  {9000, 2},  {13500, 6}, {18000, 3}, {22500, 7},
                          {27000, 4}, {31500, 8}, {4000, 0},  {36000, 0}, {GngJoystick::hatCentred, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GngJoystick::hatCode(c.hundredths), c.code) << c.hundredths;
}

TEST(GngJoystick, SdlHatBitsBecomeHundredthsOfDegrees)
{
    struct Case { int bits; unsigned hundredths; };
    const Case cases[] = {{SDL_HAT_UP, 0},         {SDL_HAT_RIGHTUP, 4500},    {SDL_HAT_RIGHT, 9000},
                          {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},   {SDL_HAT_LEFTDOWN, 22500},
                          {SDL_HAT_LEFT, 27000},   {SDL_HAT_LEFTUP, 31500},    {SDL_HAT_CENTERED, GngJoystick::hatCentred}};
    for (const Case& c : cases)
        EXPECT_EQ(GngJoystick::hatHundredths(c.bits), c.hundredths) << c.bits;
}

TEST(GngJoystick, SdlReadingsScaleToThousandths)
{
    struct Case { int sdl; int scaled; };
    // SDL's range reaches one further on the negative side, yet both ends must give a magnitude of
    // exactly 1000. 33 is about 1.007 thousandths and gives 1, with the sign kept for -33.
    const Case cases[] = {{16384, 500}, {-16384, -500}, {-32768, -1000}, {32767, 1000}, {0, 0}, {33, 1}, {-33, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GngJoystick::scaleReading(c.sdl), c.scaled) << c.sdl;
}

TEST(GngJoystick, WideTextBecomesUtf8UnitByUnit)
{
    // U+00E9 takes two bytes in UTF-8 and U+20AC takes three.
    EXPECT_EQ(wideToUtf8(u"Stick \u00e9\u20ac"), "Stick \xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(trimRight("Test Stick \t "), "Test Stick");
    EXPECT_EQ(trimRight("   "), "");
}

TEST(GngJoystick, GuidTextHasTheDashedLowerCaseForm)
{
    const unsigned char bytes[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                     0x08, 0x09, 0x0a, 0x0b, 0xcc, 0x0d, 0x0e, 0xff};
    // The first three groups are stored low byte first, so 00 01 02 03 prints as 03020100 and 04
    // 05 as 0504. The last eight bytes print in stored order.
    EXPECT_EQ(formatGuid(bytes), "03020100-0504-0706-0809-0a0bcc0d0eff");
    EXPECT_TRUE(isGuidText(formatGuid(bytes)));
    EXPECT_FALSE(isGuidText("03020100-0504-0706-0809-0a0bcc0d0eFF"));
}

TEST(GngJoystick, ButtonWithoutRepeatFiresOncePerPress)
{
    GngJoystick stick;
    stick.buttons.resize(2);
    stick.buttons[0].pressed = true;
    EXPECT_TRUE(stick.button(0, false));
    EXPECT_FALSE(stick.button(0, false));
    EXPECT_TRUE(stick.button(0, true)); // repeat reports every call while held
    stick.buttons[0].pressed = false;
    // This call sees the button up, after which a new press reports again.
    EXPECT_FALSE(stick.button(0, false));
    stick.buttons[0].pressed = true;
    EXPECT_TRUE(stick.button(0, false));
    // Two buttons exist, so 2 is one past the end and -1 lies before the start. Both read as not
    // pressed, even with repeat.
    EXPECT_FALSE(stick.button(2, true));
    EXPECT_FALSE(stick.button(-1, true));
}

TEST(GngJoysticks, NoneAttachedListsNothing)
{
    VirtualSticks sticks;
    LogCapture log;
    GngJoysticks devices;
    EXPECT_TRUE(devices.init(nullptr, nullptr));
    EXPECT_EQ(devices.size(), 0);
    EXPECT_TRUE(log.contains("GngJoysticks: Found #0 joysticks"));
}

TEST(GngJoysticks, ListsSticksWithTrimmedNamesAndGuidText)
{
    VirtualSticks sticks;
    // Two sticks of the same name must stay two entries, and the trailing blanks must not reach
    // productName.
    sticks.attach("Test Stick  ");
    sticks.attach("Test Stick  ");
    LogCapture log;
    GngJoysticks devices;
    ASSERT_TRUE(devices.init(nullptr, nullptr));
    ASSERT_EQ(devices.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(devices.at(i).productName, "Test Stick");
        EXPECT_TRUE(isGuidText(devices.at(i).guidText)) << devices.at(i).guidText;
        // The three counts are the defaults of VirtualSticks::attach().
        EXPECT_EQ(devices.at(i).axes.size(), 8u);
        EXPECT_EQ(devices.at(i).buttons.size(), 12u);
        EXPECT_EQ(devices.at(i).hats.size(), 1u);
    }
    EXPECT_TRUE(log.contains("GngJoysticks: Found Device: Test Stick"));
    EXPECT_TRUE(log.contains("GngJoysticks: Found #2 joysticks"));
}

// The records are named as DirectInput names these axes: the launcher puts the airbrakes
// on the first "Slider". Records the device does not feed have no name.
TEST(GngJoysticks, AxisRecordsCarryTheirDirectInputNames)
{
    VirtualSticks sticks;
    sticks.attach("Seven", 7);
    GngJoysticks devices;
    ASSERT_TRUE(devices.init(nullptr, nullptr));
    ASSERT_EQ(devices.size(), 1);
    const char* names[] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider", ""};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(devices.at(0).axes[i].name, names[i]) << i;
        EXPECT_EQ(devices.at(0).axes[i].present, i < 7) << i;
    }
}

TEST(GngJoysticks, PollReadsAxesButtonsAndHats)
{
    VirtualSticks sticks;
    SDL_Joystick* handle = sticks.attach("Pad", 9, 3, 2);
    GngJoysticks devices;
    ASSERT_TRUE(devices.init(nullptr, nullptr));
    ASSERT_EQ(devices.size(), 1);
    GngJoystick& stick = devices.at(0);
    EXPECT_TRUE(stick.axes[7].present);
    SDL_JoystickSetVirtualAxis(handle, 0, 16384);
    SDL_JoystickSetVirtualAxis(handle, 1, -32768);
    SDL_JoystickSetVirtualAxis(handle, 7, 32767);
    SDL_JoystickSetVirtualAxis(handle, 8, 20000); // a ninth axis has no record
    SDL_JoystickSetVirtualButton(handle, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(handle, 1, SDL_HAT_RIGHTUP);
    ASSERT_TRUE(stick.poll());
    // No single divisor turns 16384 into 0.5 and 32767 into 1.0, so these exact values depend on
    // rounding to thousandths.
    EXPECT_DOUBLE_EQ(stick.axes[0].value, 0.5);
    EXPECT_DOUBLE_EQ(stick.axes[1].value, -1.0);
    EXPECT_DOUBLE_EQ(stick.axes[7].value, 1.0);
    EXPECT_EQ(stick.axes.size(), 8u);
    EXPECT_TRUE(stick.buttons[2].pressed);
    EXPECT_FALSE(stick.buttons[0].pressed);
    EXPECT_EQ(stick.hats[0].direction, 0);
    // Right and up together are 4500 hundredths of a degree, which is code 5.
    EXPECT_EQ(stick.hats[1].direction, 5);

    // Back at centre reads centre, not the last deflection.
    SDL_JoystickSetVirtualAxis(handle, 0, 0);
    ASSERT_TRUE(stick.poll());
    EXPECT_DOUBLE_EQ(stick.axes[0].value, 0.0);
}

TEST(GngJoysticks, DetachedStickFailsItsPollAndKeepsItsValues)
{
    VirtualSticks sticks;
    SDL_Joystick* handle = sticks.attach("Test Stick");
    GngJoysticks devices;
    ASSERT_TRUE(devices.init(nullptr, nullptr));
    GngJoystick& stick = devices.at(0);
    SDL_JoystickSetVirtualAxis(handle, 2, -16384);
    SDL_JoystickSetVirtualButton(handle, 0, SDL_PRESSED);
    // This poll stores the values that the failing poll below must leave alone.
    ASSERT_TRUE(stick.poll());
    VirtualSticks::detach(handle);
    EXPECT_FALSE(stick.poll());
    // The detached stick stays in the list, so the reference taken above is still good to read.
    EXPECT_EQ(devices.size(), 1);
    EXPECT_DOUBLE_EQ(stick.axes[2].value, -0.5);
    EXPECT_TRUE(stick.buttons[0].pressed);
}

TEST(GngJoysticks, ButtonHeldOverStepsFiresOnceOrEveryStepWithRepeat)
{
    VirtualSticks sticks;
    SDL_Joystick* handle = sticks.attach("Test Stick");
    GngJoysticks devices;
    ASSERT_TRUE(devices.init(nullptr, nullptr));
    GngJoystick& stick = devices.at(0);
    SDL_JoystickSetVirtualButton(handle, 4, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(handle, 5, SDL_PRESSED);
    int once = 0, repeated = 0;
    for (int step = 0; step < 5; ++step) {
        // The held state is stored afresh on each step, and that must not wipe out the fact that
        // button 4 has already been reported.
        stick.poll();
        once += stick.button(4, false);
        repeated += stick.button(5, true);
    }
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 5);
}
