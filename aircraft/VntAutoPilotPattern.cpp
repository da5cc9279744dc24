// The autopilot's take-off roll and landing pattern: they only switch modes, set targets
// and edit the route; the holds of the autopilot do the flying.
#include "aircraft/VntAutoPilot.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkGeodesy.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntTowHook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Speeds in these constants and in the steps below are in m/s, though the landing thresholds are
// written as km/h divided by 3.6.
constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 180.0 / M_PI;
constexpr double creepSpeed = 0.5555556;    // m/s (2 km/h) while the rope tightens
constexpr double tautRopeForce = 150.0;     // N
constexpr double liftOffHeight = 3.0;       // m
constexpr double downwindSpeed = 36.11111;  // m/s (130 km/h)
constexpr double parabolaLength = 300.0;    // m of the glide path's last part

// Only the piston engine has a start sequence; the others run whenever they are switched on.
bool engineRunning(const VntEngineModel* engine)
{
    const auto* piston = dynamic_cast<const VntCombustionEngine*>(engine);
    return !piston || piston->running;
}

void setGear(VntAircraft& aircraft, bool down)
{
    // toggleGear only flips the state, so the comparison keeps a repeated call from undoing the
    // first.
    if (aircraft.controls->gearDown != down)
        aircraft.toggleGear();
}

double heightAboveTerrain(const VntAircraft& aircraft) { return aircraft.altitude - aircraft.terrainQuery.elevation; }

} // namespace

// The heading and climb height given here reach only the messages; takeoffStep works from the
// values that addLaunchWaypoint stores.
void VntAutoPilot::setupTakeoff(VntAircraft* aircraft, VntTerrainSurface* terrain, double heading,
                                double climbHeight)
{
    headingByAileron = groundHeadingSet = rudderCoordination = false;
    VntSurfaceQuery query;
    if (terrain)
        terrain->querySurface(aircraft->latitude, aircraft->longitude, query);
    std::fprintf(stderr, "takeoff alt     = %g\n", query.elevation + climbHeight);
    std::fprintf(stderr, "takeoff heading = %g\n", heading);
    std::fprintf(stderr, "takeoff climb   = %g\n", idealClimbRate);
    takeoffPhase = true;
}

// Re-arms takeoffStep and takes the launch direction from the aircraft, whose heading is in
// radians. The waypoint matters too: takeoffStep reports an empty route as a finished take-off.
bool VntAutoPilot::addLaunchWaypoint(VntAircraft* aircraft, double climbOut, double speed, double flaps)
{
    rolling = takeoffDone = false;
    takeoffHeading = aircraft->heading * radToDeg;
    climbOutHeight = climbOut;
    takeoffSpeed = speed;
    takeoffFlaps = flaps;
    addWaypoint(aircraft->latitude, aircraft->longitude, "Launch position", 0.0);
    return true;
}

// The speed controller's output is a pitch, limited here to 0 to 20 degrees so that low speed
// cannot command a nose-down attitude. Steering is by rudder along a track on the take-off
// heading.
void VntAutoPilot::holdTakeoffModes()
{
    speedPitchController.outputMin = 0.0;
    speedPitchController.outputMax = 20.0 * degToRad;
    pitchHold = speedByPitch = trackHold = headingByRudder = rollHold = true;
    airspeedByThrottle = groundSpeedByThrottle = headingByAileron = headingByRoll = rudderCoordination = false;
    course = takeoffHeading;
}

// Works in stages over several steps: the starter stays on until the engine runs, then an engaged
// tow rope is tightened at creep speed against light brakes until its force reaches 150 N. Without
// an engine or rope that stage is skipped.
bool VntAutoPilot::readyToRoll(VntAircraft& a)
{
    VntAircraftControls& c = *a.controls;
    if (a.engine && !engineRunning(a.engine)) {
        c.mainSwitch = c.ignition = c.fuelPump = true;
        c.fuelValve = std::min(c.fuelValveMax + 1, 10);
        c.engineStart = true;
        return false;
    }
    if (a.engine)
        c.engineStart = false;
    if (a.towHook && a.towHook->engaged) {
        c.wheelbrakes = 0.3;
        groundSpeedByThrottle = true;
        targetSpeed = creepSpeed;
        if (a.towHook->force.length() < tautRopeForce)
            return false;
    }
    rolling = true;
    groundSpeedByThrottle = false;
    // Measured while the aircraft is still on its wheels; glidePathHeight and the flare aim 2 m
    // above this value.
    touchdownHeight = heightAboveTerrain(a);
    c.wheelbrakes = 0.0;
    return true;
}

