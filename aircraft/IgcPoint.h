// A point of a declared IGC task: whole degrees and decimal minutes, both negative south
// and west, as the C records carry them.
#pragma once

#include <algorithm>
#include <cmath>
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
    // Degrees in; the whole degrees are truncated toward zero. Callers check positions; a
    // value that is not finite or beyond 180 degrees still gives a defined point (0 or
    // the limit) rather than an undefined cast.
    IgcPoint(double latitude, double longitude, const std::string& pointName)
        : latDegrees(static_cast<int16_t>(castable(latitude))), lonDegrees(static_cast<int16_t>(castable(longitude))),
          latMinutes(static_cast<float>((castable(latitude) - latDegrees) * 60.0)),
          lonMinutes(static_cast<float>((castable(longitude) - lonDegrees) * 60.0)), name(pointName)
    {
    }

    double latitude() const { return latDegrees + latMinutes / 60.0; }
    double longitude() const { return lonDegrees + lonMinutes / 60.0; }

private:
    static double castable(double degrees)
    {
        return std::isfinite(degrees) ? std::clamp(degrees, -180.0, 180.0) : 0.0;
    }
};
