// One physics sub-step of an aircraft and its per-frame visual update.
#include "aircraft/VntAircraft.h"

#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "aircraft/VntParticleSystem.h"
#include "aircraft/VntTrackRibbon.h"
#include "base/BtkLogger.h"
#include "engine/GngGroup.h"
#include "engine/GngTransform.h"
#include "flight/VntAeroModel.h"
#include "flight/VntAirVelocity.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntEngineModel.h"
#include "flight/VntHumanPilot.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypoint.h"
#include "terrain/GgGeoGfxNode.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double gearUpdateHeight = 25.0;       // m above the terrain
constexpr double phaseLimit = 999999999999.0;   // turbulence phase restarts beyond it
constexpr double wakeCone = 25.0;               // degrees about the towplane's wake line
constexpr double windCorrectionPeriod = 58.15;  // s
constexpr double excessiveForce = 100000.0;     // N
constexpr double excessiveAltitude = 10000.0;   // m
constexpr double shadowHeight = 80.0;           // m above the terrain
constexpr double onGroundSpeed = 10.0 * 0.2777778; // m/s over ground
constexpr double onGroundHeight = 2.0;          // m above the terrain
constexpr double runningPower = 0.001;          // W

} // namespace

// Wake strength for a rope direction u, found from the angle theta between u and the axis (-5.5,
// 0, 1), which rises about 10 degrees from negative x. On the axis the result is 5000, at 10
// degrees off it 5000 / 37 = 135, just inside 25 degrees about 22, and from there on 0.
double VntAircraft::towplaneWake(const BtkVec3d& u)
{
    const double length = u.length();
    // A zero vector has no direction, and dividing by its length below would give NaN.
    if (length == 0.0)
        return 0.0;
    // The square root of 31.25 is the length of (-5.5, 0, 1), so this is the cosine of the angle.
    // Rounding can push it slightly past 1, where acos returns NaN; the clamp prevents that.
    const double cosine = std::clamp((-5.5 * u.x + u.z) / (std::sqrt(31.25) * length), -1.0, 1.0);
    const double theta = std::acos(cosine) * 180.0 / M_PI;
    if (theta >= wakeCone)
        return 0.0;
    return 5000.0 / ((0.6 * theta) * (0.6 * theta) + 1.0);
}

void VntAircraft::update(double dt, VntFlightContext* flight)
{
    // An inactive aircraft skips the physics, but its messages are still drained and its human
    // pilot still updated.
    if (active)
        stepPhysics(dt, *flight);
    while (!messages.empty()) {
        // Messages of other aircraft are dropped unseen; popping them regardless keeps their
        // queues from growing.
        if (flight->playerAircraft == this) {
            static const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
            flight->hud().addMessage(messages.front(), red, 2.0, 0);
        }
        messages.pop_front();
    }
    if (humanPilot)
        humanPilot->update(dt, this, &flight->simContext());
}

// Runs one sub-step in a fixed order: pilot, motion, mass and configuration, then the forces, then
// the consumers of the results. sumForces fills totalForce and totalMoment, which applyForces
// takes together with the mass model updated just before. The wing flex reads the aerodynamic and
// gear forces, so it has to come after sumForces.
void VntAircraft::stepPhysics(double dt, VntFlightContext& flight)
{
    if (pilot)
        pilot->update(dt, this, &flight);
    step(dt, flight.atmosphere, flight.terrain);
    massModel->update(dt, this, flight.atmosphere);
    config->update(this);
    moveLabel(dt, flight);
    // Testing canopyOpen as well as speed means the toggle is requested from the open state alone;
    // without it a closed canopy would be toggled in flight.
    if (controls && controls->canopyOpen && speed > 5.0)
        toggleCanopy();
    sumForces(dt, flight);
    applyForces(totalForce, totalMoment, *massModel);
    // This check just logs. The force has already been applied unchanged, and an altitude beyond
    // 10000 m, up or down, triggers the same message.
    if (totalForce.length() > excessiveForce || std::fabs(altitude) > excessiveAltitude) {
        logPrintf(LOG_DEBUG, "Excessive force: %s", competitionId.c_str());
        logPrintf(LOG_DEBUG, "F = [%lf, %lf, %lf], |F| = %lf", totalForce.x, totalForce.y, totalForce.z,
                  totalForce.length());
        logPrintf(LOG_DEBUG, "gear = %lf, aero = %lf, d_gnd = %lf", landingGear.force.length(),
                  aeroModel->force.length(), altitude - terrainQuery.elevation);
    }
    const BtkVec3d accelerations[2] = {localAcceleration, angularAcceleration};
    // The six filters hold the linear x, y, z and then the angular x, y, z. For i = 4, i / 3 = 1
    // picks the angular vector and i % 3 = 1 its y.
    for (int i = 0; i < 6; ++i) {
        const BtkVec3d& a = accelerations[i / 3];
        smoothedAcceleration[i].step(i % 3 == 0 ? a.x : i % 3 == 1 ? a.y : a.z, dt);
    }
    flexWing(dt);
    correctForWind(dt, flight);
    record(dt, flight);
    if (instrumentPanel)
        instrumentPanel->update(dt, this);
}

