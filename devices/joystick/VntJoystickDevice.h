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

    VntJoystick joystick;
};
