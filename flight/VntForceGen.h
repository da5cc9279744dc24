// A point on the airframe that carries a force: a wheel or skid, a tow hook, an
// aerodynamic panel, the engine. It knows where it sits (body axes, m from the aircraft's
// reference point), how fast that point moves, and the force (N) and moment (N m) it
// produced in the last computation, both in body axes.
#pragma once

#include "base/BtkVec3d.h"

#include <cmath>

class VntAircraftState;

class VntForceGen
{
public:
    VntForceGen() = default;
    virtual ~VntForceGen() = default;

    virtual void setPosition(const BtkVec3d& p) { position = p; }
    // Velocity of the point over ground in body axes from the state; returns localSpeed.
    virtual double calcAirflow(const VntAircraftState& state);

    // localVelocity := v + omega x position; the speeds are not updated.
    void calcLocalVelocity(const BtkVec3d& v, const BtkVec3d& omega);
    // localSpeedSquared and localSpeed from localVelocity; returns localSpeed.
    double updateSpeed()
    {
        localSpeedSquared = localVelocity.length2();
        localSpeed = std::sqrt(localSpeedSquared);
        return localSpeed;
    }
    // moment := position x force.
    void calcMoment();

    BtkVec3d position;          // m, body axes
    BtkVec3d force;             // N, body axes
    BtkVec3d moment;            // N m, body axes
    BtkVec3d localVelocity;     // m/s, body axes
    double localSpeed = 0.0;        // m/s
    double localSpeedSquared = 0.0; // m^2/s^2
    BtkVec3d bodyRates;         // rad/s, copied at the last calcAirflowWithWind
};
