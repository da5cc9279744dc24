#include "aircraft/VntSoaringPilot.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkGeodesy.h"
#include "base/BtkRandom.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntTask.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntThermal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 180.0 / M_PI;
constexpr double circlingSpeed = 26.388891; // m/s (95 km/h)
constexpr double reachedDistance = 450.0;   // m from a turn point
constexpr double fastestGlide = 200.0;      // km/h, the final glide's speed to fly at most
constexpr double averageSeconds = 30.0;     // of the climb the leave rule weighs
constexpr double rollOutLead = 30.0;        // deg of heading before the course the roll-out starts
constexpr double levelBank = 10.0 * degToRad;  // rad: rolled out
constexpr double easeDown = 10.0 * degToRad;    // rad the nose goes below the rolled-out attitude
constexpr double levelPitch = 2.0 * degToRad;  // rad, about the glide's attitude at the circling speed
constexpr double decisionHeight = 350.0;   // m above the ground where a field is in mind
constexpr double thermalArrival = 150.0;   // m a thermal must still be reached above its foot
constexpr double lowestThermalling = 120.0; // m below which even a climb is left for a field
constexpr double crossLookAhead = 12000.0; // m of the way on whose ground a climb goes high enough for
constexpr double crossStep = 500.0;        // m between the points of that ground
constexpr double crossClearance = decisionHeight + 100.0; // m the glide on keeps over that ground
constexpr double keptClimb = 0.3;          // m/s of climb kept while short of that height
constexpr double lowTrial = 40.0;          // s a low glider circles in new lift before it counts the climb
constexpr double lowestFinalGlide = 50.0;  // m above the ground a final glide that gets there goes on
constexpr double pathClearance = 50.0;     // m a low glide to a thermal keeps over the ground on its way
constexpr double thermalPathPeriod = 2.0;  // s between the checks of that way
constexpr double replanPeriod = 5.0;       // s between the checks that the place is still reached
constexpr double approachSlope = 12.0;     // glide over the ground the airbrakes hold on the approach
constexpr double approachBrake = 0.5;      // airbrakes that about give that glide
constexpr double brakeBand = 15.0;         // m off that glide that move the airbrakes fully out or in
constexpr double flareHeight = 6.0;        // m of the wheels above the ground where the flare begins
constexpr double flareFloat = 100.0;       // m the flare floats before the wheels touch
constexpr double flareTime = 3.0;          // s: the sink the flare asks is the wheels' height over it

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

VntSoaringPilot::VntSoaringPilot()
{
    speedFilter.value = 100.0;
    speedFilter.tau = 2.0;
    side = (Btk::rand() & 1) ? -1 : 1;
}

VntSoaringPilot::~VntSoaringPilot() = default;

bool VntSoaringPilot::initialize(const std::string& path)
{
    if (!VntAutoPilot::initialize(path))
        return false;
    rudderCoordination = speedByPitch = pitchHold = rollHold = true;
    circling = false;
    startAltitudeLimit = 9999.0;
    startPermitted = tooHigh = taskStarted = taskEnded = finalGlide = finalGlidePlanned = lastLeg = false;
    targetSpeed = 30.5555558;
    modeTime = entryAltitude = 0.0;
    waypointDistance = 10000.0;
    backupThermal = nullptr;
    skill = 1.0;
    cruisePitchMin = speedPitchController.outputMin;
    std::fputs("Soaring pilot initialized! \n", stderr);
    return true;
}

void VntSoaringPilot::setSkill(double x)
{
    const int r = Btk::rand() & 0x7fff;
    skill = x + float(r) / 32767.0f * 0.1f - 0.05f;
}

void VntSoaringPilot::log(const VntAircraft& aircraft, const std::string& text) const
{
    std::fprintf(stderr, "AI pilot = %s%s\n", aircraft.pilotName.c_str(), text.c_str());
}

void VntSoaringPilot::setMacCready(double value, VntAircraft& aircraft)
{
    macCreadySetting = value;
    aircraft.controls->macCready = float(value);
}

double VntSoaringPilot::height(const VntAircraft& aircraft) const
{
    return aircraft.altitude - aircraft.terrainQuery.elevation;
}