void VntAircraft::moveLabel(double dt, VntFlightContext& flight)
{
    if (!label || !labelNode)
        return;
    // The viewed aircraft's own label is hidden in the first view camera, and shown again as soon
    // as another camera or aircraft is selected.
    label->hidden = flight.currentCamera && flight.currentCamera == flight.firstViewCamera && flight.viewAircraft == this;
    labelNode->latitude = latitude;
    labelNode->longitude = longitude;
    labelNode->altitude = altitude + 1.0;
    labelNode->positionDirty = true;
    labelNode->dirtyBound();
    // The label gets dt divided by the time factor: at a factor of 4, a dt of 0.02 reaches it as
    // 0.005.
    label->update(dt / flight.timeFactor(), this);
}

// Builds the totals afresh in each sub-step: the aerodynamic part is assigned, the others are
// added to it. The hooks must come before addTurbulence, which reads towHookEngaged to decide
// whether the wake applies.
void VntAircraft::sumForces(double dt, VntFlightContext& flight)
{
    aeroModel->compute(dt, this, flight.atmosphere);
    totalForce = aeroModel->force;
    totalMoment = aeroModel->moment;
    // The gear is computed just near the ground; without terrain, or 25 m or more above it, it
    // adds nothing to the totals.
    if (flight.terrain && altitude - terrainQuery.elevation < gearUpdateHeight) {
        landingGear.update(dt, this, flight.terrain);
        totalForce += landingGear.force;
        totalMoment += landingGear.moment;
    }
    if (engine) {
        engine->compute(dt, this, flight.atmosphere);
        totalForce += engine->force;
        totalMoment += engine->moment;
    }
    towHookEngaged = addHook(towHook);
    winchHookEngaged = addHook(winchHook);
    addTurbulence(dt, flight);
    totalForce += externalForce;
    totalMoment += externalMoment;
}

// Adds the pull of an engaged hook and tells whether it did. A null hook counts as not engaged, so
// a true towHookEngaged also guarantees that towHook can be dereferenced in addTurbulence.
bool VntAircraft::addHook(const VntTowHook* hook)
{
    if (!hook || !hook->engaged)
        return false;
    totalForce += hook->force;
    totalMoment += hook->moment;
    return true;
}

// Shakes the aircraft with smooth noise read along a phase that advances with airspeed, so flying
// faster makes the bumps come quicker. At an airspeed of 30 the phase gains 10 per second, and 50
// while the wake acts.
void VntAircraft::addTurbulence(double dt, VntFlightContext& flight)
{
    turbulencePhase += trueAirspeed / 30.0 * 10.0 * dt;
    if (turbulencePhase > phaseLimit)
        turbulencePhase = 0.0;
    // The intensity grows with the square of the airspeed: twice the speed gives four times the
    // force in the same air.
    turbulenceIntensity =
        flight.atmosphere
            ? trueAirspeed * trueAirspeed * flight.atmosphere->getTurbulence(latitude, longitude, altitude, terrainQuery)
            : 0.0;
    double wake = 0.0;
    if (towHookEngaged) {
        const double w = towplaneWake(towHook->ropeDirection);
        if (w > 0.0) {
            wake = w;
            turbulencePhase += trueAirspeed / 30.0 * 40.0 * dt;
        }
    }
    const double p = turbulencePhase, i = turbulenceIntensity;
    const VntNoise1D& n = turbulenceNoise;
    // One noise curve serves all six values; the different offsets keep the axes from moving in
    // step. The wake is left out of the x force. On the wake line in calm air, wake = 5000 and i =
    // 0, so x gets 0 while y and z get 5000 times the noise.
    turbulenceForce = {i * n.value(p + 53.2345), (wake + i) * n.value(p + 6433.2456), (wake + i) * n.value(p + 6.4356)};
    // Continuing that case, m = 0.3 * 5000 = 1500, which scales the noise by 15000 about x, 1050
    // about y and 1500 about z.
    const double m = 0.3 * wake + i;
    turbulenceMoment = {m * 10.0 * n.value(p + 6435326.342), m * 0.7 * n.value(p + 634432235.64),
                        m * n.value(p + 1235.64)};
    totalForce += turbulenceForce;
    totalMoment += turbulenceMoment;
}

