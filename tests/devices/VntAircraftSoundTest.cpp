/*
 * Tests how an aircraft's state sets the play flags, gains and pitches of its sounds, and what
 * then reaches the OpenAL sources. A test writes a sounds.dat through load(), changes the aircraft
 * or its controls, and calls step() before looking at the results. The output is a loopback
 * device, so playback moves on when renderSeconds() pulls samples and not with the clock. Play
 * flag and source state are checked separately, because a one-shot that has ended can still have
 * its flag set while its source has stopped.
 */
#include "devices/sound/VntAircraftSound.h"
#include "devices/sound/VntSoundEnv.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntEngineModel.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tools/vt_sound_gen/VntSoundSynth.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Samples per second of the loopback device, also used to turn seconds into a sample count.
constexpr int outputRate = 48000;
constexpr double pi = 3.141592653589793;

// Its overrides change nothing, so propSpeed and power stay as the test sets them from one step to
// the next.
class FakeEngine : public VntEngineModel
{
public:
    void compute(double, VntAircraftBase*, VntAtmosphere*) override {}
    bool initialize(const std::string&, VntAircraftBase*) override { return true; }
};

// An aircraft that sits where the test puts it, with controls and the demo glider's gear.
struct FakeAircraft : VntAircraft
{
    FakeAircraft() : VntAircraft("fake")
    {
        controls = new VntAircraftControls;
        // The gear comes from the source tree, and the touchdown test relies on this file having a
        // part named "Main wheel".
        landingGear.readConfig(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-trainer/gear.dat", this);
    }
};

class AircraftSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // OpenAL sources need a context, so the device comes up before a test can load sounds.
        ASSERT_TRUE(env.initLoopback(outputRate));
        // Short one-shots and looping tones to make sounds of.
        for (const char* name : {"loop.wav", "lift.wav", "sink.wav", "rolling.wav", "idle.wav", "full.wav"})
            writeSample(name, VntSoundSynth::tone(441.0, 441, 0.5));
        // 22 periods of 441 Hz last 0.0499 s, so rendering 0.1 s or more outlasts a one-shot. The
        // 441 periods above fill one second and end on a whole period, which lets them loop
        // without a jump.
        for (const char* name : {"shot.wav", "stop.wav", "start.wav", "contact.wav", "release.wav"})
            writeSample(name, VntSoundSynth::tone(441.0, 22, 0.5)); // 0.05 s
        // The loops run only while their own aircraft is the one being viewed.
        flight.viewAircraft = &aircraft;
        // At full mixer gain the value sent to OpenAL equals the sound's own gain.
        mixer->gain = 1.0f;
    }
    void TearDown() override
    {
        // The sounds use sources that belong to the environment's OpenAL context, so they go
        // before it is cleaned up.
        sound.reset();
        env.cleanup();
    }

    void writeSample(const std::string& name, const VntSoundSynth::Samples& samples)
    {
        const std::string path = dir.file("sound/" + name);
        dir.write("sound/" + name, "");
        ASSERT_TRUE(VntSoundSynth::writeWav(path, samples));
    }

    // Replaces the current sound object, so one test can try several configs in turn. The file
    // lands beside the sound folder that SetUp() filled, which is where sample names are looked
    // up. The result is that of initialize(), which still succeeds when a single sample or gear
    // part is missing.
    bool load(const std::string& text)
    {
        sound.reset(new VntAircraftSound(mixer.get()));
        return sound->initialize(&flight, &aircraft, dir.write("sounds.dat", text));
    }

    // One simulation step: the aircraft's sound, then the environment's pass.
    void step()
    {
        sound->update(&aircraft, &flight);
        env.update();
    }

    // Moves playback on by the given time and drops the samples: 0.2 s pulls 9600 of them.
    void renderSeconds(double seconds)
    {
        std::vector<float> out(static_cast<size_t>(seconds * outputRate));
        ASSERT_TRUE(env.render(out.data(), static_cast<int>(out.size())));
    }

    static float sentGain(const VntSound& sound)
    {
        // A failed query leaves the -1, which cannot be mistaken for a gain.
        float value = -1.0f;
        alGetSourcef(sound.source, AL_GAIN, &value);
        return value;
    }
    // Asks OpenAL itself, so it tells whether a one-shot is still sounding, which the play flag
    // does not.
    static bool sourcePlays(const VntSound& sound)
    {
        ALint state = 0;
        alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    TempDir dir;
    VntSoundEnv env;
    BtkRefPtr<VntMixerControl> mixer = new VntMixerControl;
    FakeAircraft aircraft;
    VntFlightContext flight;
    std::unique_ptr<VntAircraftSound> sound;
};