void VntSoaringPilot::update(double dt, VntAircraft* aircraft, VntFlightContext* flight)
{
    if (!aircraft || !aircraft->controls || dt < 1e-9)
        return;
    VntAircraft& a = *aircraft;
    const double h = height(a);
    const double v = speedFilter.step(a.speed * 3.6, dt); // km/h
    if (v < 3.0 && !takeoffPhase && h < 3.0) {
        airspeedByThrottle = groundSpeedByThrottle = false;
        setThrottle(0.0, &a);
        a.setActive(false);
        log(a, ": On ground and not moving, deactivating. ");
        return;
    }
    if (initial)
        setMacCready(1.0, a);
    if (h > 100.0)
        a.controls->gearDown = false;
    else if (h < 50.0)
        a.controls->gearDown = true;
    setFlaps(0.0, &a);
    if (landingOut) {
        flyLandOut(dt, a, flight);
        return;
    }
    if (!updateRoute(a, flight))
        return;
    double bearing = 0.0;
    route.front().bearingFrom(a.latitude, a.longitude, waypointDistance, bearing);
    if (searchRequest)
        search(a, flight, bearing);
    if (finalGlide && waypointDistance < 5000.0 && route.size() == 1 && a.controls->waterValve == 0 &&
        finalGlidePlanned)
        a.controls->nextWaterValve();
    // Glide ratio at the speed to fly, negative since the sink is.
    const double glideRatio = (a.getSpeedToFly() / 3.6) / a.getSinkAtSpeedToFly();
    const double aotp = waypointDistance / glideRatio + (a.altitude - route.front().elevation);
    if (mustLandOut(dt, a, flight, aotp, glideRatio)) {
        beginLandOut(a, flight);
        flyLandOut(dt, a, flight);
        return;
    }
    if (lastLeg && !finalGlidePlanned && cruising && !taskEnded)
        planFinalGlide(a, flight, bearing, glideRatio);
    if (finalGlidePlanned && lastLeg && cruising && !taskEnded) {
        const double off = wrap180(finalGlideCourse - bearing);
        if (std::fabs(off * degToRad * waypointDistance) > 1000.0 || std::fabs(off) > 45.0) {
            log(a, ": Off track, restarting final glide. ");
            finalGlidePlanned = false;
        }
    }
    if (thermalling) {
        thermal(dt, a, flight, bearing, aotp);
        if (thermalling)
            checkTerrain(dt, a, flight, bearing);
    }
    if (cruising && currentThermal && !searchRequest)
        cruise(dt, a, flight, bearing, aotp);
    else if (cruising && !searchRequest)
        cruiseWithoutThermal(dt, a, flight, bearing);
    a.controls->macCready = float(macCreadySetting);
    if (circling || (thermalDistance < 700.0 && !finalGlide)) {
        targetSpeed = circlingSpeed;
        speedToFly = false;
    } else {
        speedToFly = true;
    }
    speedByPitch = pitchHold = true;
    flyExit(dt, a);
    centreOnCore(a);
    VntAutoPilot::update(dt, aircraft, flight);
}

void VntSoaringPilot::findLiftCircled(const VntAircraft& a, VntFlightContext* flight)
{
    coreKnown = currentThermal->verticalSpeed(a.latitude, a.longitude, a.altitude) > 0.0;
    VntAtmosphere* atmosphere = flight ? flight->atmosphere : nullptr;
    if (!coreKnown && atmosphere)
        findThermalAt(a, *atmosphere);
    if (!coreKnown)
        return;
    // Met on the way, off the core: the turn goes round it, towards the side it lies on.
    const BtkVec3d core = currentThermal->getCorePosition(a.altitude);
    double courseRad = 0.0, distance = 0.0;
    greatCircleDistBearing(a.latitude * degToRad, a.longitude * degToRad, core.x * degToRad, core.y * degToRad,
                           courseRad, distance);
    // deg right of the track over the ground, which the wind carries past the core
    const double track = std::atan2(a.localVelocity.y, a.localVelocity.x) * radToDeg;
    const double side = wrap180(-courseRad * radToDeg - track);
    if (distance > 50.0 && std::fabs(side) < 150.0)
        turnDirection = side > 0.0 ? 1 : -1;
}

void VntSoaringPilot::findThermalAt(const VntAircraft& a, VntAtmosphere& atmosphere)
{
    std::vector<VntSpatialItem*> items;
    atmosphere.getAirmassItems(a.latitude, a.longitude, items);
    double strongest = 0.0; // m/s
    for (VntSpatialItem* item : items) {
        auto* thermal = dynamic_cast<VntThermal*>(item);
        const double lift = thermal ? thermal->verticalSpeed(a.latitude, a.longitude, a.altitude) : 0.0;
        if (lift > strongest) {
            strongest = lift;
            currentThermal = thermal;
        }
    }
    coreKnown = strongest > 0.0;
    if (coreKnown)
        turnDirection = currentThermal->turningSense;
}

