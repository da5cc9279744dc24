/*
 * Keeps one table of demo sounds, pairing a relative path and a loop flag with a recipe that turns
 * a seed into samples. Both public functions rebuild that table through entries(), so the list
 * from files() and the files written by generate() stay in step. files() reads paths and flags
 * without running a recipe, while generate() runs the recipes in table order and hands each result
 * to the WAV writer, stopping at the first failure.
 */
#include "tools/vt_sound_gen/VntDemoSounds.h"

#include "tools/vt_sound_gen/VntSoundSynth.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace VntDemoSounds {

namespace {

using VntSoundSynth::Samples;
using Recipe = std::function<Samples(uint32_t seed)>;

struct Entry
{
    std::string path;
    bool looping;
    Recipe make;
};

const std::string glider = "aircraft/vt-trainer/sound/";
const std::string towplane = "aircraft/vt-tug/sound/";

// Four-stroke four-cylinder: two firings per propeller turn, so the loop's fundamental is
// the turn rate and the second harmonic (the firing frequency) is the strongest.
const std::vector<double> engineHarmonics = {0.35, 1.0, 0.45, 0.6, 0.25, 0.3, 0.12, 0.15};

Samples engineLoop(double rpm, double noise, uint32_t seed)
{
    // Dividing by 60 turns rpm into turns per second: 900 rpm gives 15 Hz, which puts the firing
    // frequency at 30 Hz. The length of 1 s then holds 15 whole turns, and at 2520 rpm it holds
    // 42.
    return VntSoundSynth::harmonicLoop(rpm / 60.0, engineHarmonics, 1.0, noise, seed);
}

// Each noisy recipe adds its own offset to the seed, so no two sounds start from the same noise
// sequence; a new noisy row needs an unused offset.
std::vector<Entry> entries()
{
    using namespace VntSoundSynth;
    std::vector<Entry> list = {
        // Airflow loops: seeded noise, darker and slower-swelling for the heavier flows.
        {glider + "wind.wav", true, [](uint32_t seed) { return noiseLoop(2.0, 900.0, 0.7, seed, 1.5); }},
        {glider + "gear_wind.wav", true, [](uint32_t seed) { return noiseLoop(2.0, 300.0, 0.7, seed + 1, 3.0); }},
        {glider + "airbrake_wind.wav", true, [](uint32_t seed) { return noiseLoop(2.0, 450.0, 0.8, seed + 2, 6.0); }},
        {glider + "slip_wind.wav", true, [](uint32_t seed) { return noiseLoop(2.0, 1500.0, 0.6, seed + 3, 2.0); }},
        {glider + "stall_buffet.wav", true, [](uint32_t seed) { return noiseLoop(2.0, 120.0, 0.9, seed + 4, 8.0); }},
        // Variometer tones: one second of whole periods.
        {glider + "vario_lift.wav", true, [](uint32_t) { return tone(liftToneHz, 882, 0.5); }},
        {glider + "vario_sink.wav", true, [](uint32_t) { return tone(sinkToneHz, 441, 0.5); }},
        // One-shots.
        {glider + "airbrakes.wav", false,
         [](uint32_t seed) { return burst(0.35, 180.0, 90.0, 0.6, 2500.0, 0.005, 0.08, 0.8, seed + 10); }},
        {glider + "release.wav", false,
         [](uint32_t seed) { return burst(0.3, 1400.0, 1250.0, 0.3, 4000.0, 0.001, 0.05, 0.8, seed + 11); }},
        {glider + "creak.wav", false,
         [](uint32_t seed) { return burst(0.8, 70.0, 140.0, 0.5, 600.0, 0.15, 0.4, 0.7, seed + 12); }},
        {glider + "crash.wav", false,
         [](uint32_t seed) { return burst(1.5, 60.0, 30.0, 0.85, 3000.0, 0.002, 0.45, 0.95, seed + 13); }},
        {glider + "impact.wav", false,
         [](uint32_t seed) { return burst(0.5, 55.0, 35.0, 0.4, 800.0, 0.002, 0.12, 0.9, seed + 14); }},
    };
    // Rolling loop and touchdown thump per gear part: bigger wheels roll lower.
    struct Wheel { std::string aircraft, name; double cutoff, thumpHz; uint32_t offset; };
    // Offsets advance by two because each wheel uses two seeds, offset for rolling and offset + 1
    // for touchdown: the glider's main wheel takes 20 and 21, its nose wheel 22 and 23.
    const Wheel wheels[] = {{glider, "main", 220.0, 55.0, 20},  {glider, "nose", 350.0, 80.0, 22},
                            {glider, "tail", 500.0, 110.0, 24}, {glider, "wingtip", 1200.0, 160.0, 26},
                            {towplane, "main", 250.0, 60.0, 30}, {towplane, "tail", 450.0, 100.0, 32}};
    for (const Wheel& wheel : wheels) {
        // Copied into locals so that the lambdas capture plain values; they run after this loop
        // and the wheels array are gone, when a captured reference would dangle.
        const double cutoff = wheel.cutoff, thump = wheel.thumpHz;
        const uint32_t offset = wheel.offset;
        list.push_back({wheel.aircraft + "rolling_" + wheel.name + ".wav", true,
                        [cutoff, offset](uint32_t seed) { return noiseLoop(1.0, cutoff, 0.7, seed + offset, 4.0); }});
        list.push_back({wheel.aircraft + "touchdown_" + wheel.name + ".wav", false, [thump, offset](uint32_t seed) {
                            // The pitch drops by 30 percent during the thump, so 55 Hz ends at
                            // 38.5 Hz.
                            return burst(0.4, thump, thump * 0.7, 0.35, 700.0, 0.002, 0.09, 0.9, seed + offset + 1);
                        }});
    }
    list.push_back({towplane + "wind.wav", true, [](uint32_t seed) { return noiseLoop(2.0, 700.0, 0.7, seed + 40, 1.0); }});
    list.push_back({towplane + "release.wav", false, [](uint32_t seed) {
                        return burst(0.3, 1100.0, 1000.0, 0.3, 4000.0, 0.001, 0.05, 0.8, seed + 41);
                    }});
    list.push_back({towplane + "crash.wav", false, [](uint32_t seed) {
                        return burst(1.5, 50.0, 25.0, 0.85, 3000.0, 0.002, 0.45, 0.95, seed + 42);
                    }});
    list.push_back({towplane + "engine_idle.wav", true, [](uint32_t seed) { return engineLoop(idleRpm, 0.08, seed + 43); }});
    list.push_back({towplane + "engine_full.wav", true, [](uint32_t seed) { return engineLoop(fullRpm, 0.15, seed + 44); }});
    // The sweep ends at 15 Hz, the fundamental of the idle loop, and uses the same harmonics, so
    // its final pitch matches that loop. No noise is mixed in, so the seed goes unused.
    list.push_back({towplane + "engine_start.wav", false, [](uint32_t) {
                        // Cranking up to idle.
                        return sweptHarmonics(3.0, idleRpm / 60.0, engineHarmonics, 2.5, 0.3, 0.4);
                    }});
    list.push_back({towplane + "engine_stop.wav", false, [](uint32_t) {
                        return sweptHarmonics(idleRpm / 60.0, 2.0, engineHarmonics, 2.0, 0.01, 0.8);
                    }});
    return list;
}

} // namespace

std::vector<File> files()
{
    std::vector<File> list;
    for (const Entry& entry : entries())
        list.push_back({entry.path, entry.looping});
    return list;
}

bool generate(const std::string& dataFolder, uint32_t seed)
{
    for (const Entry& entry : entries()) {
        const std::filesystem::path path = std::filesystem::path(dataFolder) / entry.path;
        // The error_code overload reports failure without throwing. The code goes unread because a
        // folder that could not be made shows up as a failed writeWav below.
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        // Files written before a failure stay on disk.
        if (!VntSoundSynth::writeWav(path.string(), entry.make(seed))) {
            std::fprintf(stderr, "vt_sound_gen: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

} // namespace VntDemoSounds
