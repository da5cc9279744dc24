// Shared parts of the keyframe animations: clamping to the key range, the interval search
// and the key records (a time and N doubles per key, then the reverse flag).
#pragma once

#include "engine/GngObjectIO.h"

#include <algorithm>
#include <array>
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

// Reads count keys, handing each time and value to add(time, value).
template <size_t N, class Add>
bool readKeys(GngObjectIO& io, uint32_t count, Add add)
{
    for (uint32_t k = 0; k < count; ++k) {
        double keyTime;
        std::array<double, N> value;
        if (!io.readF64(keyTime))
            return false;
        for (double& c : value)
            if (!io.readF64(c))
                return false;
        add(keyTime, value);
    }
    return true;
}

template <size_t N>
void writeKeys(GngObjectIO& io, const std::vector<double>& times, const std::vector<std::array<double, N>>& values)
{
    io.writeU32(uint32_t(times.size()));
    for (size_t k = 0; k < times.size(); ++k) {
        io.writeF64(times[k]);
        for (double c : values[k])
            io.writeF64(c);
    }
}

// The reverse flag that records carry from minor version 2 on.
inline bool readReverse(GngObjectIO& io, bool& reverse)
{
    if (!io.hasMinor(2))
        return true;
    uint8_t flag = 0;
    if (!io.readU8(flag))
        return false;
    reverse = flag != 0;
    return true;
}

inline void writeReverse(GngObjectIO& io, bool reverse)
{
    if (io.hasMinor(2))
        io.writeU8(reverse ? 1 : 0);
}

} // namespace GngKeyframes
