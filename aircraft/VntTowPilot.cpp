/*
 * Flies a towplane from the launch until it stands again after landing. initAerotow prepares the
 * take-off and remembers the launch place and heading, and update merely holds the wheel brakes
 * until activate is called. From then on a step runs one phase: the take-off, the tow while the
 * hook is engaged, or the flight home once it is not. The phases set targets and modes, which the
 * autopilot's own update then flies. During the tow the heading comes from thermals and climb
 * steps while autoHeading is set; turnLeft and turnRight clear it and steer by commandedHeading
 * instead.
 */
#include "aircraft/VntTowPilot.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkGeodesy.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntTowHook.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntThermal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 180.0 / M_PI;
constexpr double takeoffClimbHeight = 10000.0; // m: the take-off ends at the climb-out height
constexpr double launchClimbOut = 50.0;        // m above the terrain
constexpr double launchSpeed = 30.55556;       // m/s (110 km/h)
constexpr double stopSpeed = 3.0;              // km/h, filtered
constexpr double badPitch = 30.0, badRoll = 60.0; // deg
constexpr double lowHeight = 20.0;             // m above the terrain
constexpr double towThrottle = 0.9;
constexpr double lookAhead = 500.0;            // m
// The shorter period applies below closeClearance and the longer above farClearance; in between
// the last one stays, so the period doesn't flicker around a single limit.
constexpr double closePeriod = 5.1, farPeriod = 15.2; // s between looks ahead
constexpr double closeClearance = 400.0, farClearance = 600.0; // m
constexpr double minimumClearance = 30.0;      // m
constexpr double probeStep = 29.0, lastProbe = 173.0; // deg
constexpr double coreReached = 50.0;           // m
constexpr double anyBearing = 9999.0;
constexpr double turnAwayLowHeight = 250.0;    // m
constexpr double shortTurnAway = 2.0, longTurnAway = 5.0; // s
constexpr double turnAwayRollRate = 60.0;      // deg/s
// At 60 deg/s the full bank is reached after 1.83 s, just within the shorter turn away.
constexpr double turnAwayBank = 110.0;         // deg
constexpr double minTowSpeed = 10.0, maxTowSpeed = 250.0; // m/s

// Adds or takes one full turn at most, which is enough for a heading within 0 to 360 changed by up
// to 174 degrees. Exactly 360 stays 360.
double wrap360(double heading)
{
    if (heading > 360.0)
        return heading - 360.0;
    if (heading < 0.0)
        return heading + 360.0;
    return heading;
}

double heightAboveTerrain(const VntAircraft& a) { return a.altitude - a.terrainQuery.elevation; }

} // namespace

VntTowPilot::VntTowPilot()
{
    pitchController.derivativeFilter.tau = 0.0025;
    groundSpeedFilter.value = 100.0;
    groundSpeedFilter.tau = 2.0;
}

VntTowPilot::~VntTowPilot() = default;

// Call before activate: it clears active, so the towplane waits on its brakes. The position and
// heading stored here are also where flyHome lands, and releaseLeft picks the side of the turn
// after release.
bool VntTowPilot::initAerotow(VntAircraft* glider, VntTerrainSurface* terrain, bool releaseLeft)
{
    releaseTurnDirection = releaseLeft ? -1 : 1;
    active = landingSet = false;
    releaseTime = 0.0;
    launchHeading = targetHeading = commandedHeading = glider->heading * radToDeg;
    setupTakeoff(glider, terrain, launchHeading, takeoffClimbHeight);
    nextTurnAltitude = glider->altitude + altitudeStep;
    launchAltitude = glider->altitude;
    launchLatitude = glider->latitude;
    launchLongitude = glider->longitude;
    std::fprintf(stderr, "** INIT AEROTOW ** \n");
    addLaunchWaypoint(glider, launchClimbOut, launchSpeed, 0.0);
    return true;
}

void VntTowPilot::activate()
{
    std::fprintf(stderr, "Tow activated\n");
    active = true;
}

