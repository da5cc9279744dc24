// The flight screen's start-up steps for the scenery, airspace, weather, the player's
// aircraft, the airfield, the competition and the UAV flight, with the start placement.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntFlightLogRecord.h"
#include "aircraft/VntResearchPilot.h"
#include "aircraft/VntUAVPilot.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngCamera.h"
#include "engine/GngScene.h"
#include "flight/VntAeroModel.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgGridHeader.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/VntTileModel.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntAtmosphereGLPainter.h"
#include "weather/VntCloudGroup.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
constexpr double earthRadius = 6378000.0; // m
constexpr double gearDownHeight = 100.0;  // m above ground
constexpr double degToRad = M_PI / 180.0;

// getElevation reports unknown ground as DBL_MAX. Test for it before any arithmetic, or the
// altitude becomes a meaningless huge number.
bool knownElevation(double elevation)
{
    return elevation != DBL_MAX;
}
} // namespace

bool VntFlightModule::initScenery(const std::string& sceneryFolder)
{
    std::vector<std::string> entries;
    Btk::listDirectory(sceneryFolder, "BLK", entries);
    bool added = false;
    for (const std::string& entry : entries) {
        int latitude = 0, longitude = 0, block = 0;
        char northSouth = 0, eastWest = 0;
        // An entry has to yield all five fields: BLK047N011E03 gives latitude 47, longitude 11 and
        // block 3. With S or W the sign turns, so 047S becomes -47. Other names are skipped.
        if (std::sscanf(entry.c_str(), "BLK%03d%c%03d%c%02d", &latitude, &northSouth, &longitude, &eastWest, &block) != 5)
            continue;
        if (northSouth == 'S')
            latitude = -latitude;
        if (eastWest == 'W')
            longitude = -longitude;
        char baseName[4096];
        std::snprintf(baseName, sizeof baseName, "%s/%s/terrain", sceneryFolder.c_str(), entry.c_str());
        logPrintf(LOG_DEBUG, "Add terrain %s", baseName);
        if (addTerrain(baseName, latitude, longitude, block))
            added = true;
    }
    // A folder without usable blocks may hold a single terrain of its own, so that is tried before
    // giving up. Blocks that fail to load are tolerated as long as one was added.
    if (!added && !addTerrain(sceneryFolder + "/terrain", 0, 0, 0)) {
        logPrintf(LOG_ERROR, "Couldn't open any of the terrains in %s", sceneryFolder.c_str());
        return false;
    }
    // One factory for every area; the pre-render pass drives the areas' detail and shadows.
    BtkRefPtr<GgTileModelFactory> factory(new VntTileModelFactory);
    terrainGroup->lodInDraw = false;
    terrainGroup->shadowsInDraw = false;
    for (auto& area : terrainGroup->areas) {
        // The group's flags and each area's own flags are both set, since the areas already exist
        // by now.
        area->tileModelFactory = factory;
        area->lodInDraw = false;
        area->shadowsInDraw = false;
    }
    terrainGroup->setPixScale(theOptions.terrain_pix_scale);
    terrainGroup->setTexScale(theOptions.terrain_tex_scale);
    updateFlightContext();
    return true;
}

bool VntFlightModule::addTerrain(const std::string& baseName, int latitude, int longitude, int block)
{
    const std::string gridPath = baseName + ".grd";
    FILE* file = Btk::fopenRegularFile(gridPath);
    if (!file) {
        logPrintf(LOG_ERROR, "VntFlightModule: couldn't open Grid file: %s", gridPath.c_str());
        return false;
    }
    // The header is read here only as a check, so a damaged grid is reported by its path before
    // the terrain group opens the data by its base name. The file is closed before the result is
    // tested, so no path leaks it.
    GgGridHeader header;
    const bool headerRead = header.read(file);
    std::fclose(file);
    if (!headerRead) {
        logPrintf(LOG_ERROR, "VntFlightModule: Read terrain header failed: %s", gridPath.c_str());
        return false;
    }
    if (!terrainGroup || !terrainGroup->addTerrain(baseName, latitude, longitude, block)) {
        logPrintf(LOG_ERROR, "VntFlightModule: couldn't initialize terrain: %s", baseName.c_str());
        return false;
    }
    return true;
}