bool VntAutoPilot::takeoffStep(double dt, VntAircraft* aircraft)
{
    if (takeoffDone || route.empty())
        return true;
    VntAircraft& a = *aircraft;
    // Set before readyToRoll, which replaces it with the creep speed while a rope tightens. For
    // the same reason holdTakeoffModes runs first: it clears groundSpeedByThrottle, which
    // readyToRoll may set again.
    targetSpeed = takeoffSpeed;
    setFlaps(takeoffFlaps, &a);
    if (!rolling) {
        holdTakeoffModes();
        if (!readyToRoll(a))
            return false;
    }
    if (a.controls->throttle < 1.0)
        setThrottle(std::clamp(a.controls->throttle + 0.3 * dt, 0.0, 1.0), &a);
    const double height = heightAboveTerrain(a);
    // Testing headingByRudder makes this hand-over from ground steering to aileron steering happen
    // once, since the branch clears it.
    if (height > liftOffHeight && headingByRudder) {
        headingByRudder = rollHold = false;
        rudderCoordination = headingByAileron = true;
    }
    if (height <= climbOutHeight)
        return false;
    setGear(a, false);
    removeFirstWaypoint();
    if (!route.empty()) {
        double courseRad = 0.0, distance = 0.0;
        const VntWaypoint& next = route.front();
        greatCircleDistBearing(a.latitude * degToRad, a.longitude * degToRad, next.lat * degToRad,
                               next.lon * degToRad, courseRad, distance);
        course = 360.0 - courseRad * radToDeg; // the geodesy gives 2 pi minus the true course
        std::fprintf(stderr, "UAV: Next WP: %s heading: %g distance: %g\n", next.name.c_str(), course, distance);
    }
    takeoffDone = true;
    return true;
}

// The downwind leg lies left of the runway. For a heading of 90 degrees, entry distance 1000 m,
// side offset 800 m and final 2000 m, Autoland is 1000 m east and 800 m north of the touchdown
// point, Downwind 2000 m west and 800 m north. landingStep relies on this order of waypoints.
bool VntAutoPilot::setupLanding(double latitude, double longitude, double heading, double height,
                                double entryDistance, double sideOffset, double finalDistance)
{
    patternHeight = height;
    runwayHeading = heading;
    finalLength = finalDistance;
    downwindReached = finalReached = flareStarted = stopped = false;
    double lat = 0.0, lon = 0.0, autolandLat = 0.0, autolandLon = 0.0, downwindLat = 0.0, downwindLon = 0.0;
    destinationPoint(latitude, longitude, heading, entryDistance, lat, lon);
    destinationPoint(lat, lon, heading - 90.0, sideOffset, autolandLat, autolandLon);
    destinationPoint(latitude, longitude, heading - 90.0, sideOffset, lat, lon);
    destinationPoint(lat, lon, heading - 180.0, finalDistance, downwindLat, downwindLon);
    addWaypoint(autolandLat, autolandLon, "Autoland", 0.0);
    addWaypoint(downwindLat, downwindLon, "Downwind", 0.0);
    addWaypoint(latitude, longitude, "Touchdown", 0.0);
    pitchHold = rollHold = rudderCoordination = heightByPitch = airspeedByThrottle = true;
    rollByAileronDirect = circling = speedByPitch = groundSpeedByThrottle = false;
    headingByAileron = headingByRoll = headingByRudder = trackHold = false;
    return true;
}

// The factor k makes line and parabola meet at 300 m with equal height and slope, which needs a
// finalLength above 300. With a pattern height of 200, a final of 2000 and a touchdownHeight of
// 4.5, h0 is 6.5, k = 193.5 / 1110000 = 0.000174, the line falls about 10.5 m per 100 m and both
// parts give about 22.2 m at d = 300.
double VntAutoPilot::glidePathHeight(double d) const
{
    const double h0 = touchdownHeight + 2.0;
    const double k = (patternHeight - h0) / (2.0 * parabolaLength * finalLength - parabolaLength * parabolaLength);
    if (d >= finalLength)
        return patternHeight;
    if (d > parabolaLength)
        return patternHeight - 2.0 * parabolaLength * k * (finalLength - d);
    return k * d * d + h0;
}