TEST_F(AircraftSoundTest, WindGainFollowsTheAirspeedRange)
{
    struct Case { const char* block; double kmh; float expected; };
    // The factor is (speed - speed_min) / (speed_max - speed_min), held between 0 and 1: 100 km/h
    // in 50 to 150 gives 0.5. quad_gain squares it, so 125 km/h gives 0.75 x 0.75 = 0.5625.
    const Case cases[] = {
        {"speed_min = 50\n speed_max = 150\n", 40, 0.0f},
        {"speed_min = 50\n speed_max = 150\n", 100, 0.5f},
        {"speed_min = 50\n speed_max = 150\n", 150, 1.0f},
        {"speed_min = 50\n speed_max = 150\n", 220, 1.0f},
        {"speed_min = 50\n speed_max = 150\n quad_gain = true\n", 100, 0.25f},
        {"speed_min = 50\n speed_max = 150\n quad_gain = true\n", 125, 0.5625f},
        // Equal bounds (the defaults are 0 and 0) are a step at that speed.
        {"speed_min = 80\n speed_max = 80\n", 79, 0.0f},
        {"speed_min = 80\n speed_max = 80\n", 81, 1.0f},
        {"", 0, 0.0f},
        {"", 5, 1.0f},
    };
    // Half mixer gain separates the stored gain from the sent one. With a factor of 0.5 the sound
    // keeps 0.8 x 0.5 = 0.4 while the source gets 0.2.
    mixer->gain = 0.5f;
    for (const Case& c : cases) {
        ASSERT_TRUE(load(std::string("wind {\n sample = loop.wav\n gain = 0.8\n") + c.block + "}\n"));
        ASSERT_EQ(sound->windSounds.size(), 1u);
        // The aircraft's speed is in m/s, the config's bounds in km/h.
        aircraft.trueAirspeed = c.kmh / 3.6;
        step();
        const VntSound& wind = *sound->windSounds[0];
        // This holds for the cases with gain 0 as well: the loop keeps running silently and only
        // its volume follows the speed.
        EXPECT_TRUE(wind.play);
        EXPECT_NEAR(wind.gain, 0.8f * c.expected, 1e-5) << c.block << c.kmh;
        EXPECT_NEAR(sentGain(wind), 0.5f * 0.8f * c.expected, 1e-5) << c.block << c.kmh;
        EXPECT_TRUE(sourcePlays(wind));
    }
}

TEST_F(AircraftSoundTest, SecondRangeScalesAirbrakeSlipAndStallWind)
{
    ASSERT_TRUE(load("airbrake_wind {\n sample = loop.wav\n speed_min = 0\n speed_max = 200\n airbrake_min = 0.2\n"
                     " airbrake_max = 0.6\n gain = 0.9\n}\n"
                     "slip_wind {\n sample = loop.wav\n speed_min = 0\n speed_max = 200\n}\n"
                     "stall_wind {\n sample = loop.wav\n speed_min = 0\n speed_max = 200\n quad_gain = true\n}\n"));
    aircraft.trueAirspeed = 100 / 3.6;
    aircraft.controls->airbrakes = 0.4;
    // The side of the slip does not matter: -10 degrees counts as 10, halfway from 5 to 15.
    aircraft.beta = -10.0 / 57.29577951308232; // the defaults 5..15 degrees
    aircraft.alpha = 15.0 / 57.29577951308232; // 10..20
    step();
    // Each gain is the product of two range factors and the block's gain. 100 km/h is half of 0 to
    // 200 and lever 0.4 is halfway from 0.2 to 0.6, giving 0.225 here. With quad_gain both factors
    // are squared, so the stall wind gets 0.0625.
    EXPECT_NEAR(sound->airbrakeSounds[0]->gain, 0.5 * 0.5 * 0.9, 1e-5);
    EXPECT_NEAR(sound->sideslipSounds[0]->gain, 0.5 * 0.5, 1e-5);
    EXPECT_NEAR(sound->stallSounds[0]->gain, 0.25 * 0.25, 1e-5);
    // While inactive every input is 0.
    aircraft.active = false;
    step();
    EXPECT_FLOAT_EQ(sound->airbrakeSounds[0]->gain, 0.0f);
}

