// The flight screen's launch steps (aerotow, winch, the release) and the multiplayer
// connection with its CONNECT message.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "aircraft/VntWinchVisual.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkMachineId.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightHud.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntRemoteControlListener.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTelemetryOutput.h"
#include "sim/VntTrackingClient.h"
#include "terrain/GgTerrainGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {
// Sphere radius for turning metres into angles in pointAhead: 1000 m north is 1000 / 6378000 rad,
// about 0.00898 degrees.
constexpr double earthRadius = 6378000.0; // m
constexpr int connectTimeoutMs = 5000;
// All five remote tables in connectMultiplayer take this one length, so a slot index means the
// same in each.
constexpr int remotePlayerSlots = 32;
} // namespace

// Rotates the nose direction into the local axes and scales it, so the result follows the attitude
// the glider has now, not a requested heading. Only the horizontal part is used: with the nose 10
// degrees up, 60 m ahead comes out as 59.1 m over the ground. north and east are metres, latitude
// and longitude degrees. playerAircraft is dereferenced without a test, so callers check it first.
void VntFlightModule::pointAhead(double distance, double& latitude, double& longitude, double& north,
                                 double& east) const
{
    // The glider's body x axis in the local north and east axes.
    const BtkVec3d forward = transformVector(playerAircraft->bodyToLocal, BtkVec3d(1, 0, 0));
    north = distance * forward.x;
    east = distance * forward.y;
    const double latitudeRad = playerAircraft->latitude * M_PI / 180.0;
    // The angle of the offset as seen from the earth's centre; for launch distances it is
    // practically north / earthRadius.
    latitude = playerAircraft->latitude + std::atan2(north, earthRadius) * 180.0 / M_PI;
    // Meridians close up towards the poles, so the east offset is stretched by 1 / cos(latitude):
    // at 60 degrees, 1000 m east counts as 2000 m and gives about 0.01797 degrees.
    longitude = playerAircraft->longitude + std::atan2(east / std::cos(latitudeRad), earthRadius) * 180.0 / M_PI;
}

// Loads the towplane, stands it on the ground ahead of the glider, then builds the rope and
// engages the hooks; heading is in degrees. Until addAircraft this method alone is responsible for
// the new towplane, so each earlier exit passes it to deleteUnlisted. After that call a failure
// must not free it here.
bool VntFlightModule::initTowplane(const std::string& towplaneId, double heading)
{
    // An earlier towplane leaves the list before it is deleted, or the list would hold a dangling
    // pointer. Clearing the member keeps the early exit below from leaving one behind too.
    if (towplane) {
        removeAircraft(towplane);
        delete towplane;
        towplane = nullptr;
    }
    const std::string folder = Btk::dataDir + "/aircraft/" + towplaneId;
    // Logs and returns false, so a failure can be a single return statement. Each format needs
    // exactly one %s, which takes the folder.
    auto fail = [&](const char* format) {
        logPrintf(LOG_ERROR, format, folder.c_str());
        return false;
    };
    if (!playerAircraft || !VntAircraft::isValidAircraftId(towplaneId))
        return fail("Towplane initialization failed (%s)");
    towplane = new VntAircraft(towplaneId);
    updateFlightContext();
    if (!towplane->initialize(scene, folder, "aircraft.cfg", &flightContext)) {
        deleteUnlisted(towplane);
        return fail("Towplane initialization failed (%s)");
    }
    if (!towplane->exteriorVisual) {
        deleteUnlisted(towplane);
        return fail("Towplane initialization failed (%s) - missing visual model!");
    }
    if (!towplane->pilot) {
        deleteUnlisted(towplane);
        return fail("Towplane initialization failed (%s) - missing auto pilot!");
    }
    // The launch calls initAerotow, which is reached through VntTowPilot, so another kind of
    // autopilot can't fly it.
    VntTowPilot* pilot = dynamic_cast<VntTowPilot*>(towplane->pilot);
    if (!pilot) {
        deleteUnlisted(towplane);
        return fail("Towplane initialization failed (%s) - wrong auto pilot type!");
    }
    towplane->pilotName = "Ben Towline";

    // Hook positions are offsets along each aircraft's x axis from its reference point. A missing
    // hook counts as 0 for the placing and is rejected further down.
    const double gliderHook = playerAircraft->towHook ? playerAircraft->towHook->position.x : 0.0;
    const double towplaneHook = towplane->towHook ? towplane->towHook->position.x : 0.0;
    // Distance between the two reference points, chosen so the hooks end up half a metre closer
    // than the rope is long. With a 60 m rope, glider hook at 2 and towplane hook at -4 it is 60 +
    // 2 + 4 - 0.5 = 65.5 m, which leaves 59.5 m from hook to hook.
    const double distance = theOptions.tow_rope_length + gliderHook - towplaneHook - 0.5;
    double latitude = 0, longitude = 0, north = 0, east = 0;
    pointAhead(distance, latitude, longitude, north, east);
    terrainGroup->loadFullDetail(latitude, longitude, 0);
    const double elevation = terrainGroup->getElevation(latitude, longitude, 0.0f);
    // DBL_MAX is the answer for no known ground; unchecked, it would become the towplane's
    // altitude.
    if (elevation == DBL_MAX) {
        logPrintf(LOG_ERROR, "Couldn't calculte ground elevation for towplane position: %lfN, %lfE", latitude,
                  longitude);
        deleteUnlisted(towplane);
        return false;
    }
    // The reference point goes up by the gear height, so the wheels and not the fuselage meet the
    // ground.
    towplane->setPosition(latitude, longitude, elevation + towplane->landingGear.gearHeight);
    // setAttitude is given radians, while heading arrives in degrees.
    towplane->setAttitude(heading * M_PI / 180.0, 0, 0);
    logPrintf(LOG_INFO, "Towplane position: %lfN, %lfE, dist = %lf", latitude, longitude, distance);
    // Comes after the position and attitude are set, so the tow pilot starts from the towplane's
    // final place.
    if (!pilot->initAerotow(playerAircraft, terrainSurface.get(), theOptions.tow_release_left)) {
        deleteUnlisted(towplane);
        return fail("Towplane initialization failed (%s) - initAerotow() failed!");
    }
    addAircraft(towplane);

    towRope = new VntTowRope(scene);
    towRope->setUp(theOptions, *playerAircraft);
    aircraftGroup->addChild(towRope.get());
    // Drops the state of an earlier aerotow; deleting null does nothing. A non-null aerotowLaunch
    // is also what connectMultiplayer reads as an aerotow start.
    delete aerotowLaunch;
    aerotowLaunch = new VntAerotowLaunch();

    // The towplane is in the list from here on: the step and the exit free it.
    if (!towplane->towHook)
        return fail("Towplane initialization failed (%s) - Missing tow hook!");
    if (!playerAircraft->towHook)
        return fail("Towplane initialization failed (%s) - Glider missing tow hook!");
    // Both ends are engaged together, and releaseLaunch opens both again.
    towplane->towHook->engaged = true;
    playerAircraft->towHook->engaged = true;
    showMessage("Press Space Bar to start aerotow", 3.0, 1);
    // Raised for the launch; releaseLaunch sets it to 1.0.
    playerAircraft->varioFilter.tau = 3.0;
    return true;
}