// The first manual turn starts from the heading flown and ends automatic steering; later ones add
// to the commanded heading, even if the aircraft hasn't reached it yet. From 10, a delta of 30
// gives -20 and so 340. One wrap is made, so delta should stay below a full turn.
void VntTowPilot::turnLeft(double delta)
{
    if (autoHeading) {
        commandedHeading = currentHeading;
        autoHeading = false;
    }
    std::fprintf(stderr, "Towplane: heading %g changing to %g", commandedHeading, commandedHeading + delta);
    commandedHeading += delta;
    if (commandedHeading < 0.0)
        commandedHeading += 360.0;
    std::fprintf(stderr, " resulting in %g\n", commandedHeading);
}

// Mirrors turnLeft: from 350, a delta of 30 gives 380 and so 20.
void VntTowPilot::turnRight(double delta)
{
    if (autoHeading) {
        commandedHeading = currentHeading;
        autoHeading = false;
    }
    std::fprintf(stderr, "Towplane: heading %g changing to %g", commandedHeading, commandedHeading + delta);
    commandedHeading += delta;
    if (commandedHeading > 360.0)
        commandedHeading -= 360.0;
    std::fprintf(stderr, " resulting in %g\n", commandedHeading);
}

// The delta is added as it comes, so a negative one lowers the speed. tow passes the result on as
// the target at its next step.
void VntTowPilot::decreaseSpeed(double delta)
{
    climbSpeed = std::max(climbSpeed + delta, minTowSpeed);
    std::fprintf(stderr, "Towplane: Decreasing speed to %g\n", climbSpeed * 3.6);
}

void VntTowPilot::increaseSpeed(double delta)
{
    climbSpeed = std::min(climbSpeed + delta, maxTowSpeed);
    std::fprintf(stderr, "Towplane: Increasing speed to %g\n", climbSpeed * 3.6);
}

void VntTowPilot::brake(VntAircraft& towplane, double value)
{
    // setWheelbrakes leaves brakes coupled to the airbrakes alone.
    towplane.controls->setWheelbrakes(value);
}

void VntTowPilot::stop(VntAircraft& towplane)
{
    active = false;
    towplane.setActive(false);
    done = true;
}

// The order matters: brakes, the stop check, the emergency release, then the phase. While inactive
// it returns before the autopilot's update, so no hold runs on the ground.
void VntTowPilot::update(double dt, VntAircraft* towplane, VntFlightContext* flight)
{
    VntAircraft& a = *towplane;
    currentHeading = a.heading * radToDeg;
    if (!active) {
        brake(a, 1.0);
        return;
    }
    brake(a, 0.0);
    const double groundSpeed = groundSpeedFilter.step(a.bodyVelocity.length() * 3.6, dt);
    // A standstill during the take-off is the normal start of the roll; after it, it means the
    // flight is over.
    if (groundSpeed < stopSpeed && !takeoffPhase) {
        airspeedByThrottle = false;
        setThrottle(0.0, &a);
        stop(a);
        return;
    }
    const bool attached = a.towHook && a.towHook->engaged;
    if (attached && !takeoffPhase)
        emergencyRelease(a);
    if (takeoffPhase) {
        takeoffPhase = !takeoffStep(dt, &a);
        VntAutoPilot::update(dt, &a, flight);
        // On the step that ends the take-off, an unreachable altitude becomes the target, so that
        // the climb under tow isn't levelled off.
        if (!takeoffPhase) {
            targetAltitude = 9999999.9;
            targetSpeed = climbSpeed;
        }
        return;
    }
    // The hook is read again because emergencyRelease may have opened it just now; the flight home
    // then starts in this same step.
    if (a.towHook && a.towHook->engaged)
        tow(dt, a, flight);
    else
        flyHome(dt, a);
    VntAutoPilot::update(dt, &a, flight);
}

