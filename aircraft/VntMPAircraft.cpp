/*
 * Moves an aircraft from received states instead of from forces. applyState turns the gap between
 * the carried-forward state and the present pose into small increments, and predict, which update
 * runs first, adds them on top of the integrated motion. The first state is written straight into
 * the aircraft, as there is no earlier pose to blend from. Both sides share clock: predict
 * advances it, and applyState carries a new state up to it.
 */
#include "aircraft/VntMPAircraft.h"

#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntTrackRibbon.h"
#include "aircraft/VntWingLoadFlex.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntEngineModel.h"
#include "flight/VntTowHook.h"
#include "terrain/GgGeoGfxNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double radToDeg = 180.0 / M_PI;
constexpr double degToRad = M_PI / 180.0;
constexpr double secondsPerDay = 86400.0;

bool finite(const BtkVec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The received state carried forward from its time to the clock in fixed steps.
struct Reckoning
{
    double lat, lon, alt; // deg, deg, m
    BtkVec3d velocity, rates;
    VntQuaternion attitude;
};

Reckoning reckon(const VntMPState& s, double clock)
{
    Reckoning r{s.lat, s.lon, s.alt, s.velocity, s.rates, VntQuaternion::fromEuler(s.heading, s.pitch, s.roll)};
    const double h = VntMPAircraft::reckoningStep;
    double longitudeRate = 0.0; // rad/s
    // Starting t one step ahead lets the loop take whole elapsed steps only. With the clock 0.05 s
    // past the state, two steps run (t at 0.02 and 0.04) and the last 0.01 s is left out. A clock
    // at or before the state's time runs none, so the state is returned as received.
    double t = s.time + h;
    for (int i = 0; i < VntMPAircraft::maxReckoningSteps && clock > t; ++i, t += h) {
        r.rates += s.angularAcceleration * h;
        r.velocity += s.acceleration * h;
        const double radius = r.alt + VntAircraftState::earthRadius;
        const double cosLat = std::cos(r.lat * degToRad);
        // Guards the division where the cosine is exactly zero; the rate of the previous step is
        // then kept.
        if (cosLat != 0.0)
            longitudeRate = r.velocity.y / (radius * cosLat);
        r.lat += h * r.velocity.x / radius * radToDeg;
        r.lon += h * longitudeRate * radToDeg;
        // Velocity is north-east-down, so a positive z lowers the altitude.
        r.alt -= h * r.velocity.z;
        r.attitude += r.attitude.rate(r.rates.x, r.rates.y, r.rates.z) * h;
        // Adding a rate times a step takes the quaternion off unit length, so it is brought back
        // before the next step uses it.
        r.attitude.normalize();
    }
    return r;
}

double dot(const VntQuaternion& a, const VntQuaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace

bool VntMPState::isPlausible() const
{
    const double numbers[] = {time, lat, lon, alt, roll, pitch, heading};
    // Levers are tested too because std::clamp, used later in applyControls, does not turn a NaN
    // into a bound.
    const float levers[] = {aileron, elevator, rudder, flaps, throttle, airbrakes};
    for (double n : numbers)
        if (!std::isfinite(n))
            return false;
    for (float n : levers)
        if (!std::isfinite(n))
            return false;
    return finite(velocity) && finite(rates) && finite(acceleration) && finite(angularAcceleration) &&
           std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

VntMPAircraft::VntMPAircraft(const std::string& id) : VntAircraft(id)
{
    varioFilter.tau = 5.0;
    loadsSound = false;
}

VntMPAircraft::~VntMPAircraft() = default;

void VntMPAircraft::applyState(const VntMPState& state)
{
    // The test comes before any change, so a dropped state leaves the running correction and
    // lastState alone, and dataAge goes on growing.
    if (!state.isPlausible()) {
        logPrintf(LOG_WARNING, "VntMPAircraft %s (%s): state at %f dropped: a value is not finite or off the earth",
                  nick.c_str(), aircraftId.c_str(), state.time);
        return;
    }
    // lastState.time starts at -999, so a negative time means that no state has been applied yet.
    if (lastState.time < 0.0) {
        applyFirstState(state);
        return;
    }
    const Reckoning predicted = reckon(state, clock);
    // Fewer steps close a gap faster. An altitude error of 10 m is taken out at 0.5 m per step
    // over 20 steps near the ground, and at 0.2 m per step over 50 steps higher up.
    const int steps = altitude - terrainQuery.elevation < nearGroundHeight ? nearGroundSteps : airborneSteps;
    correctionSteps = steps;
    // A state that arrives in the middle of a correction needs no unwinding: the increments are
    // worked out afresh from the present pose and the count starts again.
    latitudeStep = (predicted.lat - latitude) / steps;
    longitudeStep = (predicted.lon - longitude) / steps;
    altitudeStep = (predicted.alt - altitude) / steps;
    // q and -q are one attitude: aim at the one nearer the present, never the long way round.
    const VntQuaternion target = dot(predicted.attitude, attitude) < 0.0 ? predicted.attitude * -1.0 : predicted.attitude;
    // The four components are stepped separately, which is not a pure rotation; predict normalizes
    // after adding them.
    attitudeStep = {(target.x - attitude.x) / steps, (target.y - attitude.y) / steps, (target.z - attitude.z) / steps,
                    (target.w - attitude.w) / steps};
    velocityStep = (predicted.velocity - localVelocity) / steps;
    rateStep = (predicted.rates - bodyRates) / steps;
    // Accelerations are replaced at once rather than blended, since predict integrates them into
    // the velocity and the rates from the next step on.
    localAcceleration = state.acceleration;
    angularAcceleration = state.angularAcceleration;
    applyControls(state, true);
    lastState = state;
}

void VntMPAircraft::applyFirstState(const VntMPState& state)
{
    setPosition(state.lat, state.lon, state.alt);
    setAttitude(state.heading, state.pitch, state.roll);
    localVelocity = state.velocity;
    // Uses localToBody, so position and attitude have to be set before this line.
    bodyVelocity = transformVector(localToBody, localVelocity);
    speedSquared = bodyVelocity.length2();
    speed = std::sqrt(speedSquared);
    localAcceleration = state.acceleration;
    bodyAcceleration = transformVector(localToBody, localAcceleration);
    previousLocalAcceleration = BtkVec3d();
    bodyRates = state.rates;
    angularAcceleration = state.angularAcceleration;
    previousAngularAcceleration = BtkVec3d();
    applyControls(state, false);
    lastState = state;
}

void VntMPAircraft::setGear(bool down, bool animate)
{
    landingGear.setRetracted(!down);
    controls->gearDown = down;
    // Without animation the gear model and the control flag still change, but the visuals get no
    // call.
    if (!animate)
        return;
    for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual}) {
        if (!visual)
            continue;
        if (down)
            visual->extendGear();
        else
            visual->retractGear();
    }
}

void VntMPAircraft::applyControls(const VntMPState& state, bool animate)
{
    // Handled before the test for controls, so the hook follows the state even on an aircraft
    // without them.
    if (towHook)
        towHook->engaged = state.towHookEngaged;
    if (!controls)
        return;
    VntAircraftControls& c = *controls;
    c.aileron = std::clamp(double(state.aileron), -1.0, 1.0);
    c.elevator = std::clamp(double(state.elevator), -1.0, 1.0);
    c.rudder = std::clamp(double(state.rudder), -1.0, 1.0);
    c.setAirbrakes(state.airbrakes);
    c.setFlaps(state.flaps);
    c.throttle = std::clamp(double(state.throttle), 0.0, 1.0);
    // Compared with the present control, not with the last message, so repeated states with the
    // same gear position don't start the movement again.
    if (state.gearDown != c.gearDown)
        setGear(state.gearDown, animate);
    if (state.canopyOpen != c.canopyOpen) {
        c.canopyOpen = state.canopyOpen;
        for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual}) {
            if (!visual)
                continue;
            if (state.canopyOpen)
                visual->openCanopy();
            else
                visual->closeCanopy();
        }
    }
    // The state says just open or shut, while waterValve is a number. Any value above 0 counts as
    // open, so a valve that is already partly open is left where it is.
    if (state.waterValveOpen && c.waterValve == 0) {
        if (animate)
            c.nextWaterValve();
        else
            c.setWaterValve(c.waterValveMax);
    } else if (!state.waterValveOpen && c.waterValve > 0) {
        if (animate)
            c.prevWaterValve();
        else
            c.setWaterValve(0);
    }
}

