// The towplane's pilot: from its set-up behind the glider it waits braked, and once
// activated takes off along the glider's heading, tows in a climb that flies to thermals
// (or climbs a square pattern, one right turn per 100 m, until it finds one) and turns
// away from rising terrain, gives the glider up when the tow goes wrong, turns away after
// the release, flies a left-hand pattern back to the launch point, lands and stops. Keys
// change its heading and its towing speed. The aircraft creates it for the definition key
// "tow_pilot_file"; the file is the autopilot's.
#pragma once

#include "aircraft/VntAutoPilot.h"
#include "base/BtkRefPtr.h"
#include "base/VntLowPass.h"

class VntThermal;

class VntTowPilot : public VntAutoPilot
{
public:
    VntTowPilot();
    ~VntTowPilot() override;

    // Behind the glider (standing on the terrain), braked until activate.
    bool initAerotow(VntAircraft* glider, VntTerrainSurface* terrain, bool releaseLeft = false);
    void activate();
    // Degrees; the keys pass -10 and +10. The first press takes over the present heading.
    void turnLeft(double delta);
    void turnRight(double delta);
    // m/s; the keys pass -5 and +5 km/h.
    void decreaseSpeed(double delta);
    void increaseSpeed(double delta);
    void update(double dt, VntAircraft* towplane, VntFlightContext* flight) override;

    static constexpr double altitudeStep = 100.0; // m of climb between search turns

    bool active = false;
    bool done = false;
    bool turnAwayDone = false;
    bool landingSet = false;
    bool autoHeading = true;
    int releaseTurnDirection = 1; // +1 right, -1 left
    double nextTurnAltitude = 0.0; // m
    double launchHeading = 0.0;    // deg
    double coreDistance = 0.0;     // m to the core of thermal
    double launchLatitude = 0.0, launchLongitude = 0.0; // deg
    double launchAltitude = 0.0;   // m
    double releaseTime = 0.0;      // s since the glider came off
    double commandedHeading = 0.0; // deg
    double currentHeading = 0.0;   // deg
    BtkRefPtr<VntThermal> thermal;
    VntLowPass groundSpeedFilter; // km/h

private:
    void brake(VntAircraft& towplane, double value);
    void emergencyRelease(VntAircraft& towplane);
    void tow(double dt, VntAircraft& towplane, VntFlightContext* flight);
    void checkTerrain(double dt, VntAircraft& towplane, VntFlightContext* flight);
    // The signed turn (deg) of the terrain avoidance: the smaller clear angle.
    double turnAwayAngle(VntAircraft& towplane, VntTerrainSurface* terrain);
    void steerForThermals(VntAircraft& towplane, VntFlightContext* flight);
    void flyHome(double dt, VntAircraft& towplane);
    void stop(VntAircraft& towplane);
};
