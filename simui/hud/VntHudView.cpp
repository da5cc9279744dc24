/*
 * Copies what the HUD shows out of the running simulation into a plain view, so that the panels
 * draw without touching aircraft, task or weather. fromFlight fills the options, clock, start gate
 * and camera, then hands the viewed aircraft to readAircraft, which reads controls, replay,
 * target, speed to fly and wind in turn. Parts that are absent leave the view's own defaults
 * standing. In debug mode ready-made text lines are added last, and one of them uses values read
 * before it. The view also carries a plain pointer to the tracking status, so it is meant for one
 * frame.
 */
#include "simui/hud/VntHudView.h"

#include "sim/VntFlightWidget.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntScriptAircraft.h"
#include "aircraft/VntTrackingAircraft.h"
#include "engine/GngScene.h"
#include "engine/GngTextureManager.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntElectricEngine.h"
#include "flight/VntHumanPilot.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "sim/VntFlightModule.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTrackingClient.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const double radToDeg = 180.0 / M_PI;

// Each conversion in the pattern must take a double, which is why lines with whole numbers use
// snprintf themselves. Values beyond those the pattern asks for are ignored, so short patterns can
// leave the zeros.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// Without controls nothing is marked present, and drawControls then draws nothing.
void readControls(const VntAircraft& aircraft, VntHudView& view)
{
    const VntAircraftControls* controls = aircraft.controls;
    if (!controls)
        return;
    VntHudControls& c = view.controls;
    c.present = true;
    c.aileron = controls->aileron;
    // The marker shows stick and trim together, held to the range of the box: 0.8 with a trim of
    // 0.4 shows 1.0. The debug text takes this sum as well, not the bare stick.
    c.elevator = std::max(-1.0, std::min(1.0, controls->elevator + controls->trim));
    c.rudder = controls->rudder;
    c.airbrakes = controls->airbrakes;
    c.flaps = controls->flaps;
    c.throttle = controls->throttle;
    c.mixture = controls->mixture;
    c.propPitch = controls->propPitch;
    c.hasFlaps = controls->hasFlapNotches || controls->flapsStep > 0;
    // True for any engine, so an electric one gets a throttle track, while the mixture and pitch
    // tracks and the engine rows wait for the combustion test below.
    c.hasEngine = aircraft.engine != nullptr;
    c.retractableGear = aircraft.landingGear.hasRetractableParts;
    c.gearDown = controls->gearDown;
    c.parkBrake = controls->parkBrake;
    c.wheelBrake = controls->wheelbrakes;
    c.waterValve = controls->waterValve;
    // Kept in the view itself because the speed-to-fly panel shows it, not the controls panel.
    view.macCready = controls->macCready;

    // The cast gives null both for no engine and for one of another kind, and the engine readouts
    // then stay at their defaults.
    const auto* engine = dynamic_cast<const VntCombustionEngine*>(aircraft.engine);
    c.combustion = engine != nullptr;
    if (!engine)
        return;
    view.hasEngine = true;
    VntHudEngine& e = view.engine;
    e.mainSwitch = controls->mainSwitch;
    e.ignition = controls->ignition;
    e.fuelPump = controls->fuelPump;
    e.starter = controls->engineStart;
    e.propBrake = controls->propBrake != 0;
    e.propStop = controls->propStop;
    // There is no switch for this one: full propeller pitch is what counts as feathering.
    e.feathering = controls->propPitch >= 1.0;
    e.decompression = controls->decompression;
    e.magnetos = controls->magnetos;
    e.fuelValve = controls->fuelValve;
    e.fuelValveCount = controls->fuelValveMax + 1;
    e.running = engine->running;
    e.debug = engine->debug;
    // The engine holds rad/s, so 250 rad/s reads as 2387 rpm.
    e.engineRpm = engine->engineSpeed * 60.0 / (2 * M_PI);
    e.propRpm = engine->propSpeed * 60.0 / (2 * M_PI);
    e.propPitch = controls->propPitch;
    e.propTorque = engine->propTorque;
    e.engineTorque = engine->torque;
}