TEST_F(AircraftSoundTest, VarioSettingsAreClamped)
{
    // The accepted ranges are 0.05 to 1 for vario_speed, 0.1 to 2 for vario_base and at most 0 for
    // sink_limit. The member pointer lets one loop check three different fields.
    struct Case { const char* key; double value; double VntAircraftSound::*field; double expected; };
    const Case cases[] = {
        {"vario_speed", 0.0, &VntAircraftSound::varioSpeed, 0.05}, {"vario_speed", -1.0, &VntAircraftSound::varioSpeed, 0.05},
        {"vario_speed", 3.0, &VntAircraftSound::varioSpeed, 1.0},  {"vario_speed", 0.4, &VntAircraftSound::varioSpeed, 0.4},
        {"vario_base", 3.0, &VntAircraftSound::varioBase, 2.0},    {"vario_base", 0.0, &VntAircraftSound::varioBase, 0.1},
        {"vario_base", 1.5, &VntAircraftSound::varioBase, 1.5},    {"sink_limit", 0.5, &VntAircraftSound::sinkLimit, 0.0},
        {"sink_limit", -2.0, &VntAircraftSound::sinkLimit, -2.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load("vario {\n " + std::string(c.key) + " = " + std::to_string(c.value) + "\n}\n"));
        EXPECT_DOUBLE_EQ((*sound).*c.field, c.expected) << c.key << " " << c.value;
    }
}

TEST_F(AircraftSoundTest, VarioPitchFollowsTheClimbAndTheSpeedCommand)
{
    // A pitch of 0 marks a tone that stays silent and is not compared. For climb -3 the sink pitch
    // is 1 / (1 + 0.6) = 0.625 with base 1, and 1 / (0.6667 + 0.6) = 0.7895 with base 1.5. A climb
    // of 0.05 plays neither tone.
    struct Case { double climb; bool lift, sink; float liftPitch, sinkPitch; };
    struct Base { const char* key; std::vector<Case> cases; };
    // Lift: climb x 0.2 + base; sink: 1 / (1 / base - climb x 0.2).
    const Base bases[] = {
        {"", {{2.0, true, false, 1.4f, 0.0f},
              {0.05, false, false, 0.0f, 0.0f},
              {-3.0, false, true, 0.0f, 0.625f},
              {-1.0, false, true, 0.0f, 1.0f / 1.2f},
              {25.0, true, false, 3.0f, 0.0f}}}, // clamped to 10 m/s
        {" vario_base = 1.5\n", {{2.0, true, false, 1.9f, 0.0f},
                                 {-3.0, false, true, 0.0f, 0.7894737f},
                                 {-1.0, false, true, 0.0f, 1.1538462f},
                                 {25.0, true, false, 3.5f, 0.0f}}},
    };
    for (const Base& base : bases) {
        ASSERT_TRUE(load("vario {\n lift_sample = lift.wav\n sink_sample = sink.wav\n" + std::string(base.key) + "}\n"));
        for (const Case& c : base.cases) {
            aircraft.vario = c.climb;
            // The same sound object goes through the whole list, so this one step must also
            // silence the tone left over from the case before.
            step();
            EXPECT_EQ(sound->lift->play, c.lift) << base.key << c.climb;
            EXPECT_EQ(sound->sink->play, c.sink) << base.key << c.climb;
            if (c.lift) {
                EXPECT_NEAR(sound->lift->pitch, c.liftPitch, 1e-5) << base.key << c.climb;
            }
            if (c.sink) {
                EXPECT_NEAR(sound->sink->pitch, c.sinkPitch, 1e-5) << base.key << c.climb;
            }
        }
    }
    ASSERT_TRUE(load("vario {\n lift_sample = lift.wav\n sink_sample = sink.wav\n}\n"));
    // Tone gain: the vario volume times the tone's gain.
    aircraft.vario = 1.0;
    aircraft.controls->varioVolume = 0.3f;
    step();
    // The block has no gain key, so 0.7 is the lift tone's default.
    EXPECT_NEAR(sound->lift->gain, 0.3 * 0.7, 1e-6);

    // Speed command: the climb is the speed over the speed to fly (100 km/h here).
    ASSERT_NE(aircraft.config, nullptr);
    aircraft.config->scaledA = 1.0;
    aircraft.config->scaledB = -200.0;
    aircraft.airmassVerticalSpeed = 1.0;
    aircraft.controls->speedCommandMode = true;
    aircraft.localVelocity = BtkVec3d(30.0, 0.0, 0.0);
    step();
    // 0.2777778 turns km/h into m/s. 30 m/s is 2.2222 above the speed to fly, and divided by 0.2 x
    // 30 = 6 that is a climb of 0.3704, so the pitch comes to about 1.0741.
    const double c = (30.0 - 0.2777778 * 100.0) / (0.2 * 30.0);
    EXPECT_NEAR(sound->lift->pitch, c * 0.2 + 1.0, 1e-5);
}

