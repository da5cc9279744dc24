/*
 * Finds the airflow at the engine by subtracting the local wind from the velocity of its mounting
 * point.
 */
#include "flight/VntEngineModel.h"

#include "flight/VntAirVelocity.h"
#include "flight/VntAircraftState.h"

#include <cmath>

void VntEngineModel::calcAirflowWithWind(const VntAircraftState& state, VntAtmosphere* atmosphere)
{
    calcLocalVelocity(state.bodyVelocity, state.bodyRates);
    bodyRates = state.bodyRates;
    const VntGeoPoint at = state.geoPointOfBody(position);
    const BtkVec3d wind = Vnt::airVelocityAt(atmosphere, at.latitude, at.longitude, at.altitude, state.terrainQuery);
    localVelocity -= transformVector(state.localToBody, wind);
    // calcLocalVelocity() leaves the speeds alone, so they are refreshed once the wind is out.
    updateSpeed();
}
