// The whole airframe's aerodynamic force and moment from a handful of stability
// derivatives: the simple alternative to the panel model. The lift slope and the induced
// drag always follow from the wing's aspect ratio; control derivatives are given per
// radian of surface deflection and turned into derivatives per unit of control input. Its
// file (every key optional; degrees for the limits):
//
//   wing_span = 12            # m
//   wing_area = 17            # m^2
//   mean_chord = 1.4167       # m, scales pitch_damping
//   c_lift_0 = 0.41
//   c_lift_elev = 0.34        # per rad
//   c_drag_0 = 0.08
//   k_factor = 1.3
//   c_pitch_0 = 0.02
//   c_pitch_a = -0.8          # per rad
//   c_pitch_elev = -0.7       # per rad
//   pitch_damping = -12.4
//   c_side_beta = -0.31
//   c_side_rudder = 0.187
//   c_yaw_beta = 0.165
//   c_yaw_rudder = -0.1657
//   yaw_damping = -0.099
//   c_roll = 0.178
//   roll_damping = -0.47
//   aileron_limits = [ -23 20 ]
//   elevator_limits = [ -23 28 ]
//   rudder_limits = [ -16 16 ]
#pragma once

#include "flight/VntAeroModel.h"

class BtkCfgFile;

class VntLinearAeroModel : public VntAeroModel
{
public:
    VntLinearAeroModel() = default;

    void compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere) override;
    bool initialize(const std::string& path, VntAircraftBase* aircraft) override;

    double aspectRatio = 8.470588235294118; // span^2 / area
    double meanChord = 1.4166666666666667;  // m
    double kFactor = 1.3;                   // induced-drag factor
    double cLift0 = 0.41;
    double cLiftAlpha = 5.083026315920564;  // per rad
    double cLiftElevator = 0.34;            // per unit elevator after processing
    double cDrag0 = 0.08;
    double cDragInduced = 0.04885172558792899; // per CL^2
    double cPitch0 = 0.02;
    double cPitchAlpha = -0.8;              // per rad
    double cPitchElevator = -0.7;           // per unit elevator after processing
    double pitchDamping = -12.4;
    double cSideBeta = -0.31;               // per rad
    double cSideRudder = 0.187;             // per unit rudder after processing
    double cYawBeta = 0.165;                // per rad
    double cYawRudder = -0.1657;            // per unit rudder after processing
    double yawDamping = -0.099;
    double cRoll = 0.178;                   // per unit aileron after processing
    double rollDamping = -0.47;
    double wingArea = 17.0;                 // m^2
    double span = 12.0;                     // m
    double aileronMax = 20.0 * M_PI / 180.0, aileronMin = -23.0 * M_PI / 180.0;   // rad
    double elevatorMax = 28.0 * M_PI / 180.0, elevatorMin = -23.0 * M_PI / 180.0; // rad
    double rudderMax = 16.0 * M_PI / 180.0, rudderMin = -16.0 * M_PI / 180.0;     // rad
    double flapMin = 0.0, flapMax = 0.0;    // as read; no effect

private:
    // A limit pair in degrees; false when the line does not hold two numbers.
    static bool readLimits(BtkCfgFile& file, char* line, const char* key, const char* what, double& min,
                           double& max, bool& matched);
    static void readPositive(const char* line, const char* key, const char* what, double& value, bool& matched);
    // Per-radian derivatives to per-unit-input ones and the aspect-ratio values.
    void process();
};