void VntAutoPilot::reachWaypoint(double distance, double bearing, const char* phase, bool remove)
{
    std::fprintf(stderr, "reached waypt %s, target dist %g target heading %g%s", route.front().name.c_str(), distance,
                 bearing, phase);
    if (remove)
        removeFirstWaypoint();
}

// Steers straight for Autoland, then along the downwind track to Downwind. Entry has a height
// limit as well: with a pattern height of 200 m, an aircraft arriving at 350 m keeps steering for
// the point until it is near it and below 300 m.
void VntAutoPilot::joinPattern(double distance, double bearing, VntAircraft& a)
{
    if (!downwindReached) {
        targetHeading = bearing;
        headingByRoll = true;
        targetAltitude = patternHeight;
        if (distance < 150.0 && heightAboveTerrain(a) < patternHeight + 100.0) {
            downwindReached = trackHold = true;
            targetSpeed = downwindSpeed;
            course = runwayHeading + 180.0;
            reachWaypoint(distance, bearing, ", entering downwind leg \n", true);
        }
        return;
    }
    if (distance < 100.0) {
        course = runwayHeading;
        finalReached = true;
        setGear(a, true);
        reachWaypoint(distance, bearing, ", entering final leg \n", true);
    }
}

// Chooses between two lateral laws with a gap between their limits: the final track controller
// takes over within 2 m and 7 degrees, and the track hold returns beyond 15 m. At 8 m neither
// branch applies and the current law stays, which avoids rapid switching.
void VntAutoPilot::flyFinal(double dt, VntAircraft& a)
{
    if (a.controls->flaps < 1.0)
        setFlaps(a.controls->flaps + 0.5 * dt, &a);
    if (std::fabs(crossTrack) < 2.0 && std::fabs(wrap180(runwayHeading - a.heading * radToDeg)) < 7.0) {
        finalApproachTrack = true;
        rudderCoordination = headingByAileron = headingByRoll = trackHold = headingByRudder = false;
    } else if (std::fabs(crossTrack) > 15.0) {
        rudderCoordination = headingByRoll = trackHold = true;
        finalApproachTrack = headingByAileron = headingByRudder = false;
    }
}

// The pitch hold is switched off before the elevator is set directly, because the hold would write
// the same control. Removing the waypoint at the end lets an empty route report completion on
// later steps.
bool VntAutoPilot::rollOut(VntAircraft& a)
{
    if (a.speed < 5.0 / 3.6) {
        removeFirstWaypoint();
        stopped = true;
        return true;
    }
    if (a.trueAirspeed < 30.0 / 3.6) {
        pitchHold = false;
        a.controls->elevator = 1.0;
        a.controls->setWheelbrakes(0.5);
        a.controls->ignition = a.controls->mainSwitch = false;
    }
    return false;
}

// Distance and bearing refer to the route's first waypoint, so each stage relies on the one before
// having dropped its own.
bool VntAutoPilot::landingStep(double dt, VntAircraft* aircraft)
{
    if (route.empty())
        return true;
    VntAircraft& a = *aircraft;
    heightPitchController.outputMin = -10.0 * degToRad;
    heightPitchController.outputMax = 10.0 * degToRad;
    headingBank = 30.0;
    double distance = 0.0, bearing = 0.0;
    route.front().bearingFrom(a.latitude, a.longitude, distance, bearing);
    if (!finalReached) {
        joinPattern(distance, bearing, a);
        return false;
    }
    if (!flareStarted) {
        flyFinal(dt, a);
        targetAltitude = glidePathHeight(distance);
        if (trackDirection == -1) {
            flareStarted = true;
            targetAltitude = touchdownHeight + 2.0;
            targetSpeed = 0.0;
            heightPitchController.outputMax = 30.0 * degToRad;
            // Touchdown stays in the route, because an empty route would make the next step report
            // the landing complete before the roll-out.
            reachWaypoint(distance, bearing, ", flare \n", false);
        }
        return false;
    }
    if (!stopped)
        return rollOut(a);
    return false;
}
