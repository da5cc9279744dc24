/*
 * Copies the state of one SDL controller into plain records and answers press queries from them.
 * init takes over the handle and sizes the records, poll refills them, and button reads what the
 * last poll stored. Axis readings pass through scaleReading, hat bits through hatHundredths and
 * then hatCode. The press latch is set and cleared by button, not by poll, so a press is reported
 * once across several polls.
 */
#include "devices/joystick/GngJoystick.h"

#include "base/BtkLogger.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

GngJoystick::~GngJoystick()
{
    release();
}

void GngJoystick::release()
{
    if (device_)
        SDL_JoystickClose(device_);
    // Clearing the handle makes a second release harmless, such as the destructor's after an
    // explicit call, and turns poll into a no-op.
    device_ = nullptr;
}

bool GngJoystick::init(SDL_Joystick* device, void* /*window: SDL reads in the background without one*/)
{
    device_ = device;
    if (!device_) {
        logError() << "GngJoystick: error: SetDataFormat failed!";
        return false;
    }
    int axisCount = SDL_JoystickNumAxes(device_);
    int buttonCount = SDL_JoystickNumButtons(device_);
    int hatCount = SDL_JoystickNumHats(device_);
    logDebug() << "GngJoystick: Found " << axisCount << " axis, " << buttonCount << " buttons, " << hatCount
               << " hats";
    if (disableHats_) {
        logDebug() << "POV Hats ignored\n";
        hatCount = 0;
    }
    // All eight records exist whatever the device has, so a slot without a device axis reads 0.
    // Assigning new records also resets calibration values and latches.
    axes.assign(axisRecords, GngJoystickAxis());
    // The clamp also catches the negative count SDL returns on an error, which would become a huge
    // size.
    buttons.assign(std::clamp(buttonCount, 0, maxButtons), GngJoystickButton());
    hats.assign(std::clamp(hatCount, 0, maxHats), GngJoystickHat());
    // SDL axes 0..5 are the six main axes, 6 and 7 the two sliders; further ones have no record.
    // The names are the ones DirectInput gives these axes, which the launcher's defaults look for.
    static const char* const names[axisRecords] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                                   "Y Rotation", "Z Rotation", "Slider", "Slider"};
    for (int i = 0; i < std::min(axisCount, axisRecords); ++i) {
        GngJoystickAxis& axis = axes[i];
        axis.name = names[i];
        axis.present = true;
        logDebug() << "GngJoystick: Found Axis: " << axis.name;
    }
    return true;
}

int GngJoystick::scaleReading(int sdlValue)
{
    // The two halves have different divisors because the range is lopsided: -32768 gives -1000 and
    // 32767 gives 1000, and 16384 rounds to 500.
    double scaled = sdlValue < 0 ? sdlValue * 1000.0 / 32768.0 : sdlValue * 1000.0 / 32767.0;
    return static_cast<int>(std::lround(scaled));
}

unsigned GngJoystick::hatHundredths(int sdlHat)
{
    switch (sdlHat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return hatCentred;
    }
}

int GngJoystick::hatCode(unsigned hundredths)
{
    switch (hundredths) {
    case 0: return 1;
    case 4500: return 5;
    case 9000: return 2;
    case 13500: return 6;
    case 18000: return 3;
    case 22500: return 7;
    case 27000: return 4;
    case 31500: return 8;
    default: return 0;
    }
}

bool GngJoystick::poll(bool refresh)
{
    if (!device_)
        return true;
    if (refresh)
        SDL_JoystickUpdate();
    // Checked before anything is copied, so a detached device keeps the records of its last good
    // poll.
    if (!SDL_JoystickGetAttached(device_))
        return false;
    int axisCount = std::min(SDL_JoystickNumAxes(device_), axisRecords);
    // A reading back at exactly 0 is stored: an axis returned to centre must read centred.
    for (int i = 0; i < axisCount && i < static_cast<int>(axes.size()); ++i)
        axes[i].value = scaleReading(SDL_JoystickGetAxis(device_, i)) / 1000.0;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i].pressed = SDL_JoystickGetButton(device_, static_cast<int>(i)) != 0;
    // Up-right, for example, becomes 4500 and then code 5; centred or contradictory bits become
    // hatCentred and then 0.
    for (size_t i = 0; i < hats.size(); ++i)
        hats[i].direction = hatCode(hatHundredths(SDL_JoystickGetHat(device_, static_cast<int>(i))));
    return true;
}

bool GngJoystick::button(int index, bool repeat)
{
    if (index < 0 || index >= static_cast<int>(buttons.size()))
        return false;
    GngJoystickButton& b = buttons[index];
    if (!b.pressed) {
        // The latch is released only when button is called while the button is up. A release and
        // new press that both fall between two calls count as the same press.
        b.latched = false;
        return false;
    }
    // Returns before the latch is touched, so a repeating query does not use up the press for a
    // non-repeating one.
    if (repeat)
        return true;
    if (b.latched)
        return false;
    b.latched = true;
    return true;
}

void GngJoystick::setDisableHats(bool disable)
{
    disableHats_ = disable;
    if (disable && !hats.empty()) {
        logDebug() << "POV Hats ignored\n";
        // With no hat records left, poll has none to fill. Clearing the flag later does not bring
        // them back; init sizes them again.
        hats.clear();
    }
}

std::string wideToUtf8(const std::u16string& text)
{
    std::string out;
    for (char16_t unit : text) {
        // Units below 0x80 take one byte, below 0x800 two and the rest three: 0x00E9 becomes C3
        // A9, 0x20AC becomes E2 82 AC.
        unsigned c = unit;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string trimRight(const std::string& text)
{
    // Text made up of white space alone has no such position and gives an empty string.
    size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