void VntSoaringPilot::centreOnCore(const VntAircraft& a)
{
    circleCentreSet = circling && currentThermal && coreKnown;
    circleGroundVelocity = BtkVec3d();
    if (!circleCentreSet)
        return;
    constexpr double step = 50.0; // m of height over which the lean is taken
    const BtkVec3d core = currentThermal->getCorePosition(a.altitude);
    const BtkVec3d above = currentThermal->getCorePosition(a.altitude + step);
    circleCentreLatitude = core.x;
    circleCentreLongitude = core.y;
    const double metresPerDegree = VntAircraftState::earthRadius * degToRad;
    const double climb = std::max(0.0, a.vario) / step; // of the lean, per second
    circleGroundVelocity = {(above.x - core.x) * metresPerDegree * climb,
                            (above.y - core.y) * metresPerDegree * std::cos(core.x * degToRad) * climb, 0.0};
}

bool VntSoaringPilot::updateRoute(VntAircraft& a, VntFlightContext* flight)
{
    const VntAircraft* player = flight ? flight->playerAircraft : nullptr;
    if (mode == 2 && route.empty() && player) {
        addWaypoint(player->latitude, player->longitude, "Player AC", 0.0);
        std::fputs("Follow player waypoint added \n", stderr);
        searchRequest = true;
    } else if (mode != 2 && waypointDistance < reachedDistance) {
        if (tooHigh && !taskStarted)
            a.controls->setAirbrakes(1.0);
        else if (!route.empty() && startPermitted && !taskEnded)
            reachWaypoint(a);
    }
    if (mode == 3 && route.empty() && player && player->task) {
        for (const VntTaskPoint& p : player->task->points)
            addWaypoint(p.lat, p.lon, p.name, p.elevation);
        searchRequest = true;
    }
    if (mode == 1 && route.empty() && initial && !takeOwnTask(a))
        return false;
    if (route.empty())
        return false;
    if (mode == 2 && player) {
        VntWaypoint& w = route.front();
        destinationPoint(player->latitude, player->longitude, player->noseHeading + side * 30.0, 50.0, w.lat, w.lon);
    }
    return true;
}

void VntSoaringPilot::reachWaypoint(VntAircraft& a)
{
    searchRequest = true;
    if (route.size() == 1) {
        taskEnded = true;
        finalGlide = false;
        macCreadySetting = 0.0;
        log(a, ": Ending task. ");
        mode = 2;
        log(a, ": Switching to follow mode (no task) ");
    } else {
        const std::string reached = route.front().name;
        removeFirstWaypoint();
        log(a, ": WP " + reached + " reached. Heading for " + route.front().name + ". ");
        if (route.size() == 1 && !lastLeg) {
            log(a, ": This is the last leg. ");
            finalGlidePlanned = false;
            lastLeg = true;
        }
    }
    if (!taskStarted) {
        tooHigh = false;
        taskStarted = startPermitted = true;
        log(a, ": Starting task. ");
        a.controls->setAirbrakes(0.0);
    }
}

bool VntSoaringPilot::takeOwnTask(VntAircraft& a)
{
    if (a.task) {
        const std::vector<VntTaskPoint>& points = a.task->points;
        for (size_t i = size_t(std::max(0, a.task->curr_tp)); i < points.size(); ++i) {
            addWaypoint(points[i].lat, points[i].lon, points[i].name, points[i].elevation);
            std::fprintf(stderr, "Adding tp %s to waypoint list \n", points[i].name.c_str());
        }
        if (a.task->curr_tp > 0 && !route.empty()) {
            tooHigh = false;
            taskStarted = startPermitted = true;
            log(a, ": Resuming task. ");
            a.controls->setAirbrakes(0.0);
            if (route.size() == 1) {
                log(a, ": This is the last leg. ");
                finalGlidePlanned = false;
                lastLeg = true;
            }
        }
    }
    if (route.empty()) {
        mode = 2;
        searchRequest = false;
        log(a, ": Switching to follow mode (no task) ");
        return false;
    }
    searchRequest = true;
    return true;
}

void VntSoaringPilot::search(VntAircraft& a, VntFlightContext* flight, double bearing)
{
    searchRequest = thermalling = circling = false;
    cruising = headingByRoll = true;
    VntAtmosphere* atmosphere = flight ? flight->atmosphere : nullptr;
    VntThermal* found = nullptr;
    if (atmosphere)
        found = atmosphere->findThermalAhead(a.latitude, a.longitude, a.altitude, thermalDistance, bearing,
                                             skill * 10.0, currentThermal.get(), -9999.0, 9999.0);
    currentThermal = found;
    searchRetryTimer = 0.0;
    if (found)
        turnDirection = found->turningSense;
    if (initial) {
        initial = false;
        headingBank = 45.0;
    }
}