// Stands the winch cableLength metres ahead along the glider's nose. The place comes from the
// glider's present attitude; heading (degrees) only sets the winch direction and turns the model,
// so the glider must already be placed and lined up.
bool VntFlightModule::initWinchLaunch(double heading, double cableLength)
{
    if (!playerAircraft || !playerAircraft->winchHook) {
        logError() << "winch initialization failed!";
        logError() << " - glider missing tow hook!";
        return false;
    }
    winch = new VntWinch(scene);
    double latitude = 0, longitude = 0, north = 0, east = 0;
    pointAhead(cableLength, latitude, longitude, north, east);
    terrainGroup->loadFullDetail(latitude, longitude, 0);
    const double elevation = terrainGroup->getElevation(latitude, longitude, 0.0f);
    if (elevation == DBL_MAX) {
        logError() << "Error: couldn't calculate ground elevation for winch position!";
        return false;
    }
    logDebug() << "Winch pos: " << latitude << ", " << longitude << ", " << elevation;
    logDebug() << "dist = " << cableLength << " winch pos x = " << north << " tp pos y = " << east;

    // The winch is placed in one of two ways: at the model's cable attachment, or at the bare
    // ground point when no model is set or it fails to load.
    bool placedByModel = false;
    if (!theOptions.winch_model.empty()) {
        BtkRefPtr<VntWinchVisual> visual(new VntWinchVisual(scene));
        if (visual->initialize(theOptions.winch_model, &flightContext)) {
            // The model's angle runs against the launch heading, with a half turn added: 30 gives
            // 150, and 270 gives -90.
            visual->heading = 180.0 - heading;
            visual->latitude = latitude;
            visual->longitude = longitude;
            visual->altitude = elevation;
            // The fields above were written directly, so the visual is marked out of date by hand.
            // updateMatrix has to run before matrix and position are read for the attachment
            // point.
            visual->positionDirty = visual->attitudeDirty = visual->matrixDirty = true;
            visual->updateMatrix();
            // The cable leaves the model at its attachment point: the model's rotation, then
            // its earth-centred place (kept in doubles, the matrix holds it in floats).
            const GngMatrix& m = visual->matrix;
            const double* c = visual->cablePosition;
            BtkVec3d attachment;
            for (int r = 0; r < 3; ++r)
                attachment[r] = visual->position[r] + m.at(r, 0) * c[0] + m.at(r, 1) * c[1] + m.at(r, 2) * c[2];
            winch->setEcefPosition(attachment);
            aircraftGroup->addChild(visual.get());
            winchVisual = visual;
            placedByModel = true;
        }
    }
    if (!placedByModel)
        winch->setPosition(latitude, longitude, elevation);
    // Direction and cable are set up only now, when both ways of placing have given the winch its
    // position.
    winch->direction = heading;
    winch->initialize(cableLength, playerAircraft, &theOptions);
    aircraftGroup->addChild(winch.get());
    delete winchLaunch;
    winchLaunch = new VntWinchLaunch();
    playerAircraft->winchHook->engaged = true;
    showMessage("Press Space Bar to start winch launch", 3.0, 1);
    playerAircraft->varioFilter.tau = 3.0;
    return true;
}