// Treats the wing as a damped spring loaded by lift minus gear force and half the weight of the
// water and of the flex mass. At rest the deflection is that load divided by k: with aero 5000, m
// = 100, no water and no gear force, it is (5000 - 490.5) / k.
void VntAircraft::flexWing(double dt)
{
    const double m = config->wingFlexMass, c = config->wingFlexDamping, k = config->wingFlexStiffness;
    const double aero = aeroModel->force.z, gear = landingGear.force.z, water = massModel->waterMass;
    wingDeflectionRate +=
        dt * (aero - gear - water * 9.81 * 0.5 - m * 9.81 * 0.5 - c * wingDeflectionRate - k * wingDeflection) / (2.0 * m);
    // The new rate is used here, not the old one; updating the rate first keeps the oscillation
    // more stable at the same step size.
    wingDeflection = std::clamp(wingDeflection + dt * wingDeflectionRate, -10.0, 10.0);
}

void VntAircraft::correctForWind(double dt, VntFlightContext& flight)
{
    if (!nextWaypoint)
        return;
    windCorrectionTimer += dt;
    // The timer runs just while there is a next waypoint, so the wind is not sampled in every
    // sub-step.
    if (windCorrectionTimer > windCorrectionPeriod) {
        windCorrectionTimer = 0.0;
        double distance = 0.0, bearing = 0.0;
        nextWaypoint->bearingFrom(latitude, longitude, distance, bearing);
        const BtkVec3d air = Vnt::airVelocityAt(flight.atmosphere, latitude, longitude, altitude, terrainQuery);
        const double windSpeed = std::hypot(air.x, air.y);
        double angle = 0.0;
        if (windSpeed > 0.0) {
            const double b = bearing * M_PI / 180.0;
            // The angle lies between the air's horizontal motion and the reversed course, from 0
            // to pi. With bearing 0, air (-5, 0) gives acos(1) = 0, a pure headwind, and air (5,
            // 0) gives pi. Crosswinds from left and right both give pi / 2.
            angle = std::acos(std::clamp((-std::cos(b) * air.x - std::sin(b) * air.y) / windSpeed, -1.0, 1.0));
        }
        config->setWind(windSpeed, angle, this);
    }
    // On reaching the waypoint, ownership moves along: the old previous waypoint is deleted, the
    // reached one takes its place, and nextWaypoint becomes null. Until a new one is set, this
    // method returns at once.
    if (nextWaypoint->distanceFrom(latitude, longitude) < flight.getOptions().def_beercan) {
        delete previousWaypoint;
        previousWaypoint = nextWaypoint;
        nextWaypoint = nullptr;
    }
}

uint16_t VntAircraft::trackFixFlags() const
{
    uint16_t flags = 0;
    // Both tests are needed: a slow aircraft may be hovering against the wind, and a low one may
    // be passing at speed. The speed limit is 10 km/h, about 2.78 m/s.
    if (std::hypot(localVelocity.x, localVelocity.y) < onGroundSpeed &&
        altitude - terrainQuery.elevation < onGroundHeight)
        flags |= VntTrackFix::ON_GROUND;
    if (towHookEngaged)
        flags |= VntTrackFix::ON_AEROTOW;
    if (engine && engine->power > runningPower)
        flags |= VntTrackFix::ENGINE_RUNNING;
    return flags;
}

