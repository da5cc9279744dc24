// The flight screen's sound device over OpenAL Soft: the sound environment, the one effects
// mixer, and the aircraft sounds made on it, attached to that mixer.
#pragma once

#include "devices/sound/VntAircraftSound.h"
#include "devices/sound/VntSoundEnv.h"
#include "sim/VntSoundEnvironment.h"

class VntOpenALSoundEnvironment : public VntSoundEnvironment
{
public:
    bool init(const std::string& device) override;
    void cleanup() override { env.cleanup(); }
    void createEffectsMixer(float gain, bool enabled) override;
    void setListenerGain(float gain) override { env.setListenerGain(gain); }

    // Once per simulation step while not paused: the listener at the origin, then every
    // live sound's pending changes.
    void update() override;
    // An aircraft's sounds on the effects mixer (none before createEffectsMixer).
    VntAircraftSound* createAircraftSound() const { return new VntAircraftSound(mixer.get()); }

    VntSoundEnv env;
    BtkRefPtr<VntMixerControl> mixer;
};
