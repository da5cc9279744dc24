/*
 * Treats the wing as one mass on a damped spring and advances its deflection by one step.
 */
#include "aircraft/VntWingLoadFlex.h"

#include "aircraft/VntAircraft.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftMass.h"

#include <algorithm>

namespace Vnt {

void flexWingUnderTrackLoad(VntAircraft& aircraft, double dt)
{
    constexpr double kinematicGravity = 9.80665, flexGravity = 9.81; // m/s^2
    constexpr double flexSpeed = 13.888889;                           // m/s, 50 km/h
    if (!aircraft.massModel || !aircraft.config)
        return;
    // In steady flight the acceleration is zero, so gravity alone remains and the aircraft's full
    // weight counts as load.
    const BtkVec3d a = aircraft.localAcceleration - BtkVec3d(0.0, 0.0, kinematicGravity);
    const double(&b)[3][3] = aircraft.localToBody.m;
    double load = aircraft.massModel->totalMass * (b[2][0] * a.x + b[2][1] * a.y + b[2][2] * a.z);
    // The factor runs from -1 at rest through 0 at 25 km/h to 1 at 50 km/h, so it joins the
    // unscaled load without a jump.
    if (aircraft.trueAirspeed < flexSpeed)
        load *= 2.0 * aircraft.trueAirspeed / flexSpeed - 1.0;
    const VntAircraftConfig& c = *aircraft.config;
    const double m = c.wingFlexMass, water = aircraft.massModel->waterMass;
    double& rate = aircraft.wingDeflectionRate;
    rate += dt * (load - water * flexGravity * 0.5 - m * flexGravity * 0.5 - c.wingFlexDamping * rate -
                  c.wingFlexStiffness * aircraft.wingDeflection) /
            (2.0 * m);
    // Uses the rate just updated; only the deflection is limited, not the rate.
    aircraft.wingDeflection = std::clamp(aircraft.wingDeflection + dt * rate, -10.0, 10.0);
}

} // namespace Vnt
