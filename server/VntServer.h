// The multiplayer server: reads its situation, loads the scenery's terrain geometry (no
// display, no GL), hosts up to 32 players over ENet and runs one main loop whose tick keeps
// the shared clock, pings the players, frees idle slots and watches the kill file through
// which the launcher stops it. Packets are dispatched to the player table; a message that
// names a player counts only from the connection bound to that player's slot. Each
// service pass takes every event out of ENet and handles a few packets of each connection
// in turn (VntSrvInbox), so one peer's flood delays only itself.
//
// Connections: one bound to no slot for `loginDeadlineMs` is dropped. A link is gone once ENet
// has not heard its peer for half the peer's minimum time-out; a slot whose simulator
// joined with CONNECT and whose link is not gone cannot be taken by another connection.
// When a slot's connection ends, what it keeps depends on how it ended:
//   simulator joined, link gone (a lost link)       reserve of at least 360 s
//   simulator joined, closed by the peer            removed (the logout got lost)
//   launcher's login only, closed by the peer       reserve of at least 360 s (hand-over)
//   launcher's login only, link gone                reserve of `unjoinedReserveS`
//
// Kill file "<servers>/<name>.kill":
//   2                      minutes until shutdown
//   Server closing         message to the players (optional)
#pragma once

#include "base/BtkRefPtr.h"
#include "navdata/VntSituation.h"
#include "net/protocol/VntNetMessage.h"
#include "net/protocol/VntNetScan.h"
#include "server/VntSrvConsole.h"
#include "server/VntSrvInbox.h"
#include "server/VntSrvPlayer.h"
#include "server/VntSrvThermalGrid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _ENetEvent;
struct _ENetHost;
struct _ENetPeer;
class GgTerrainGroup;
class GngScene;
class VntSrvTerrainSurface;
class VntUpdateThread;

namespace VntNet {
// "%d.%d.%d.%d" with the address bytes in memory order.
std::string ipToString(uint32_t address);
} // namespace VntNet

class VntServer
{
public:
    VntServer();
    ~VntServer();
    VntServer(const VntServer&) = delete;
    VntServer& operator=(const VntServer&) = delete;

    bool startup(int argc, char** argv);
    bool initTerrain(const std::string& sceneryId);
    [[noreturn]] void mainLoop();
    void mainLoopPass();
    void tick(int timeoutMs);
    void service(int timeoutMs);
    void shutdown();

    bool handlePacket(const uint8_t* data, size_t length, _ENetPeer* peer);
    int loginPlayer(_ENetPeer* peer, uint32_t machineId, int major, int minor, const std::string& pilotName,
                    const std::string& nick, uint8_t& result);
    bool connectPlayer(_ENetPeer* peer, const VntNetConnect& connect, const VntTask& task, uint8_t& result);
    void deletePlayer(int playerId);
    // The slots bound to the connection lose it; `linkGone` when it vanished rather than
    // being closed by the peer (see the table above).
    void connectionLost(_ENetPeer* peer, bool linkGone = true);
    // ENet still has the peer connected and has heard it within half its minimum time-out.
    bool linkAlive(const _ENetPeer* peer) const;

    static constexpr double loginDeadlineMs = 5000;
    static constexpr float unjoinedReserveS = 5;
    static constexpr double secondsPerDay = 86400;

    void sendPacket(_ENetPeer* peer, const VntNetMessage& message, bool reliable);
    void bcastAircraftState(int senderId, const VntNetMessage& message);
    void bcastChatMessage(int senderId, const std::string& text);
    void bcastPlayerLeft(int playerId);
    void bcastNewAircraft(int playerId);
    void sendExistingAircraft(int playerId);
    void pingPlayers();
    void bcastServerMessage(const std::string& text);
    void bcastVoice(int senderId, const VntNetMessage& message, uint16_t channel);
    bool sendServerInfo(int playerId);