void VntMPAircraft::predict(double dt, VntFlightContext* flight)
{
    // While the aircraft is inactive its clock stands still along with its pose.
    if (!active)
        return;
    clock += dt;
    // The clock is a time of day and wraps at midnight: 86399.99 s plus a step of 0.02 s becomes
    // 0.01 s.
    if (clock > secondsPerDay)
        clock -= secondsPerDay;
    // Read once, so that the velocity, position and attitude increments are all applied in the
    // same steps.
    const bool correcting = correctionSteps > 0;
    localVelocity += localAcceleration * dt;
    bodyRates += angularAcceleration * dt;
    if (correcting) {
        localVelocity += velocityStep;
        bodyRates += rateStep;
    }
    const double h = dt / 2.0;
    integratePosition(h);
    if (correcting) {
        latitude += latitudeStep;
        longitude += longitudeStep;
        altitude += altitudeStep;
    }
    // Follows the position correction, so the local frame belongs to the corrected place.
    setGeoFrame(latitude, longitude);
    attitudeRate = attitude.rate(bodyRates.x, bodyRates.y, bodyRates.z);
    // Trapezoidal rule: the sum of the old and new rate times half the step. Rates of 0.2 and 0.4
    // with dt 0.02 give 0.6 * 0.01 = 0.006, the mean rate times dt.
    attitude += (attitudeRate + previousAttitudeRate) * h;
    previousAttitudeRate = attitudeRate;
    if (correcting)
        attitude += attitudeStep;
    attitude.normalize();
    updateAttitudeFrames();
    updateEarthBodyFrames();
    updateEulerAngles();

    VntAtmosphere* atmosphere = flight ? flight->atmosphere : nullptr;
    // Body velocity and the air data that follow from it need the frames updated above, so this
    // block must stay after them.
    bodyVelocity = transformVector(localToBody, localVelocity);
    speedSquared = bodyVelocity.length2();
    speed = std::sqrt(speedSquared);
    updateAirData(atmosphere);
    getTerrainElevation(flight ? flight->terrain : nullptr);
    const double p = bodyRates.x, q = bodyRates.y, r = bodyRates.z;
    const double u = bodyVelocity.x, v = bodyVelocity.y, w = bodyVelocity.z;
    bodyAcceleration = transformVector(localToBody, localAcceleration) + BtkVec3d(w * q - v * r, u * r - w * p, v * p - u * q);
    updateHeading(dt);
    updateEnergy(dt, atmosphere);
    // Goes on below zero once the correction is spent; just values above zero mean that one is
    // running.
    --correctionSteps;
}

