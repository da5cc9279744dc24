// One slot of the server's player table: the machine that holds it (machine id and host),
// its current connection, what its CONNECT described, its last states and its reserve time
// while it has no claimed connection ("idle").
#pragma once

#include "navdata/VntTask.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"

#include <cstdint>
#include <string>

struct _ENetPeer;
class VntServer;

class VntSrvPlayer
{
public:
    VntSrvPlayer(VntServer* server, _ENetPeer* peer, int playerId, uint32_t machineId);

    void setPeer(_ENetPeer* newPeer) { peer = newPeer; }
    // Runs the reserve time down while idle.
    void update(float dt);
    void updateState(const VntNetState& state);

    VntServer* server;
    _ENetPeer* peer;
    int playerId;
    uint32_t machineId;
    uint16_t radioChannel = 218;
    std::string aircraftId = "Unknown Aircraft";
    std::string registration = "XX-XXX";
    std::string pilotName = "Unknown Pilot";
    std::string competitionId = "XX";
    std::string nick;
    std::string host;
    VntNetState currentState, previousState; // time -1 until the first state
    double groundSpeed = 0, track = 0;
    VntTask task;
    VntNetLaunch launch; // towplane, winch and lengths as CONNECT gave them
    float idleTimeLeft = 300; // s
    bool idle = false;
    bool crashed = false;
    bool onGround = false;
    bool hooked = false;
    bool finishReported = false;
    int versionMajor = 0, versionMinor = 0;
};