// A waypoint the pilot has chosen takes the navigation panel ahead of the task. The task is still
// read in full, because the status bar shows it either way.
void readTarget(VntAircraft& aircraft, VntHudView& view)
{
    VntHudTarget& target = view.target;
    if (aircraft.nextWaypoint) {
        target.kind = VntHudTarget::waypoint;
        target.name = aircraft.nextWaypoint->name;
        target.elevation = aircraft.nextWaypoint->elevation;
        // Distance and bearing are filled in by the call, seen from the aircraft's present
        // position.
        aircraft.nextWaypoint->bearingFrom(aircraft.latitude, aircraft.longitude, target.distance, target.bearing);
    }
    const VntTask* task = aircraft.task;
    // The test for an empty list also guards the index below, which needs at least one point.
    if (!task || task->points.empty())
        return;
    VntHudTask& t = view.task;
    t.present = true;
    t.currentPoint = task->curr_tp;
    t.inStartSector = task->inStartZone;
    t.finished = task->finished;
    t.raceStarted = task->raceStart;
    t.pointDistance = task->distanceToPoint;
    t.flownDistance = task->distanceAchieved;
    t.averageSpeed = task->averageSpeed;
    t.taskTime = task->elapsedTime;
    // The task's counter can lie outside the list, so it is held to the first and last point: with
    // five points, 7 becomes 4 and -1 becomes 0. The view's currentPoint keeps the raw value.
    const size_t index = size_t(std::max(0, std::min(int(task->points.size()) - 1, task->curr_tp)));
    t.pointName = task->points[index].name;
    // Only when no waypoint has claimed the target; otherwise the task would overwrite its name
    // and bearing.
    if (target.kind == VntHudTarget::none) {
        target.kind = VntHudTarget::task;
        target.name = t.pointName;
        target.elevation = task->points[index].elevation;
        target.bearing = task->bearingToPoint;
        target.distance = task->distanceToPoint;
    }
}

// Fuel of the tanks and flows is in kg; the readouts give litres of aviation gasoline.
constexpr double fuelKgPerLitre = 0.72;

