// The flight screen's launch steps (aerotow, winch, the release) and the multiplayer
// connection with its CONNECT message.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkLogger.h"
#include "base/BtkMachineId.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightLinks.h"
#include "sim/VntSimGlobals.h"

#include <cmath>

namespace {
constexpr double earthRadius = 6378000.0; // m
constexpr int connectTimeoutMs = 5000;
constexpr int remotePlayerSlots = 32;
} // namespace

void VntFlightModule::pointAhead(double distance, double& latitude, double& longitude, double& north,
                                 double& east) const
{
    // The glider's body x axis in the local north and east axes.
    const BtkVec3d forward = transformVector(playerAircraft->bodyToLocal, BtkVec3d(1, 0, 0));
    north = distance * forward.x;
    east = distance * forward.y;
    const double latitudeRad = playerAircraft->latitude * M_PI / 180.0;
    latitude = playerAircraft->latitude + std::atan2(north, earthRadius) * 180.0 / M_PI;
    longitude = playerAircraft->longitude + std::atan2(east / std::cos(latitudeRad), earthRadius) * 180.0 / M_PI;
}

bool VntFlightModule::initTowplane(const std::string& towplaneId, double heading)
{
    // The towplane pilot, the rope and the aerotow come with the launch objects.
    logError() << "Aerotow is not available yet: towplane " << towplaneId << " not placed";
    return false;
}

bool VntFlightModule::initWinchLaunch(double heading, double cableLength)
{
    // The winch and the winch launch come with the launch objects.
    logError() << "winch initialization failed!";
    logError() << "Winch launch is not available yet";
    return false;
}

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
    }
}

bool VntFlightModule::connectMultiplayer(const VntSituation& situation)
{
    logPrintf(LOG_INFO, "Multiplayer connect: server = %s, port = %d, bw. in = %d, out = %d",
              situation.mp_server.c_str(), situation.mp_port, theOptions.bandwidth_in, theOptions.bandwidth_out);
    if (!client->createHost(theOptions.bandwidth_in, theOptions.bandwidth_out)) {
        logError() << "Init MP client failed!";
        return false;
    }
    if (!client->connect(situation.mp_server, situation.mp_port, connectTimeoutMs)) {
        logError() << "Connection failed!";
        return false;
    }
    client->start();
    playerId = situation.mp_player_id;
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
    // The aerotow and winch launch objects come with the launch steps; until then a
    // situation's launch is announced as a self launch or none.
    connect.launch.startMethod = situation.selflaunch ? START_SELF_LAUNCH : START_OTHER;
    VntNetMessage message;
    writeConnect(message, connect);
    client->send(message, true);

    remoteAircraft.assign(remotePlayerSlots, nullptr);
    remoteTowplanes.assign(remotePlayerSlots, nullptr);
    remoteStateTimes.assign(remotePlayerSlots, -1.0);
    remoteLoadStates.assign(remotePlayerSlots, 0);
    paused = false;
    if (messagesEnabled && pausedMessage)
        hud->removeMessage(pausedMessage.get());
    quitMessage = hud->createMessage("Really quit? [Y/N]", 0.0, 10);
    connected = true;
    updateFlightContext();
    return true;
}
