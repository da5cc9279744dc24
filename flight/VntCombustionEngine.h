// A piston engine driving a blade-element propeller: fuel flow from throttle and mixture
// against the air the engine can breathe, turbo or supercharger boost, magnetos, starter,
// friction and brakes, and the shaft's inertia. It burns the mass model's fuel through a
// small line that keeps it running briefly after the tanks run dry. Its file:
//
//   power = 134226            # W at the rated speed
//   rpm = 2700                # rated speed
//   rpm_max = 2900            # speed limit of the shaft; no default
//   prop_diameter = 1.93      # m
//   prop_pitch = 87.3         # degrees; the radian value is the geometric pitch in m
//   prop_chord = 0.15         # m
//   prop_cd = 0.006
//   prop_blades = 2
//   inertia = 1.6             # kg m^2, engine and propeller
//   ref_area = 0.6            # m^2, drag of the installation with cd
//   cd = 0.25
//   position = [ 2.1 0 0.1 ] # m, body axes (x aft, z up after aero_coordinate_system)
#pragma once

#include "base/VntLowPass.h"
#include "flight/VntEngineModel.h"
#include "flight/VntPropeller.h"

#include <cstdint>

class BtkCfgFile;
class MD5;
class VntAircraftControls;

class VntCombustionEngine : public VntEngineModel
{
public:
    VntCombustionEngine();

    void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    bool initialize(const std::string& path, VntAircraftBase* aircraft) override;

    double refArea = 1.0;                      // m^2
    double cd = 0.5;
    double ratedPower = 175239.5;              // W (235 hp)
    double ratedSpeed = 282.7433388230814;     // rad/s at rated power (2700 rpm)
    double maxSpeed = 0.0;                     // rad/s, from rpm_max (required)
    double ratedFuelFlow = 0.0133532499;       // kg/s at rated power
    double fuelCoefficient = 7.14315341886359e-5; // kg/s per rad/s at full throttle and mixture
    double turbo = 1.0;                        // boost ratio of the turbo or supercharger
    bool supercharge = false;                  // the boost follows its target at once
    double boostTime = 2.0;                    // s; time constant boostTime / 2.3
    double boost = 1.0;                        // manifold boost factor
    double boostTarget = 1.0;
    double maxManifoldPressure = 1000000.0;    // Pa, shown only
    double displacement = 0.0;                 // m^3
    double compressionRatio = 8.0;
    bool hasTurbo = false, hasConstantSpeed = false, hasVariablePitch = false; // shown only
    double manifoldPressure = 0.0;             // Pa
    double torque = 0.0;                       // N m, net shaft torque of the last step
    double fuelFlow = 0.0;                     // kg/s
    double exhaustTemperature = 0.0;           // EGT
    double boostPressure = 0.0;                // Pa above ambient
    double oilTemperature = 20.0;
    double fuelLine = 0.0;                     // kg left in the line, at most 0.5
    double drag = 0.0;                         // N
    double thrust = 0.0;                       // N
    double propDiameter = 2.0;                 // m
    double discArea = M_PI;                    // m^2 for the slipstream
    double propPitch = 1.4835298641951802;     // geometric pitch (the file's 85 deg in rad)
    int32_t elementsPerBlade = 5;
    double propChord = 0.2;                    // m
    double propCd = 0.005;
    double gearRatio = 1.0;                    // engine speed / propeller speed
    double propTorque = 0.0;                   // N m of the last step
    VntLowPass torqueFilter;                   // 0.5 s
    VntLowPass oilFilter;                      // 600 s
    VntPropeller propeller;
    double inertia = 0.2;                      // kg m^2
    bool debug = false;
    bool running = false;
    int32_t propBlades = 2;

private:
    // One line of the file; false when the line is malformed.
    bool readLine(BtkCfgFile& file, char* line, MD5* digest, bool& haveMaxSpeed);
    void updateFuelLine(double dt, double tankFuelKg);
    void updateRunning(const VntAircraftControls& controls);
    void updateBoostAndManifold(const VntAircraftControls& controls, double ambientPressure);
    // Fuel (kg/s) the engine burns with the air of manifold density rhoManifold.
    double burnedFuel(const VntAircraftControls& controls, double rhoManifold) const;
    // Torque of combustion, starter, friction and brakes; may stop the shaft.
    void updateShaftTorque(const VntAircraftControls& controls);
    void updateTemperatures(double dt, double ambientTemperature, double rhoManifold);
    // Propeller load and the shaft's integration over the step.
    void turnShaft(double dt, const VntAircraftControls& controls, double rho);
};