void VntSoaringPilot::planFinalGlide(VntAircraft& a, VntFlightContext* flight, double bearing, double glideRatio)
{
    while (route.size() > 1)
        removeFirstWaypoint();
    VntTerrainSurface* terrain = flight ? flight->terrain : nullptr;
    double lowest = 100.0, lowestAt = -1.0, lowestTerrain = 0.0;
    for (double x = 0.0; waypointDistance > 1100.0 && x < waypointDistance - 1100.0; x += 500.0) {
        const double t = terrainElevationAhead(terrain, &a, x, bearing);
        const double clearance = a.altitude - t + x / glideRatio;
        if (clearance < lowest) {
            lowest = clearance;
            lowestAt = x;
            lowestTerrain = t;
        }
    }
    if (lowestAt >= 0.0) {
        double lat = 0.0, lon = 0.0;
        destinationPoint(a.latitude, a.longitude, bearing, lowestAt, lat, lon);
        route.emplace_front(lat, lon, "Finalglide checkpoint", lowestTerrain + 200.0);
        searchRequest = true;
    }
    finalGlidePlanned = true;
    finalGlideCourse = bearing;
}

void VntSoaringPilot::thermal(double dt, VntAircraft& a, VntFlightContext* flight, double bearing, double aotp)
{
    const double m = macCreadySetting;
    const double h = height(a);
    double factor = 0.8, base = 0.8 * m; // (a, b) of the leave rule
    if (h < 400.0) {
        factor = 0.2;
        base = 0.05;
    } else if (h < 600.0 && 0.8 * m > 0.5) {
        factor = base = 0.5;
    }
    const double threshold = std::min(base, modeTime * base / 30.0);
    const double cloudBase = currentThermal ? currentThermal->cloudBase : 1e9;
    // Seeded with the vario at the entry, a lag as long as the circling so far is the mean
    // since then.
    climbAverage.tau = std::clamp(modeTime, dt, averageSeconds);
    const double average = climbAverage.step(a.vario, dt);
    const bool weak = threshold > average && std::max(0.0, factor * skill * average) > a.vario;
    // Short of the height the glide on needs over the ground ahead, a climb that still goes
    // is kept.
    if (modeTime == 0.0)
        climbTo = heightToCross(a, flight, bearing);
    const bool shortOfHeight = a.altitude < climbTo && average > keptClimb;
    const bool leave = (weak && !shortOfHeight) || a.altitude > cloudBase - 300.0 ||
                       (aotp > 300.0 && lastLeg && !searchRequest && finalGlidePlanned);
    if (!leave) {
        maxAltitude = std::max(maxAltitude, a.altitude);
    } else {
        if (modeTime > 15.0) {
            const double climb = (a.altitude - entryAltitude) / modeTime; // m/s
            if (climb > 0.5 * m)
                setMacCready(std::min(5.0, 0.5 * skill * climb + 0.5 * m), a);
        } else if (h < 800.0) {
            setMacCready(0.8 * m, a);
        }
        thermalling = circling = false;
        cruising = headingByRoll = true;
        modeTime = 0.0;
        search(a, flight, bearing);
        beginExit(a);
    }
    modeTime += dt;
}

double VntSoaringPilot::heightToCross(VntAircraft& a, VntFlightContext* flight, double bearing)
{
    VntTerrainSurface* terrain = flight ? flight->terrain : nullptr;
    if (!terrain)
        return 0.0;
    const double ratio = std::fabs((a.getSpeedToFly() / 3.6) / a.getSinkAtSpeedToFly());
    const double span = std::min(waypointDistance, crossLookAhead); // m
    double needed = 0.0;
    for (double x = crossStep; x <= span; x += crossStep)
        needed = std::max(needed, terrainElevationAhead(terrain, &a, x, bearing) + crossClearance + x / ratio);
    return needed;
}