TEST_F(AircraftSoundTest, EngineStopSoundsOnceAndSilencesTheLoops)
{
    aircraft.engine = new FakeEngine;
    aircraft.engine->nominalPower = 100000.0;
    ASSERT_TRUE(load("engine_part {\n idle_sample = idle.wav\n full_sample = full.wav\n start_sample = start.wav\n"
                     " stop_sample = stop.wav\n idle_rpm = 600\n full_rpm = 2400\n}\n"));
    ASSERT_TRUE(sound->idle && sound->full && sound->start && sound->stopSound);
    // 600 rpm is 10 turns a second, or 20 pi rad/s.
    EXPECT_NEAR(sound->idleSpeed, 20.0 * pi, 1e-9);
    aircraft.engine->propSpeed = 40.0 * pi; // 1200 rpm
    aircraft.engine->power = 50000.0;
    step();
    EXPECT_TRUE(sound->start->play);
    EXPECT_TRUE(sound->idle->play);
    // Pitch is propeller speed over the sample's own speed: 1200 rpm is twice the idle sample's
    // 600 and half the full sample's 2400. The full gain is power over nominal power, 50000 /
    // 100000.
    EXPECT_NEAR(sound->idle->pitch, 2.0, 1e-5);
    EXPECT_NEAR(sound->idle->gain, 0.5, 1e-6); // min(idle gain, idle gain x 40 pi / 10 pi)
    EXPECT_NEAR(sound->full->pitch, 0.5, 1e-5);
    EXPECT_NEAR(sound->full->gain, 0.5, 1e-6);
    EXPECT_FALSE(sound->stopSound->play);

    // 0.4 rad/s without power already counts as a stopped engine, so the speed need not reach 0.
    aircraft.engine->propSpeed = 0.4;
    aircraft.engine->power = 0.0;
    step();
    EXPECT_TRUE(sound->stopSound->play);
    EXPECT_TRUE(sourcePlays(*sound->stopSound));
    EXPECT_FALSE(sound->idle->play);
    EXPECT_FALSE(sound->full->play);
    // The engine stays stopped throughout. Each render outlasts the 0.05 s sample, so a source
    // found playing right after step() could only have been started again.
    for (int i = 0; i < 5; ++i) {
        renderSeconds(0.1);
        step();
        EXPECT_FALSE(sourcePlays(*sound->stopSound)) << "the stop sound played again at step " << i;
    }
}

TEST_F(AircraftSoundTest, RatedPowerOfZeroAndBadRpmKeysDivideByNothing)
{
    LogCapture log;
    aircraft.engine = new FakeEngine;
    const std::string path = dir.file("sounds.dat");
    ASSERT_TRUE(load("engine_part {\n full_sample = full.wav\n idle_rpm = 0\n full_rpm = -5\n}\n"));
    // A rejected key leaves the default in place: 10 pi rad/s is 300 rpm and 50 pi is 1500 rpm.
    EXPECT_NEAR(sound->idleSpeed, 10.0 * pi, 1e-9);
    EXPECT_NEAR(sound->fullSpeed, 50.0 * pi, 1e-9);
    EXPECT_TRUE(log.contains(path + ": idle_rpm must be above 0"));
    EXPECT_TRUE(log.contains(path + ": full_rpm must be above 0"));
    aircraft.engine->propSpeed = 50.0 * pi;
    // No nominal power is set in this test, unlike the one before, and the gain must still come
    // out finite, at 1.
    aircraft.engine->power = 1000.0;
    step();
    EXPECT_TRUE(std::isfinite(sound->full->gain));
    EXPECT_FLOAT_EQ(sound->full->gain, 1.0f);
    EXPECT_FLOAT_EQ(sound->full->pitch, 1.0f);
}

