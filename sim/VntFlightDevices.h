// The input and sound devices as the flight screen drives them: the joystick mapping, the
// head tracker and the sound environment with the effects mixer. The device layer
// implements them; the flight services create them.
#pragma once

#include <string>

class VntJoystickInput
{
public:
    virtual ~VntJoystickInput() = default;
    virtual bool initDevices(void* window) = 0;
    // Reads the user's joystick and calibration files.
    virtual bool readConfig() = 0;
    virtual bool isAxisBound(int slot) const = 0;
    virtual void poll() = 0;

    static constexpr int rudderSlot = 2;
    bool enabled = false; // a configured device is connected
};

class VntHeadTracker
{
public:
    virtual ~VntHeadTracker() = default;
    virtual bool init(void* window) = 0;
    // 0 when a new pose was taken.
    virtual int update() = 0;
    virtual void shutdown() = 0;

    // Each -1..1.
    double yaw = 0, pitch = 0, roll = 0, x = 0, y = 0, z = 0;
    bool active = false;
};

class VntSoundEnvironment
{
public:
    virtual ~VntSoundEnvironment() = default;
    // An empty device name opens the default device.
    virtual bool init(const std::string& device) = 0;
    virtual void cleanup() = 0;
    // The effects mixer every aircraft sound is attached to.
    virtual void createEffectsMixer(float gain, bool enabled) = 0;
    virtual void setListenerGain(float gain) = 0;
};

// Null implementations: no devices until the device layer binds the real ones. The
// joystick has no bound axis, the head tracker never starts, the sound stays silent.
class VntNullJoystickInput : public VntJoystickInput
{
public:
    bool initDevices(void*) override { return true; }
    bool readConfig() override { return true; }
    bool isAxisBound(int) const override { return false; }
    void poll() override {}
};

class VntNullHeadTracker : public VntHeadTracker
{
public:
    bool init(void*) override { return false; }
    int update() override { return 5; }
    void shutdown() override {}
};

class VntNullSoundEnvironment : public VntSoundEnvironment
{
public:
    bool init(const std::string&) override { return true; }
    void cleanup() override {}
    void createEffectsMixer(float, bool) override {}
    void setListenerGain(float) override {}
};
