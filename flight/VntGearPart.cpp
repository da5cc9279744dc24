/*
 * Turns the sinking of one contact point into the terrain into a force and moment on the aircraft.
 * calcCompression() must run before calcForce(), which reuses its compression and terrain normal
 * and also needs localVelocity to be up to date. Compression history and the two slips carry over
 * from step to step, so they have to be cleared when a contact starts afresh. Friction is worked
 * out in the ground plane along and across the wheel, then rotated into body axes with the normal
 * force.
 */
#include "flight/VntGearPart.h"

#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntAircraftState.h"

#include <algorithm>
#include <cmath>

void VntGearPart::setup(const std::string& partName, const BtkVec3d& axlePosition, double cComp, double cDamp,
                        double maxComp, double rStatic, double rKinetic, double rBrake, bool isRetractable,
                        bool isSteerable, bool isBraked, double steerAngleDeg, double wheelRadius, bool isDrivable)
{
    name = partName;
    position = axlePosition;
    springConstant = cComp;
    damperConstant = cDamp;
    maxCompression = maxComp;
    staticFriction = rStatic;
    kineticFriction = rKinetic;
    brakeFriction = rBrake;
    retractable = isRetractable;
    steerable = isSteerable;
    braked = isBraked;
    steerAngle = steerAngleDeg;
    radius = wheelRadius;
    drivable = isDrivable;
    if (radius > 0.0)
        position.z += radius;
    clearContact();
}

double VntGearPart::calcCompression(const VntAircraftState& state, VntTerrainSurface& terrain)
{
    const BtkVec3d p = state.earthPointOf(position);
    const VntGeoPoint at = VntAircraftState::geoPointOf(p);
    terrain.queryGround(at.latitude, at.longitude, terrainQuery);
    if (terrainQuery.normalStale)
        terrain.calcNormal(terrainQuery);
    const BtkVec3d ground = VntAircraftState::earthCentredOf(at.latitude, at.longitude, terrainQuery.elevation);
    // The ground point shares the part's latitude and longitude, so the gap is vertical and the
    // dot product reduces it to the distance along the normal: 0.10 m above a 30 degree slope's
    // contact point becomes about 0.087 m.
    const double penetration = (ground - p).dot(terrainQuery.normal);
    compression = std::min(penetration, maxCompression);
    return compression;
}

void VntGearPart::clearContact()
{
    compression = previousCompression = olderCompression = 0.0;
    rollingSlip = sideSlip = 0.0;
}

double VntGearPart::stickSlipForce(double& slip, double speed, double limit, double normalForce, double dt)
{
    // Full friction after 5 cm of travel per unit of the friction coefficient, and damping
    // of 0.07 s: the stuck aircraft settles in about a second, well within what a 0.02 s
    // sub-step integrates stably.
    constexpr double stickTravel = 0.05; // m
    constexpr double stickDamping = 0.07; // s
    const double stiffness = normalForce / stickTravel; // N/m
    // Written as negated comparisons, these tests also catch NaN, and they keep the division below
    // from a zero stiffness.
    if (!(limit > 0.0) || !(stiffness > 0.0)) {
        slip = 0.0;
        return 0.0;
    }
    // Capping the slip lets the force reverse without first unwinding a long slide. With a normal
    // force of 1000 N and a coefficient of 0.5, the stiffness is 20000 N/m, the limit 500 N and
    // the largest slip 0.025 m.
    const double maxSlip = limit / stiffness;
    slip = std::clamp(slip + speed * dt, -maxSlip, maxSlip);
    return std::clamp(stiffness * (slip + stickDamping * speed), -limit, limit);
}

void VntGearPart::calcForce(double dt, VntAircraftBase* aircraft)
{
    if (broken) {
        force = moment = BtkVec3d();
        return;
    }
    const VntAircraftControls* controls = aircraft->controls;
    // The rate spans two steps, so it must be taken before the history shifts: 0.03 m now against
    // 0.01 m two steps ago, at a dt of 0.02, gives 0.5 m/s.
    const double rate = (compression - olderCompression) / (2.0 * dt);
    olderCompression = previousCompression;
    previousCompression = compression;

    double normalForce = compression * springConstant;
    if (rate >= 0.0)
        normalForce += rate * damperConstant; // the damper never pulls
    normalForce = std::max(0.0, normalForce);

    const double rudder = controls ? controls->rudder : 0.0;
    // Steering angle and nose heading are both in degrees and are added before the conversion to
    // radians.
    const double psi = ((steerable ? steerAngle * rudder : 0.0) + aircraft->noseHeading) * M_PI / 180.0;
    const double cosPsi = std::cos(psi), sinPsi = std::sin(psi);
    const BtkVec3d ground = transformVector(aircraft->bodyToLocal, localVelocity);
    const double rollingSpeed = ground.x * cosPsi + ground.y * sinPsi;
    const double sideSpeed = ground.y * cosPsi - ground.x * sinPsi;

    double brake = 0.0;
    if (braked && controls)
        brake = controls->parkBrake ? 1.0 : controls->wheelbrakes;
    const double sideForce = stickSlipForce(sideSlip, sideSpeed, normalForce * staticFriction, normalForce, dt);
    const double rollingForce = stickSlipForce(rollingSlip, rollingSpeed,
                                               (brake * brakeFriction + kineticFriction) * normalForce, normalForce, dt);

    const BtkVec3d normal = transformVector(aircraft->earthToLocal, terrainQuery.normal);
    const BtkVec3d local = normal * normalForce - BtkVec3d(cosPsi, sinPsi, 0.0) * rollingForce -
                           BtkVec3d(-sinPsi, cosPsi, 0.0) * sideForce;
    force = transformVector(aircraft->localToBody, local);

    if (drivable && controls)
        force.x += 700000.0 / std::max(1.0, rollingSpeed * rollingSpeed) * controls->throttle;
    if (radius > 0.0) {
        wheelRotation += rollingSpeed * dt / (2.0 * M_PI * radius);
        if (wheelRotation > 1.0)
            wheelRotation -= 1.0;
    }
    // The displayed travel is already full at half of maxCompression.
    if (compression > 0.0 && maxCompression > 0.0)
        compressionFraction = std::min(1.0, 2.0 * compression / maxCompression);
    if (steerable)
        steerPosition = (rudder + 1.0) * 0.5;

    // The filter keeps a brief peak from breaking the part, and it is not stepped at all without a
    // limit. A part that breaks here still delivers this step's force; the next call returns zero.
    if (loadLimit > 0.0 && loadFilter.step(force.length(), dt) > loadLimit) {
        if (critical) {
            aircraft->impact();
        } else {
            broken = true;
            aircraft->structuralDamage(name, gfxNode);
        }
    }
    const BtkVec3d centre = aircraft->massModel ? aircraft->massModel->centreOfGravity : BtkVec3d();
    moment = (position - centre).cross(force);
}
