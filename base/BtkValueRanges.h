// Range checks for numbers that come from outside (files, peers) before they are cast or
// used: each is false for NaN and infinities.
#pragma once

#include <cmath>

namespace Btk {

// A day and a half (s): times of day that passed midnight once still fit.
constexpr double maxTimeOfDayS = 1.5 * 86400.0;

inline bool isWithin(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// Latitude within +-90 and longitude within +-180 degrees.
inline bool isGeoPosition(double latitudeDeg, double longitudeDeg)
{
    return isWithin(latitudeDeg, -90.0, 90.0) && isWithin(longitudeDeg, -180.0, 180.0);
}

// A time of day in seconds, 0 up to a day and a half.
inline bool isTimeOfDay(double timeS)
{
    return isWithin(timeS, 0.0, maxTimeOfDayS);
}

} // namespace Btk
