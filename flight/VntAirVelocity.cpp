#include "flight/VntAirVelocity.h"

namespace {
VntWindField* standInField = nullptr;
}

namespace Vnt {

BtkVec3d airVelocityAt(VntAtmosphere*, double latitude, double longitude, double altitude,
                       const VntSurfaceQuery& query)
{
    return standInField ? standInField->getWinds(latitude, longitude, altitude, query) : BtkVec3d();
}

void setStandInWindField(VntWindField* field)
{
    standInField = field;
}

} // namespace Vnt