    // The query answered from the leaf tile at the point (loaded to 10 m error, stamped
    // with the tick number), then one nested tick; false with an error line where no tile
    // or triangle is found there.
    bool findTerrainTriangle(double lat, double lon, VntSurfaceQuery& query);
    // Elevation (m) under a point the same way; 0 where none is found.
    double findTerrainTriangle(double lat, double lon);
    VntSrvTerrainSurface* terrainSurface() const { return surface.get(); }

    // The nearest present, active player that has sent a state (ties keep the lower slot).
    VntSrvPlayer* nearestPlayer(double lat, double lon, double& distance) const;
    // Queues a new thermal for every active player, then a tick of 50 ms.
    void bcastNewThermal(VntSrvThermal* thermal);
    // Every thermal of the grid, nearest first, after the player's pending ones.
    void sendExistingThermals(int playerId);
    int numThermals() const { return thermalGrid.total; }
    void sendTaskUpdates();

    // Hands the players and counts to the web feed's worker: false when the feed is off or
    // the worker is busy (a try-lock; the tick tries again next time).
    bool sendWebUpdate();
    // Starts the web feed's worker (the main loop does it).
    void startWebFeed();

    // One waiting scan datagram answered (with "-lan", once per tick).
    void answerScan();
    // What a scan is answered with now.
    VntNetScanReply scanReply() const;

    int numPlayers() const;
    VntSrvPlayer* player(int playerId) const;
    bool isActive(int playerId) const;

    // Milliseconds of a steady clock; tests put in their own to run the periods at once.
    std::function<double()> tickClock;
    // Ends the process; tests catch the code instead.
    std::function<void(int)> exitProcess;
    // Standard output and error; tests point it elsewhere.
    std::unique_ptr<VntSrvConsole> console;

    _ENetHost* host = nullptr;
    float curr_time = 0; // s since midnight of the flight's day
    float pingCountdown = 1;
    int32_t tickNumber = 0;
    double startTime = 0; // ms since 1970
    bool thermalUpdateRequest = false;
    bool webFeed = false;
    bool lanAnswers = false;
    // "-private": the game port (and a scan socket) on 127.0.0.1 only, for a server the
    // pilot keeps to this machine.
    bool privateServer = false;
    std::string serverName;
    std::string sceneryName;
    std::string motd;
    VntSituation situation;
    std::unique_ptr<GngScene> scene;
    BtkRefPtr<GgTerrainGroup> terrain;
    std::unique_ptr<VntSrvTerrainSurface> surface;
    VntSrvThermalGrid thermalGrid;
    std::unique_ptr<VntUpdateThread> updateThread; // with the web feed only
    std::vector<VntSrvPlayer*> players;
    float webCountdown = 0;
    float webInterval = 10;
    float taskUpdateCountdown = 15;
    float shutdownCountdown = -9999;
    float killFileCountdown = 1;
    float linkCheckCountdown = 1; // s until connections without a slot are looked at
    uint16_t defaultRadioChannel = 218;

