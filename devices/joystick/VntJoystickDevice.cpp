/*
 * Loads the joystick mapping and treats an axis as bound when reading it succeeds.
 */
#include "devices/joystick/VntJoystickDevice.h"

bool VntJoystickDevice::readConfig()
{
    const bool read = joystick.readConfig();
    enabled = read && joystick.enabled;
    return read;
}

bool VntJoystickDevice::isAxisBound(int slot) const
{
    float value = 0.0f;
    return joystick.axis(slot, value);
}
