/*
 * Builds sounds as float buffers and writes them as WAV files. Apart from tone(), the generators
 * fix a sample count, fill the buffer from sines, filtered noise or both, then let normalise() set
 * the peak, so earlier levels matter only relative to each other. The loops join because sines and
 * swells fit whole cycles into the buffer and the noise filter wraps around it. No state is kept
 * between calls, so they may come in any order.
 */
#include "tools/vt_sound_gen/VntSoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace VntSoundSynth {

namespace {

constexpr double twoPi = 6.283185307179586;

void put16(std::ofstream& out, uint32_t value)
{
    out.put(static_cast<char>(value & 0xff));
    out.put(static_cast<char>((value >> 8) & 0xff));
}

void put32(std::ofstream& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

Samples whiteNoise(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    Samples noise(count);
    for (float& value : noise)
        value = uniform(random);
    return noise;
}

// One-pole low-pass run twice around the loop: the second pass starts from the state the
// first one ended in, so the filtered loop has no step where it wraps.
Samples circularLowPass(const Samples& in, double cutoff, int rate)
{
    // The weight of the old state falls as the cutoff rises: at a rate of 44100, 900 Hz gives
    // about 0.88 and 120 Hz about 0.98. Both passes read the unfiltered input, so the second
    // replaces the first one's output instead of filtering it again.
    const double a = std::exp(-twoPi * cutoff / rate);
    Samples out(in.size());
    double state = 0.0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < in.size(); ++i) {
            state = a * state + (1.0 - a) * in[i];
            out[i] = static_cast<float>(state);
        }
    return out;
}

void normalise(Samples& samples, double amplitude)
{
    float peak = 0.0f;
    for (float value : samples)
        peak = std::max(peak, std::fabs(value));
    // Quiet buffers are raised as well as loud ones lowered; a silent or empty buffer is left
    // alone, which avoids dividing by zero.
    if (peak > 0.0f)
        for (float& value : samples)
            value = static_cast<float>(value * amplitude / peak);
}

} // namespace

bool writeWav(const std::string& path, const Samples& samples, int rate)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        if (!out)
            return false;
        const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        put32(out, 36 + dataBytes);
        out.write("WAVEfmt ", 8);
        put32(out, 16);
        put16(out, 1); // PCM
        put16(out, 1); // mono
        put32(out, static_cast<uint32_t>(rate));
        put32(out, static_cast<uint32_t>(rate) * 2);
        put16(out, 2);
        put16(out, 16);
        out.write("data", 4);
        put32(out, dataBytes);
        for (float value : samples) {
            // Clamping comes first, since a value beyond full scale would not fit 16 bits. Scaling
            // by 32767 maps -1 to -32767, so -32768 is never written.
            const double clamped = std::max(-1.0, std::min(1.0, static_cast<double>(value)));
            put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clamped * 32767.0))));
        }
        // Flushing brings buffered write errors to light before the rename, and the end of this
        // scope closes the stream before the file changes its name.
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

Samples tone(double frequency, int periods, double amplitude, int rate)
{
    const size_t count = static_cast<size_t>(std::lround(periods * rate / frequency));
    Samples out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(twoPi * frequency * i / rate));
    return out;
}

Samples harmonicLoop(double frequency, const std::vector<double>& harmonics, double seconds, double noise,
                     uint32_t seed, int rate)
{
    // At least one period is kept, so a very low frequency makes the loop longer than asked. For
    // 42.3 Hz and 1 s, 42 periods round to 43787 samples, and the fundamental is refitted to about
    // 42.3002 Hz.
    const int periods = std::max(1, static_cast<int>(std::lround(seconds * frequency)));
    const size_t count = static_cast<size_t>(std::lround(periods * rate / frequency));
    // The exact fundamental of the rounded length keeps every harmonic whole.
    const double fitted = periods * static_cast<double>(rate) / count;
    Samples out(count, 0.0f);
    // Adding h radians staggers the harmonics' starting phases; being constant, it does not
    // disturb the join.
    for (size_t h = 0; h < harmonics.size(); ++h)
        for (size_t i = 0; i < count; ++i)
            out[i] += static_cast<float>(harmonics[h] * std::sin(twoPi * fitted * (h + 1) * i / rate + h));
    if (noise > 0.0) {
        Samples hiss = circularLowPass(whiteNoise(count, seed), 2000.0, rate);
        normalise(hiss, noise);
        for (size_t i = 0; i < count; ++i)
            out[i] += hiss[i];
    }
    normalise(out, 0.8);
    return out;
}

