/*
 * Produces repeatable pseudo-random curves: integers are hashed, averaged with their neighbours,
 * blended between grid points and summed over octaves. It holds no running state, so equal inputs
 * and settings give equal results.
 */
#include "flight/VntNoise1D.h"

#include <cmath>

// The mask keeps 31 bits, so q / 2^30 lies in [0, 2) and the result in (-1, 1]. For n = 0, q is
// 1376312589 and the result about -0.282.
double VntNoise1D::integerNoise(int32_t n)
{
    const uint32_t u = static_cast<uint32_t>(n);
    const uint32_t m = u ^ (u << 13);
    const uint32_t q = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    return 1.0 - static_cast<double>(q) / 1073741824.0;
}

double VntNoise1D::smoothedNoise(int32_t n)
{
    // Neighbours wrap like the hash itself does.
    const int32_t below = static_cast<int32_t>(static_cast<uint32_t>(n) - 1u);
    const int32_t above = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    return integerNoise(below) / 4.0 + integerNoise(n) / 2.0 + integerNoise(above) / 4.0;
}

// Each octave doubles the frequency and multiplies the amplitude by persistence; a count of 3 sums
// weights 1 and 0.7.
double VntNoise1D::value(double x) const
{
    double sum = 0.0;
    for (int32_t i = 0; i < octaveCount - 1; ++i) {
        const double frequency = std::ldexp(1.0, i);
        const double amplitude = std::pow(persistence, i);
        const double scaled = frequency * x;
        if (!std::isfinite(scaled))
            return scaled - scaled; // NaN, without an undefined integer conversion
        // trunc towards zero, kept inside the 32-bit range of the hash
        const double truncated = std::trunc(scaled);
        const int32_t k = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(std::fmod(truncated, 4294967296.0))));
        // Cosine easing flattens the curve at grid points: x = 2.25 gives t = 0.146.
        const double t = (1.0 - std::cos((scaled - truncated) * M_PI)) / 2.0;
        const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(k) + 1u);
        sum += amplitude * (smoothedNoise(k) * (1.0 - t) + smoothedNoise(next) * t);
    }
    return sum;
}
