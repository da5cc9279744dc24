// The sound device as the flight screen drives it: opened at start with the effects mixer
// every aircraft sound is attached to, the listener's gain, closed at exit. The device
// layer implements it; the flight services create it.
#pragma once

#include <string>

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
    // Once per running frame, after the aircraft sounds: the listener at the origin, then
    // the sounds' pending changes.
    virtual void update() {}
};

// Null implementation: silent until the device layer binds the real one.
class VntNullSoundEnvironment : public VntSoundEnvironment
{
public:
    bool init(const std::string&) override { return true; }
    void cleanup() override {}
    void createEffectsMixer(float, bool) override {}
    void setListenerGain(float) override {}
};
