// The mast, doors and propeller of another player's self-launching engine, moved from the
// throttle received with its state: the electric engine's state machine without motor,
// battery or forces. On an aircraft simulated here it does nothing. Its file is only
// required to exist.
#pragma once

#include "flight/VntElectricEngineMast.h"
#include "flight/VntEngineModel.h"

class VntElectricEngineVisual : public VntEngineModel
{
public:
    VntElectricEngineVisual() = default;

    void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    bool initialize(const std::string& path, VntAircraftBase* aircraft) override;

    VntElectricEngineMast mast; // extension and the two door timers
    double potExtend = 0.1;     // throttle threshold of the mast
    double potIdle = 0.3;       // not used by the animation

private:
    void park(double dt);
};
