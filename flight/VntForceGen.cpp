/*
 * Turns the aircraft's motion into the velocity of one point on it, and that point's force into a
 * moment, with position as the lever arm in both.
 */
#include "flight/VntForceGen.h"

#include "flight/VntAircraftState.h"

#include <cmath>

double VntForceGen::calcAirflow(const VntAircraftState& state)
{
    calcLocalVelocity(state.bodyVelocity, state.bodyRates);
    return updateSpeed();
}

void VntForceGen::calcLocalVelocity(const BtkVec3d& v, const BtkVec3d& omega)
{
    localVelocity = v + omega.cross(position);
}

void VntForceGen::calcMoment()
{
    moment = position.cross(force);
}