void VntSoaringPilot::cruise(double dt, VntAircraft& a, VntFlightContext* flight, double bearing, double aotp)
{
    const double groundSpeed = a.localVelocity.length();
    const double arrival =
        a.altitude - (groundSpeed > 0.1 ? thermalDistance / groundSpeed * a.localVelocity.z : 0.0);
    const BtkVec3d core = currentThermal->getCorePosition(arrival);
    double courseRad = 0.0;
    greatCircleDistBearing(a.latitude * degToRad, a.longitude * degToRad, core.x * degToRad, core.y * degToRad,
                           courseRad, thermalDistance);
    targetHeading = 360.0 - courseRad * radToDeg - 3.0 * turnDirection;
    modeTime += dt;
    if (!taskStarted)
        checkStart(a, flight);
    if (mode != 2 && lastLeg && !taskEnded)
        trimFinalGlide(a, aotp);
    const VntAircraft* player = flight ? flight->playerAircraft : nullptr;
    if (mode != 2) {
        if ((waypointDistance < 0.6 * thermalDistance && taskStarted && !taskEnded && aotp > 200.0) || finalGlide ||
            (startPermitted && tooHigh && !taskStarted))
            targetHeading = bearing;
    } else if (player && waypointDistance < 900.0 && height(a) > 300.0 && a.altitude > player->altitude - 50.0 &&
               a.altitude < player->altitude + 300.0) {
        targetHeading = bearing;
    }
    checkTerrain(dt, a, flight, bearing);
    if (currentThermal)
        arrive(a, flight);
}

void VntSoaringPilot::checkStart(VntAircraft& a, VntFlightContext* flight)
{
    if (!flight || !flight->competitionMode) {
        log(a, ": Task ready (no competition mode) ");
        tooHigh = false;
        taskStarted = startPermitted = true;
        return;
    }
    const double limit = startAltitudeLimit, top = currentThermal->cloudBase;
    const bool gateOpen = flight->taskGateTime < 0 || flight->clockSeconds() >= flight->taskGateTime;
    if ((a.altitude > 0.5 * limit || a.altitude > 0.5 * top) && a.altitude < limit && (!startPermitted || tooHigh) &&
        gateOpen) {
        startPermitted = true;
        tooHigh = false;
        log(a, ": Start altitude ok, start gate is open. ");
        a.controls->setAirbrakes(0.0);
    } else if (a.altitude < 0.5 * limit && a.altitude < 0.5 * top && startPermitted) {
        startPermitted = tooHigh = false;
        log(a, ": Too low to start ");
        a.controls->setAirbrakes(0.0);
    } else if (a.altitude > limit && !tooHigh && gateOpen) {
        startPermitted = tooHigh = true;
        log(a, ": Too high to start ");
    }
}

void VntSoaringPilot::trimFinalGlide(VntAircraft& a, double aotp)
{
    const std::string tail = number(aotp) + " m, wpdist = " + number(waypointDistance) + " ";
    if (aotp > 150.0 && !finalGlide) {
        log(a, ": Finalglide activated, aotp = " + tail);
        finalGlide = true;
    } else if (finalGlide && aotp < 5.0) {
        log(a, ": Finalglide disabled (too low), aotp = " + tail);
        finalGlide = false;
    }
    if (!finalGlide || !finalGlidePlanned)
        return;
    // Faster only while the speed to fly stays below the fastest a pilot glides at.
    if (aotp > 200.0 && macCreadySetting < 15.0 && height(a) > 250.0 && a.getSpeedToFly() < fastestGlide) {
        setMacCready(macCreadySetting + 0.5, a);
        finalGlidePlanned = false;
    } else if (aotp < 80.0) {
        setMacCready(macCreadySetting - 0.1, a);
        if (macCreadySetting < 0.5)
            finalGlide = false;
    }
}

