// The sound output of the flight screen: the OpenAL device and context, the listener, and
// the once-per-step pass that pushes every live sound's pending changes to OpenAL.
//
// The live-sound list is process-wide. A sound registers itself when it is made, on
// whatever thread makes it (a joining player's aircraft is built on its loader thread);
// the registrations of one thread join the list when that thread next calls update or
// when it ends, so no sound is applied while its maker may still be writing it. A sound
// that only the list still holds is applied once more (its owner stopped it) and dropped.
#pragma once

#include <cstddef>

class VntSound;

class VntSoundEnv
{
public:
    VntSoundEnv();
    ~VntSoundEnv();
    VntSoundEnv(const VntSoundEnv&) = delete;
    VntSoundEnv& operator=(const VntSoundEnv&) = delete;

    // Opens the named device, or the system's default for a null name, and makes the
    // context current.
    bool init(const char* deviceName);
    // Opens OpenAL Soft's loopback device instead: nothing reaches a sound card, and
    // render() mixes the output on demand (tests, recording).
    bool initLoopback(int sampleRate);
    // Mixes frames of mono float output; false without a loopback device.
    bool render(float* out, int frames);

    // Pushes the pending changes of every live sound (when sound is available).
    void update();
    // Stops and releases every live sound and closes the context and the device.
    void cleanup();

    // The listener as the flight screen sets it: 0 while paused, else the master volume.
    void setListenerGain(float gain);
    void setListenerPosition(float x, float y, float z);

    // Set by a successful init, cleared by the constructor.
    static bool soundAvailable();
    // Called by every sound's constructor.
    static void registerSound(VntSound* sound);
    // Sounds in the list the calling (main) thread walks.
    static size_t liveSoundCount();

private:
    bool openContext(const int* attributes);

    void* device = nullptr;  // ALCdevice
    void* context = nullptr; // ALCcontext
    bool loopback = false;
};
