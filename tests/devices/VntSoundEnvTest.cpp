/*
 * Plays VntSound objects through an OpenAL loopback device and checks both the values sent to
 * their sources and the mixed audio. The fixture opens the environment before a test and cleans it
 * up afterwards. A test sets gain, pitch or play state on a sound and then calls env.update(),
 * since the source is only checked once an update has passed the pending changes on. Results are
 * read back with the alGet calls, or measured as frequency and level on frames pulled from the
 * device. The plain TEST cases at the end open their own environment, because one of them needs
 * the opening to fail.
 */
#include "devices/sound/VntSoundEnv.h"
#include "devices/sound/VntSound.h"
#include "devices/sound/VntSoundInterpolator.h"
#include "support/LogCapture.h"
#include "support/SoundMeasure.h"
#include "support/TempDir.h"
#include "tools/vt_sound_gen/VntSoundSynth.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Used for both the device and the measurements, so frame counts convert directly to time: 4800
// frames are 0.1 s.
constexpr int outputRate = 48000;

class SoundEnvTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp() skips the test body, so no test runs without a device.
    void SetUp() override { ASSERT_TRUE(env.initLoopback(outputRate)); }
    void TearDown() override { env.cleanup(); }

    // A looping 441 Hz sine of amplitude 0.5, or a one-shot of 0.05 s.
    BtkRefPtr<VntSample> toneSample(int periods = 441)
    {
        // The period count is part of the name, so samples of different lengths in one test get
        // separate files. At 441 Hz, 441 periods last 1 s and 22 last about 0.05 s; whole periods
        // let a loop join without a jump.
        const std::string path = dir.file("tone" + std::to_string(periods) + ".wav");
        EXPECT_TRUE(VntSoundSynth::writeWav(path, VntSoundSynth::tone(441.0, periods, 0.5)));
        BtkRefPtr<VntSample> sample = new VntSample;
        EXPECT_TRUE(sample->load(path));
        return sample;
    }

    std::vector<float> render(int frames)
    {
        // One float per frame, so the output is mono. A loopback device mixes only when asked, so
        // sound time advances by the frames rendered and not by the clock.
        std::vector<float> out(frames);
        EXPECT_TRUE(env.render(out.data(), frames));
        return out;
    }

    static float sourceFloat(const VntSound& sound, ALenum what)
    {
        // Neither a gain nor a pitch can be -1, so a query that fails and writes nothing shows up
        // as a mismatch.
        float value = -1.0f;
        alGetSourcef(sound.source, what, &value);
        return value;
    }

    TempDir dir;
    VntSoundEnv env;
};

TEST_F(SoundEnvTest, LoopingToneSoundsAtItsPitchAndGainTimesTheMixer)
{
    struct Case { float pitch, gain, mixerGain; };
    // The second case, for example, must sound at 441 * 1.5 = 661.5 Hz with a gain of 0.8 * 0.5 =
    // 0.4, an RMS of about 0.14.
    const Case cases[] = {{1.0f, 1.0f, 1.0f}, {1.5f, 0.8f, 0.5f}, {0.625f, 0.7f, 0.7f}};
    BtkRefPtr<VntSample> sample = toneSample();
    for (const Case& c : cases) {
        BtkRefPtr<VntMixerControl> mixer = new VntMixerControl;
        mixer->gain = c.mixerGain;
        BtkRefPtr<VntSound> sound = new VntSound(sample.get(), mixer.get());
        sound->setLooping(true);
        sound->setPitch(c.pitch);
        sound->setGain(c.gain);
        sound->start();
        env.update();
        render(4800); // past the resampler's start
        const std::vector<float> out = render(outputRate);
        EXPECT_NEAR(mainFrequency(out, outputRate), 441.0 * c.pitch, 441.0 * c.pitch * 0.005) << c.pitch;
        // A sine of peak 0.5 has an RMS of 0.5 / sqrt(2).
        EXPECT_NEAR(rmsLevel(out), c.gain * c.mixerGain * 0.5 / std::sqrt(2.0), 0.02 * c.gain * c.mixerGain * 0.354)
            << c.pitch;
        // A looping tone doesn't end by itself; left playing, it would mix into the next case's
        // render and spoil both measurements.
        sound->stop();
        env.update();
    }
}

