// One voice over a sample. Owners never talk to OpenAL: they set fields and flag them in
// `pending`, and once per step the sound environment pushes every live sound's pending
// changes in one pass (apply). Every sound registers itself in the environment's live-sound
// list when it is made.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "devices/sound/VntMixerControl.h"
#include "devices/sound/VntSample.h"

#include <cstdint>

class VntSound : public BtkObject
{
public:
    // Change bits of `pending`.
    static constexpr uint32_t playStateBit = 1;
    static constexpr uint32_t pitchBit = 2;
    static constexpr uint32_t gainBit = 4;
    static constexpr uint32_t loopingBit = 0x1000;
    static constexpr uint32_t bufferBit = 0x10000;
    static constexpr float lowestPitch = 0.1f;

    explicit VntSound(VntSample* sample = nullptr, VntMixerControl* mixer = nullptr);
    ~VntSound() override;
    VntSound(const VntSound&) = delete;
    VntSound& operator=(const VntSound&) = delete;

    // The owner's writes, each with its change bit.
    void start() { play = true; pause = false; pending |= playStateBit; }
    void stop() { play = false; pause = false; pending |= playStateBit; }
    void setGain(float value) { gain = value; pending |= gainBit; }
    void setPitch(float value) { pitch = value; pending |= pitchBit; }
    void setLooping(bool value) { looping = value; pending |= loopingBit; }

    // Pushes the pending changes to OpenAL (main thread, with a current context).
    void apply();
    // Stops, drops the sample and deletes the source.
    void release();

    uint32_t source = 0; // OpenAL source name, 0 until the first apply
    BtkRefPtr<VntSample> sample;
    BtkRefPtr<VntMixerControl> mixer;
    bool play = false;
    bool looping = false;
    bool pause = false;
    float pitch = 1.0f;
    float gain = 1.0f;
    uint32_t pending = 0;
};