// Needs readControls to have run, since the elevator line prints the trimmed value from the view.
// Lines for absent parts are left out, so the ones after them move up and no line has a fixed row.
void readDebug(VntAircraft& aircraft, VntHudView& view, VntAtmosphere* atmosphere)
{
    const VntAircraftControls* controls = aircraft.controls;
    std::vector<std::string>& left = view.debugLeft;
    std::vector<std::string>& right = view.debugRight;
    // Angles are held in radians and speeds in m/s, and both are converted only for the text.
    left.push_back(format("roll: %.2lf pitch: %.2lf yaw: %.2lf EAS: %.2lf", aircraft.roll * radToDeg,
                          aircraft.pitch * radToDeg, aircraft.heading * radToDeg, aircraft.indicatedAirspeed * 3.6));
    if (controls) {
        left.push_back(format("ailerons: %.2f elevator: %.2f rudder: %.2f", controls->aileron, view.controls.elevator,
                              controls->rudder));
        left.push_back(format("airbrake: %.2f throttle: %.2f", controls->airbrakes, controls->throttle));
        left.push_back(format("propPitch: %.2f mixture: %.2f turbo: %.2f", controls->propPitch, controls->mixture,
                              controls->turbo));
        char line[64];
        std::snprintf(line, sizeof line, "FuelValve: %d Magnetos: %d", controls->fuelValve, controls->magnetos);
        left.push_back(line);
    }
    left.push_back(format("wingflex: %.2f", aircraft.wingDeflection));
    if (const VntHumanPilot* pilot = aircraft.humanPilot)
        left.push_back(
            format("blackout level: %.2f awareness level: %.2f", pilot->blackoutLevel, pilot->awarenessLevel));
    if (const VntAutoPilot* autopilot = aircraft.pilot) {
        left.push_back(format("TargetHdg: %.2f TargetHdgF: %.2f", autopilot->targetHeading, autopilot->limitedHeading));
        left.push_back(
            format("TargetAlt: %.2f TargetAltF: %.2f", autopilot->targetAltitude, autopilot->heightFilter.value));
        left.push_back(format("TargetSpeed: %.2f TargetSpeedF: %.2f", autopilot->targetSpeed * 3.6,
                              autopilot->limitedSpeed * 3.6));
        // The track hold steers the heading target from the course through the route.
        left.push_back(
            format("TargetTrackHdg: %.2f TargetTrackHdgF: %.2f", autopilot->course, autopilot->targetHeading));
    }

    if (const VntAircraftMass* mass = aircraft.massModel) {
        const BtkVec3d& cg = aircraft.centreOfGravity;
        right.push_back(format("C.G.: [ %.2lf %.2lf %.2lf ] m", cg.x, cg.y, cg.z));
        // Without a configuration or with no wing area the wing loading prints as 0 instead of
        // dividing by zero.
        const double wingArea = aircraft.config ? aircraft.config->wingArea : 0.0;
        right.push_back(format("w: %.2lf l  m: %.2lf kg  W: %.1lf kg/m2", mass->waterMass, mass->totalMass,
                               wingArea > 0 ? mass->totalMass / wingArea : 0.0));
        // The mass model holds kilograms, so 36 kg of fuel read as 50 l.
        right.push_back(format("fuel: %.2lf l", mass->fuelMass / fuelKgPerLitre));
    }
    const BtkVec3d load = aircraft.getLoadFactor();
    right.push_back(format("Vert. speed: %.2lf m/s G Force: %.2lf", aircraft.altitudeRate, -load.z));
    right.push_back(format("Sideslip. speed: %.2lf m/s", aircraft.airVelocity.y));
    BtkVec3d wind;
    // A replayed aircraft brings a wind estimate of its own, which goes ahead of the simulated
    // weather.
    if (const auto* replayed = dynamic_cast<const VntScriptAircraft*>(&aircraft))
        wind = replayed->windEstimate;
    else if (atmosphere)
        wind = atmosphere->getWinds(aircraft);
    right.push_back(format("wind: [ %.2lf %.2f %.2f ] m/s", wind.x, wind.y, wind.z));
    // The angle is where the vector points, from -180 to 180 degrees, measured from the x axis
    // toward y.
    right.push_back(format(" abs: %.2lf m/s %.2lf deg", wind.length(), std::atan2(wind.y, wind.x) * radToDeg));
    const BtkVec3d& v = aircraft.localVelocity;
    right.push_back(format("Vgnd: [ %.2lf %.2f %.2f ] m/s", v.x, v.y, v.z));
    const BtkVec3d& air = aircraft.airVelocity;
    right.push_back(format("Vair: [ %.2lf %.2f %.2f ] m/s", air.x, air.y, air.z));
    const BtkVec3d& acc = aircraft.localAcceleration;
    right.push_back(format("Aloc: [ %.2lf %.2f %.2f ] m/s", acc.x, acc.y, acc.z));
    right.push_back(format("vario: %.2lf m/s int: %.2lf m/s l/d: %.1lf", aircraft.vario, aircraft.varioAverage,
                           aircraft.glideRatio));
    right.push_back(format("alpha: %.2lf deg beta: %.2lf deg", aircraft.alpha * radToDeg, aircraft.beta * radToDeg));
    if (const VntEngineModel* e = aircraft.engine) {
        const auto* electric = dynamic_cast<const VntElectricEngine*>(e);
        const auto* combustion = dynamic_cast<const VntCombustionEngine*>(e);
        // Thrust is read from the concrete engine kinds, so each is tried in turn and any other
        // kind prints 0.
        const double thrust = electric ? electric->thrust : combustion ? combustion->thrust : 0.0;
        const double toRpm = 60.0 / (2 * M_PI);
        right.push_back(format("rpm: %.0lf T: %.0lfN n: %.2lf P: %.1lf kW", e->engineSpeed * toRpm, thrust,
                               e->propEfficiency, e->power / 1000.0));
        right.push_back(format("prop: %.01f rpm, pos %0.1f (%0.1f pi)", e->propSpeed * toRpm, e->propAngle,
                               e->propAngle / M_PI));
        if (electric)
            right.push_back(format("U: %.1lfV Ucell: %.2lfV I: %.2lfA T: %.1lfNm", electric->voltage,
                                   electric->cellVoltage, electric->current, electric->motorTorque));
        if (combustion) {
            // The flow is in kg per second: 0.005 kg/s is 18 kg per hour, or 25 l/h.
            right.push_back(format("fuelflow: %.1lfl/h torque: %.1lfNm",
                                   combustion->fuelFlow * 3600.0 / fuelKgPerLitre, combustion->torque));
            // Manifold pressure is held in pascals, 1e5 to the bar.
            right.push_back(format("EGT: %.1lf Oil: %.1lf Man.prs: %.1lf bar", combustion->exhaustTemperature,
                                   combustion->oilTemperature, combustion->manifoldPressure / 1e5));
        }
    }
}

