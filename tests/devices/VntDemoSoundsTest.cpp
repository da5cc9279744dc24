/*
 * Checks the generated demo sounds in two ways: as samples read straight from disk, and as heard
 * when played through the sound environment. The DemoSoundsTest fixture opens a loopback output
 * for each test, so a test starts a sound or sets the aircraft's state, calls env.update() and
 * then measures what render() returns. The DemoSounds tests do without that output and look only
 * at file contents, from the build's data folder or from temporary folders they generate into.
 */
#include "devices/sound/VntAircraftSound.h"
#include "devices/sound/VntSoundEnv.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "flight/VntAircraftControls.h"
#include "support/SoundMeasure.h"
#include "support/TempDir.h"
#include "tools/vt_sound_gen/VntDemoSounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

constexpr int outputRate = 48000;

std::string dataFolder()
{
    return std::string(VT_BINARY_DIR) + "/data/";
}

// The 16-bit samples of one of our own mono WAV files, as floats.
std::vector<float> pcmOf(const std::string& path)
{
    const std::string bytes = TempDir::read(path);
    std::vector<float> out;
    if (bytes.size() < 44)
        return out;
    // The chunks are not parsed: samples are taken to start right after a 44-byte header, and a
    // shorter file gives an empty vector. An odd last byte is dropped.
    for (size_t at = 44; at + 1 < bytes.size(); at += 2) {
        int16_t value;
        std::memcpy(&value, bytes.data() + at, 2);
        out.push_back(value / 32767.0f);
    }
    return out;
}

class DemoSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(env.initLoopback(outputRate)); }
    void TearDown() override { env.cleanup(); }

    // The buffer has one float per frame, which fits a mono output only. The check is an EXPECT
    // because gtest's fatal ASSERT cannot be used in a function that returns a value.
    std::vector<float> render(int frames)
    {
        std::vector<float> out(frames);
        EXPECT_TRUE(env.render(out.data(), frames));
        return out;
    }

    VntSoundEnv env;
};

TEST_F(DemoSoundsTest, EveryGeneratedFileLoadsThroughFreealut)
{
    for (const VntDemoSounds::File& file : VntDemoSounds::files()) {
        VntSample sample;
        EXPECT_TRUE(sample.load(dataFolder() + file.path)) << file.path;
    }
}

TEST_F(DemoSoundsTest, TonesSoundAtTheirStatedFrequency)
{
    struct Case { const char* file; double hz; };
    const Case cases[] = {{"aircraft/vt-trainer/sound/vario_lift.wav", VntDemoSounds::liftToneHz},
                          {"aircraft/vt-trainer/sound/vario_sink.wav", VntDemoSounds::sinkToneHz}};
    for (const Case& c : cases) {
        const std::vector<float> pcm = pcmOf(dataFolder() + c.file);
        EXPECT_NEAR(mainFrequency(pcm, 44100), c.hz, c.hz * 0.005) << c.file;
        BtkRefPtr<VntSound> sound = new VntSound(new VntSample(dataFolder() + c.file));
        sound->setLooping(true);
        sound->start();
        env.update();
        // Throws away the first 2400 / 48000 = 50 ms so the start of the sound stays out of the
        // measurement. The pitch must then match at the output rate, although the file was
        // measured at 44100 Hz.
        render(2400);
        EXPECT_NEAR(mainFrequency(render(outputRate), outputRate), c.hz, c.hz * 0.005) << c.file;
        // The output is shared by both cases, so the first tone has to end before the second is
        // measured.
        sound->stop();
        env.update();
    }
}

TEST(DemoSounds, LoopsJoinWithoutAStep)
{
    for (const VntDemoSounds::File& file : VntDemoSounds::files()) {
        if (!file.looping)
            continue;
        const std::vector<float> pcm = pcmOf(dataFolder() + file.path);
        // Must be fatal, since front() and back() below are undefined on an empty vector.
        ASSERT_GT(pcm.size(), 1000u) << file.path;
        // The wrap may step no more than the loop's own largest step between samples.
        float largest = 0.0f;
        for (size_t i = 1; i < pcm.size(); ++i)
            largest = std::max(largest, std::fabs(pcm[i] - pcm[i - 1]));
        EXPECT_LE(std::fabs(pcm.front() - pcm.back()), largest * 1.01f) << file.path;
        // A silent loop would pass the step check with 0 <= 0, so the level is checked as well.
        EXPECT_GT(rmsLevel(pcm), 0.05) << file.path;
    }
}