bool VntFlightModule::initAirspace(const std::string& sceneryFolder)
{
    airspace = new VntAirspace();
    const std::string folder = sceneryFolder + "/airspace/";
    std::vector<std::string> names;
    Btk::listDirectory(folder, ".txt", names);
    int count = 0;
    // Files that cannot be read are skipped. False means that none loaded; the airspace object
    // exists even then, only empty.
    for (const std::string& name : names)
        if (airspace->readOpenAir(folder + name))
            ++count;
    return count > 0;
}

bool VntFlightModule::initWeather(const VntSituation& situation)
{
    if (!atmosphere || !terrainGroup)
        return false;
    // Before the atmosphere makes its first thermals: their clouds' particle counts, fog
    // and every impostor decision follow these.
    const int samples = application ? application->format().samples() : 0;
    // Takes the number of samples of the GL format; a negative count, which means none was set, is
    // raised to 0.
    cloudGroup->settings = VntCloudSettings::fromOptions(theOptions, std::max(samples, 0));
    logDebug() << "  - atmosphere";
    if (!atmosphere->initialize(situation, terrainGroup)) {
        logError() << "Couldn't initialize weather!";
        return false;
    }
    // The fog of the visibility; GL's own (density 1) would hide the terrain.
    VntAtmosphereGLPainter fog;
    atmosphere->applyFog(fog);
    // The middle of the loaded terrain, placed on a sphere at sea level. Bounds of 46 and 48
    // degrees north give 47, which puts z at about 4665 km.
    const double latitude = (terrainGroup->south + terrainGroup->north) * 0.5 * degToRad;
    const double longitude = (terrainGroup->west + terrainGroup->east) * 0.5 * degToRad;
    const BtkVec3d centre(earthRadius * std::cos(latitude) * std::cos(longitude),
                          earthRadius * std::cos(latitude) * std::sin(longitude), earthRadius * std::sin(latitude));
    logDebug() << "  - clouds";
    BtkVec3d sunDirection(sky.sunVector[0], sky.sunVector[1], sky.sunVector[2]);
    // Normalised only when it has a length, so an unset sun vector stays zero instead of turning
    // into NaN.
    if (sunDirection.length() > 0)
        sunDirection = sunDirection / sunDirection.length();
    cloudGroup->sunDirection = BtkVec3f(float(sunDirection.x), float(sunDirection.y), float(sunDirection.z));
    updateFlightContext();
    return cloudGroup->init(centre);
}

// The start gate's altitude (m): above ground when the reference says so and the ground
// at the start point is known.
static double gateAltitude(const VntSituation& situation, const std::vector<VntTaskPoint>& points,
                           GgTerrainGroup* terrainGroup)
{
    double altitude = situation.start_gate_altitude;
    if (situation.start_gate_altitude_ref == VntSituation::AGL && !points.empty() && terrainGroup) {
        const VntTaskPoint& start = points.front();
        // The detail is loaded first so that the query has ground to find. A gate at 1000 m above
        // ground of 450 m becomes 1450 m; where the ground is unknown the figure stays as entered.
        terrainGroup->loadFullDetail(start.lat, start.lon, 0);
        const double elevation = terrainGroup->getElevation(start.lat, start.lon, 0.0f);
        if (knownElevation(elevation))
            altitude += elevation;
    }
    return altitude;
}