// The lower-left lines: caches, trees, terrain requests and, in multiplayer, the traffic.
void readStatistics(VntFlightModule& flight, VntHudView& view)
{
    // These lines depend on the flight alone and not on an aircraft, so they are there even when
    // none is viewed.
    std::vector<std::string>& bottom = view.debugBottom;
    // Zero stands in when there is no scene to ask for its texture manager.
    const double textureBytes = flight.scene ? flight.scene->textureManager()->usedBytes : 0;
    bottom.push_back(format("geometry cache: %.2f, max: %.2f, texture cache: %.2f, max: %.2f",
                            GgTerrain::memSize / 1e6, theOptions.terrain_cache_size / 1e6, textureBytes / 1e6,
                            theOptions.texture_cache_size / 1e6));
    const int models = GgForestGen::modelsDrawn, billboards = GgForestGen::billboardsDrawn;
    char line[160];
    // Two triangles to a billboard; the models' own triangles are not counted.
    std::snprintf(line, sizeof line, "Trees: %d (%d + %d) tri = %d KTrees/sec: %d", models + billboards, models,
                  billboards, 2 * billboards, int(GgForestGen::drawRate));
    bottom.push_back(line);
    // Requests are summed over all terrain areas; without a terrain group the line still appears,
    // with zeros.
    int in = 0, out = 0;
    if (flight.terrainGroup)
        for (const BtkRefPtr<GgTerrain>& area : flight.terrainGroup->areas) {
            in += area->numPendingRequests();
            out += area->numFinishedRequests();
        }
    std::snprintf(line, sizeof line, "In Q: %d Out Q: %d", in, out);
    bottom.push_back(line);
    double inRate = 0, outRate = 0;
    uint64_t inTotal = 0, outTotal = 0;
    // Each test guards the next: the client is asked only when connected and present, and the line
    // is added only if the call reports that it filled in the figures.
    if (flight.connected && flight.client && flight.client->trafficStats(inRate, outRate, inTotal, outTotal)) {
        std::snprintf(line, sizeof line, "Bandwidth: in %.1f B/sec, out %.1f B/sec, total data: in %d bytes, out %d bytes",
                      inRate, outRate, int(inTotal), int(outTotal));
        bottom.push_back(line);
    }
}

} // namespace

// Returns the view by value, built anew on each call, so nothing from an earlier frame can linger
// in it.
VntHudView VntHudView::fromFlight(VntFlightModule& flight)
{
    VntHudView view;
    view.imperial = theOptions.units == 1;
    // Has to be set before readAircraft is called, as that tests it to decide on the debug lines.
    view.debugMode = theOptions.debug_mode;
    view.speedToFlyShown = flight.speedCmdDisplay;
    view.frameRate = flight.framesPerSecond;
    // Without a menu bar nothing at the top of the screen is covered.
    view.coveredTop = flight.menuBarWidget ? flight.menuBarWidget->coveredTop() : 0;
    view.clockMs = timeOfDayMs;
    // A gate can be pending only in competition mode; otherwise the countdown text never comes up.
    view.startGatePending = flight.competitionMode && !flight.startGateOpened;
    view.regattaStart = flight.regattaStart;
    // The gate time is in seconds and the clock in milliseconds. A gate at 43200 s with the clock
    // at 43110000 ms leaves 90 s; after the opening the value goes negative and taskStateText no
    // longer shows it.
    view.gateSecondsLeft = flight.startGateTime - timeOfDayMs / 1000.0;
    view.camera = flight.cameraReadout();
    // A borrowed pointer into the tracking client: the view does not own it and must not outlive
    // the client. It is set only when the status reports a client.
    if (flight.trackingClient && flight.trackingClient->status().hasClient())
        view.tracking = &flight.trackingClient->status();

    if (flight.viewAircraft)
        view.readAircraft(*flight.viewAircraft, flight.atmosphere.get());
    if (view.debugMode)
        readStatistics(flight, view);
    return view;
}

