// One slot of the server's player table: the machine that holds it (machine id and host),
// its current connection, what its CONNECT described, its last two states with what they
// give (ground speed, track, on the ground), its fixes and task progress, the thermals it
// has not been sent yet, and its reserve time while it has no claimed connection ("idle").
#pragma once

#include "base/BtkRefPtr.h"
#include "base/VntTerrainSurface.h"
#include "navdata/VntTask.h"
#include "navdata/VntTrackFix.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "server/VntSrvInput.h"
#include "server/VntSrvRateLimit.h"
#include "server/VntSrvThermal.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct _ENetPeer;
class VntServer;

class VntSrvPlayer
{
public:
    VntSrvPlayer(VntServer* server, _ENetPeer* peer, int playerId, uint32_t machineId);

    void setPeer(_ENetPeer* newPeer) { peer = newPeer; }
    // Once per tick: an idle player's reserve time runs down; an active one is sent the
    // first pending thermal it can still reach (at most one THERMAL per tick).
    void update(float dt);
    // Every AIRCRAFT_STATE: ground under it, speed and track, a fix per 2 s, task progress.
    // The stored times run on past midnight (a day added for each time the clock wrapped).
    void updateState(const VntNetState& received);

    // Pending thermals, nearest (squared degrees from the current position) first.
    void addThermal(VntSrvThermal* thermal);
    void addThermals(const std::vector<BtkRefPtr<VntSrvThermal>>& thermals);
    BtkRefPtr<VntSrvThermal> popThermal();
    // Squared difference in degrees from the current position (longitudes not scaled).
    double thermalKey(const VntSrvThermal& thermal) const;
    // The nick as log lines show it (control characters escaped).
    std::string logNick() const;
    // Drops the fixes task progress no longer reads: older than the last hour's and before
    // the fix the progress looks at again (the last examined one, or where the zone it is
    // in was entered); keeps the task's fix indexes in step.
    void trimFixes();

    static constexpr size_t keptFixes = 1800; // an hour at one fix per 2 s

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
    VntNetState currentState, previousState; // time -1 and position 9999 until the first state
    VntSurfaceQuery terrainQuery;            // the ground under the current position
    double groundSpeed = 0;                  // m/s
    double track = 0;                        // degrees clockwise from north
    VntTask task;
    std::vector<VntTrackFix> fixes; // one per 2 s of the sender's clock at most; trimFixes
    std::deque<BtkRefPtr<VntSrvThermal>> pendingThermals;
    VntNetLaunch launch; // towplane, winch and lengths as CONNECT gave them
    float idleTimeLeft = 300; // s
    bool idle = false;
    bool crashed = false;
    bool onGround = false;
    bool hooked = false;
    bool finishReported = false;
    bool existingThermalsDue = true; // at the first state after a LOGIN
    double lastClockTime = -1; // s, the last state's time as its simulator sent it
    int clockDays = 0;          // midnights its clock has passed since the first state
    bool joined = false; // a simulator's CONNECT was accepted since the last LOGIN
    VntSrvRateLimit chatRate{VntSrvInput::chatLinesPerSecond, VntSrvInput::chatBurstLines};
    VntSrvRateLimit voiceRate{VntSrvInput::voiceBytesPerSecond, VntSrvInput::voiceBurstBytes};
    int versionMajor = 0, versionMinor = 0;
};
