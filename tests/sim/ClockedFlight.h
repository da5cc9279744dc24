// A flight screen whose wall clock the test moves, for the tests that step and render the
// demo flight frame by frame.
#pragma once

#include "sim/VntFlightModule.h"

class ClockedFlight : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    double wallMs = 1000.0;

protected:
    double wallMilliseconds() const override { return wallMs; }
};
