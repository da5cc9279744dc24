// The physics of a winch launch for one sub-step: once started, the winch's drum and
// cable with their force on the glider's winch hook; always the wing runner. Owned by the
// flight screen from the winch set-up until the winch reports itself inactive.
#pragma once

#include "aircraft/VntWingHolder.h"

class VntAircraft;
class VntWinch;

class VntWinchLaunch
{
public:
    // The pilot's go (the Space key).
    void start() { started = true; }
    void step(double dt, VntWinch* winch, VntAircraft* glider);

    VntWingHolder wingHolder;
    bool started = false;
};
