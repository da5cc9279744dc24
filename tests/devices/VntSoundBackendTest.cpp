// Opens the system's default device with OpenAL Soft's configuration choosing its driver:
// the file writer (which renders in real time into a WAV file) or the null output. The
// library reads its configuration once, so each driver runs in its own program.
#include "devices/sound/VntOpenALSoundEnvironment.h"
#include "devices/sound/VntSoundEnv.h"
#include "devices/sound/VntSound.h"
#include "support/LogCapture.h"
#include "support/SoundMeasure.h"
#include "support/TempDir.h"
#include "tools/vt_sound_gen/VntDemoSounds.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::string writeConfig(const TempDir& dir, const std::string& driver)
{
    const std::string path =
        dir.write("alsoft.conf", "[general]\ndrivers = " + driver + "\nfrequency = 48000\nchannels = mono\nsample-type = int16\n"
                                 "[wave]\nfile = " + dir.file("out.wav") + "\n");
    setenv("ALSOFT_CONF", path.c_str(), 1);
    return path;
}

#ifdef VT_SOUND_WAVE_DRIVER
// Mono 16-bit samples after the file writer's header (the data chunk is the last one).
std::vector<float> waveSamples(const std::string& path)
{
    const std::string bytes = TempDir::read(path);
    const size_t data = bytes.find("data");
    std::vector<float> out;
    if (data == std::string::npos)
        return out;
    for (size_t at = data + 8; at + 1 < bytes.size(); at += 2) {
        int16_t value;
        std::memcpy(&value, bytes.data() + at, 2);
        out.push_back(value / 32767.0f);
    }
    return out;
}

// The samples from the first one the tone reaches on (the writer may start with silence).
std::vector<float> toneSamples(const std::vector<float>& out)
{
    size_t onset = 0;
    while (onset < out.size() && std::fabs(out[onset]) < 0.05f)
        ++onset;
    return std::vector<float>(out.begin() + onset, out.end());
}

TEST(SoundBackend, FileWriterHoldsTheLiftTone)
{
    TempDir dir;
    writeConfig(dir, "wave");
    {
        VntSoundEnv env;
        ASSERT_TRUE(env.init(nullptr));
        BtkRefPtr<VntSound> lift =
            new VntSound(new VntSample(std::string(VT_BINARY_DIR) + "/data/aircraft/vt-trainer/sound/vario_lift.wav"));
        lift->setLooping(true);
        lift->start();
        env.update();
        // The writer renders in real time; on a loaded machine the tone can start late, so
        // wait until half a second of it has been written (at most five seconds).
        for (int waited = 0; waited < 50 && toneSamples(waveSamples(dir.file("out.wav"))).size() < 48000u / 2; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        env.cleanup();
    }
    const std::vector<float> tone = toneSamples(waveSamples(dir.file("out.wav")));
    ASSERT_GT(tone.size(), 48000u / 4);
    // Skip the edges of the tone, where the writer may run ahead of the source.
    const std::vector<float> middle(tone.begin() + tone.size() / 6, tone.end() - tone.size() / 6);
    EXPECT_NEAR(mainFrequency(middle, 48000), VntDemoSounds::liftToneHz, VntDemoSounds::liftToneHz * 0.01);
    EXPECT_GT(rmsLevel(middle), 0.1);
}
#else
TEST(SoundBackend, NullOutputOpensAndSaysSo)
{
    TempDir dir;
    writeConfig(dir, "null");
    LogCapture log;
    VntSoundEnv env;
    ASSERT_TRUE(env.init(nullptr));
    EXPECT_TRUE(VntSoundEnv::soundAvailable());
    EXPECT_TRUE(log.contains("Initialize OpenAL sound device: NULL"));
    EXPECT_TRUE(log.contains("Got OpenAL: 1.1"));
    BtkRefPtr<VntSound> sound = new VntSound;
    sound->start();
    env.update();
    EXPECT_NE(sound->source, 0u);
    env.cleanup();
    EXPECT_FALSE(VntSoundEnv::soundAvailable());
}

// The flight screen's seam: the default device by an empty name, the effects mixer that
// every aircraft sound is attached to, the listener gain.
TEST(SoundBackend, FlightScreenSeamDrivesTheEnvironment)
{
    TempDir dir;
    writeConfig(dir, "null");
    VntOpenALSoundEnvironment sound;
    VntSoundEnvironment& seam = sound;
    ASSERT_TRUE(seam.init(""));
    seam.createEffectsMixer(0.7f, true);
    ASSERT_TRUE(sound.mixer);
    EXPECT_FLOAT_EQ(sound.mixer->gain, 0.7f);
    EXPECT_TRUE(sound.mixer->changed);
    seam.setListenerGain(0.4f);
    float gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.4f);

    std::unique_ptr<VntAircraftSound> aircraftSound(sound.createAircraftSound());
    BtkRefPtr<VntSound> voice = new VntSound(nullptr, sound.mixer.get());
    voice->setGain(0.5f);
    sound.update();
    EXPECT_FALSE(sound.mixer->changed);
    float sent = 0.0f;
    alGetSourcef(voice->source, AL_GAIN, &sent);
    EXPECT_FLOAT_EQ(sent, 0.35f);
    seam.cleanup();
    EXPECT_FALSE(VntSoundEnv::soundAvailable());

    // Sound switched off in the options: a silent mixer.
    seam.createEffectsMixer(0.7f, false);
    EXPECT_FLOAT_EQ(sound.mixer->gain, 0.0f);
}
#endif

} // namespace