bool VntFlightModule::initPlayerAircraft(const VntSituation& situation, bool resumed)
{
    startLatitude = situation.latitude;
    startLongitude = situation.longitude;
    if (playerAircraft) {
        // The old aircraft leaves the list before it is freed, as the list holds plain pointers
        // that would otherwise dangle.
        removeAircraft(playerAircraft);
        delete playerAircraft;
        playerAircraft = nullptr;
    }
    const std::string folder = Btk::dataDir + "/aircraft/" + situation.aircraftId;
    // Checked before the aircraft is built, so a bad id fails with nothing to clean up.
    if (!VntAircraft::isValidAircraftId(situation.aircraftId)) {
        logError() << "aircraft initialization failed (" << folder << ")!";
        return false;
    }
    playerAircraft = new VntAircraft(situation.aircraftId);
    updateFlightContext();
    if (!playerAircraft->initialize(scene, folder, "aircraft.cfg", &flightContext)) {
        logError() << "aircraft initialization failed (" << folder << ")!";
        // Until addAircraft below, the aircraft is in no list, so each failure up to there must
        // free it through deleteUnlisted.
        deleteUnlisted(playerAircraft);
        return false;
    }
    // Both models are required: the force vectors below use the exterior without testing it, and
    // the inside view needs the interior.
    if (!playerAircraft->interiorVisual || !playerAircraft->exteriorVisual) {
        logError() << "aircraft initialization failed (" << folder << ")!";
        logError() << " - Missing visual models!";
        deleteUnlisted(playerAircraft);
        return false;
    }
    playerAircraft->pilotName = situation.pilot_name;
    addAircraft(playerAircraft);
    setViewAircraft(playerAircraft);
    // The list has just changed, so the iterator for cycling through the aircraft starts over.
    cycleIterator = aircraftList.begin();

    if (playerAircraft->aeroModel)
        forceVectors = playerAircraft->aeroModel->visual(scene);
    if (forceVectors && playerAircraft->exteriorVisual->cgTransform) {
        playerAircraft->exteriorVisual->cgTransform->addChild(forceVectors.get());
        forceVectors->hidden = true;
    }
    // autoRudder is kept by the flight screen, not by the aircraft, so it has to be applied again
    // to each new pilot.
    if (autoRudder && playerAircraft->pilot) {
        playerAircraft->pilot->rudderCoordination = true;
        playerAircraft->pilot->groundHeadingSet = false;
        showMessage("Auto Rudder ON", 1.0, 0);
    }
    if (!situation.task.empty()) {
        logDebug() << "Init task";
        VntTask* task = new VntTask();
        task->points = situation.task;
        task->length = -1;
        if (situation.competition_mode) {
            task->regattaStart = situation.regatta_start;
            // In a competition the gate altitude becomes the ceiling of the first task point.
            // front() is valid here because the task was found not to be empty.
            task->points.front().maxAltitude = gateAltitude(situation, task->points, terrainGroup);
        }
        playerAircraft->task = task;
        logDebug() << " -ok";
    }
    playerAircraft->openFlightLog(resumed, &flightContext);

    VntFlightLogRecord record;
    // Both the resumed state and a last record are needed; if either is missing, the flight starts
    // from the situation as a new one would.
    if (resumed && playerAircraft->resumeFlight(atmosphere.get()) && playerAircraft->getLastFlightRecord(record)) {
        const int t = int(record.time);
        // The record's time is in seconds of the day: 45296 gives 12:34:56. The modulo 24 wraps a
        // flight past midnight, while month and day stay as they are.
        setDateTime(month, day, t / 3600 % 24, t / 60 % 60, t % 60);
        playerAircraft->resumeTask(record.time);
    } else {
        logDebug() << "Set aircraft position: " << situation.latitude << ", " << situation.longitude << ", "
                   << situation.altitude;
        if (!setInitialPosition(situation.latitude, situation.longitude, situation.altitude, situation.altitudeRef)) {
            logError() << "Error: couldn' set Aircraft position";
            return false;
        }
        playerAircraft->setAttitude(situation.yaw * degToRad, situation.pitch * degToRad, situation.roll * degToRad);
        playerAircraft->setAirspeed(situation.speed);
        // The situation's speed is through the air: the start moves with the air mass, or
        // a start into a 20 m/s wind would begin 70 km/h faster through the air.
        if (situation.speed > 0.0 && atmosphere) {
            VntAircraft& a = *playerAircraft;
            // The wind is added in the local frame, and the body velocity is then derived again so
            // that the two agree. This must follow setAirspeed. A start at speed 0 is left out, so
            // an aircraft parked on the ground does not begin to drift.
            a.localVelocity += atmosphere->getWinds(a);
            a.setBodyVelocity(transformVector(a.localToBody, a.localVelocity));
        }
    }
    if (!situation.multiplayer && atmosphere)
        atmosphere->initThermals(playerAircraft->latitude, playerAircraft->longitude);
    if (situation.research) {
        VntResearchPilot* research = dynamic_cast<VntResearchPilot*>(playerAircraft->pilot);
        if (!research) {
            logError() << "Error: Couldn't find research mode autopilot";
            return false;
        }
        research->targetSpeed = situation.speed;
        const BtkVec3d& v = playerAircraft->localVelocity;
        // The direction of motion over the ground, not of the nose, so the wind added above
        // counts. With x north and y east, a velocity due west gives -90, which becomes 270.
        double track = std::atan2(v.y, v.x) * 180.0 / M_PI;
        if (track < 0)
            track += 360.0;
        research->targetHeading = track;
        research->elapsedTime = 0;
        // A research flight starts without a key press, so the pause flag, its message and the
        // clock have to change together.
        paused = false;
        if (messagesEnabled && pausedMessage)
            hud->removeMessage(pausedMessage.get());
        simClock.resume();
    }
    // The ground under the start, for what the first frame shows before any step queried it.
    playerAircraft->getTerrainElevation(terrainSurface.get());
    updateFlightContext();
    return true;
}