void VntSoaringPilot::checkTerrain(double dt, VntAircraft& a, VntFlightContext* flight, double bearing)
{
    terrainCheckTimer += dt;
    if (terrainCheckTimer <= terrainCheckPeriod)
        return;
    terrainCheckTimer = 0.0;
    VntTerrainSurface* terrain = flight ? flight->terrain : nullptr;
    if (thermalling)
        targetHeading = a.heading * radToDeg; // circling: the way the nose points now
    const double clearance = a.altitude - std::max(terrainElevationAhead(terrain, &a, 2000.0, targetHeading),
                                                   terrainElevationAhead(terrain, &a, 1000.0, targetHeading));
    if (clearance < 300.0)
        terrainCheckPeriod = 1.0;
    else if (clearance > 400.0)
        terrainCheckPeriod = 10.2;
    if (clearance >= 50.0 || height(a) <= 50.0)
        return;
    finalGlide = false;
    setMacCready(macCreadySetting * 0.1, a);
    if (thermalling) { // out of the circle, away from the ground at once
        thermalling = circling = false;
        cruising = headingByRoll = true;
        modeTime = 0.0;
        beginExit(a);
        exitPhase = Exit::levelling;
    }
    // Widen each side's angle until the ground 1 km out on it is clear.
    double angles[2] = {30.0, 30.0}; // left, right (deg)
    for (int s = 0; s < 2; ++s) {
        const double sign = s == 0 ? -1.0 : 1.0;
        while (a.altitude - terrainElevationAhead(terrain, &a, 1000.0, targetHeading + sign * angles[s]) < 200.0 / 3.0 &&
               angles[s] < 173.0)
            angles[s] += 29.0;
    }
    const bool right = angles[1] < angles[0]; // a tie turns left
    const double turn = right ? angles[1] : -angles[0];
    if (!backupThermal)
        backupThermal = currentThermal;
    VntAtmosphere* atmosphere = flight ? flight->atmosphere : nullptr;
    VntThermal* found = nullptr;
    // The next thermal is searched on the side turned to, within that side's angle.
    const double from = right ? bearing : bearing - angles[0];
    const double to = right ? bearing + angles[1] : bearing;
    if (atmosphere)
        found = atmosphere->findThermalAhead(a.latitude, a.longitude, a.altitude, thermalDistance, bearing + turn,
                                             skill * 10.0, backupThermal.get(), from, to);
    currentThermal = found;
    backupThermal = currentThermal;
    targetHeading = bearing + turn;
}

void VntSoaringPilot::cruiseWithoutThermal(double dt, VntAircraft& a, VntFlightContext* flight, double bearing)
{
    checkTerrain(dt, a, flight, bearing);
    searchRetryTimer += dt;
    if (searchRetryTimer > searchRetryLeg && !currentThermal) {
        searchRetryTimer = 0.0;
        searchRequest = true;
    }
}

void VntSoaringPilot::arrive(VntAircraft& a, VntFlightContext* flight)
{
    const double m = macCreadySetting;
    if (!(thermalDistance < 30.0 || (a.vario > 0.5 * m && modeTime > 25.0)) || finalGlide)
        return;
    if (a.vario > 0.5 * m && a.altitude < currentThermal->cloudBase - 400.0) {
        thermalling = circling = true;
        cruising = headingByRoll = false;
        maxAltitude = entryAltitude = a.altitude;
        climbAverage.value = a.vario;
        modeTime = 0.0;
        findLiftCircled(a, flight);
        return;
    }
    searchRequest = true;
    modeTime = 0.0;
    if (height(a) < 800.0)
        setMacCready(m * 0.9, a);
    currentThermal->searchExcluded = true;
}

void VntSoaringPilot::beginExit(const VntAircraft& a)
{
    exitPhase = Exit::turning;
    exitTime = 0.0;
    exitBank = a.roll;
}

void VntSoaringPilot::flyExit(double dt, const VntAircraft& a)
{
    exitTime += dt;
    if (exitPhase == Exit::turning) {
        // deg still to turn the circle's way, which stays in the lift until it points on
        const double ahead = wrap180(targetHeading - a.heading * radToDeg) * (exitBank < 0.0 ? -1.0 : 1.0);
        if ((ahead > rollOutLead || ahead < -rollOutLead / 3.0) && exitTime < 30.0) {
            headingByRoll = false;
            targetRoll = exitBank;
            targetSpeed = circlingSpeed;
            speedToFly = false;
            return;
        }
        exitPhase = Exit::levelling;
        exitTime = 0.0;
    }
    if (exitPhase == Exit::levelling) {
        headingByRoll = true;
        targetSpeed = circlingSpeed;
        speedToFly = false;
        const double error = wrap180(targetHeading - a.heading * radToDeg); // deg
        if ((std::fabs(a.roll) > levelBank || std::fabs(error) > rollOutLead / 3.0) && exitTime < 10.0)
            return;
        exitPhase = Exit::easing;
        exitTime = 0.0;
        // a glide's attitude at the circling speed: the nose rises for a moment rolling out
        exitPitch = std::clamp(a.pitch, -levelPitch, levelPitch);
    }
    if (exitPhase == Exit::easing) {
        speedPitchController.outputMin = std::max(cruisePitchMin, exitPitch - easeDown);
        // targetSpeed: the speed to fly the hold took up in the step before
        if ((a.indicatedAirspeed < targetSpeed - 1.0 || exitTime < 1.0) && exitTime < 45.0)
            return;
        speedPitchController.outputMin = cruisePitchMin;
        exitPhase = Exit::none;
    }
}

