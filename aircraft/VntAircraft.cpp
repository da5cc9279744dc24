/*
 * Holds the parts of one aircraft together and passes events such as an impact, a new waypoint or
 * a gear toggle on to them. The configuration is created with the aircraft; most other parts are
 * optional and tested for null before use. The destructor deletes the models, controls, hooks,
 * visuals, waypoints and sound, while the scene objects such as label and ribbon are just let go.
 * The toggles keep their state in the controls and pass it on to both visuals.
 */
#include "aircraft/VntAircraft.h"

#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "aircraft/VntLogNames.h"
#include "aircraft/VntParticleSystem.h"
#include "aircraft/VntTrackRibbon.h"
#include "base/BtkLogger.h"
#include "engine/GngTransform.h"
#include "flight/VntAeroModel.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntEngineModel.h"
#include "flight/VntHumanPilot.h"
#include "flight/VntTowHook.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypoint.h"
#include "terrain/GgGeoGfxNode.h"

#include <cmath>

namespace {

// The result may point into text, so it is valid only as long as that string lives unchanged.
const char* orDefault(const std::string& text, const char* fallback)
{
    return text.empty() ? fallback : text.c_str();
}

// Takes the pointer by reference so that the member itself becomes null and can't be used or
// deleted again. A part that was never set is fine, as deleting null does nothing.
template <class T>
void deleteOwned(T*& object)
{
    delete object;
    object = nullptr;
}

} // namespace

VntAircraft::VntAircraft(const std::string& id) : aircraftId(id)
{
    config = new VntAircraftConfig;
    // By reference, so that the filters themselves get the value and not copies.
    for (auto& filter : smoothedAcceleration)
        filter.tau = 0.16;
}

VntAircraft::~VntAircraft()
{
    logPrintf(LOG_DEBUG, "killing VntAircraft: reg = %s, comp = %s, pilot = %s", orDefault(registration, "XX-XXX"),
              orDefault(competitionId, "XX"), orDefault(pilotName, "Unknown Pilot"));
    deleteOwned(config);
    deleteOwned(aeroModel);
    deleteOwned(engine);
    deleteOwned(massModel);
    deleteOwned(controls);
    deleteOwned(towHook);
    deleteOwned(winchHook);
    deleteOwned(pilot);
    deleteOwned(exteriorVisual);
    deleteOwned(interiorVisual);
    deleteOwned(task);
    deleteOwned(nextWaypoint);
    deleteOwned(previousWaypoint);
    deleteOwned(humanPilot);
    deleteOwned(sound);
    logPrintf(LOG_DEBUG, "~VntAircraft done");
    messages.clear();
    flightLog.close();
    VntLogNames::release(this);
    // From here on the pointers are only set to null, without a delete.
    instrumentPanel = nullptr;
    trackRibbon = nullptr;
    label = nullptr;
    labelNode = nullptr;
    waterParticleTransform = nullptr;
    waterParticles = nullptr;
}

void VntAircraft::updateLabel()
{
    if (!label)
        return;
    // Without a competition id the brackets are left out too. The new text can have another size,
    // hence the dirty bound after it.
    label->text = competitionId.empty() ? aircraftType : aircraftType + " (" + competitionId + ")";
    label->dirtyBound();
}

void VntAircraft::updateSound(VntFlightContext* flight)
{
    if (sound)
        sound->update(this, flight);
}

void VntAircraft::setActive(bool value)
{
    active = value;
    if (exteriorVisual)
        exteriorVisual->setShadowVisible(value);
    logPrintf(LOG_DEBUG, "VntAircraft: %s, %s: active = %s", aircraftType.c_str(), registration.c_str(),
              value ? "true" : "false");
}

// Total force as a multiple of the weight: with gravity 9.81, a mass of 500 and a force of -4905
// along z give -1. An inactive aircraft, or one without a mass model, reports the same 1 g at
// rest.
BtkVec3d VntAircraft::getLoadFactor() const
{
    if (!active || !massModel)
        return {0.0, 0.0, -1.0};
    return totalForce * (massModel->inverseMass / gravity);
}

void VntAircraft::impact()
{
    logPrintf(LOG_DEBUG, "VntAircraft: %s, %s: impact!", aircraftType.c_str(), registration.c_str());
    if (sound)
        sound->crash = true;
    queueMessage("Aircraft destroyed!");
    // From here on getLoadFactor reports the value at rest and the shadow is hidden. No part is
    // deleted.
    setActive(false);
    if (controls) {
        controls->prevWaterValve();
        controls->throttle = 0.0;
    }
}

