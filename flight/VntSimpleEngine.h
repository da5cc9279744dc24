// The thrust-only engine: a force along the body x axis from the throttle and a rated
// horsepower, with a crude propeller efficiency that grows with air speed. Its file:
//
//   engine_hp = 50
#pragma once

#include "flight/VntEngineModel.h"

class VntSimpleEngine : public VntEngineModel
{
public:
    VntSimpleEngine() = default;

    void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    bool initialize(const std::string& path, VntAircraftBase* aircraft) override;

    double engineHp = 0.0; // hp
};
