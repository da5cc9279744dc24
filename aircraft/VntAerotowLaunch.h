// The physics of an aerotow for one sub-step: the tow rope's force on both aircraft, then
// the wing runner holding the glider's wings level until it rolls. Owned by the flight
// screen from the aerotow's set-up until the rope breaks or a hook lets go.
#pragma once

#include "aircraft/VntWingHolder.h"

class VntAircraft;
class VntTowRope;

class VntAerotowLaunch
{
public:
    void step(double dt, VntTowRope* rope, VntAircraft* towplane, VntAircraft* glider);

    VntWingHolder wingHolder;
};