// Serves both kinds of launch by opening whichever hooks exist, so the caller needn't know which
// one was flown. A repeated call deletes a null pointer, which does nothing, but asks for the
// release sound again.
void VntFlightModule::releaseLaunch()
{
    if (towplane && towplane->towHook)
        towplane->towHook->engaged = false;
    if (playerAircraft) {
        if (playerAircraft->towHook)
            playerAircraft->towHook->engaged = false;
        if (playerAircraft->winchHook)
            playerAircraft->winchHook->engaged = false;
        playerAircraft->varioFilter.tau = 1.0;
        if (playerAircraft->sound)
            playerAircraft->sound->release = true;
    }
    delete aerotowLaunch;
    aerotowLaunch = nullptr;
}

// Connects, announces this player with CONNECT, then resets the tables for the others. The launch
// has to be set up beforehand, because the message is filled from aerotowLaunch and winch.
// connected is raised near the end, so a failed attempt doesn't set it.
bool VntFlightModule::connectMultiplayer(const VntSituation& situation)
{
    logPrintf(LOG_INFO, "Multiplayer connect: server = %s, port = %d, bw. in = %d, out = %d",
              situation.mp_server.c_str(), situation.mp_port, theOptions.bandwidth_in, theOptions.bandwidth_out);
    // The options are bytes per second; the host takes bits per second.
    auto bits = [](int bytesPerSecond) { return int(std::clamp<int64_t>(int64_t(bytesPerSecond) * 8, 0, INT32_MAX)); };
    // The conversion widens to 64 bits before multiplying: 300000000 bytes per second would be
    // 2400000000 bits, too much for an int, and is held at 2147483647. A negative option becomes
    // 0.
    if (!client->createHost(bits(theOptions.bandwidth_in), bits(theOptions.bandwidth_out))) {
        logError() << "Init MP client failed!";
        return false;
    }
    if (!client->connect(situation.mp_server, situation.mp_port, connectTimeoutMs)) {
        logError() << "Connection failed!";
        return false;
    }
    client->start();
    playerId = situation.mp_player_id;
    // The id is sent as a uint8_t below, so it has to fit; 254 is the highest accepted.
    if (playerId < 0 || playerId >= 255) {
        logPrintf(LOG_ERROR, "Invalid player id: %d", playerId);
        return false;
    }
    logPrintf(LOG_INFO, "Connection OK, player ID = %d", playerId);
    nick = situation.mp_nick;
    if (playerAircraft)
        playerAircraft->pilotName = nick;

    VntNetConnect connect;
    connect.machineId = Btk::machineId();
    connect.playerId = uint8_t(playerId);
    connect.aircraftId = situation.aircraftId;
    if (playerAircraft) {
        connect.registration = playerAircraft->registration;
        connect.competitionId = playerAircraft->competitionId;
        if (playerAircraft->task)
            connect.task = playerAircraft->task->points;
    }
    VntNetLaunch& launch = connect.launch;
    // The order decides: a running aerotow wins over a winch, and self-launch counts only when
    // neither exists. With none of the three, launch keeps its defaults.
    if (aerotowLaunch) {
        launch.startMethod = START_AEROTOW;
        // Only whole metres are sent: 60.7 becomes 60.
        launch.ropeLength = std::trunc(theOptions.tow_rope_length);
        launch.towplaneId = situation.towplaneId;
    } else if (winch) {
        launch.startMethod = START_WINCH;
        // A length of 0 in the situation means it sets none, and the option applies.
        launch.cableLength =
            situation.winch_cable_length == 0 ? theOptions.winch_cable_length : situation.winch_cable_length;
        launch.winchModel = theOptions.winch_model;
        launch.winchLatitude = winch->latitude;
        launch.winchLongitude = winch->longitude;
        launch.winchAltitude = winch->altitude;
        launch.winchDirection = winch->direction;
    } else if (situation.selflaunch) {
        launch.startMethod = START_SELF_LAUNCH;
    }
    VntNetMessage message;
    writeConnect(message, connect);
    client->send(message, true);
    multiplayer->joined(message);

    // assign overwrites every slot, so nothing from an earlier connection survives into this one.
    remoteAircraft.assign(remotePlayerSlots, nullptr);
    remoteTowplanes.assign(remotePlayerSlots, nullptr);
    remoteStateTimes.assign(remotePlayerSlots, -1.0);
    remoteLoadStates.assign(remotePlayerSlots, 0);
    remoteLaunches.assign(remotePlayerSlots, RemoteLaunch());
    // Set directly, so unlike setPaused(false) this doesn't call simClock.resume().
    paused = false;
    if (messagesEnabled && pausedMessage)
        hud->removeMessage(pausedMessage.get());
    quitMessage = hud->createMessage("Really quit? [Y/N]", 0.0, 10);
    connected = true;
    updateFlightContext();
    return true;
}