TEST_F(AircraftSoundTest, TouchdownSoundsOnceAboveItsCompression)
{
    ASSERT_TRUE(load("gear_part {\n name = Main wheel\n sample = rolling.wav\n contact = contact.wav\n"
                     " pitch_min = 0\n pitch_max = 20\n speed_min = 0\n speed_max = 10\n gain = 0.6\n}\n"));
    ASSERT_EQ(sound->gearParts.size(), 1u);
    auto& entry = sound->gearParts[0];
    VntGearPart* wheel = aircraft.landingGear.findPart("Main wheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_EQ(entry.part, wheel);
    // Gear ranges are in m/s. At 5 m/s the pitch is 5 / 20 = 0.25 and the gain 5 / 10 x 0.6 = 0.3.
    aircraft.localVelocity = BtkVec3d(5.0, 0.0, 0.0);
    // A compression of 0.03 is enough to roll but not to sound a touchdown; 0.06 below is enough
    // for both.
    wheel->compression = 0.03;
    step();
    EXPECT_TRUE(entry.rolling->play);
    EXPECT_NEAR(entry.rolling->pitch, 0.25, 1e-6);
    EXPECT_NEAR(entry.rolling->gain, 0.3, 1e-6);
    EXPECT_FALSE(entry.contact->play);

    wheel->compression = 0.06;
    step();
    EXPECT_TRUE(entry.contact->play);
    EXPECT_TRUE(sourcePlays(*entry.contact));
    renderSeconds(0.2);
    // The wheel is still pressed at 0.06, and the contact sound that has ended must not start
    // again.
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_FALSE(sourcePlays(*entry.contact));
    }
    wheel->compression = -0.01; // lifted off
    // This step has to clear the contact flag, so that the next compression counts as a new
    // touchdown.
    step();
    EXPECT_FALSE(entry.rolling->play);
    EXPECT_FALSE(entry.contact->play);
    wheel->compression = 0.08; // the next touchdown sounds again
    step();
    EXPECT_TRUE(entry.contact->play);
    EXPECT_TRUE(sourcePlays(*entry.contact));
}

