// The flight screen's aircraft list: joining and leaving the scene, the view aircraft, and
// the situation's flight entries (AI gliders, replays, tracked gliders) at start-up.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightLogRecord.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "aircraft/VntScriptAircraft.h"
#include "aircraft/VntSoaringPilot.h"
#include "aircraft/VntTrackRibbon.h"
#include "aircraft/VntTrackingAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "engine/GngGroup.h"
#include "engine/GngTransform.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntMapScreenInterface.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntRemoteControlListener.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTaskMarksNode.h"
#include "sim/VntTelemetryOutput.h"
#include "sim/VntTrackingClient.h"
#include "terrain/GgGeoGfxNode.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrainGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr double earthRadius = 6378000.0; // m
constexpr double scatterRadius = 5000.0;  // m around the player's start
constexpr double minimumScatterHeight = 800.0; // m above ground
constexpr double degToRad = M_PI / 180.0;

// Uniform in [-1, 1] from the process-wide source.
double uniformSigned()
{
    return double(Btk::rand() & 0x7fff) / 32767.0 * 2.0 - 1.0;
}
} // namespace

void VntFlightModule::addAircraft(VntAircraft* aircraft)
{
    if (VntAircraftVisual* interior = aircraft->interiorVisual) {
        if (interior->root) {
            interior->root->hidden = true;
            cockpitGroup->addChild(interior->root.get());
        }
        if (aircraft->instrumentPanel)
            interior->addToPanelRoot(aircraft->instrumentPanel.get());
    }
    if (VntAircraftVisual* exterior = aircraft->exteriorVisual) {
        if (exterior->shadow && terrainGroup)
            terrainGroup->addShadowObject(exterior->shadow.get());
        if (exterior->geoNode)
            aircraftGroup->addChild(exterior->geoNode.get());
    }
    if (aircraft->labelNode)
        labels->addChild(aircraft->labelNode.get());
    if (aircraft->trackRibbon)
        ribbons->addChild(aircraft->trackRibbon.get());
    aircraftList.push_back(aircraft);
    if (!viewAircraft)
        setViewAircraft(aircraft);
}

void VntFlightModule::removeAircraft(VntAircraft* aircraft)
{
    if (VntAircraftVisual* interior = aircraft->interiorVisual) {
        if (interior->root)
            cockpitGroup->removeChild(interior->root.get());
        if (aircraft->instrumentPanel)
            if (GngGroup* holder = interior->panelRoot ? interior->panelRoot.get() : interior->root.get())
                holder->removeChild(aircraft->instrumentPanel.get());
    }
    if (VntAircraftVisual* exterior = aircraft->exteriorVisual) {
        if (exterior->geoNode)
            aircraftGroup->removeChild(exterior->geoNode.get());
        if (exterior->shadow && terrainGroup)
            terrainGroup->removeShadowObject(exterior->shadow.get());
    }
    if (aircraft->labelNode)
        labels->removeChild(aircraft->labelNode.get());
    if (aircraft->trackRibbon)
        ribbons->removeChild(aircraft->trackRibbon.get());
    if (aircraft->sound)
        aircraft->sound->stop();
    if (padlockTarget != aircraftList.end() && *padlockTarget == aircraft)
        padlockTarget = aircraftList.end();
    if (pickedAircraft == aircraft) {
        // A release after the aircraft left must not reach an instrument of its panel.
        pickedInstrument = nullptr;
        pickedNode = nullptr;
        pickedAircraft = nullptr;
    }
    const bool wasViewed = viewAircraft == aircraft;
    if (cycleIterator != aircraftList.end() && *cycleIterator == aircraft)
        cycleIterator = aircraftList.end();
    aircraftList.remove(aircraft);
    if (wasViewed) {
        viewAircraft = nullptr;
        cycleIterator = aircraftList.begin();
        if (!aircraftList.empty())
            setViewAircraft(aircraftList.front());
    }
    for (const BtkRefPtr<VntFlightWidget>& widget : rootWidgets)
        if (widget->isResultsMenu())
            widget->update();
    if (application && application->mapScreen)
        application->mapScreen->aircraftRemoved(aircraft);
    updateFlightContext();
}

void VntFlightModule::setViewAircraft(VntAircraft* aircraft)
{
    if (std::find(aircraftList.begin(), aircraftList.end(), aircraft) == aircraftList.end())
        return;
    if (viewAircraft) {
        if (viewAircraft->interiorVisual && viewAircraft->interiorVisual->root)
            viewAircraft->interiorVisual->root->hidden = true;
        if (viewAircraft->exteriorVisual && viewAircraft->exteriorVisual->root)
            viewAircraft->exteriorVisual->root->hidden = false;
    }
    viewAircraft = aircraft;
    viewChanged = true;
    if (currentCamera == &chaseCamera)
        startChase();
    // An aircraft without a task leaves no zones of the last one standing.
    if (taskGfx && !taskGfx->hidden)
        taskGfx->rebuild(aircraft->task ? *aircraft->task : VntTask());
    updateFlightContext();
}