// Adds to a view whose options are already filled in. The order matters at the end: the debug
// lines come last because they draw on what was read before.
void VntHudView::readAircraft(VntAircraft& aircraft, VntAtmosphere* atmosphere)
{
    VntHudView& view = *this;
    view.hasAircraft = true;
    view.altitude = aircraft.altitude;
    // The aircraft's own terrain query supplies the ground elevation, so the height is as current
    // as that query.
    view.heightAboveGround = aircraft.altitude - aircraft.terrainQuery.elevation;
    view.cameraGround = aircraft.terrainQuery.elevation;
    view.latitude = aircraft.latitude;
    view.longitude = aircraft.longitude;
    view.heading = aircraft.noseHeading;
    view.trueAirspeed = aircraft.trueAirspeed;
    // Only the two horizontal components count, so a steep dive does not raise the ground speed:
    // 30 and 40 m/s give 50, whatever the vertical part.
    view.groundSpeed = std::hypot(aircraft.localVelocity.x, aircraft.localVelocity.y);
    view.vario = aircraft.vario;
    view.averageVario = aircraft.varioAverage;
    view.competitionId = aircraft.competitionId;
    view.pilotName = aircraft.pilotName;
    readControls(aircraft, view);
    // A scripted aircraft is what makes the replay clock appear. The tracking test sits inside, so
    // the data state is added only for aircraft that are replays as well.
    if (const auto* replayed = dynamic_cast<const VntScriptAircraft*>(&aircraft)) {
        view.replay.present = true;
        view.replay.replayTime = replayed->replayTime;
        view.replay.utcOffset = replayed->utcOffset;
        view.replay.dateText = replayed->dateText;
        if (const auto* tracked = dynamic_cast<const VntTrackingAircraft*>(&aircraft)) {
            view.replay.tracked = true;
            view.replay.noData = tracked->noData;
        }
    }
    readTarget(aircraft, view);
    // The speeds to fly are asked for only when a configuration is there; without one they keep
    // their defaults.
    if (aircraft.config) {
        view.speedToFly = aircraft.getSpeedToFly();
        view.speedToFlyAirMass = aircraft.getSpeedToFlyNetto();
        view.sinkAtSpeedToFly = aircraft.getSinkAtSpeedToFly();
        // A polar not yet fitted answers 0 or NaN: no speed to fly then.
        if (!std::isfinite(view.speedToFly) || !std::isfinite(view.sinkAtSpeedToFly) ||
            !std::isfinite(view.speedToFlyAirMass))
            view.speedToFly = view.sinkAtSpeedToFly = view.speedToFlyAirMass = 0;
    }
    if (atmosphere) {
        BtkVec3d direction;
        double strength = 0;
        // The layer is chosen by height above ground, not by altitude. The call returns direction
        // and strength apart, and their product gives the components: a direction of (0.6, 0.8) at
        // 10 m/s is 6 north and 8 east.
        atmosphere->getLayerWind(view.heightAboveGround, direction, strength);
        view.windNorth = direction.x * strength;
        view.windEast = direction.y * strength;
    }
    // The atmosphere is passed on and may be null, in which case readDebug does not ask it for
    // wind.
    if (view.debugMode)
        readDebug(aircraft, view, atmosphere);
}
