// The flight screen's multiplayer session: the shared clock, the 0.1 s tick that sends the
// own aircraft's and towplane's states, the lost and restored connection lines, the loop
// over the server's messages and the hand-over of joining players' aircraft from their
// loaders into the remote tables (32 slots by player id: aircraft, towplane, rope, winch).
// Runs on the frame thread inside the step, under the global simulation lock.
#pragma once

#include "base/BtkRefPtr.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetMessage.h"
#include "sim/VntMultiplayerClient.h"

#include <cstdint>
#include <list>
#include <string>

class VntAircraft;
class VntFlightModule;
class VntFlightWidget;
class VntMPAircraft;
class VntMPLoaderThread;
class VntTowRope;
class VntWinch;

class VntMultiplayer : public VntMultiplayerSession
{
public:
    static constexpr int slotCount = 32;
    static constexpr double tickSeconds = 0.1;

    // What a server can make the session do, a hostile one too. A real server's traffic,
    // 31 players' states on each of its ticks and one thermal, stays well below the
    // messages handled per call; the rest waits for the next.
    static constexpr int maxMessagesPerUpdate = 256;
    // Thermals of the server alive at once: a real server keeps a few hundred near a player.
    static constexpr size_t maxServerThermals = 4096;
    // Thermals rising through one point: real ones stand apart, and every air query at a
    // point reads each one there.
    static constexpr size_t maxThermalsAtAPoint = 16;
    static constexpr double maxThermalLifeS = 7200;
    // Loader threads at work at once: they read their files one after the other anyway.
    static constexpr int maxRunningLoaders = 2;
    // Text from the server as the chat window shows it: names as the server keeps them,
    // chat and server lines as long as a relayed chat line.
    static constexpr size_t maxNameBytes = 128;
    static constexpr size_t maxTextBytes = 1024;

    explicit VntMultiplayer(VntFlightModule& flight);
    ~VntMultiplayer() override;

    void joined(const VntNetMessage& connect) override;
    void update() override;
    bool handleMessage(VntNetMessage& message) override;
    void shutdown() override;

    // The state fields of one aircraft as they go on the wire, with the given time; the
    // elevator carries the trim, clamped to -1..1.
    static void encodeState(const VntAircraft& aircraft, bool thermalVisuals, VntNetState& snapshot);

    VntMPAircraft* aircraft(int id) const { return inside(id) ? aircraft_[id] : nullptr; }
    VntMPAircraft* towplane(int id) const { return inside(id) ? towplanes_[id] : nullptr; }
    VntTowRope* rope(int id) const;
    VntWinch* winch(int id) const;
    const std::list<BtkRefPtr<VntMPLoaderThread>>& loaders() const { return loaders_; }

    double clock = 0;           // s since midnight, the shared clock
    double tickCountdown = 0;   // s to the next tick
    bool lost = false;          // a lost connection was announced
    VntNetState lastSentAircraft, lastSentTowplane;
    BtkRefPtr<VntFlightWidget> errorWindow;

private:
    static bool inside(int id) { return id >= 0 && id < slotCount; }
    void tick();
    void sendState(VntAircraft* aircraft, uint8_t stateOpcode, uint8_t inactiveOpcode, VntNetState& lastSent);
    void takeFinishedLoader();
    // Starts waiting loaders while fewer than maxRunningLoaders run.
    void startLoaders();
    // A newer announcement or the player's leaving replaces the slot's earlier loader: one
    // not started yet goes, a running one is left to end and its aircraft is dropped.
    void dropLoaderOf(int id);
    void fillSlot(VntMPLoaderThread& loader);
    // Takes the slot's aircraft, towplane, rope and winch out of the scene and frees them.
    void clearSlot(int id);
    void removeTowplane(int id);
    void publish(int id);
    void addChat(const std::string& sender, const std::string& text);
    void addSystemChat(const std::string& text) { addChat("<system>", text); }

    // The handlers of the server's messages, the opcode already read.
    bool handleAircraftInfo(VntNetMessage& message, uint8_t opcode);
    bool handleState(VntNetMessage& message, uint8_t opcode);
    bool handleDisconnect(VntNetMessage& message);
    bool handleThermal(VntNetMessage& message);
    bool handleChat(VntNetMessage& message);
    bool handleServerMessage(VntNetMessage& message);
    bool handleServerTime(VntNetMessage& message);
    bool handleAircraftInactive(VntNetMessage& message);
    bool handleTowplaneInactive(VntNetMessage& message);
    bool handleTaskUpdate(VntNetMessage& message);
    bool handleConnectOk(VntNetMessage& message);
    bool handleUnknownPlayer();
    void setSimulationClock(double time);

    VntFlightModule& flight_;
    VntMPAircraft* aircraft_[slotCount] = {};
    VntMPAircraft* towplanes_[slotCount] = {};
    std::list<BtkRefPtr<VntMPLoaderThread>> loaders_;
    bool thermalsFull_ = false;    // the last thermal was refused for the count
    bool thermalsCrowded_ = false; // the last thermal was refused for those at its base
};
