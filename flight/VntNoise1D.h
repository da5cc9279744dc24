// Smooth one-dimensional value noise; the aircraft samples it at its running phase plus a
// different offset per channel for its turbulence forces. The integer hash is computed in
// unsigned 32-bit arithmetic so that its wrap-around is defined.
#pragma once

#include <cstdint>

class VntNoise1D
{
public:
    VntNoise1D() = default;

    // Sum over count - 1 octaves (one with the default count 2); 0 with a count of 1 or less.
    double value(double x) const;

    // Integer noise N(n) in (-1, 1] and its smoothed form S(n).
    static double integerNoise(int32_t n);
    static double smoothedNoise(int32_t n);

    int32_t octaveCount = 2;
    double persistence = 0.7;
};
