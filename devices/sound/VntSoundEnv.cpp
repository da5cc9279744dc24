/*
 * Keeps the process-wide list of sounds and drives OpenAL for it. A new sound enters its own
 * thread's list, moves under a lock to the published list when that thread updates, cleans up or
 * ends, and goes from there to the live list, which update applies and prunes. Each entry is a
 * counted reference, so a sound outlives its last owner until a pass drops it. Nothing is applied
 * before a successful init, and cleanup releases the sounds before it destroys the context.
 */
#include "devices/sound/VntSoundEnv.h"

#include "base/BtkLogger.h"
#include "devices/sound/VntSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Atomic, so one thread can ask soundAvailable while another opens or closes the device.
std::atomic<bool> available{false};

using SoundList = std::vector<BtkRefPtr<VntSound>>;

// Registrations handed over by their threads, oldest first.
struct PublishedSounds
{
    std::mutex mutex;
    SoundList sounds;
};

PublishedSounds& published()
{
    // Built on first use, so a sound made during static initialisation already finds its list.
    static PublishedSounds list;
    return list;
}

// The list update walks; only the thread that runs the sound step touches it.
SoundList& live()
{
    static SoundList list;
    return list;
}

// The sounds one thread has made since it last handed them over.
struct ThreadSounds
{
    ThreadSounds() { published(); } // outlives every thread's list
    ~ThreadSounds() { handOver(); }
    void handOver()
    {
        if (sounds.empty())
            return;
        PublishedSounds& to = published();
        std::lock_guard<std::mutex> lock(to.mutex);
        for (auto& sound : sounds)
            to.sounds.push_back(std::move(sound));
        sounds.clear();
    }
    SoundList sounds;
};

ThreadSounds& threadSounds()
{
    thread_local ThreadSounds made;
    return made;
}

void takeRegistrations()
{
    // Must come before the lock below: handOver locks the same mutex, which is not recursive, so
    // calling it with the lock held would deadlock.
    threadSounds().handOver();
    PublishedSounds& from = published();
    std::lock_guard<std::mutex> lock(from.mutex);
    for (auto& sound : from.sounds)
        live().push_back(std::move(sound));
    from.sounds.clear();
}

// Drops the sounds whose owners have let them go; their last changes were applied.
void dropReleased()
{
    SoundList& list = live();
    // A count of 1 is the list's own reference. Survivors slide forward in order: counts 2, 1, 3
    // keep the first and third sounds, and kept ends at 2.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->refCount() > 1)
            list[kept++] = std::move(list[i]);
    }
    list.resize(kept);
}

typedef ALCdevice*(ALC_APIENTRY* LoopbackOpen)(const ALCchar*);
typedef void(ALC_APIENTRY* LoopbackRender)(ALCdevice*, ALCvoid*, ALCsizei);

} // namespace

VntSoundEnv::VntSoundEnv()
{
    available = false;
}

VntSoundEnv::~VntSoundEnv()
{
    cleanup();
}

bool VntSoundEnv::init(const char* deviceName)
{
    logInfo() << "Initialize OpenAL sound device: " << (deviceName ? deviceName : "NULL");
    // freealut is started without a context because openContext makes the one that is used.
    alutInitWithoutContext(nullptr, nullptr);
    device = alcOpenDevice(deviceName);
    if (!device) {
        logError() << "VntSoundEnv: Open Device failed!";
        return false;
    }
    return openContext(nullptr);
}

bool VntSoundEnv::initLoopback(int sampleRate)
{
    logInfo() << "Initialize OpenAL sound device: loopback";
    alutInitWithoutContext(nullptr, nullptr);
    // Loopback is an OpenAL Soft extension, so its entry points are looked up by name; a null
    // result is handled like a device that did not open.
    auto open = reinterpret_cast<LoopbackOpen>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open || !(device = open(nullptr))) {
        logError() << "VntSoundEnv: Open Device failed!";
        return false;
    }
    loopback = true;
    // Key and value pairs ended by 0. Mono float means render writes one float per frame: at a
    // sampleRate of 48000, 480 frames are 10 ms.
    const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                              ALC_FREQUENCY, sampleRate, 0};
    return openContext(attributes);
}

bool VntSoundEnv::openContext(const int* attributes)
{
    auto* alcDevice = static_cast<ALCdevice*>(device);
    context = alcCreateContext(alcDevice, attributes);
    // The device stays open on this path until cleanup, which the destructor also runs, closes it.
    if (!context) {
        logError() << "VntSoundEnv: Create OpenAL context failed!";
        return false;
    }
    // The listener calls below act on the current context, so this has to come first.
    alcMakeContextCurrent(static_cast<ALCcontext*>(context));
    setListenerPosition(0.0f, 0.0f, 0.0f);
    // Looking along +x with +z down: the aircraft's body axes.
    const float orientation[] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    available = true;
    ALCint major = 0, minor = 0;
    alcGetIntegerv(alcDevice, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(alcDevice, ALC_MINOR_VERSION, 1, &minor);
    logPrintf(LOG_INFO, "Got OpenAL: %d.%d", major, minor);
    return true;
}

bool VntSoundEnv::render(float* out, int frames)
{
    if (!loopback || !context)
        return false;
    auto renderSamples = reinterpret_cast<LoopbackRender>(
        alcGetProcAddress(static_cast<ALCdevice*>(device), "alcRenderSamplesSOFT"));
    if (!renderSamples)
        return false;
    renderSamples(static_cast<ALCdevice*>(device), out, frames);
    return true;
}

void VntSoundEnv::update()
{
    // Taken even without a device, so that dropReleased can free abandoned sounds and the lists do
    // not keep growing.
    takeRegistrations();
    if (available) {
        for (auto& sound : live())
            sound->apply();
    }
    // Pruning follows the apply pass, so a stop flagged just before the owner let go still reaches
    // OpenAL.
    dropReleased();
}

void VntSoundEnv::cleanup()
{
    // Brings in the caller's own sounds and those of ended threads; a thread still running keeps
    // its unpublished ones.
    takeRegistrations();
    for (auto& sound : live()) {
        sound->play = false;
        sound->pause = false;
        sound->pending |= VntSound::playStateBit;
        // Deletes the source, which needs the context destroyed further down. Sounds with other
        // owners stay listed, without source or sample.
        sound->release();
    }
    dropReleased();
    available = false;
    if (context) {
        // A context must not be current when it is destroyed, and the device can close only after
        // its contexts are gone. The pointers are nulled so that a second cleanup skips both
        // steps.
        alcMakeContextCurrent(nullptr);
        std::fputs("OpenAL: destroy context.\n", stderr);
        alcDestroyContext(static_cast<ALCcontext*>(context));
        context = nullptr;
    }
    if (device) {
        std::fputs("OpenAL: close device.\n", stderr);
        alcCloseDevice(static_cast<ALCdevice*>(device));
        device = nullptr;
    }
    loopback = false;
}

void VntSoundEnv::setListenerGain(float gain)
{
    if (available)
        alListenerf(AL_GAIN, gain);
}

void VntSoundEnv::setListenerPosition(float x, float y, float z)
{
    // Tests context rather than available, because openContext calls this before it sets
    // available.
    if (context)
        alListener3f(AL_POSITION, x, y, z);
}

bool VntSoundEnv::soundAvailable()
{
    return available;
}

void VntSoundEnv::registerSound(VntSound* sound)
{
    threadSounds().sounds.emplace_back(sound);
}

size_t VntSoundEnv::liveSoundCount()
{
    // Sounds made since the last update are not counted yet.
    return live().size();
}