    std::string situationFile = "VTServer.stn";
    std::string logPath;
    std::string webAddress;
    int scanPort = VntNetScan::DEFAULT_PORT;
    int scanBoundPort = -1; // as read back from the scan socket; -1 without one
    int scanSocketHandle() const { return scanSocket; } // -1 without one

private:
    bool readCommandLine(int argc, char** argv);
    void readMotd();
    // The thermal grid's cells over the terrain's bounds.
    void planThermalGrid();
    void pollKillFile();
    // Midnight: the clock, the thermals' births and the date move on to the next day.
    void startNextDay();
    void resetClockWhenEmpty();
    void cleanupTerrain();
    std::string serversFile(const std::string& name) const;
    // The slot a message naming playerId may act on, or null (see the header comment).
    VntSrvPlayer* sender(int playerId, _ENetPeer* peer) const;
    void endIdle(VntSrvPlayer* player, _ENetPeer* peer, uint8_t opcode);
    void handleLogin(VntNetMessage& message, _ENetPeer* peer);
    void handleConnect(VntNetMessage& message, _ENetPeer* peer);
    void handleState(VntNetMessage& message, uint8_t opcode, _ENetPeer* peer);
    void handlePlayerMessage(VntNetMessage& message, uint8_t opcode, _ENetPeer* peer);
    void handleChat(VntNetMessage& message, _ENetPeer* peer);
    void handleVoice(VntNetMessage& message, _ENetPeer* peer);
    void handleCommFrq(VntNetMessage& message, _ENetPeer* peer);
    // A console trace that one peer can repeat at its packet rate: summarised.
    void peerTrace(_ENetPeer* peer, VntSrvConsole::Stream stream, const char* kind, const std::string& text);
    // "address:port" of the peer, for log lines and console summaries.
    static std::string peerName(const _ENetPeer* peer);
    // Whether `player`'s simulator joined and flies on a live link other than `peer`.
    bool heldByFlyingSimulator(const VntSrvPlayer& player, const _ENetPeer* peer) const;
    // Takes one event out of ENet: a packet waits in the inbox; a connection's start or
    // end comes after the packets it sent before.
    void takeEvent(const _ENetEvent& event);
    void handleWaiting(_ENetPeer* peer, size_t limit);
    void connectionStarted(_ENetPeer* peer);
    void connectionEnded(_ENetPeer* peer);
    // Notes how long ENet has not heard each connected peer (before each service pass).
    void noteSilences();
    // Drops the connections that are bound to no slot past the login deadline.
    void dropConnectionsWithoutSlot();
    void dropConnection(_ENetPeer* peer, const char* why);
    void forgetConnection(_ENetPeer* peer);
    void noteQueueDrops(_ENetPeer* peer, size_t dropped);
    void reportBadPacket(_ENetPeer* peer, const char* what, size_t length);
    VntNetAircraftInfo describe(const VntSrvPlayer& player, bool existing) const;
    void sendToPlayer(VntSrvPlayer* player, const VntNetMessage& message, bool reliable);
    // Walks the active players (re-reading the table each step), skipping `except`.
    void forEachActive(int except, const std::function<void(VntSrvPlayer*)>& visit);
    // Queues the message for every active player but `except` that `wanted` (when given)
    // accepts, the send rule's way, as one packet the recipients share.
    void sendToActive(int except, const VntNetMessage& message, bool reliable,
                      const std::function<bool(const VntSrvPlayer&)>& wanted = {});
    // Deletes a removed record, or keeps it until the outermost handling returns.
    void retire(VntSrvPlayer* record);
    void removeDeferred();
    // The slot bound to this connection other than `except`, or -1.
    int slotOfPeer(_ENetPeer* peer, int except = -1) const;
    void setUpWebFeed();
    void openScanSocket();
    // Any address, or 127.0.0.1 for a private server (ENet's byte order).
    uint32_t listenHost() const;
    void closeScanSocket();
    // Counts a request from the address; false past the few replies a second it may draw.
    bool scanAllowed(uint32_t senderHost);

    double lastTickMs = -1;
    double clockCarry = 0; // s the float clock could not take yet
    double loopTimerMs = 0;
    int handlingDepth = 0;
    std::vector<VntSrvPlayer*> retired; // removed during a handling, freed once it returns
    std::map<_ENetPeer*, double> lastBadPacketMs;
    VntSrvInbox inbox;
    // What the server knows of the connection on each ENet peer record (by its incoming id).
    struct Link
    {
        double unboundSinceMs = -1; // tick clock; -1 while bound to a slot or not yet seen
        bool gone = false;          // at the last pass ENet had not heard it for long
        uint64_t queueDrops = 0;    // packets dropped past its inbox queue, not yet logged
        double queueDropLogMs = -1e9;
    };
    std::vector<Link> links;
    std::string badWebInterval; // logged once the log is open
    int scanSocket = -1; // ENet's socket handle
    struct ScanWindow
    {
        double startMs = 0;
        int count = 0;
    };
    std::map<uint32_t, ScanWindow> scanWindows;
};