void VntAircraft::record(double dt, VntFlightContext& flight)
{
    flightLogTimer += dt;
    if (flightLogTimer > flightLogInterval) {
        // The write is tried for every aircraft, but a failure is shown just for the player's, and
        // when a reason is known that has not been shown yet.
        if (!writeFlightRecord(&flight) && !flightLogProblem.empty() && !flightLogProblemShown &&
            flight.playerAircraft == this)
            showFlightLogProblem(flight);
        // Restarting from 0 drops the overshoot: with an interval of 1 and dt = 0.3 a record is
        // due at 1.2, then 1.2 later again.
        flightLogTimer = 0.0;
    }
    const double clock = flight.stepTimeMs() / 1000.0; // s of the day
    trackFixTimer += dt;
    if (trackFixTimer > trackFixInterval) {
        trackFixTimer = 0.0;
        VntTrackFix fix;
        // Late in the day a float resolves about 0.008 s, so updateProgress below gets the clock
        // itself as a double.
        fix.time = float(clock);
        fix.lat = latitude;
        fix.lon = longitude;
        fix.alt = altitude;
        fix.flags = trackFixFlags();
        trackFixes.push_back(fix);
        // The task is updated after the new fix is stored, so that it sees the latest position.
        if (task && !task->points.empty() && flight.trackTaskProgress)
            task->updateProgress(clock, trackFixes, flight.taskGateTime);
    }
    if (trackRibbon) {
        // Whole seconds make the ribbon's ten-minute window move once a second: a clock of 36000.7
        // gives 35400 to 36000.
        const double t = std::floor(clock);
        trackRibbon->flight = &flight;
        trackRibbon->update(t - 600.0, t);
    }
}

void VntAircraft::updateVisual(double dt, VntFlightContext* flight)
{
    // Painting the texts waits until the exterior is first visible, so an aircraft seen from
    // inside does not pay for it. The flag is cleared whatever the calls return, so a failure is
    // not retried each frame.
    if (texturesPending && exteriorVisual && !exteriorVisual->isHidden()) {
        exteriorVisual->setRegistration(registration, registrationColor, 256, nullptr);
        exteriorVisual->setCompId(competitionId, competitionColor, 128, nullptr);
        texturesPending = false;
    }
    if (!controls)
        return;
    for (VntAircraftVisual* visual : {interiorVisual, exteriorVisual}) {
        if (!visual)
            continue;
        // A hidden visual skips the posing but still gets update below, so its timed gear and
        // canopy movements run on. For a visible one animate must come first, because update
        // overwrites the gear and canopy positions while such a movement runs.
        if (!visual->isHidden()) {
            visual->animate(this);
            visual->setWingFlex(-wingDeflection);
            if (visual == exteriorVisual && massModel)
                visual->setCenterOfGravity(massModel->centreOfGravity);
        }
        visual->update(dt);
    }
    if (exteriorVisual && exteriorVisual->shadow) {
        // An inactive aircraft keeps its shadow hidden, as setActive left it.
        const bool low = active && altitude - terrainQuery.elevation < shadowHeight;
        exteriorVisual->setShadowVisible(low);
        if (low)
            exteriorVisual->shadow->setLightDirection(flight->sunDirection);
    }
    updateSpray(dt, *flight);
}

// Switches the spray with its particles: it joins the scene when the first ones exist and leaves
// when none remain. The on flag pairs each addChild with one removeChild.
void VntAircraft::updateSpray(double dt, VntFlightContext& flight)
{
    if (!waterParticles || !massModel)
        return;
    massModel->updateVisual(dt, this, flight.atmosphere);
    VntParticleSystem& spray = *waterParticles;
    if (!spray.particles.empty() && !spray.on) {
        logDebug() << "VntAircraft: Turning on water particle system";
        spray.on = true;
        // The origin stays where the spray was turned on, so the particles do not travel along
        // with the aircraft.
        spray.origin = earthPosition;
        if (flight.sceneRoot)
            flight.sceneRoot->addChild(waterParticleTransform.get());
    }
    if (spray.on && spray.particles.empty()) {
        logDebug() << "VntAircraft: Turning off water particle system";
        spray.on = false;
        if (flight.sceneRoot)
            flight.sceneRoot->removeChild(waterParticleTransform.get());
        spray.particles.clear();
        return;
    }
    if (spray.on) {
        // Both points are subtracted in double precision and just the small difference becomes
        // float; converting large earth coordinates first would make the spray jitter.
        const BtkVec3d offset = spray.origin - flight.sceneOrigin;
        waterParticleTransform->matrix.makeTranslation(float(offset.x), float(offset.y), float(offset.z));
        waterParticleTransform->dirtyBound();
        spray.update(dt);
    }
}