bool VntSoaringPilot::mustLandOut(double dt, VntAircraft& a, VntFlightContext* flight, double aotp, double glideRatio)
{
    const double h = height(a);
    if (h > decisionHeight || initial || takeoffPhase)
        return false;
    // The goal within the final glide's reach.
    if (lastLeg && !taskEnded && aotp > 50.0 && h > lowestFinalGlide)
        return false;
    if (h <= lowestThermalling)
        return true;
    // A climb holds it, and a thermal just entered is given a few turns.
    if (thermalling && (climbAverage.value > 0.2 || modeTime < lowTrial))
        return false;
    if (!cruising || !currentThermal)
        return true;
    // A thermal reached above its foot, over no ground that rises into the glide there.
    const double arrival = a.altitude + thermalDistance / glideRatio; // glideRatio < 0
    if (arrival - currentThermal->base() <= thermalArrival)
        return true;
    thermalPathTimer += dt;
    if (thermalPathTimer >= thermalPathPeriod || thermalPathFor != currentThermal.get()) {
        thermalPathTimer = 0.0;
        thermalPathFor = currentThermal.get();
        thermalPathClear = true;
        VntTerrainSurface* terrain = flight ? flight->terrain : nullptr;
        const BtkVec3d core = currentThermal->getCorePosition(a.altitude);
        double courseRad = 0.0, distance = 0.0;
        greatCircleDistBearing(a.latitude * degToRad, a.longitude * degToRad, core.x * degToRad, core.y * degToRad,
                               courseRad, distance);
        const double course = 360.0 - courseRad * radToDeg;
        for (double x = crossStep; terrain && x < thermalDistance && thermalPathClear; x += crossStep)
            thermalPathClear =
                a.altitude + x / glideRatio > terrainElevationAhead(terrain, &a, x, course) + pathClearance;
    }
    return !thermalPathClear;
}

void VntSoaringPilot::beginLandOut(VntAircraft& a, VntFlightContext* flight)
{
    landingOut = true;
    flaring = rollingOut = false;
    thermalling = circling = cruising = finalGlide = false;
    exitPhase = Exit::none;
    speedPitchController.outputMin = cruisePitchMin;
    VntLandingPlaceFinder::Glide glide;
    glide.latitude = a.latitude;
    glide.longitude = a.longitude;
    glide.altitude = a.altitude;
    // The wind where the glider is: the weather's, else the drift of its flight.
    BtkVec3d wind = a.localVelocity - transformVector(a.bodyToLocal, a.airVelocity); // m/s
    if (flight && flight->atmosphere)
        wind = flight->atmosphere->getWinds(a);
    glide.windNorth = wind.x;
    glide.windEast = wind.y;
    // The best glide of the polar, kept with a margin for sink on the way.
    const VntAircraftConfig& polar = *a.config;
    const double best = std::sqrt(std::max(1.0, polar.scaledC / polar.scaledA)); // km/h
    const double sink = polar.scaledA * best * best + polar.scaledB * best + polar.scaledC; // m/s, negative
    glide.airspeed = best / 3.6;
    glide.glideRatio = 0.7 * glide.airspeed / std::max(0.3, -sink);
    landingGlide = glide;
    replanTimer = 0.0;
    VntLandingPlaceFinder finder(flight ? flight->terrain : nullptr);
    landingPlace = finder.find(glide, flight ? flight->waypoints : nullptr);
    if (landingPlace.kind == VntLandingPlace::Kind::none) { // no ground known: straight ahead
        landingPlace.latitude = a.latitude;
        landingPlace.longitude = a.longitude;
        landingPlace.elevation = a.terrainQuery.elevation;
        landingPlace.heading = a.heading * radToDeg;
    }
    log(a, ": Landing out at " + landingPlace.name + ". ");
    // Into a strong wind the approach is faster by half the wind.
    approachSpeed = std::clamp(90.0 / 3.6 + 0.5 * std::hypot(wind.x, wind.y), 90.0 / 3.6, 105.0 / 3.6);
    // The circuit as high as the glider gets there, at most a circuit's height; smaller when lower.
    const double arrival = a.altitude - landingPlace.elevation - landingPlace.distance / glide.glideRatio;
    const double circuit = std::clamp(arrival, 60.0, VntLandingPlaceFinder::circuitHeight);
    route.clear();
    setupLanding(landingPlace.latitude, landingPlace.longitude, landingPlace.heading, circuit, 2.5 * circuit,
                 2.5 * circuit, 7.0 * circuit);
    touchdownHeight = 0.0; // m of the reference point above its lowest wheel
    for (const VntGearPart& part : a.landingGear.parts)
        touchdownHeight = std::max(touchdownHeight, part.position.z);
}

