// The joystick mapping as the flight screen reads it: set up on the window, its configuration
// read from the user's files, the axis slots asked whether they are bound, polled per step.
// The device layer implements it; the flight services create it.
#pragma once

class VntJoystickInput
{
public:
    virtual ~VntJoystickInput() = default;
    virtual bool initDevices(void* window) = 0;
    // Reads the user's joystick and calibration files.
    virtual bool readConfig() = 0;
    virtual bool isAxisBound(int slot) const = 0;
    virtual void poll() = 0;
    // The reads of one slot: bipolar -1..1 and one-sided 0..1 (sign -1 reverses the axis),
    // false with the value untouched when the slot is not bound; a button is true once per
    // press, or every poll while held when its slot repeats.
    virtual bool axis(int slot, float& value) const { return false; }
    virtual bool unipolarAxis(int slot, float& value, int sign) const { return false; }
    virtual bool button(int slot) { return false; }
    // Pan button, pan axis beyond 0.5 or the first hat on that side.
    virtual bool panLeft() { return false; }
    virtual bool panRight() { return false; }
    virtual bool panUp() { return false; }
    virtual bool panDown() { return false; }

    static constexpr int rudderSlot = 2;
    bool enabled = false; // a configured device is connected
};

// Null implementation: no devices until the device layer binds the real ones; no axis is
// bound, so the rudder is coordinated.
class VntNullJoystickInput : public VntJoystickInput
{
public:
    bool initDevices(void*) override { return true; }
    bool readConfig() override { return true; }
    bool isAxisBound(int) const override { return false; }
    void poll() override {}
};