TEST_F(SoundEnvTest, PitchAtOrBelowTheLowestIsSentAndKeptAsTheLowest)
{
    struct Case { float pitch, expected; };
    const Case cases[] = {{0.0f, 0.1f}, {-2.0f, 0.1f}, {0.05f, 0.1f}, {0.1f, 0.1f}, {0.3f, 0.3f}};
    for (const Case& c : cases) {
        BtkRefPtr<VntSound> sound = new VntSound;
        sound->setPitch(c.pitch);
        env.update();
        // The limit is written back to the sound as well, so after an update the field and the
        // source agree.
        EXPECT_FLOAT_EQ(sound->pitch, c.expected) << c.pitch;
        EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_PITCH), c.expected) << c.pitch;
    }
}

TEST_F(SoundEnvTest, MixerGainIsSentOnEveryUpdate)
{
    // The gain sent is the product of both: 0.8 * 0.5 = 0.4. The update also clears the mixer's
    // changed flag.
    BtkRefPtr<VntMixerControl> mixer = new VntMixerControl;
    mixer->gain = 0.5f;
    mixer->changed = true;
    BtkRefPtr<VntSound> sound = new VntSound(nullptr, mixer.get());
    sound->setGain(0.8f);
    env.update();
    EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_GAIN), 0.4f);
    EXPECT_FALSE(mixer->changed);
    // No change bit of its own: the mixer alone sends the gain again.
    alSourcef(sound->source, AL_GAIN, 1.0f);
    env.update();
    EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_GAIN), 0.4f);
    // Set without raising the changed flag, yet 0.8 * 0.25 = 0.2 must still arrive.
    mixer->gain = 0.25f;
    env.update();
    EXPECT_FLOAT_EQ(sourceFloat(*sound, AL_GAIN), 0.2f);

    // Without a mixer the gain goes only when it changed.
    BtkRefPtr<VntSound> plain = new VntSound;
    plain->setGain(0.8f);
    env.update();
    // Overwriting the value directly in OpenAL makes a resend visible: if it stays 1.0, the update
    // sent no gain.
    alSourcef(plain->source, AL_GAIN, 1.0f);
    env.update();
    EXPECT_FLOAT_EQ(sourceFloat(*plain, AL_GAIN), 1.0f);
}

TEST_F(SoundEnvTest, StopWithPlayAndPauseClearWritesTheStopLine)
{
    // The temporary reference to the sample ends with this statement, so the test relies on the
    // sound keeping its own.
    BtkRefPtr<VntSound> sound = new VntSound(toneSample().get());
    sound->setLooping(true);
    sound->start();
    env.update();
    ALint state = 0;
    alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);

    ::testing::internal::CaptureStderr();
    sound->stop();
    env.update();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("*** STOP ***\n"), std::string::npos);
    alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);

    // Pause is not a stop.
    sound->start();
    env.update();
    ::testing::internal::CaptureStderr();
    // The fields are set by hand here, so the play state bit has to be raised too, or the update
    // would have no change to send.
    sound->play = false;
    sound->pause = true;
    sound->pending |= VntSound::playStateBit;
    env.update();
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("*** STOP ***"), std::string::npos);
    alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
}