double VntSoaringPilot::approachBrakes(const VntAircraft& a) const
{
    if (route.empty())
        return 1.0; // past the touchdown point
    double distance = 0.0, bearing = 0.0;
    route.front().bearingFrom(a.latitude, a.longitude, distance, bearing);
    // What is left of the pattern: to the next point, then its legs and the turn onto final.
    // On final, along the landing direction: behind the touchdown point nothing is left.
    const double turn = 0.5 * M_PI * 2.5 * patternHeight;
    double left = distance;
    if (!downwindReached)
        left += 2.5 * patternHeight + finalLength + turn;
    else if (!finalReached)
        left += turn + finalLength;
    else
        left = distance * std::cos((bearing - runwayHeading) * degToRad);
    // The glide meets the flare's height where the flare's float is to begin.
    left = std::max(0.0, left - flareFloat);
    const double above = a.altitude - touchdownHeight - landingPlace.elevation; // m
    const double wanted = flareHeight + left / approachSlope;
    return std::clamp(approachBrake + (above - wanted) / brakeBand, 0.0, 1.0);
}

void VntSoaringPilot::flare(double dt, const VntAircraft& a, double wheels)
{
    if (!flaring) {
        flaring = true;
        flareStartPitch = flarePitch = a.pitch;
        finalApproachTrack = trackHold = headingByRoll = false;
        rudderCoordination = rollHold = true;
    }
    // The nose comes up as far as it takes to sink no faster than the wheels' height allows,
    // and back down when the glider floats up, never below the approach's attitude; the
    // airbrakes stay as they were.
    const double wantedSink = std::max(0.2, wheels / flareTime); // m/s
    flarePitch = std::clamp(flarePitch + dt * 0.3 * (a.localVelocity.z - wantedSink), flareStartPitch,
                            12.0 * degToRad);
    targetPitch = speedPitchLastOutput = flarePitch;
    targetRoll = 0.0;
}

void VntSoaringPilot::flyLandOut(double dt, VntAircraft& a, VntFlightContext* flight)
{
    const double wheels = height(a) - touchdownHeight; // m
    for (const VntGearPart& part : a.landingGear.parts)
        rollingOut = rollingOut || part.compression > 0.0;
    heightByPitch = airspeedByThrottle = speedToFly = circling = false;
    if (rollingOut) {
        // Down: wings level, nose wheel down, airbrakes and wheel brake out.
        speedByPitch = pitchHold = headingByRoll = trackHold = finalApproachTrack = false;
        rollHold = rudderCoordination = true;
        targetRoll = 0.0;
        a.controls->elevator = 0.0;
        a.controls->setAirbrakes(1.0);
        a.controls->setWheelbrakes(1.0);
    } else if (flaring || wheels < flareHeight) {
        speedByPitch = false;
        pitchHold = true;
        flare(dt, a, wheels);
    } else {
        if (!downwindReached && !placeStillReached(dt, a)) {
            log(a, ": Cannot reach " + landingPlace.name + ". ");
            beginLandOut(a, flight);
        }
        landingStep(dt, &a);
        heightByPitch = airspeedByThrottle = false;
        speedByPitch = pitchHold = true;
        targetSpeed = approachSpeed;
        // Far from the circuit the best glide over the ground, slower at the circuit.
        double distance = 0.0, bearing = 0.0;
        if (!route.empty())
            route.front().bearingFrom(a.latitude, a.longitude, distance, bearing);
        speedToFly = !downwindReached && distance > 1500.0;
        setMacCready(0.0, a);
        setFlaps(0.0, &a);
        a.controls->setAirbrakes(approachBrakes(a));
    }
    VntAutoPilot::update(dt, &a, flight);
}

bool VntSoaringPilot::placeStillReached(double dt, const VntAircraft& a)
{
    replanTimer += dt;
    if (replanTimer < replanPeriod || route.empty())
        return true;
    replanTimer = 0.0;
    double distance = 0.0, bearing = 0.0;
    route.front().bearingFrom(a.latitude, a.longitude, distance, bearing);
    VntLandingPlaceFinder::Glide glide = landingGlide;
    glide.latitude = a.latitude;
    glide.longitude = a.longitude;
    glide.altitude = a.altitude;
    // Reached while it gets to the circuit with half its height.
    const double arrival = landingPlace.elevation + 0.5 * patternHeight - VntLandingPlaceFinder::circuitHeight;
    return distance <= VntLandingPlaceFinder::reach(glide, bearing, arrival);
}
