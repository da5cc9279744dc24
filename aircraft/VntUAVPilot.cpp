/*
 * Flies a task without a human pilot, from take-off to landing back at the launch point. initTask
 * builds the route from the task's turnpoints, expanding area scans into parallel legs; the
 * aircraft then stays braked until activate. update picks one phase per step (landing, take-off or
 * en route), lets it set targets and modes, and leaves the control itself to VntAutoPilot::update.
 * flyRoute drops waypoints as they are reached and switches to landing after the last one.
 */
#include "aircraft/VntUAVPilot.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypointAction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double radToDeg = 180.0 / M_PI;
constexpr double degToRad = M_PI / 180.0;
constexpr double flapRetractRate = 0.2; // lever per second en route

void setBrake(VntAircraft& aircraft, double value)
{
    if (aircraft.controls)
        aircraft.controls->setWheelbrakes(value); // ignored while coupled to the airbrakes
}

} // namespace

VntUAVPilot::VntUAVPilot() = default;
VntUAVPilot::~VntUAVPilot() = default;

void VntUAVPilot::addScan(const VntWaypoint& turnpoint, const VntWaypointActionScanArea& scan)
{
    addWaypoint(turnpoint.lat, turnpoint.lon, turnpoint.name, 0.0);
    logDebug() << "UAV: *** Area Scan: " << " width = " << scan.width << " length = " << scan.length
               << " lines = " << scan.lines << " direction = " << scan.direction;
    double lat = turnpoint.lat, lon = turnpoint.lon, direction = scan.direction;
    for (int i = 1; i <= scan.lines; ++i) {
        logDebug() << "UAV: *** adding leg number " << i;
        double endLat = 0.0, endLon = 0.0;
        // Legs run to and fro. With direction 0, length 1000 and width 200 the first ends 1000 m
        // north of the turnpoint; the second starts 200 m east of there and runs south. The
        // sideways step uses scan.direction, not the alternating direction, so the legs keep
        // advancing to the same side. The leg's end alone becomes a waypoint; its stored heading
        // guides the aircraft along the line.
        destinationPoint(lat, lon, direction, scan.length, endLat, endLon);
        VntWaypoint leg(endLat, endLon, "scan", 0.0);
        leg.heading = direction;
        leg.hasHeading = true;
        leg.altitude = scan.altitude;
        leg.hasAltitude = true;
        leg.speed = scan.speed;
        leg.hasSpeed = true;
        route.push_back(leg);
        destinationPoint(endLat, endLon, scan.direction + 90.0, scan.width, lat, lon);
        direction += 180.0;
        if (direction > 360.0)
            direction -= 360.0;
    }
}

bool VntUAVPilot::initTask(VntAircraft* aircraft, VntTerrainSurface* terrain, double cruiseAltitudeM,
                           double cruiseSpeedKmh)
{
    active = landing = false;
    groundHeadingSet = false;
    launchHeading = targetHeading = aircraft->heading * radToDeg;
    setupTakeoff(aircraft, terrain, launchHeading, 10000.0);
    launchLatitude = aircraft->latitude;
    launchLongitude = aircraft->longitude;
    addLaunchWaypoint(aircraft, 50.0, 19.44444, 0.8);
    logDebug() << "UAV: Init task";
    if (aircraft->task) {
        for (const VntTaskPoint& point : aircraft->task->points) {
            logDebug() << "UAV: New turnpoint:";
            for (const BtkRefPtr<VntWaypointAction>& action : point.actions) {
                logDebug() << "UAV: *** Turnpoint has actions:";
                // Other kinds of action add nothing to the route. A scan's turnpoint is entered
                // twice: addScan puts it before the legs, and the call after this loop puts it
                // behind them.
                if (const auto* scan = dynamic_cast<const VntWaypointActionScanArea*>(action.get()))
                    addScan(point, *scan);
            }
            addWaypoint(point.lat, point.lon, point.name, 0.0);
            logDebug() << "UAV: Added turnpoint" << point.name;
        }
    }
    cruiseAltitude = cruiseAltitudeM;
    cruiseSpeed = cruiseSpeedKmh / 3.6;
    return true;
}