TEST_F(SoundEnvTest, OneShotThatEndedCountsAsPlayingUntilItsOwnerStopsIt)
{
    BtkRefPtr<VntSound> shot = new VntSound(toneSample(22).get()); // 0.05 s
    shot->start();
    env.update();
    // 0.2 s of output, four times the length of the shot, so the source has run out by itself.
    render(outputRate / 5);
    env.update();
    ALint state = 0;
    alGetSourcei(shot->source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    // The flag holds what the owner asked for, not what the source is doing, so running out leaves
    // it set.
    EXPECT_TRUE(shot->play);
    // Stopped and started again by its owner, it sounds again.
    shot->stop();
    // Lets the stop reach the source before the restart; with both calls before one update, only
    // the final state would be left to send.
    env.update();
    shot->start();
    env.update();
    // 0.02 s lies well inside the 0.05 s shot, so the level is near the full 0.354.
    EXPECT_GT(rmsLevel(render(outputRate / 50)), 0.3);
}

TEST_F(SoundEnvTest, ListenerLooksAlongXWithZDownAtTheOrigin)
{
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // The first three numbers are the direction of view, the last three the up vector; up is -z,
    // so z points down.
    const float expected[6] = {1, 0, 0, 0, 0, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(orientation[i], expected[i]) << i;
    env.setListenerGain(0.25f);
    float gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
}

TEST_F(SoundEnvTest, ReleasedSoundsLeaveTheListAfterTheirStop)
{
    // The count belongs to the class and not to one environment, so a first update settles the
    // list before the baseline is taken.
    env.update();
    const size_t before = VntSoundEnv::liveSoundCount();
    BtkRefPtr<VntSample> sample = toneSample();
    for (int player = 0; player < 5; ++player) {
        std::vector<BtkRefPtr<VntSound>> sounds;
        for (int i = 0; i < 20; ++i) {
            sounds.push_back(new VntSound(sample.get()));
            sounds.back()->setLooping(true);
            sounds.back()->start();
        }
        env.update();
        // This holds in later rounds too, so the previous player's 20 sounds must have left the
        // list by this update.
        EXPECT_EQ(VntSoundEnv::liveSoundCount(), before + 20);
        for (auto& sound : sounds)
            sound->stop();
    } // the player leaves
    // The last player's references are gone but their stops are still unsent; this update must
    // deliver them and empty the list.
    env.update();
    EXPECT_EQ(VntSoundEnv::liveSoundCount(), before);
    EXPECT_LT(rmsLevel(render(4800)), 1e-4) << "a dropped sound went on playing";
}

TEST_F(SoundEnvTest, SoundsMadeOnALoaderThreadJoinOnceItEnds)
{
    // The main thread steps the sounds while loader threads build players' sounds.
    BtkRefPtr<VntSample> sample = toneSample();
    // Sized before the threads start, so the references they capture stay valid, and each loader
    // fills a vector of its own.
    std::vector<std::vector<BtkRefPtr<VntSound>>> players(4);
    std::vector<std::thread> loaders;
    for (auto& player : players)
        loaders.emplace_back([&player, &sample] {
            for (int i = 0; i < 50; ++i) {
                BtkRefPtr<VntSound> sound = new VntSound(sample.get());
                sound->setLooping(true);
                sound->setGain(0.01f);
                player.push_back(sound);
            }
        });
    for (int step = 0; step < 200; ++step)
        env.update();
    for (auto& loader : loaders)
        loader.join();
    // With the loaders joined, every sound exists, so this one update must give a source to those
    // the loop above missed.
    env.update();
    for (auto& player : players)
        for (auto& sound : player)
            EXPECT_NE(sound->source, 0u);
    // Drops 200 sounds that were never started or stopped; the updates that follow must cope with
    // their leaving.
    players.clear();
    env.update();
    for (int step = 0; step < 3; ++step)
        env.update();
}

TEST(SoundEnv, FailedInitSendsNothing)
{
    LogCapture log;
    VntSoundEnv env;
    EXPECT_FALSE(env.init("no such sound device"));
    EXPECT_TRUE(log.contains("Initialize OpenAL sound device: no such sound device"));
    EXPECT_TRUE(log.contains("VntSoundEnv: Open Device failed!"));
    EXPECT_FALSE(VntSoundEnv::soundAvailable());
    BtkRefPtr<VntSound> sound = new VntSound;
    sound->setGain(0.5f);
    sound->start();
    env.update();
    EXPECT_EQ(sound->source, 0u);
    // The changes stay marked as pending, since there was no source to send them to.
    EXPECT_NE(sound->pending, 0u);
}

TEST(SoundEnv, TruncatedOrMissingFileLoadsNoSample)
{
    VntSoundEnv env;
    ASSERT_TRUE(env.initLoopback(outputRate));
    TempDir dir;
    const std::string good = dir.file("good.wav");
    ASSERT_TRUE(VntSoundSynth::writeWav(good, VntSoundSynth::tone(441.0, 441, 0.5)));
    const std::string bytes = TempDir::read(good);
    struct Case { std::string name, contents; bool loads; };
    // The 30-byte cut ends inside the header, while the half file has a whole header but less
    // sound data than it declares.
    const Case cases[] = {
        {"whole.wav", bytes, true},
        {"header-only.wav", bytes.substr(0, 30), false},
        {"half.wav", bytes.substr(0, bytes.size() / 2), false},
        {"empty.wav", "", false},
        {"text.wav", "not a sound file at all, just words", false},
    };
    for (const Case& c : cases) {
        VntSample sample;
        EXPECT_EQ(sample.load(dir.write(c.name, c.contents)), c.loads) << c.name;
        EXPECT_EQ(sample.buffer != 0, c.loads) << c.name;
    }
    VntSample missing;
    EXPECT_FALSE(missing.load(dir.file("missing.wav")));
    env.cleanup();
}

} // namespace
