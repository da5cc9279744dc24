#include "flight/VntAircraftBase.h"

#include "flight/VntAirVelocity.h"

BtkVec3d VntAircraftBase::sprayWind(VntAtmosphere* atmosphere)
{
    return Vnt::airVelocityAt(atmosphere, latitude, longitude, altitude, terrainQuery);
}
