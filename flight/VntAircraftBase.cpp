/*
 * Gives the default spray wind and engine fuel flow, which derived aircraft may override.
 */
#include "flight/VntAircraftBase.h"

#include "flight/VntAirVelocity.h"
#include "flight/VntCombustionEngine.h"

BtkVec3d VntAircraftBase::sprayWind(VntAtmosphere* atmosphere)
{
    return Vnt::airVelocityAt(atmosphere, latitude, longitude, altitude, terrainQuery);
}

bool VntAircraftBase::engineFuelFlow(double& kgPerSecond) const
{
    // A null engine casts to null as well, and kgPerSecond then stays untouched.
    auto* combustion = dynamic_cast<const VntCombustionEngine*>(engine);
    if (!combustion)
        return false;
    kgPerSecond = combustion->fuelFlow;
    return true;
}