bool VntFlightModule::setInitialPosition(double latitude, double longitude, double altitude, int mode)
{
    if (!playerAircraft || !terrainGroup || !atmosphere)
        return false;
    // The detail around the start is loaded before the query, since the elevation decides the
    // height, the altimeter setting and the gear.
    terrainGroup->loadFullDetail(latitude, longitude, 2);
    double elevation = terrainGroup->getElevation(latitude, longitude, 0.0f);
    if (!knownElevation(elevation)) {
        logWarning() << "Warning: couldn't calculate ground elevation, assuming zero elevation!";
        elevation = 0;
    }
    // A start under the ground is read as a height above it: 300 m MSL over ground of 500 m
    // becomes 800 m. Changing the mode lets the next block do the conversion and set the
    // altimeter's reference too.
    if (mode == VntSituation::MSL && altitude < elevation) {
        logWarning() << "Warning: Initial position below ground! Assuming altitude QFE!";
        mode = VntSituation::AGL;
    }
    if (mode == VntSituation::AGL) {
        altitude += elevation;
        playerAircraft->airfieldElevation = theOptions.qfe_altimeter ? float(elevation) : 0.0f;
    }
    const double gearHeight = playerAircraft->landingGear.gearHeight;
    logDebug() << "Gear height = " << gearHeight;
    logDebug() << "Aircraft altitude = " << altitude + gearHeight;
    // The altitude is meant for the wheels, so the reference point goes higher by the gear's
    // height: on ground of 450 m with a gear of 1.2 m, a start at 0 m AGL puts it at 451.2 m.
    playerAircraft->setPosition(latitude, longitude, altitude + gearHeight);

    // Low starts, up to 100 m including the gear's height, begin with the gear out. The landing
    // gear, the controls and the sound each keep the gear's state and must agree, or the lever and
    // the wheels would start out differently.
    const bool gearDown = altitude + gearHeight - elevation <= gearDownHeight;
    playerAircraft->landingGear.setRetracted(!gearDown);
    if (playerAircraft->controls)
        playerAircraft->controls->gearDown = gearDown;
    if (playerAircraft->sound)
        playerAircraft->sound->gearDown = gearDown;
    return true;
}

