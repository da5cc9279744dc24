/*
 * Turns a sound file into an OpenAL buffer through freealut, and deletes that buffer on
 * destruction or once a reload has succeeded.
 */
#include "devices/sound/VntSample.h"

#include <AL/al.h>
#include <AL/alut.h>

VntSample::VntSample(const std::string& path)
{
    load(path);
}

VntSample::~VntSample()
{
    if (buffer != 0) {
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
    }
}

bool VntSample::load(const std::string& path)
{
    // Clears errors left by earlier calls, so the check below judges this load alone.
    alGetError();
    alutGetError();
    ALuint name = alutCreateBufferFromFile(path.c_str());
    bool ok = alutGetError() == ALUT_ERROR_NO_ERROR && name != AL_NONE;
    // A failed load returns here with the previous buffer still in place.
    if (!ok)
        return false;
    if (buffer != 0) {
        ALuint old = buffer;
        alDeleteBuffers(1, &old);
    }
    buffer = name;
    return true;
}