TEST_F(AircraftSoundTest, MissingGearPartWarnsAndKeepsNoPart)
{
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(load("gear_part {\n name = Skid\n sample = rolling.wav\n contact = contact.wav\n}\n"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("VntAircraftSound: Warning: Couldn't find gear part 'Skid'\n"),
              std::string::npos);
    // The entry is kept with a null part, so the step below also shows that the update copes with
    // one.
    ASSERT_EQ(sound->gearParts.size(), 1u);
    EXPECT_EQ(sound->gearParts[0].part, nullptr);
    step(); // nothing to roll
    EXPECT_FALSE(sound->gearParts[0].rolling->play);
}

TEST_F(AircraftSoundTest, ViewingAnotherAircraftStopsTheLoopsOnTheNextStep)
{
    ASSERT_TRUE(load("wind {\n sample = loop.wav\n}\nvario {\n lift_sample = lift.wav\n}\n"));
    aircraft.trueAirspeed = 30.0;
    aircraft.vario = 2.0;
    step();
    // Both loops must be running first, or the checks after the change of view would pass without
    // showing anything.
    ASSERT_TRUE(sound->windSounds[0]->play && sound->lift->play);
    FakeAircraft other;
    flight.viewAircraft = &other;
    step();
    EXPECT_FALSE(sound->windSounds[0]->play);
    EXPECT_FALSE(sound->lift->play);
    EXPECT_FALSE(sourcePlays(*sound->windSounds[0]));
    EXPECT_FALSE(sound->running);
    // The stop is not final: viewing the aircraft again restarts the loops within one step.
    flight.viewAircraft = &aircraft;
    step();
    EXPECT_TRUE(sound->windSounds[0]->play);
    EXPECT_TRUE(sourcePlays(*sound->lift));
}

TEST_F(AircraftSoundTest, ReleaseAndFlapsSoundOncePerFlightAndEveryAirbrakeChange)
{
    ASSERT_TRUE(load("release {\n sample = release.wav\n gain = 0.8\n pitch = 1.2\n}\n"
                     "flaps_ext {\n sample = shot.wav\n}\n"
                     "airbrakes_ext {\n sample = shot.wav\n}\n"));
    EXPECT_FLOAT_EQ(sound->releaseSound->gain, 0.8f);
    EXPECT_FLOAT_EQ(sound->releaseSound->pitch, 1.2f);
    // This flag is a request: the step that starts the sound clears it. While the sound still
    // counts as playing, the request is left set, as the later check shows.
    sound->release = true;
    aircraft.controls->flaps = 1.0;
    step();
    EXPECT_TRUE(sourcePlays(*sound->releaseSound));
    EXPECT_TRUE(sourcePlays(*sound->flapsExt));
    EXPECT_FALSE(sound->release);
    renderSeconds(0.2);
    step();
    // Both have ended but still count as playing: a second release and flap change stay silent.
    sound->release = true;
    aircraft.controls->flaps = 2.0;
    step();
    EXPECT_FALSE(sourcePlays(*sound->releaseSound));
    EXPECT_FALSE(sourcePlays(*sound->flapsExt));
    EXPECT_TRUE(sound->release);
    // Opening, closing and opening again each start the same airbrakes_ext sample. The render at
    // the end of each pass lets it finish, so a playing source in the next pass means a new start.
    for (double lever : {0.5, 0.0, 0.3}) {
        aircraft.controls->airbrakes = lever;
        step();
        EXPECT_TRUE(sourcePlays(*sound->airbrakesExt)) << lever;
        EXPECT_EQ(sound->airbrakesOpen, lever > 0.0);
        renderSeconds(0.2);
    }
}

TEST_F(AircraftSoundTest, MissingFileFailsAndMissingSampleLosesOnlyItsSound)
{
    LogCapture log;
    VntAircraftSound missing;
    const std::string path = dir.file("none.dat");
    EXPECT_FALSE(missing.initialize(&flight, &aircraft, path));
    EXPECT_TRUE(log.contains("VntAircraftSound: error: failed to load sound config file " + path));

    // The first 1000 bytes keep the wave header but cut the sample data short, so the file opens
    // and still has to be refused.
    dir.write("sound/truncated.wav", TempDir::read(dir.file("sound/loop.wav")).substr(0, 1000));
    // The bad wind block must not take the good one with it, and the unknown block at the end must
    // not make the load fail.
    ASSERT_TRUE(load("wind {\n sample = gone.wav\n}\nwind {\n sample = loop.wav\n}\n"
                     "vario {\n lift_sample = truncated.wav\n sink_sample = sink.wav\n}\n"
                     "release {\n sample = release.wav\n}\nunknown {\n sample = loop.wav\n}\n"));
    EXPECT_TRUE(log.contains("VntAircraftSound: error: failed to load sound file " + dir.file("sound/gone.wav")));
    EXPECT_TRUE(log.contains("VntAircraftSound: error: failed to load sound file " + dir.file("sound/truncated.wav")));
    EXPECT_EQ(sound->windSounds.size(), 1u);
    EXPECT_FALSE(sound->lift);
    EXPECT_FALSE(sound->sink); // no sink tone without the lift tone
    EXPECT_TRUE(sound->releaseSound);
}

TEST_F(AircraftSoundTest, EngineBlockEndsAtItsFirstFailedSample)
{
    // The idle sample loaded before the failure is kept. The start and stop files exist, but they
    // come after the missing full sample and are not loaded.
    ASSERT_TRUE(load("engine_part {\n idle_sample = idle.wav\n full_sample = gone.wav\n start_sample = start.wav\n"
                     " stop_sample = stop.wav\n}\n"));
    EXPECT_TRUE(sound->idle);
    EXPECT_FALSE(sound->full);
    EXPECT_FALSE(sound->start);
    EXPECT_FALSE(sound->stopSound);
    // A stop sound comes only with a start sound.
    ASSERT_TRUE(load("engine_part {\n stop_sample = stop.wav\n}\n"));
    EXPECT_FALSE(sound->stopSound);
}

TEST(AircraftSoundFolder, SamplesComeFromTheSoundFolderBesideTheFile)
{
    struct Case { const char* path; const char* folder; };
    // A forward slash takes precedence: in the last case the cut is at the slash after "a",
    // although a backslash comes later. The backslash counts in the second case, which has no
    // forward slash. Without either, the folder is relative to the current directory.
    const Case cases[] = {
        {"data/aircraft/vt-trainer/sounds.dat", "data/aircraft/vt-trainer/sound/"},
        {"C:\\aircraft\\sounds.dat", "C:\\aircraft/sound/"},
        {"sounds.dat", "./sound/"},
        {"/sounds.dat", "/sound/"},
        {"a/b\\sounds.dat", "a/sound/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VntAircraftSound::sampleFolder(c.path), c.folder) << c.path;
}

} // namespace
