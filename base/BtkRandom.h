// Pseudo-random numbers 0..32767 with a fixed, platform-independent sequence. One
// process-wide source (Btk::rand, with Btk::srand as the seed hook for tests); code that
// needs a sequence of its own (a worker thread, the forest) owns a BtkRandom.
#pragma once

#include <cstdint>

class BtkRandom
{
public:
    static constexpr int max = 32767;

    explicit BtkRandom(uint32_t seed = 1) : state_(seed) {}
    void seed(uint32_t seed) { state_ = seed; }
    int next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    // Uniform in [0, 1].
    double uniform() { return next() / static_cast<double>(max); }

private:
    uint32_t state_;
};

namespace Btk {
int rand();
void srand(uint32_t seed);
// Counts the reseeds, so that values cached from an older sequence can be dropped.
uint32_t seedGeneration();
} // namespace Btk