bool VntFlightModule::initAirport(const VntAirport& airport)
{
    logDebug() << "Init airport...";
    if (!terrainGroup || !playerAircraft)
        return false;
    terrainGroup->loadFullDetail(airport.lat, airport.lon, 0);
    const double elevation = terrainGroup->getElevation(airport.lat, airport.lon, 0.0f);
    if (!knownElevation(elevation)) {
        logError() << "Error: couldn't calculate ground elevation for airport position!";
        return false;
    }
    // Overwrites what setInitialPosition may have stored, so the later of the two calls decides
    // the altimeter's reference.
    playerAircraft->airfieldElevation = theOptions.qfe_altimeter ? float(elevation) : 0.0f;
    logDebug() << " - done";
    return true;
}

bool VntFlightModule::initCompetition(const VntSituation& situation)
{
    competitionMode = situation.competition_mode;
    // Outside a competition the gate's time and flags keep their earlier values, so
    // competitionMode has to be tested before they are used.
    if (competitionMode) {
        startGateTime = situation.start_gate_open_time;
        regattaStart = situation.regatta_start;
        startGateOpened = false;
    }
    updateFlightContext();
    return true;
}

bool VntFlightModule::initUAV(double cruiseAltitude, double cruiseSpeed)
{
    // The pilot's type follows from the aircraft's configuration, so an ordinary autopilot fails
    // this cast and the log names the entry to use.
    VntUAVPilot* pilot = playerAircraft ? dynamic_cast<VntUAVPilot*>(playerAircraft->pilot) : nullptr;
    if (!pilot) {
        logError() << "UAV initialization failed";
        logError() << " - Wrong autopilot type (Hint: use 'uav_pilot_file' instead of 'autopilot_file')!";
        return false;
    }
    pilot->initTask(playerAircraft, terrainSurface.get(), cruiseAltitude, cruiseSpeed);
    showMessage("Press Space Bar to start", 3.0, 1);
    return true;
}

void VntFlightModule::prefetchTerrain(double latitude, double longitude)
{
    if (!terrainGroup || !camera)
        return;
    const int screenWidth = theOptions.screen_width, screenHeight = theOptions.screen_height;
    // The camera gets the screen size from the options, as no frame need have been drawn yet.
    // setProjection sets viewport and perspective again each frame, so nothing here lasts. A
    // configured height of 0 counts as 1 in the aspect.
    camera->setViewport(0, 0, screenWidth, screenHeight);
    camera->setPerspective(float(theOptions.fov_angle), float(screenWidth) / float(std::max(screenHeight, 1)),
                           0.01f, 1000.0f);
    logPrintf(LOG_INFO, "Prefetching terrain: %lfN, %lfE", latitude, longitude);
    VntProgressCallback progress(*hud);
    terrainGroup->prefetchArea(latitude, longitude, 20000000, 16000000, 50000.0, camera.get(), &progress);
    logDebug() << "Done prefetching tiles";
}

void VntFlightModule::deleteUnlisted(VntAircraft*& aircraft)
{
    // An aircraft that never joined the list is freed here: nothing else would.
    VntAircraft* unlisted = aircraft;
    // The argument may be playerAircraft or towplane itself, so the pointer is copied before it is
    // cleared and the members are compared with the copy. The context is refreshed at the end so
    // that it does not keep the freed aircraft. Never pass one that is still in aircraftList,
    // since its entry would dangle.
    aircraft = nullptr;
    if (unlisted == playerAircraft)
        playerAircraft = nullptr;
    if (unlisted == towplane)
        towplane = nullptr;
    delete unlisted;
    updateFlightContext();
}
