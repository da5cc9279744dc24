// A point of a declared IGC task: whole degrees and decimal minutes, both negative south
// and west, as the C records carry them.
#pragma once

#include <cstdint>
#include <string>

struct IgcPoint
{
    int16_t latDegrees = 0;
    int16_t lonDegrees = 0;
    float latMinutes = 0; // same sign as the degrees
    float lonMinutes = 0;
    std::string name;

    IgcPoint() = default;
    // Degrees in; the whole degrees are truncated toward zero.
    IgcPoint(double latitude, double longitude, const std::string& pointName)
        : latDegrees(static_cast<int16_t>(latitude)), lonDegrees(static_cast<int16_t>(longitude)),
          latMinutes(static_cast<float>((latitude - latDegrees) * 60.0)),
          lonMinutes(static_cast<float>((longitude - lonDegrees) * 60.0)), name(pointName)
    {
    }

    double latitude() const { return latDegrees + latMinutes / 60.0; }
    double longitude() const { return lonDegrees + lonMinutes / 60.0; }
};
