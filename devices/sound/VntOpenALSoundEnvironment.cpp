/*
 * Forwards device setup and the per-step update to env, and builds the mixer, which must exist
 * before an aircraft sound can be attached to it.
 */
#include "devices/sound/VntOpenALSoundEnvironment.h"

bool VntOpenALSoundEnvironment::init(const std::string& device)
{
    return env.init(device.empty() ? nullptr : device.c_str());
}

void VntOpenALSoundEnvironment::createEffectsMixer(float gain, bool enabled)
{
    mixer = new VntMixerControl;
    // Disabled effects become a mixer gain of 0, so attached sounds still play, silently.
    mixer->gain = enabled ? gain : 0.0f;
    mixer->changed = true;
}

void VntOpenALSoundEnvironment::update()
{
    env.setListenerPosition(0.0f, 0.0f, 0.0f);
    env.update();
}
