// An item that moves the air vertically: it answers its vertical air speed and turbulence at
// any point. The atmosphere asks every item found at a point and keeps the strongest.
#pragma once

#include "weather/VntSpatialItem.h"

class VntAirmass : public VntSpatialItem
{
public:
    // m/s, positive upwards; 0 outside the item. Degrees and metres above sea level.
    virtual double verticalSpeed(double latitude, double longitude, double altitude) = 0;
    // Turbulence intensity (>= 0) at the point.
    virtual double turbulence(double latitude, double longitude, double altitude) = 0;
    // No point gets more vertical speed than this (m/s) from the item now.
    virtual double highestLift() const { return HUGE_VAL; }
};
