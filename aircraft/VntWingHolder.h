// The wing runner of a launch: while the glider is still almost at rest it holds the
// wings level with a rolling moment against the roll, and lets go from 3 m/s over ground.
#pragma once

#include "flight/VntPidController.h"

class VntAircraft;

class VntWingHolder
{
public:
    VntWingHolder();

    // Writes the glider's external moment for this step of dt seconds.
    void hold(double dt, VntAircraft* glider);

    static constexpr double letGoSpeed = 3.0;    // m/s over ground
    static constexpr double momentScale = 1000.0; // N m at full output

    // Incremental, within -1 .. 1: an increment past a limit is dropped, so the moment
    // never exceeds momentScale.
    VntPidController controller;
    double lastOutput = 0.0;
};