void VntUAVPilot::activate()
{
    std::fputs("UAV Pilot activated\n", stderr);
    active = true;
}

void VntUAVPilot::flyRoute(VntAircraft& aircraft)
{
    // Modes and limits are set again in each en-route step, so they replace whatever the take-off
    // left behind.
    heightPitchController.outputMax = 10.0 * degToRad;
    heightPitchController.outputMin = -10.0 * degToRad;
    headingByRoll = trackHold = pitchHold = heightByPitch = airspeedByThrottle = rudderCoordination = rollHold = true;
    headingByAileron = speedByPitch = rollByAileronDirect = false;
    const VntWaypoint& first = route.front();
    // Until the waypoint is within reach, the course, altitude and speed set earlier stand.
    if (first.distanceFrom(aircraft.latitude, aircraft.longitude) >= reachDistance)
        return;
    char address[32];
    std::snprintf(address, sizeof address, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
    logInfo() << "UAV: Reached waypoint: " << first.name << ", remaining = " << route.size() << ", this = 0x"
              << address;
    // A copy, because first refers to the route element that the next call removes, and the
    // position is still needed for the leg's bearing.
    const VntWaypoint reached = first;
    removeFirstWaypoint();
    logDebug() << "Check 1";
    if (route.empty()) {
        landing = true;
        // The landing uses the launch position and heading that initTask saved; update enters its
        // landing branch from the next step on.
        setupLanding(launchLatitude, launchLongitude, launchHeading, 50.0, 500.0, 400.0, 1000.0);
        return;
    }
    const VntWaypoint& next = route.front();
    logDebug() << "Check 2";
    logDebug() << "ac: " << next.lat << ", " << next.lon << ", ac = " << aircraft.latitude << ", " << aircraft.longitude;
    double legCourse = 0.0, length = 0.0;
    greatCircleDistBearing(reached.lat * degToRad, reached.lon * degToRad, next.lat * degToRad, next.lon * degToRad,
                           legCourse, length);
    // Converts the returned angle to a compass bearing: 270 degrees becomes 90, and 0 becomes 0
    // rather than 360.
    const double bearing = std::fmod(360.0 - legCourse * radToDeg, 360.0);
    // The bearing runs from the reached waypoint to the next, not from the aircraft's position.
    // Scan legs bring their own heading, altitude and speed; other waypoints without them get the
    // cruise values.
    course = next.hasHeading ? next.heading : bearing;
    targetAltitude = next.hasAltitude ? next.altitude : cruiseAltitude;
    targetSpeed = next.hasSpeed ? next.speed : cruiseSpeed;
    logInfo() << "UAV: Next WP: " << next.name << " heading: " << bearing << " distance: " << length;
}

void VntUAVPilot::update(double dt, VntAircraft* aircraft, VntFlightContext* flight)
{
    if (dt < 1e-9 || !aircraft)
        return;
    if (!active) {
        setBrake(*aircraft, 1.0);
        return;
    }
    setBrake(*aircraft, 0.0);
    if (landing) {
        // landingStep returns true when the landing is finished; active then falls and the
        // following updates hold the brakes.
        active = !landingStep(dt, aircraft);
        VntAutoPilot::update(dt, aircraft, flight);
        return;
    }
    if (takeoffPhase) {
        takeoffPhase = !takeoffStep(dt, aircraft);
        VntAutoPilot::update(dt, aircraft, flight);
        // The cruise targets are set after the autopilot has run, so they take effect in the next
        // step, when flyRoute takes over.
        if (!takeoffPhase) {
            targetAltitude = cruiseAltitude;
            targetSpeed = cruiseSpeed;
        }
        return;
    }
    // From the lever the pilot last set, so that notched flaps step down too.
    if (aircraft->controls)
        setFlaps(std::max(lastFlaps - flapRetractRate * dt, 0.0), aircraft);
    if (!route.empty())
        flyRoute(*aircraft);
    VntAutoPilot::update(dt, aircraft, flight);
}
