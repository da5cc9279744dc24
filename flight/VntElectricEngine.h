// The self-launching electric engine on a retractable mast: a battery-fed motor with a
// torque ramp and a speed limit driving a blade-element propeller directly, worked by the
// throttle alone (mast out above pot_extend, torque above pot_idle, park and retract
// below pot_extend). Its file:
//
//   power = 42000             # W, rated electric power
//   torque = 220              # N m, maximum motor torque
//   capacity = 12000          # Wh
//   engine_friction = 0.01    # N m per rad/s
//   engine_inertia = 0.7      # kg m^2
//   engine_efficiency = 0.89
//   engine_rpm_max = 1700
//   num_blades = 2
//   prop_diameter = 2.0       # m
//   prop_pitch = 85           # degrees; the radian value is the geometric pitch in m
//   prop_chord = 0.2          # m
//   prop_cd = 0.005
//   ref_area = 1              # m^2, drag of the extended mast with cd
//   cd = 0.5
//   pot_extend = 0.1
//   pot_idle = 0.3
//   position = [ 0.5 0 -0.9 ]
#pragma once

#include "base/VntLowPass.h"
#include "flight/VntElectricEngineMast.h"
#include "flight/VntEngineModel.h"
#include "flight/VntPropeller.h"

#include <cstdint>

class BtkCfgFile;
class MD5;

class VntElectricEngine : public VntEngineModel
{
public:
    VntElectricEngine();

    void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    bool initialize(const std::string& path, VntAircraftBase* aircraft) override;

    double refArea = 1.0;          // m^2
    double cd = 0.5;               // of the extended installation
    double motorTorque = 0.0;      // N m after ramp, limit and filter
    double maxTorque = 220.0;      // N m
    double torqueRamp = 0.0;       // N m, the ramp's last value
    double capacity = 12000.0;     // Wh
    double energy = 12000.0;       // Wh left
    double current = 0.0;          // A
    double voltage = 0.0;          // V
    double fullVoltage = 288.0;    // V at full charge
    double emptyVoltage = 230.0;   // V at zero charge
    int32_t cellCount = 72;
    double cellVoltage = 0.0;      // V
    double friction = 0.0;         // N m per rad/s
    double efficiency = 0.89;      // motor
    double inertia = 0.7;          // kg m^2
    double maxSpeed = 178.0235837034216; // rad/s (1700 rpm)
    double drag = 0.0;             // N
    double thrust = 0.0;           // N
    double propDiameter = 2.0;     // m
    double discArea = M_PI;        // m^2 for the slipstream
    double propPitch = 1.4835298641951802; // geometric pitch (the file's 85 deg in rad)
    int32_t elementsPerBlade = 5;
    double propChord = 0.2;        // m
    double propCd = 0.005;
    VntElectricEngineMast mast;    // extension and the two door timers
    double potExtend = 0.1;        // throttle threshold of the mast
    double potIdle = 0.3;          // throttle of zero motor torque
    VntLowPass torqueFilter;       // 1 s
    VntPropeller propeller;
    int32_t propBlades = 2;

private:
    bool readLine(BtkCfgFile& file, char* line, MD5* digest);
    // The propeller slows under the parking brake, turns back and stops at angle 0.
    void park(double dt, double rho);
    void run(double dt, double throttle, double rho);
    void updateBattery(double dt);
};