Samples noiseLoop(double seconds, double cutoff, double amplitude, uint32_t seed, double rumble, int rate)
{
    const size_t count = static_cast<size_t>(seconds * rate);
    Samples out = circularLowPass(whiteNoise(count, seed), cutoff, rate);
    // The swell moves the gain between 0.5 and 1. A rumble of 1.5 Hz over 2 s gives 3 swells, and
    // 0.2 Hz over 2 s would round to none but still gets one.
    if (rumble > 0.0) {
        // Whole swells in the loop, so the envelope joins too.
        const double swells = std::max(1.0, std::round(rumble * seconds));
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(out[i] * (0.75 + 0.25 * std::sin(twoPi * swells * i / count)));
    }
    normalise(out, amplitude);
    return out;
}

Samples burst(double seconds, double startFrequency, double endFrequency, double noiseMix, double cutoff,
              double attack, double decay, double amplitude, uint32_t seed, int rate)
{
    const size_t count = static_cast<size_t>(seconds * rate);
    Samples noise = circularLowPass(whiteNoise(count, seed), cutoff, rate);
    normalise(noise, 1.0);
    Samples out(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double frequency = startFrequency + (endFrequency - startFrequency) * t / seconds;
        // Phase is summed step by step because the frequency changes. Multiplying the moving
        // frequency by t inside the sine would sweep twice as far, so 180 to 90 Hz would end at 0
        // Hz.
        phase += twoPi * frequency / rate;
        // The decay must be above zero. It does not force silence at the end: 0.35 s with a decay
        // of 0.08 s stops near exp(-4.4), about 1 percent.
        const double envelope = (attack > 0.0 ? std::min(1.0, t / attack) : 1.0) * std::exp(-t / decay);
        out[i] = static_cast<float>(envelope * ((1.0 - noiseMix) * std::sin(phase) + noiseMix * noise[i]));
    }
    normalise(out, amplitude);
    return out;
}

Samples sweptHarmonics(double startFrequency, double endFrequency, const std::vector<double>& harmonics,
                       double seconds, double fadeIn, double fadeOut, int rate)
{
    const size_t count = static_cast<size_t>(seconds * rate);
    Samples out(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += twoPi * (startFrequency + (endFrequency - startFrequency) * t / seconds) / rate;
        double value = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            value += harmonics[h] * std::sin((h + 1) * phase + h);
        // A fade of zero length is skipped to avoid dividing by zero; where both fades overlap,
        // their gains multiply.
        const double in = fadeIn > 0.0 ? std::min(1.0, t / fadeIn) : 1.0;
        const double out_ = fadeOut > 0.0 ? std::min(1.0, (seconds - t) / fadeOut) : 1.0;
        out[i] = static_cast<float>(value * in * out_);
    }
    normalise(out, 0.8);
    return out;
}

void ramp(Samples& samples, double from, double to)
{
    // The first sample gets the gain from and the last gets to: five samples from 0 to 1 are
    // scaled by 0, 0.25, 0.5, 0.75 and 1. A single sample gets from, as the max keeps the divisor
    // at one.
    const size_t count = samples.size();
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(samples[i] * (from + (to - from) * i / std::max<size_t>(1, count - 1)));
}

} // namespace VntSoundSynth
