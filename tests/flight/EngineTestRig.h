// An aircraft standing or flying level at sea level with a mass model holding fuel, its
// controls at hand, for stepping an engine in the 0.02 s physics sub-step.
#pragma once

#include "FlightTestSupport.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntEngineModel.h"
#include "support/TempDir.h"

#include <string>

struct EngineTestRig
{
    static constexpr double dt = 0.02; // s

    EngineTestRig()
    {
        mass.fuelMass = 100.0;
        aircraft.massModel = &mass;
    }

    VntAircraftControls& controls() { return aircraft.ownControls; }

    // Level flight along the body x axis at this air speed (m/s) in calm air.
    void setAirspeed(double speed)
    {
        aircraft.bodyVelocity = {speed, 0.0, 0.0};
        aircraft.airVelocity = aircraft.bodyVelocity;
        aircraft.trueAirspeed = speed;
    }

    // Steps the engine for a time (s).
    void run(VntEngineModel& engine, double seconds)
    {
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5); i < n; ++i)
            engine.compute(dt, &aircraft, nullptr);
    }

    FakeAircraft aircraft;
    VntAircraftMass mass;
    TempDir dir;
};

inline double rpm(double radPerS)
{
    return radPerS * 60.0 / (2.0 * M_PI);
}
inline double radPerS(double rpmValue)
{
    return rpmValue * 2.0 * M_PI / 60.0;
}
