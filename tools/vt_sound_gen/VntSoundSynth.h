// What the demo sounds are made of: 16-bit mono WAV files, tones and harmonic
// loops that hold whole periods, seeded noise shaped by circular filters so that a loop
// joins without a step, and decaying one-shots. Samples are floats in -1..1 until written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VntSoundSynth {

constexpr int sampleRate = 44100; // Hz

using Samples = std::vector<float>;

// 16-bit PCM, mono; written to a temporary name and renamed. False when it cannot be written.
bool writeWav(const std::string& path, const Samples& samples, int rate = sampleRate);

// A sine of `frequency` Hz and `amplitude` for exactly `periods` periods (rounded to whole
// samples; choose frequencies that divide the rate for an exact loop).
Samples tone(double frequency, int periods, double amplitude, int rate = sampleRate);

// A loop of `seconds` whose fundamental `frequency` fits it whole, with harmonic amplitudes
// (1 = fundamental) and seeded noise of `noise` level riding on it.
Samples harmonicLoop(double frequency, const std::vector<double>& harmonics, double seconds, double noise,
                     uint32_t seed, int rate = sampleRate);

// Seeded white noise low-passed at `cutoff` Hz (one pole, run around the loop twice so the
// end meets the start) and scaled to `amplitude` peak; `rumble` Hz adds a slow swell.
Samples noiseLoop(double seconds, double cutoff, double amplitude, uint32_t seed, double rumble = 0.0,
                  int rate = sampleRate);

// A one-shot: a sine sweeping from `startFrequency` to `endFrequency` plus low-passed noise
// (share `noiseMix`), under an attack of `attack` s and an exponential decay of `decay` s.
Samples burst(double seconds, double startFrequency, double endFrequency, double noiseMix, double cutoff,
              double attack, double decay, double amplitude, uint32_t seed, int rate = sampleRate);

// Harmonics over a fundamental gliding from `startFrequency` to `endFrequency` Hz (an engine
// spinning up or down), fading in over `fadeIn` s and out over `fadeOut` s.
Samples sweptHarmonics(double startFrequency, double endFrequency, const std::vector<double>& harmonics,
                       double seconds, double fadeIn, double fadeOut, int rate = sampleRate);

// Applies a gain ramp from `from` to `to` over the whole sample.
void ramp(Samples& samples, double from, double to);

} // namespace VntSoundSynth
