// Shared parts of the keyframe animations: clamping to the key range, the interval search
// and the reading of the key count.
#pragma once

#include "engine/GngObjectIO.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace GngKeyframes {

inline double clampTime(double t, double rangeStart, double rangeEnd)
{
    return std::max(rangeStart, std::min(rangeEnd, t));
}

// The first i < n - 1 with times[i] <= t < times[i + 1] (0 when none) and the fraction
// of t in it. Needs at least two keys.
inline void findInterval(const std::vector<double>& times, double t, size_t& i, double& fraction)
{
    i = 0;
    for (size_t k = 0; k + 1 < times.size(); ++k)
        if (times[k] <= t && t < times[k + 1]) {
            i = k;
            break;
        }
    fraction = (t - times[i]) / (times[i + 1] - times[i]);
}

// The key count of a record, checked against the bytes left (keyBytes per key).
inline bool readKeyCount(GngObjectIO& io, size_t keyBytes, uint32_t& count)
{
    return io.readU32(count) && io.canRead(count, keyBytes);
}

} // namespace GngKeyframes
