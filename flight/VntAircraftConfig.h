// The aircraft's general data that is neither aerodynamics, engine, mass nor gear: the
// cockpit eye point and camera ranges, the hook positions, the winch cable speed, the
// structural limits, the wing-flex constants, and a three-point speed polar fitted to the
// parabola w = a v^2 + b v + c (v km/h, w m/s) behind the speed-to-fly advice. The polar
// is rescaled for the current mass each physics sub-step and refitted for the wind along a
// navigation course.
//
//   eye_pos = [ 1.2 0 -0.6 ]
//   tow_hook_pos = [ 2.4 0 0.3 ]
//   winch_hook_pos = [ 0.2 0 0.45 ]
//   winch_speed = 110            # km/h
//   v1 = 85                      # polar points: km/h and m/s (sink negative)
//   w1 = -0.5
//   v2 = 170
//   w2 = -2.5
//   v3 = 230
//   w3 = -7
//   wingloading = 35             # kg/m^2 at the reference mass
//   wingarea = 11                # m^2
//   gmax = 5.3
//   gmin = -2.65
//   vflutter = 250               # km/h
#pragma once

#include "base/BtkVec3d.h"

#include <string>

class BtkCfgFile;
class VntAircraftBase;

class VntAircraftConfig
{
public:
    VntAircraftConfig() = default;

    bool open(const std::string& path, VntAircraftBase* aircraft);
    bool readConfig(BtkCfgFile& file, VntAircraftBase* aircraft);
    // Fits polarA..C through the three points corrected for windSpeed and windAngle. False,
    // keeping the previous coefficients, when the corrected points admit no sink parabola.
    bool fitSpeedPolar();
    // Per physics sub-step, after the mass model's update: the polar for the current mass.
    void update(VntAircraftBase* aircraft);
    // Horizontal wind speed (m/s) and the angle (rad) between the air's velocity and the
    // reverse course (0 = headwind): refits and rescales.
    void setWind(double windSpeedMs, double angle, VntAircraftBase* aircraft);
    // Sink (m/s) of the scaled polar at the speed to fly for the controls' MacCready.
    double getSinkAtSpeedToFly(VntAircraftBase* aircraft) const;

    bool aeroCoordinateSystem = false;
    double gMax = 10.0;
    double gMin = -6.0;
    double flutterSpeed = 300.0 * 0.2777778; // m/s
    double referenceWingLoading = 35.0;      // kg/m^2
    double wingLoading = 35.0;               // kg/m^2
    double wingArea = 11.0;                  // m^2
    double polarA = 0.0, polarB = 0.0, polarC = 0.0; // reference mass: w = a v^2 + b v + c
    double scaledA = 1.0, scaledB = 1.0, scaledC = 1.0; // for the current mass
    double w1 = -0.5, v1 = 85.0, w2 = -2.5, v2 = 170.0, w3 = -7.0, v3 = 230.0; // m/s, km/h
    double windSpeed = 0.0; // km/h, of the last fit
    double windAngle = 0.0; // rad, of the last fit
    double polarScale = 1.0; // sqrt(total mass / reference mass) of the last update
    double minSink = -0.5;   // m/s, vertex of the scaled parabola
    bool hasTowHook = false, hasWinchHook = false;
    BtkVec3d eyePosition;       // m, body axes
    BtkVec3d towHookPosition;   // m, body axes
    BtkVec3d winchHookPosition; // m, body axes
    double winchSpeed = 110.0 * 0.2777778; // m/s
    double wingFlexDamping = 300.0;
    double wingFlexStiffness = 8000.0;
    double wingFlexMass = 50.0; // kg
    double trackRibbonOffset = 0.0;
    double towWeakLink = 0.0; // N, break load of the tow hook's weak link; 0 without one
    bool groundVehicle = false;
    // How far (m) the cockpit camera may move from eyePosition in each direction.
    double cameraLeft = 0.1, cameraRight = 0.1, cameraTop = 0.05, cameraBottom = 0.1;
    double cameraFront = 0.4, cameraRear = 0.05;

private:
    bool readPosition(BtkCfgFile& file, char* line, const char* key, BtkVec3d& value, bool flip,
                      const char* errorText, bool& matched);
};
