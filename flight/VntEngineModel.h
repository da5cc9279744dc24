// The power plant with its propeller: a force generator with the engine's outputs, which
// the visual, instruments, HUD and sound read. compute() sets force and moment (body axes,
// moment about the centre of gravity) and the outputs; initialize() reads the engine file.
#pragma once

#include "base/VntLowPass.h"
#include "flight/VntForceGen.h"

#include <string>

class VntAircraftBase;
class VntAtmosphere;

class VntEngineModel : public VntForceGen
{
public:
    VntEngineModel() { slipstreamFilter.tau = 1.0; }

    virtual void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) = 0;
    virtual bool initialize(const std::string& path, VntAircraftBase* aircraft) = 0;

    // localVelocity := the point's velocity relative to the air, with the wind taken at the
    // engine's own position; copies the state's body rates.
    void calcAirflowWithWind(const VntAircraftState& state, VntAtmosphere* atmosphere);

    double propSpeed = 0.0;      // rad/s
    double propAngle = 0.0;      // rad, for the visual
    double propEfficiency = 0.0; // of the last step
    double engineSpeed = 0.0;    // rad/s, shaft
    double charge = 1.0;         // remaining battery fraction 0..1
    double power = 0.0;          // W, shaft power or electric power drawn
    double nominalPower = 0.0;   // W, rated power of the engine file, which the HUD and sound scale by
    BtkVec3d slipstream;         // m/s, body axes, added to the panels behind the propeller
    VntLowPass slipstreamFilter; // lag of the slipstream speed
    double mastExtension = 0.0;  // 0 retracted .. 1 extended
    double doorTimer = 0.0;
    double doorTimer2 = 0.0;
    bool mastExtending = false, mastExtended = false, mastRetracting = false, mastRetracted = true;
    bool propParking = false;
    bool aeroCoordinateSystem = false;
};
