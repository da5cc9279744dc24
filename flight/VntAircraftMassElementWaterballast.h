// A water ballast tank of the mass file ("water" block). It drains through its valve while
// the controls' water valve index has reached its valve number, at sqrt(n m) times the
// valve size (n the load factor), and sprays the water out of its outlet. A mirrored tank
// stands for a left and a right tank on the centre line, with twice the valve:
//
//   water {
//     name = Wings
//     valve_number = 1
//     capacity = 100
//     default_level = 100
//     valve_size = 0.01
//     valve_position = [ -0.3 4.0 0.1 ]
//     y_tankinner = 1
//     y_tankouter = 6
//   }
#pragma once

#include "flight/VntAircraftMassElement.h"

#include <cstdint>
#include <limits>

class VntAircraftMassElementWaterballast : public VntAircraftMassElement
{
public:
    VntAircraftMassElementWaterballast() { maxMass = 50.0; }

    bool read(BtkCfgFile& file, MD5* digest) override;
    void update(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    void updateVisual(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    void setLevel(double value) override;
    Contents contents() const override { return Contents::waterBallast; }

    static constexpr double noPoint = std::numeric_limits<double>::max();

    double capacity = 50.0;     // kg
    double defaultLevel = 0.0;  // kg of water at load
    double tankInnerY = 1.0;    // m
    double tankOuterY = 6.0;    // m
    double flow = 0.0;          // kg/s through the valve in the last update
    bool trimTank = false;      // no effect in the mass model
    bool mirror = true;
    int32_t valveNumber = 1;
    double valveSize = 0.01;    // flow coefficient
    BtkVec3d valvePosition;     // m, body axes: outlet of the spray
    BtkVec3d sprayPoint;        // earth-centred outlet now
    BtkVec3d previousSprayPoint{noPoint, noPoint, noPoint};
    BtkVec3d mirrorValvePosition;
    BtkVec3d mirrorSprayPoint;
    BtkVec3d previousMirrorSprayPoint{noPoint, noPoint, noPoint};
    double sprayCarry = 0.0;    // fractional particle left from the last emission
    double valveMaxFlow = 100.0; // particles/s shown for aircraft that are not simulated
    double sprayRate = 0.0;     // particles/s of the last updateVisual
};
