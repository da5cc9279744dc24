// The pilot of an unmanned powered aircraft: takes off from where it stands, flies the
// flight's task turn point by turn point at a cruise height above the terrain and a cruise
// speed, flies a lawn-mower pattern of scan lines where a turn point carries an area scan,
// and returns to land at its launch point along its launch heading. Its file is an
// autopilot file; the flight sets it up with initTask and the Space key starts it.
#pragma once

#include "aircraft/VntAutoPilot.h"

class VntTerrainSurface;

class VntUAVPilot : public VntAutoPilot
{
public:
    VntUAVPilot();
    ~VntUAVPilot() override;

    // The take-off, then a route of the aircraft's task with its scan lines; cruise speed in
    // km/h. Never fails.
    bool initTask(VntAircraft* aircraft, VntTerrainSurface* terrain, double cruiseAltitudeM, double cruiseSpeedKmh);
    void activate();
    void update(double dt, VntAircraft* aircraft, VntFlightContext* flight) override;

    static constexpr double reachDistance = 500.0; // m before a waypoint where it counts as reached

    bool active = false;
    bool landing = false;
    double launchHeading = 0.0;  // deg
    double launchLatitude = 0.0, launchLongitude = 0.0; // deg
    double cruiseAltitude = 2000.0; // m above the terrain
    double cruiseSpeed = 140.0;     // m/s

private:
    void addScan(const VntWaypoint& turnpoint, const class VntWaypointActionScanArea& scan);
    void flyRoute(VntAircraft& aircraft);
};
