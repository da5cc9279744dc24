// One sound step over 200 live sounds on the loopback device (each with a mixer, so every
// sound sends its gain every step, and a changed pitch), and one aircraft-sound update of
// the demo glider in flight, both per step.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "devices/sound/VntAircraftSound.h"
#include "devices/sound/VntSoundEnv.h"
#include "flight/VntAircraftControls.h"
#include "tools/vt_sound_gen/VntDemoSounds.h"
#include "tools/vt_sound_gen/VntSoundSynth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Both benchmarks run against a loopback device and samples synthesized into a temporary folder.
// The static initializer generates them on the first call only, and later calls reuse the path.
// The returned path ends in a slash, so callers append relative names directly.
std::string benchDataFolder()
{
    static const std::string folder = [] {
        const std::string path = (std::filesystem::temp_directory_path() / "vt-sound-bench").string();
        VntDemoSounds::generate(path, 1);
        return path + "/";
    }();
    return folder;
}

} // namespace

static void BM_SoundEnvUpdate200Sounds(benchmark::State& state)
{
    VntSoundEnv env;
    env.initLoopback(48000);
    BtkRefPtr<VntMixerControl> mixer = new VntMixerControl;
    BtkRefPtr<VntSample> sample =
        new VntSample(benchDataFolder() + "aircraft/vt-trainer/sound/wind.wav");
    std::vector<BtkRefPtr<VntSound>> sounds;
    for (int i = 0; i < 200; ++i) {
        sounds.push_back(new VntSound(sample.get(), mixer.get()));
        sounds.back()->setLooping(true);
        sounds.back()->setGain(0.001f);
        sounds.back()->start();
    }
    // One untimed step, so that work left over from starting the sounds isn't measured.
    env.update();
    float pitch = 1.0f;
    for (auto _ : state) {
        // Pitch climbs by 0.001 from 1.0 to just past 1.5 and then drops back, so no step repeats
        // the previous value.
        pitch = pitch > 1.5f ? 1.0f : pitch + 0.001f;
        for (auto& sound : sounds)
            sound->setPitch(pitch);
        env.update();
    }
    state.SetLabel("time per step of 200 sounds");
    // The sounds go before the environment they play in is cleaned up.
    sounds.clear();
    env.cleanup();
}
BENCHMARK(BM_SoundEnvUpdate200Sounds);

static void BM_AircraftSoundUpdate(benchmark::State& state)
{
    // Declared first, so destroyed last, after the sounds that depend on it.
    VntSoundEnv env;
    env.initLoopback(48000);
    BtkRefPtr<VntMixerControl> mixer = new VntMixerControl;
    VntAircraft aircraft("vt-trainer");
    aircraft.controls = new VntAircraftControls;
    aircraft.landingGear.readConfig(std::string(VT_BENCH_SOURCE_DIR) + "/data/aircraft/vt-trainer/gear.dat", &aircraft);
    VntFlightContext flight;
    flight.viewAircraft = &aircraft;
    VntAircraftSound sound(mixer.get());
    // The demo glider's own sound file beside the generated samples.
    const std::string folder = benchDataFolder() + "aircraft/vt-trainer/";
    // The temporary folder may remain from an earlier call or run; without overwriting, copy_file
    // would throw on the existing file.
    std::filesystem::copy_file(std::string(VT_BENCH_SOURCE_DIR) + "/data/aircraft/vt-trainer/sounds.dat",
                               folder + "sounds.dat", std::filesystem::copy_options::overwrite_existing);
    sound.initialize(&flight, &aircraft, folder + "sounds.dat");
    aircraft.trueAirspeed = 30.0;
    aircraft.localVelocity = BtkVec3d(30.0, 0.0, 0.0);
    double climb = -5.0;
    for (auto _ : state) {
        // Climb sweeps from -5 to 5 in steps of 0.01, about 1000 steps per sweep. Crossing zero
        // also switches the airbrakes between closed and half open, so the timing covers sink and
        // climb, with and without brakes.
        climb = climb > 5.0 ? -5.0 : climb + 0.01;
        aircraft.vario = climb;
        aircraft.controls->airbrakes = climb > 0.0 ? 0.5 : 0.0;
        sound.update(&aircraft, &flight);
        benchmark::DoNotOptimize(sound.lift.get());
    }
    state.SetLabel("time per step");
    // The update after the stop lets the environment process it before the locals are destroyed.
    sound.stop();
    env.update();
}
BENCHMARK(BM_AircraftSoundUpdate);
