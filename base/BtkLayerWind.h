// The wind of the flight's wind layers, as the terrain's windsocks read it. The weather's
// atmosphere implements it; the simulation context hands it out (none until the weather
// is set up).
#pragma once

#include "base/BtkVec3d.h"

class BtkLayerWind
{
public:
    virtual ~BtkLayerWind() = default;

    // Wind at an altitude (m): vector (north, east, down, m/s) and strength (m/s)
    // interpolated between the layers around it. Where no two layers bracket the
    // altitude, strength becomes 0 and the vector stays as the caller preset it.
    virtual void getLayerWind(double altitudeM, BtkVec3d& vector, float& strength) = 0;
};