void VntFlightModule::viewAircraftByIndex(int index)
{
    if (index < 0 || size_t(index) >= aircraftList.size())
        return;
    auto it = aircraftList.begin();
    std::advance(it, index);
    cycleIterator = it;
    setViewAircraft(*it);
}

bool VntFlightModule::initOtherAircraft(const VntSituation& situation, bool resumed)
{
    for (const VntFlightEntry& entry : situation.flights)
        initFlight(entry, situation, resumed);
    if (trackingClient)
        trackingClient->start();
    return true;
}

bool VntFlightModule::initFlight(const VntFlightEntry& entry, const VntSituation& situation, bool resumed)
{
    const std::string folder = Btk::dataDir + "/aircraft/" + entry.aircraft_id;
    VntAircraft* aircraft = nullptr;
    switch (entry.type) {
    case VntFlightEntry::AI:
        aircraft = new VntAircraft(entry.aircraft_id);
        break;
    case VntFlightEntry::IGC:
        aircraft = new VntScriptAircraft(entry.aircraft_id);
        break;
    case VntFlightEntry::VPOS:
        aircraft = new VntTrackingAircraft(entry.aircraft_id);
        if (!trackingClient && !initTracking(situation)) {
            logError() << "Init VPos failed!";
            deleteUnlisted(aircraft);
            return false;
        }
        break;
    default:
        logError() << "Unknown flight type!";
        return false;
    }
    updateFlightContext();
    // The id names a folder: only a safe name is looked up.
    if (!VntAircraft::isValidAircraftId(entry.aircraft_id)) {
        logError() << "aircraft initialization failed (" << folder << ")!";
        deleteUnlisted(aircraft);
        return false;
    }

    if (!aircraft->initialize(scene, folder, "AI_aircraft.cfg", &flightContext)) {
        logError() << "aircraft initialization failed (" << folder << ")!";
        deleteUnlisted(aircraft);
        return false;
    }
    if (!aircraft->interiorVisual || !aircraft->exteriorVisual) {
        logError() << "aircraft initialization failed (" << folder << ")!";
        logError() << " - Missing visual models!";
        deleteUnlisted(aircraft);
        return false;
    }

    double gateAltitude = situation.start_gate_altitude;
    if (!entry.task.empty()) {
        VntTask* task = new VntTask();
        task->points = entry.task;
        task->length = -1;
        if (situation.competition_mode) {
            const VntTaskPoint& start = task->points.front();
            if (situation.start_gate_altitude_ref == VntSituation::AGL && terrainGroup) {
                terrainGroup->loadFullDetail(start.lat, start.lon, 0);
                const double elevation = terrainGroup->getElevation(start.lat, start.lon, 0.0f);
                if (elevation != DBL_MAX)
                    gateAltitude += elevation;
            }
            task->points.front().maxAltitude = gateAltitude;
            task->regattaStart = situation.regatta_start;
        }
        aircraft->task = task;
    }

    if (entry.latitude > -999 && entry.longitude > -999) {
        aircraft->setPosition(entry.latitude, entry.longitude, entry.altitude);
        aircraft->setAttitude(entry.heading * degToRad, 0, 0);
        aircraft->setAirspeed(entry.airspeed);
    } else {
        const double spread = scatterRadius * 360.0 / (2.0 * M_PI * earthRadius); // degrees
        const double u1 = uniformSigned();
        const double u2 = uniformSigned();
        const double u3 = uniformSigned();
        const double latitude = situation.latitude + u1 * spread;
        const double longitude = situation.longitude + std::cos(latitude * degToRad) * spread * u2;
        double height = std::max(minimumScatterHeight, situation.altitude + 100.0 * u3);
        double elevation = terrainGroup ? terrainGroup->getElevation(latitude, longitude, 0.0f) : DBL_MAX;
        if (elevation == DBL_MAX) {
            logWarning() << "couldn't calculate ground elevation, assuming zero elevation!";
            elevation = 0;
        }
        aircraft->setPosition(latitude, longitude, height + elevation);
        aircraft->setAttitude(situation.yaw * degToRad, 0, 0);
        aircraft->setAirspeed(situation.speed);
    }

    if (entry.type == VntFlightEntry::IGC) {
        VntScriptAircraft* replay = dynamic_cast<VntScriptAircraft*>(aircraft);
        if (!replay) {
            logError() << "Couldn't initialize IGC Flight (cast failed)";
            deleteUnlisted(aircraft);
            return false;
        }
        if (!replay->loadIgcFlight(entry.igc_file, terrainSurface.get(), true, true)) {
            logPrintf(LOG_ERROR, "Load IGC File: %s failed!", entry.igc_file.c_str());
            logError() << "Load IGC File failed!";
            deleteUnlisted(aircraft);
            return false;
        }
        replay->utcOffset = entry.utc_offset;
        replay->startOffset = entry.start_time;
        replay->rewind();
    }

    if (!entry.pilot_name.empty())
        aircraft->pilotName = entry.pilot_name;
    if (!entry.glider_type.empty())
        aircraft->aircraftType = entry.glider_type;
    if (!entry.registration.empty())
        aircraft->registration = entry.registration;
    if (!entry.comp_id.empty())
        aircraft->competitionId = entry.comp_id;
    std::copy(entry.reg_color, entry.reg_color + 4, aircraft->registrationColor);
    std::copy(entry.comp_color, entry.comp_color + 4, aircraft->competitionColor);
    aircraft->setTrackColor(entry.track_color);
    aircraft->setTrackRibbonVisible(entry.track_thickness);

    if (entry.type == VntFlightEntry::VPOS) {
        VntTrackingAircraft* tracked = dynamic_cast<VntTrackingAircraft*>(aircraft);
        if (!tracked) {
            logError() << "Couldn't initialize tracking Flight (cast failed)";
            deleteUnlisted(aircraft);
            return false;
        }
        tracked->subdivisions = 5;
        tracked->trackerId = entry.tracker_id;
        tracked->utcOffset = entry.utc_offset;
        if (entry.delay >= 0 && trackingClient) {
            logPrintf(LOG_DEBUG, "Data delay set to: %f seconds", entry.delay);
            trackingClient->setDataDelay(entry.delay);
            tracked->replayTime = trackingClient->getServerTime() - entry.delay;
        } else {
            tracked->replayTime = entry.start_time;
        }
        if (trackingClient)
            trackingClient->addAircraft(tracked);
    }
    if (entry.type == VntFlightEntry::AI && !initAiPilot(aircraft, entry, situation, gateAltitude, resumed)) {
        deleteUnlisted(aircraft);
        return false;
    }
    aircraft->updateLabel();
    addAircraft(aircraft);
    viewAircraftByIndex(0);
    return true;
}

