// A fuel tank of the mass file ("fuel" block). It feeds a combustion engine: the tank the
// fuel valve selects supplies the whole flow, and the valve position past the last tank
// shares it among the tanks that still hold fuel.
//
//   fuel {
//     name = Main
//     tank_number = 1
//     capacity = 60
//     default_level = 40
//     position = [ 0.5 0 -0.2 ]
//     mirror = false
//   }
#pragma once

#include "flight/VntAircraftMassElement.h"

#include <cstdint>

class VntAircraftMassElementFuel : public VntAircraftMassElement
{
public:
    bool read(BtkCfgFile& file, MD5* digest) override;
    void update(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    void setLevel(double value) override;
    Contents contents() const override { return Contents::fuel; }

    double capacity = 50.0;     // kg
    double defaultLevel = 50.0; // kg
    double tankInnerY = 1.0;    // m
    double tankOuterY = 6.0;    // m
    double flow = 0.0;          // kg/s drawn in the last update
    bool mirror = true;
    int32_t tankNumber = 1;
};