// The aircraft stays active, unlike after impact(). An empty node name hides nothing, but the
// message, the log line and the sound still follow.
void VntAircraft::structuralDamage(const std::string& partName, const std::string& nodeName)
{
    if (!nodeName.empty()) {
        for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual})
            if (visual)
                visual->hideNodes(nodeName);
    }
    const std::string message = "Structural damage: " + partName;
    queueMessage(message);
    logPrintf(LOG_DEBUG, "VntAircraft: %s, %s: %s", aircraftType.c_str(), registration.c_str(), message.c_str());
    if (sound)
        sound->creak = true;
}

void VntAircraft::emitWaterSpray(int count, const BtkVec3d& from, const BtkVec3d& to, const BtkVec3d& velocity)
{
    if (waterParticles)
        waterParticles->emit(count, from, to, velocity);
}

// For a sink curve A·v² + B·v + C, the tangent from the MacCready value touches at v² = (C -
// MacCready) / A. With A = -0.002 and C = -1.8, a setting of 0 gives 30 and a setting of 1 about
// 37.4. A quotient that is not positive gives 0 instead of the root of a negative number.
double VntAircraft::getSpeedToFly() const
{
    const double macCready = controls ? controls->macCready : 0.0;
    const double value = (config->scaledC - macCready) / config->scaledA;
    return value > 0.0 ? std::sqrt(value) : 0.0;
}

double VntAircraft::getSpeedToFlyNetto() const
{
    const double macCready = controls ? controls->macCready : 0.0;
    const double netto = airmassVerticalSpeed;
    // Below this limit the vertical speed of the air shifts the curve: with the numbers above, a
    // setting of 0 and air sinking at 1, the speed rises from 30 to about 37.4.
    if (netto < macCready - config->minSink) {
        const double value = (netto + config->scaledC - macCready) / config->scaledA;
        return value > 0.0 ? std::sqrt(value) : 0.0;
    }
    // In air that rises strongly enough, the speed is that of the curve's turning point, where the
    // sink is least: B = 0.1 and A = -0.002 give 25.
    return -config->scaledB / (2.0 * config->scaledA);
}

double VntAircraft::getSinkAtSpeedToFly()
{
    return config->getSinkAtSpeedToFly(this);
}

void VntAircraft::setNextWaypoint(const VntWaypoint& waypoint)
{
    // The old previous waypoint must go before its pointer is overwritten. The next one moves into
    // its place without a copy, and the new one is a copy owned by the aircraft. After the first
    // call there is still no previous waypoint.
    delete previousWaypoint;
    previousWaypoint = nextWaypoint;
    nextWaypoint = new VntWaypoint(waypoint);
    windCorrectionTimer = 10000.0;
}

void VntAircraft::getTrackColor(float rgba[4]) const
{
    // Used while there is no ribbon. A colour set in that time is not remembered, as setTrackColor
    // only passes it on.
    static const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float* colour = trackRibbon ? trackRibbon->color : green;
    for (int i = 0; i < 4; ++i)
        rgba[i] = colour[i];
}

void VntAircraft::setTrackColor(const float rgba[4])
{
    if (trackRibbon)
        trackRibbon->setColor(rgba);
    if (label)
        label->setColor(rgba);
}

void VntAircraft::setTrackRibbonVisible(int widthFactor)
{
    if (trackRibbon)
        trackRibbon->setWidthFactor(widthFactor);
}

void VntAircraft::toggleGear()
{
    if (!controls)
        return;
    // Decided once, before the state changes, so that the landing gear, the controls and both
    // visuals all go the same way. Without controls nothing moves at all.
    const bool retract = controls->gearDown;
    landingGear.setRetracted(retract);
    controls->gearDown = !retract;
    for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual}) {
        if (!visual)
            continue;
        if (retract)
            visual->retractGear();
        else
            visual->extendGear();
    }
}

void VntAircraft::toggleCanopy()
{
    if (!controls)
        return;
    // Read before the flip below: an open canopy gives close = true, and canopyOpen then becomes
    // false.
    const bool close = controls->canopyOpen;
    controls->canopyOpen = !close;
    for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual}) {
        if (!visual)
            continue;
        if (close)
            visual->closeCanopy();
        else
            visual->openCanopy();
    }
}

void VntAircraft::toggleEngineRetract()
{
    if (!controls)
        return;
    // Flipped first, so the loop passes the new state to the visuals.
    controls->engineExtended = !controls->engineExtended;
    for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual})
        if (visual)
            visual->setEngineExtended(controls->engineExtended);
}