TEST(DemoSounds, SeedFixesTheBytes)
{
    TempDir first, second, other;
    ASSERT_TRUE(VntDemoSounds::generate(first.path(), 7));
    ASSERT_TRUE(VntDemoSounds::generate(second.path(), 7));
    ASSERT_TRUE(VntDemoSounds::generate(other.path(), 8));
    for (const VntDemoSounds::File& file : VntDemoSounds::files())
        EXPECT_EQ(TempDir::read(first.file(file.path)), TempDir::read(second.file(file.path))) << file.path;
    const std::string wind = "aircraft/vt-trainer/sound/wind.wav";
    // Only the wind file is required to change with the seed; the other files are not compared
    // here.
    EXPECT_NE(TempDir::read(first.file(wind)), TempDir::read(other.file(wind)));
    // The build's files are those of seed 1.
    TempDir build;
    ASSERT_TRUE(VntDemoSounds::generate(build.path(), 1));
    EXPECT_EQ(TempDir::read(build.file(wind)), TempDir::read(dataFolder() + wind));
}

// The demo glider's own sound file, on a viewed aircraft that the test flies by hand.
TEST_F(DemoSoundsTest, GliderVarioTonesSoundAtTheirPitchAndLevel)
{
    BtkRefPtr<VntMixerControl> mixer = new VntMixerControl;
    mixer->gain = 0.7f;
    VntAircraft aircraft("fake");
    aircraft.controls = new VntAircraftControls;
    VntFlightContext flight;
    flight.viewAircraft = &aircraft;
    VntAircraftSound sound(mixer.get());
    ASSERT_TRUE(sound.initialize(&flight, &aircraft, dataFolder() + "aircraft/vt-trainer/sounds.dat"));
    ASSERT_TRUE(sound.lift && sound.sink);
    // Level of the stored samples before any gain, the reference for the expected output level
    // below.
    const double sampleRms = rmsLevel(pcmOf(dataFolder() + "aircraft/vt-trainer/sound/vario_lift.wav"));

    struct Case { double climb, expectedHz; };
    // The sign of the climb picks the tone and its size the pitch: 2.0 must give 1.4 times the
    // lift tone, -3.0 must give 0.625 times the sink tone.
    const Case cases[] = {{2.0, 1.4 * VntDemoSounds::liftToneHz}, {-3.0, 0.625 * VntDemoSounds::sinkToneHz}};
    for (const Case& c : cases) {
        aircraft.vario = c.climb;
        // Three steps of 48000 / 50 = 960 frames, 60 ms in all, let the new climb value take
        // effect before the measured second.
        for (int step = 0; step < 3; ++step) {
            sound.update(&aircraft, &flight);
            env.update();
            render(outputRate / 50);
        }
        const std::vector<float> out = render(outputRate);
        EXPECT_NEAR(mainFrequency(out, outputRate), c.expectedHz, c.expectedHz * 0.01) << c.climb;
        // Vario volume 0.5 x tone gain 0.7 x mixer 0.7.
        EXPECT_NEAR(rmsLevel(out), 0.5 * 0.7 * 0.7 * sampleRms, 0.02 * 0.245 * sampleRms) << c.climb;
    }
}

// Both demo aircraft's sound files name samples that load and gear parts their gear has.
TEST_F(DemoSoundsTest, DemoSoundFilesFindEverySampleAndGearPart)
{
    struct Case { const char* id; size_t gearParts; bool engine; };
    const Case cases[] = {{"vt-trainer", 5, false}, {"vt-tug", 3, true}};
    for (const Case& c : cases) {
        const std::string folder = dataFolder() + "aircraft/" + c.id;
        VntAircraft aircraft(c.id);
        aircraft.controls = new VntAircraftControls;
        // The gear is read before the sounds are initialized, so that the sound file's gear
        // entries have parts to refer to.
        ASSERT_TRUE(aircraft.landingGear.readConfig(folder + "/gear.dat", &aircraft)) << c.id;
        VntFlightContext flight;
        VntAircraftSound sound;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(sound.initialize(&flight, &aircraft, folder + "/sounds.dat")) << c.id;
        EXPECT_EQ(::testing::internal::GetCapturedStderr().find("Couldn't find"), std::string::npos) << c.id;
        ASSERT_EQ(sound.gearParts.size(), c.gearParts) << c.id;
        for (const auto& part : sound.gearParts)
            EXPECT_NE(part.part, nullptr) << c.id;
        EXPECT_EQ(sound.windSounds.size(), 1u) << c.id;
        EXPECT_TRUE(sound.releaseSound && sound.crashSound) << c.id;
        // Folds four engine sounds into one flag: the tug must have all of them, while for the
        // trainer the combination must be false.
        EXPECT_EQ(sound.idle && sound.full && sound.start && sound.stopSound, c.engine) << c.id;
    }
}

} // namespace
