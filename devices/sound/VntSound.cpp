/*
 * Collects an owner's changes as bits and turns them into OpenAL calls in one pass. The
 * constructor registers the sound, apply creates the source on first use and sends what is
 * flagged, and release, also run by the destructor, deletes the source.
 */
#include "devices/sound/VntSound.h"

#include "devices/sound/VntSoundEnv.h"

#include <AL/al.h>

#include <cstdio>

VntSound::VntSound(VntSample* sample_, VntMixerControl* mixer_) : sample(sample_), mixer(mixer_)
{
    // Only flagged here: there is no source to attach the sample to until apply.
    if (sample)
        pending |= bufferBit;
    VntSoundEnv::registerSound(this);
}

VntSound::~VntSound()
{
    release();
    mixer.reset();
}

void VntSound::apply()
{
    if (source == 0) {
        ALuint name = 0;
        alGenSources(1, &name);
        source = name;
    }
    // A one-shot that has run to its end keeps `play` set until its owner stops it.
    if (pending & bufferBit) {
        alGetError();
        alSourcei(source, AL_BUFFER, sample ? static_cast<ALint>(sample->buffer) : 0);
    }
    float mix = 1.0f;
    // An attached mixer forces the gain out on each pass, so a mixer change needs no flag from the
    // owner: mixer 0.5 and own gain 0.8 send 0.4.
    if (mixer) {
        mix = mixer->gain;
        mixer->changed = false;
        pending |= gainBit;
    }
    if (pending & gainBit)
        alSourcef(source, AL_GAIN, mix * gain);
    if (pending & pitchBit) {
        // The limit is stored back, so a pitch of 0.05 also reads as 0.1 afterwards.
        if (pitch < lowestPitch)
            pitch = lowestPitch;
        alSourcef(source, AL_PITCH, pitch);
    }
    if (pending & loopingBit)
        alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    if (pending & playStateBit) {
        // play is tested first, so pause counts only while play is false.
        if (play) {
            alSourcePlay(source);
        } else if (pause) {
            alSourcePause(source);
        } else {
            alSourceStop(source);
            std::fputs("*** STOP ***\n", stderr);
        }
    }
    pending = 0;
}

void VntSound::release()
{
    stop();
    sample.reset();
    if (source != 0) {
        ALuint name = source;
        alSourceStop(name);
        alDeleteSources(1, &name);
        source = 0;
    }
}