void VntMPAircraft::update(double dt, VntFlightContext* flight)
{
    // Runs first so that the engine, label and track below work with the new pose. Unlike predict,
    // update needs a non-null flight.
    predict(dt, flight);
    if (engine)
        engine->compute(dt, this, flight->atmosphere);
    if (labelNode) {
        labelNode->latitude = latitude;
        labelNode->longitude = longitude;
        labelNode->altitude = altitude + 1.0;
        labelNode->positionDirty = true;
        labelNode->dirtyBound();
    }
    // At a time factor of 4, a step of 0.02 s reaches the label as 0.005 s.
    if (label)
        label->update(dt / flight->timeFactor(), this);
    const double now = flight->stepTimeMs() / 1000.0; // s of the day
    trackFixTimer += dt;
    if (trackFixTimer > trackFixInterval) {
        // Reset to zero rather than reduced by the interval, so fixes lie apart by the interval
        // plus up to one step.
        trackFixTimer = 0.0;
        VntTrackFix fix;
        fix.time = float(now);
        fix.lat = latitude;
        fix.lon = longitude;
        fix.alt = altitude;
        fix.flags = 0;
        trackFixes.push_back(fix);
    }
    if (trackRibbon) {
        // Whole seconds keep the window still between steps: at 5000.7 s the ribbon covers 4400 to
        // 5000.
        const double t = std::floor(now);
        trackRibbon->flight = flight;
        trackRibbon->update(t - 600.0, t);
    }
    Vnt::flexWingUnderTrackLoad(*this, dt);
}
