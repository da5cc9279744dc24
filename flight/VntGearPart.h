// One wheel or skid: a force generator that finds how deep its contact point sinks into
// the terrain along the terrain normal and turns that into a spring-damper normal force,
// rolling, braking and side friction, an optional drive force for ground vehicles, and the
// wheel's animation values. It breaks when its filtered load exceeds its limit, and stays
// broken for the rest of the flight.
#pragma once

#include "base/VntLowPass.h"
#include "flight/VntForceGen.h"
#include "base/VntTerrainSurface.h"

#include <string>

class VntAircraftBase;
class VntAircraftState;

class VntGearPart : public VntForceGen
{
public:
    VntGearPart() { loadFilter.tau = 0.2; }

    // Stores the gear file's values; a wheel's contact point lies one radius below the axle.
    void setup(const std::string& partName, const BtkVec3d& axlePosition, double cComp, double cDamp,
               double maxComp, double rStatic, double rKinetic, double rBrake, bool isRetractable,
               bool isSteerable, bool isBraked, double steerAngleDeg, double wheelRadius, bool isDrivable);

    // Penetration (m) of the contact point along the terrain normal, at most maxCompression;
    // negative when clear of the ground.
    double calcCompression(const VntAircraftState& state, VntTerrainSurface& terrain);
    // Force and moment (about the centre of gravity) of a part in contact.
    void calcForce(double dt, VntAircraftBase* aircraft);

    // The friction force (N, against the motion when positive) of a contact that has moved
    // slip (m) and moves at speed (m/s), at most limit (N); slip follows the motion and stays
    // within what the limit can hold at the stiffness of normalForce.
    static double stickSlipForce(double& slip, double speed, double limit, double normalForce, double dt);
    void clearContact();

    double staticFriction = 0.0;  // side force coefficient
    double kineticFriction = 0.0; // rolling friction coefficient
    double brakeFriction = 0.0;   // coefficient added by the brake
    double springConstant = 0.0;  // N/m
    double damperConstant = 0.0;  // N s/m
    double compression = 0.0;         // m
    double previousCompression = 0.0; // m, one step earlier
    double olderCompression = 0.0;    // m, two steps earlier
    double maxCompression = 0.0;      // m
    double loadLimit = 0.0;           // N; 0 = unbreakable
    std::string name = "Gear Part";
    std::string gfxNode;              // model node hidden when the part breaks
    bool steerable = false;
    bool retractable = false;
    bool retracted = false;
    bool broken = false;
    bool critical = false;            // breaking it destroys the aircraft
    double steerAngle = 0.0;          // deg at full rudder
    bool braked = true;
    bool drivable = false;
    double radius = 0.0;              // m
    VntSurfaceQuery terrainQuery;     // the terrain point under the part
    VntLowPass loadFilter;            // lag of the force magnitude
    double compressionFraction = 0.0; // 0..1, shown by the model
    double wheelRotation = 0.0;       // revolutions, fractional
    double steerPosition = 0.0;       // 0..1
    // How far the contact has moved along and across the part since it last slid (m): static
    // friction holds it like a stiff spring up to its limit, so a part at rest stays there
    // against wind and slope instead of creeping at a speed the force sets.
    double rollingSlip = 0.0, sideSlip = 0.0;
};