// Called with the hook engaged and the take-off over. Clearing engaged is the whole release; the
// caller sees it and changes phase.
void VntTowPilot::emergencyRelease(VntAircraft& a)
{
    const char* reason = nullptr;
    if (std::fabs(a.pitch) > badPitch * degToRad || std::fabs(a.roll) > badRoll * degToRad)
        reason = "Towplane emergency release (bad attitude) \n";
    else if (a.vario < 0.0 && heightAboveTerrain(a) < lowHeight)
        reason = "Towplane emergency release (low and falling) \n";
    if (!reason)
        return;
    std::fputs(reason, stderr);
    a.towHook->engaged = false;
}

void VntTowPilot::tow(double dt, VntAircraft& a, VntFlightContext* flight)
{
    targetSpeed = climbSpeed;
    headingBank = 20.0;
    const VntAircraftControls& c = *a.controls;
    // Eases a higher throttle down by 0.1 per second, so full power takes one second to reach 0.9,
    // while a lower one is raised at once. The flaps come in at the same rate.
    setThrottle(c.throttle > towThrottle ? c.throttle - 0.1 * dt : towThrottle, &a);
    setFlaps(c.flaps > 0.0 ? c.flaps - 0.1 * dt : 0.0, &a);
    // Must precede the choice of heading, since a turn away changes what both branches below start
    // from.
    checkTerrain(dt, a, flight);
    currentHeading = a.heading * radToDeg;
    if (autoHeading)
        steerForThermals(a, flight);
    else
        targetHeading = commandedHeading;
}

void VntTowPilot::checkTerrain(double dt, VntAircraft& a, VntFlightContext* flight)
{
    terrainCheckTimer += dt;
    if (terrainCheckTimer <= terrainCheckPeriod)
        return;
    terrainCheckTimer = 0.0;
    VntTerrainSurface* terrain = flight ? flight->terrain : nullptr;
    const double clearance = a.altitude - terrainElevationAhead(terrain, &a, lookAhead, targetHeading);
    if (clearance < closeClearance)
        terrainCheckPeriod = closePeriod;
    else if (clearance > farClearance)
        terrainCheckPeriod = farPeriod;
    // Within 5 m of the ground no turn is ordered, however little clearance lies ahead.
    if (clearance >= minimumClearance || heightAboveTerrain(a) <= 5.0)
        return;
    const double turn = turnAwayAngle(a, terrain);
    std::fprintf(stderr, "Towplane: turning away with %g \n", turn);
    targetHeading = wrap360(targetHeading + turn);
    // In manual steering tow copies commandedHeading over the target right after this, which would
    // undo the turn. The thermal is dropped for the same reason: steering for it would lead
    // straight back.
    commandedHeading = targetHeading;
    thermal = nullptr;
}

// Returns a signed angle, negative to the left. The smaller clear angle wins: clear at 29 on the
// left and 58 on the right gives -29. With equal angles the side with more clearance wins, and a
// full tie goes right. If no probe is clear, both sides end at 174 and the same rule decides.
double VntTowPilot::turnAwayAngle(VntAircraft& a, VntTerrainSurface* terrain)
{
    // Probes 29 degrees apart on each side until one is clear, at most 174 degrees.
    auto search = [&](double side, double& clearance) {
        double angle = probeStep;
        clearance = a.altitude - terrainElevationAhead(terrain, &a, lookAhead, targetHeading + side * angle);
        while (clearance < minimumClearance && angle < lastProbe) {
            angle += probeStep;
            clearance = a.altitude - terrainElevationAhead(terrain, &a, lookAhead, targetHeading + side * angle);
        }
        return angle;
    };
    double leftClearance = 0.0, rightClearance = 0.0;
    const double left = search(-1.0, leftClearance);
    const double right = search(1.0, rightClearance);
    if (left != right)
        return left < right ? -left : right;
    return rightClearance > leftClearance ? -left : right;
}

