#include "flight/VntEngineModel.h"

#include "flight/VntAirVelocity.h"
#include "flight/VntAircraftState.h"

#include <cmath>

void VntEngineModel::calcAirflowWithWind(const VntAircraftState& state, VntAtmosphere* atmosphere)
{
    calcLocalVelocity(state.bodyVelocity, state.bodyRates);
    bodyRates = state.bodyRates;
    const BtkVec3d e = state.earthPosition + transformPoint(state.bodyToEarth, position);
    const double d = e.length();
    const double latitude = 90.0 - std::acos(e.z / d) * 180.0 / M_PI;
    const double longitude = std::atan2(e.y, e.x) * 180.0 / M_PI;
    const double height = d - 6378000.0;
    const BtkVec3d wind = Vnt::airVelocityAt(atmosphere, latitude, longitude, height, state.terrainQuery);
    localVelocity -= transformVector(state.localToBody, wind);
    updateSpeed();
}
