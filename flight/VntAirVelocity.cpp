#include "flight/VntAirVelocity.h"

#include "weather/VntAtmosphere.h"

namespace {
// Not owned, so it must be set back to null before the field is destroyed.
VntWindField* standInField = nullptr;
}

namespace Vnt {

BtkVec3d airVelocityAt(VntAtmosphere* atmosphere, double latitude, double longitude, double altitude,
                       const VntSurfaceQuery& query)
{
    if (atmosphere)
        return atmosphere->getWinds(latitude, longitude, altitude, query);
    return standInField ? standInField->getWinds(latitude, longitude, altitude, query) : BtkVec3d();
}

void setStandInWindField(VntWindField* field)
{
    standInField = field;
}

} // namespace Vnt
