// A fixed mass or a seat of the mass file ("mass" or "seat" block). Its position shifts
// with the aileron, the effective elevator and the engine mast:
//
//   seat {
//     name = Pilot
//     mass = 90
//     position = [ 1.0 0 0.2 ]
//     inertia = [ 0 0 0 ]
//   }
#pragma once

#include "flight/VntAircraftMassElement.h"

class VntAircraftMassElementStructure : public VntAircraftMassElement
{
public:
    bool read(BtkCfgFile& file, MD5* digest) override;
    void update(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    void setLevel(double value) override;

    BtkVec3d aileronMix;
    BtkVec3d rudderMix;   // read, no effect on the position
    BtkVec3d elevatorMix;
    BtkVec3d pylonMix;
    BtkVec3d gearMix;     // read, no effect on the position
};
