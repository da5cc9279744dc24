// How the flight parts ask the flight's atmosphere for the air's own velocity (m/s, local
// north-east-down, rising air negative down) at a point: VntAtmosphere::getWinds. Without an
// atmosphere (parts tested alone) the air is calm unless a test installs a wind field.
#pragma once

#include "base/BtkVec3d.h"
#include "base/VntTerrainSurface.h"

class VntAtmosphere;

class VntWindField
{
public:
    virtual ~VntWindField() = default;
    virtual BtkVec3d getWinds(double latitude, double longitude, double altitude,
                              const VntSurfaceQuery& query) = 0;
};

namespace Vnt {

BtkVec3d airVelocityAt(VntAtmosphere* atmosphere, double latitude, double longitude, double altitude,
                       const VntSurfaceQuery& query);

// The wind where no atmosphere is given (not owned; null for calm air). For tests only.
void setStandInWindField(VntWindField* field);

} // namespace Vnt
