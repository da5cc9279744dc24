// The controllers behind the flight screen's joystick interface: the device set on the
// window, the user's mapping and calibration, polled once per step.
#pragma once

#include "devices/joystick/VntJoystick.h"
#include "sim/VntJoystickInput.h"

class VntJoystickDevice : public VntJoystickInput
{
public:
    bool initDevices(void* window) override { return joystick.initDevices(window); }
    // The mapping decides whether a configured device is connected.
    bool readConfig() override;
    bool isAxisBound(int slot) const override;
    void poll() override { joystick.poll(); }
    bool axis(int slot, float& value) const override { return joystick.axis(slot, value); }
    bool unipolarAxis(int slot, float& value, int sign) const override
    {
        return joystick.unipolarAxis(slot, value, sign);
    }
    bool button(int slot) override { return joystick.button(slot); }
    bool panLeft() override { return joystick.panLeft(); }
    bool panRight() override { return joystick.panRight(); }
    bool panUp() override { return joystick.panUp(); }
    bool panDown() override { return joystick.panDown(); }

    VntJoystick joystick;
};