bool VntFlightModule::initAiPilot(VntAircraft* aircraft, const VntFlightEntry& entry, const VntSituation& situation,
                                  double gateAltitude, bool resumed)
{
    const std::string folder = Btk::dataDir + "/aircraft/" + entry.aircraft_id;
    if (!aircraft->pilot) {
        logError() << "AI aircraft initialization failed (" << folder << ")!";
        logError() << " - Missing Auto Pilot!";
        return false;
    }
    VntSoaringPilot* pilot = dynamic_cast<VntSoaringPilot*>(aircraft->pilot);
    if (!pilot) {
        logError() << "AI aircraft initialization failed (" << folder << ")!";
        logError() << " - Missing Soaring Pilot!";
        return false;
    }
    if (entry.mode == VntFlightEntry::FOLLOW || entry.task.empty())
        pilot->mode = VntFlightEntry::FOLLOW;
    pilot->setSkill(situation.ai_skill_level);
    pilot->startAltitudeLimit = gateAltitude;
    aircraft->openFlightLog(resumed, &flightContext);
    VntFlightLogRecord record;
    if (resumed && aircraft->resumeFlight(atmosphere.get()) && aircraft->getLastFlightRecord(record))
        aircraft->resumeTask(record.time);
    return true;
}

bool VntFlightModule::initTracking(const VntSituation& situation)
{
    trackingClient = services.createTrackingClient();
    trackingClient->configure(situation.vpos_user, situation.vpos_pass, situation.vpos_server, situation.vpos_port);
    trackingClient->date = situation.vpos_date;
    trackingClient->setContest(situation.vpos_comp);
    static const char* const modes[] = {"PILOT", "VIEWER", "COMPETITION"};
    for (int mode = 0; mode < 3; ++mode) {
        if (situation.vpos_mode == modes[mode]) {
            trackingClient->mode = mode;
            trackingClient->dataInterval = theOptions.vpos_data_interval;
            return true;
        }
    }
    logError() << "error: Illegal tracking mode: " << situation.vpos_mode;
    return false;
}