// With a thermal chosen it steers for the core; without one it holds the heading, and at each
// altitude step it turns right by 90 degrees and searches again.
void VntTowPilot::steerForThermals(VntAircraft& a, VntFlightContext* flight)
{
    VntAtmosphere* atmosphere = flight ? flight->atmosphere : nullptr;
    if (thermal) {
        const double groundSpeed = std::max(a.speed, 1.0);
        // Aims at the core at the height expected on arrival, using the distance from before: 1500
        // m at 30 m/s takes 50 s, and climbing at 3 m/s puts the aim 150 m higher. The floor of 1
        // m/s on the speed avoids a division by zero.
        const BtkVec3d core = thermal->getCorePosition(a.altitude + coreDistance / groundSpeed * a.altitudeRate);
        double course = 0.0;
        greatCircleDistBearing(a.latitude * degToRad, a.longitude * degToRad, core.x * degToRad, core.y * degToRad,
                               course, coreDistance);
        // The bearing runs the opposite way round from the heading: 90 becomes 270.
        targetHeading = 360.0 - course * radToDeg;
        if (coreDistance < coreReached) {
            const VntThermal* reached = thermal.get();
            thermal = atmosphere ? atmosphere->findThermalInSector(a.latitude, a.longitude, a.altitude, coreDistance,
                                                                   reached, -anyBearing, anyBearing)
                                 : nullptr;
        }
        return;
    }
    if (a.altitude <= nextTurnAltitude)
        return;
    targetHeading += 90.0;
    const double unwrapped = targetHeading;
    if (targetHeading > 360.0)
        targetHeading -= 360.0;
    headingByAileron = true;
    std::fprintf(stderr, "Towplane: target heading = %g\n", unwrapped);
    // Counted from the last threshold and not from the present altitude, so overshoot doesn't
    // shift the later turns.
    nextTurnAltitude += altitudeStep;
    std::fprintf(stderr, "Towplane: next altitude = %g\n", nextTurnAltitude);
    thermal = atmosphere ? atmosphere->findThermalInSector(a.latitude, a.longitude, a.altitude, coreDistance, nullptr,
                                                           -anyBearing, anyBearing)
                         : nullptr;
}

// First a steep diving turn away from the glider, timed by releaseTime, then the landing pattern
// back to the launch place, set up once.
void VntTowPilot::flyHome(double dt, VntAircraft& a)
{
    if (!turnAwayDone) {
        releaseTime += dt;
        // Chosen afresh each step, so sinking below 250 m during a long turn cuts it to two
        // seconds.
        const double limit = heightAboveTerrain(a) < turnAwayLowHeight ? shortTurnAway : longTurnAway;
        if (releaseTime > limit)
            turnAwayDone = true;
        // All other holds go off so that nothing works against the fixed elevator and the roll
        // hold.
        heightByPitch = speedByPitch = airspeedByThrottle = headingByAileron = headingByRoll = false;
        trackHold = rollByAileronDirect = pitchHold = rudderCoordination = false;
        rollHold = true;
        setElevator(0.6, &a);
        // Power off for the dive away: at towing power the steep turn runs the towplane
        // past its manoeuvring speed before the landing pattern's holds take over.
        setThrottle(0.0, &a);
        // The bank in degrees, held by the roll controller in radians.
        const double bank = std::clamp(releaseTime * turnAwayRollRate * releaseTurnDirection, -turnAwayBank, turnAwayBank);
        targetRoll = bank * degToRad;
        return;
    }
    if (!landingSet) {
        std::fprintf(stderr, "Towplane: Glider release \n");
        route.clear();
        speedPitchController.outputMin = -15.0 * degToRad;
        speedPitchController.outputMax = 15.0 * degToRad;
        headingBank = 45.0;
        setupLanding(launchLatitude, launchLongitude, launchHeading, 150.0, 500.0, 400.0, 1000.0);
        landingSet = true;
    }
    // Once the landing step reports its end the towplane is switched off, as it also is when
    // update finds it standing.
    if (landingStep(dt, &a))
        stop(a);
}
