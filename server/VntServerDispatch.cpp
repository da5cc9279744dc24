// The player table and the handling of every received message.
#include "server/VntServer.h"

#include "base/BtkLogger.h"
#include "server/VntSrvInput.h"
#include "net/protocol/VntNet.h"

#include <enet/enet.h>

#include <cstdio>

namespace {
// Leaves the port out, so a simulator that comes back from another port still matches the host
// stored in its slot.
std::string peerHost(ENetPeer* peer) { return VntNet::ipToString(peer->address.host); }
std::string safe(const std::string& text) { return VntSrvInput::logSafe(text); }
std::string hex(uint32_t value)
{
    // Eight hex digits and the terminator are the most a 32-bit value needs. Leading zeros are not
    // written: 255 gives "ff".
    char text[9];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}
} // namespace

// Adds the port, which tells apart connections that share one address, such as two simulators
// behind one router.
std::string VntServer::peerName(const ENetPeer* peer)
{
    return VntNet::ipToString(peer->address.host) + ":" + std::to_string(peer->address.port);
}

void VntServer::peerTrace(ENetPeer* peer, VntSrvConsole::Stream stream, const char* kind, const std::string& text)
{
    console->trace(stream, peer, kind, peer ? peerName(peer) : "?", text, tickClock());
}

// Turns the player ID a message claims into a slot, but only if that slot is bound to the
// connection the message came on. The handlers treat nullptr as "ignore this message", so a client
// cannot act for another player by sending that player's ID. A null peer is refused first, because
// connectionLost unbinds idle slots by setting their peer to null.
VntSrvPlayer* VntServer::sender(int playerId, ENetPeer* peer) const
{
    VntSrvPlayer* p = player(playerId);
    if (!p || !peer || p->peer != peer)
        return nullptr;
    return p;
}

// Returns the lowest slot bound to the connection, or -1. The slot given as except is passed over,
// which lets connectPlayer ask whether the connection holds a slot other than the one it is
// claiming.
int VntServer::slotOfPeer(ENetPeer* peer, int except) const
{
    for (size_t i = 0; i < players.size(); ++i)
        if (players[i] && players[i]->peer == peer && int(i) != except)
            return int(i);
    return -1;
}

// True when a joined, non-idle player is bound to a different connection that linkAlive still
// counts as alive. When that link falls silent the answer turns false, and the same machine can
// take its slot back over a new connection.
bool VntServer::heldByFlyingSimulator(const VntSrvPlayer& p, const ENetPeer* peer) const
{
    return p.joined && !p.idle && p.peer && p.peer != peer && linkAlive(p.peer);
}

// Brings an idle slot back into use; does nothing if it is not idle. A slot may be idle while it
// has a connection, since loginPlayer marks a reused slot idle until the simulator sends more. The
// log line comes first because it prints the time left, which is cleared below.
void VntServer::endIdle(VntSrvPlayer* p, ENetPeer* peer, uint8_t opcode)
{
    if (!p->idle)
        return;
    logPrintf(LOG_INFO, "Player %d (%s) is no longer idle (%f seconds left) opcode = 0x%X", p->playerId,
              p->logNick().c_str(), double(p->idleTimeLeft), opcode);
    p->setPeer(peer);
    p->idle = false;
    p->idleTimeLeft = 0;
}

// Logs at most one dropped packet a second for a connection, so a flood of bad packets cannot fill
// the log.
void VntServer::reportBadPacket(ENetPeer* peer, const char* what, size_t length)
{
    const double now = tickClock();
    auto found = lastBadPacketMs.find(peer);
    if (found != lastBadPacketMs.end() && now - found->second < 1000)
        return;
    // Set only when a line is written. Suppressed packets do not extend the pause: drops at 0, 400
    // and 1100 ms log the first and the third, and a steady stream still shows up once a second.
    lastBadPacketMs[peer] = now;
    logPrintf(LOG_WARNING, "Dropped %s from %s: %zu bytes", what, peer ? peerHost(peer).c_str() : "?", length);
}

// Reads the opcode byte and passes the message to its handler. The handlers share a pattern:
// decode, report and drop what cannot be read, check with sender() that the connection owns the
// slot, then change the slot and forward. LOGIN and CONNECT differ, as they are what binds a
// connection to a slot. False means an empty packet; an unknown opcode is logged and still returns
// true.
bool VntServer::handlePacket(const uint8_t* data, size_t length, ENetPeer* peer)
{
    if (length == 0 || !data)
        return false;
    VntNetMessage message(data, length);
    uint8_t opcode = 0;
    message.readUInt8(opcode);
    // Counts how deeply handlers are nested. Above zero, service() takes no new packets and
    // retire() keeps removed players alive, so each path through the switch must reach the
    // decrement below.
    ++handlingDepth;
    switch (opcode) {
    case VntNet::LOGIN: handleLogin(message, peer); break;
    case VntNet::CONNECT: handleConnect(message, peer); break;
    case VntNet::AIRCRAFT_STATE:
    case VntNet::TOWPLANE_STATE: handleState(message, opcode, peer); break;
    case VntNet::LOGOUT:
    case VntNet::AIRCRAFT_INACTIVE:
    case VntNet::TOWPLANE_INACTIVE: handlePlayerMessage(message, opcode, peer); break;
    case VntNet::CHAT_MSG: handleChat(message, peer); break;
    case VntNet::VOICE_CHAT: handleVoice(message, peer); break;
    case VntNet::COMM_FRQ: handleCommFrq(message, peer); break;
    case VntNet::SERVER_SCAN: logDebug() << "SERVER_SCAN"; break;
    default: logPrintf(LOG_WARNING, "Unknown opcode: 0x%X received", opcode); break;
    }
    // Only the outermost handler may free removed players; an outer one could still hold a pointer
    // to a record that a nested call retired.
    if (--handlingDepth == 0)
        removeDeferred();
    return true;
}

// Checks the login, has loginPlayer find a slot, and answers with the server info on success or
// with a bare result code otherwise.
void VntServer::handleLogin(VntNetMessage& message, ENetPeer* peer)
{
    VntNetLogin login;
    if (!readLogin(message, login)) {
        reportBadPacket(peer, "LOGIN", message.size());
        return;
    }
    if (const char* field = VntSrvInput::overCap(login)) {
        reportBadPacket(peer, (std::string("LOGIN, ") + field + " over its cap,").c_str(), message.size());
        return;
    }
    VntSrvInput::clean(login);
    peerTrace(peer, VntSrvConsole::OUT, "LOGIN",
              "LOGIN:   HW = 0x" + hex(login.machineId) + "\n  Player name = " + safe(login.pilotName) +
                  "\n  Nick = " + safe(login.nickName) + "\n  avg. RTT = " + std::to_string(peer->roundTripTime) +
                  "ms\n");
    // Stays the answer when the version is refused, since loginPlayer, which would replace it, is
    // then not called.
    uint8_t result = VntNet::VERSION_TOO_OLD;
    int id = -1;
    if (VntNet::versionAccepted(login.versionMajor, login.versionMinor))
        id = loginPlayer(peer, login.machineId, login.versionMajor, login.versionMinor, login.pilotName,
                         login.nickName, result);
    logPrintf(LOG_DEBUG, "LOGIN(%s): result = %d", safe(login.nickName).c_str(), result);
    if (result == VntNet::CONNECT_OK) {
        sendServerInfo(id);
        return;
    }
    VntNetMessage reply;
    writeSignal(reply, result);
    sendPacket(peer, reply, true);
}

// Picks the slot for a login and returns its index, which is the player ID. It tries the slot this
// connection already holds, then one left by the same machine at the same address, then the first
// free one. With none of these it returns -1 and SERVER_FULL.
int VntServer::loginPlayer(ENetPeer* peer, uint32_t machineId, int major, int minor, const std::string& pilotName,
                           const std::string& nick, uint8_t& result)
{
    const std::string address = peerHost(peer);
    // One connection holds one slot: a LOGIN on it for another machine is answered for
    // the slot it holds (the same machine goes on below and finds that slot anyway).
    const int held = slotOfPeer(peer);
    if (held >= 0 && (players[size_t(held)]->machineId != machineId || players[size_t(held)]->host != address)) {
        logPrintf(LOG_INFO, "LOGIN again on the connection of player %d", held);
        result = VntNet::CONNECT_OK;
        return held;
    }
    for (size_t i = 0; i < players.size(); ++i) {
        VntSrvPlayer* p = players[i];
        if (!p || p->machineId != machineId || p->host != address)
            continue;
        // A second simulator of this machine (or of a clone of it) flies as a player of its own.
        if (heldByFlyingSimulator(*p, peer))
            continue;
        logPrintf(LOG_INFO, "Reconnect player: ID = %d. HW = 0x%X, host = %s, name = %s, nick = %s", int(i), machineId,
                  address.c_str(), safe(pilotName).c_str(), safe(nick).c_str());
        p->versionMajor = major;
        p->versionMinor = minor;
        p->pilotName = pilotName;
        p->setPeer(peer);
        p->nick = nick;
        // The slot is reserved, not yet flying: it stays idle for up to 300 seconds, and joined
        // stays false until a CONNECT. Until then heldByFlyingSimulator does not protect it.
        p->idle = true;
        p->idleTimeLeft = 300;
        p->joined = false;
        // The simulator that follows starts with an empty sky, as a new player's does.
        p->pendingThermals.clear();
        // handleState uses this up on the first AIRCRAFT_STATE.
        p->existingThermalsDue = true;
        result = VntNet::CONNECT_OK;
        return int(i);
    }
    for (size_t i = 0; i < players.size(); ++i) {
        if (players[i])
            continue;
        logPrintf(LOG_INFO, "New player: ID = %d. HW = 0x%X, host = %s, name = %s, nick = %s", int(i), machineId,
                  address.c_str(), safe(pilotName).c_str(), safe(nick).c_str());
        auto* p = new VntSrvPlayer(this, peer, int(i), machineId);
        p->host = address;
        p->versionMajor = major;
        p->versionMinor = minor;
        p->pilotName = pilotName;
        p->nick = nick;
        p->radioChannel = defaultRadioChannel;
        players[i] = p;
        result = VntNet::CONNECT_OK;
        return int(i);
    }
    result = VntNet::SERVER_FULL;
    return -1;
}

// Second step after LOGIN: binds the aircraft, launch and task to the slot, then introduces the
// newcomer and the other players to each other.
void VntServer::handleConnect(VntNetMessage& message, ENetPeer* peer)
{
    VntNetConnect connect;
    if (!readConnect(message, connect)) {
        reportBadPacket(peer, "CONNECT", message.size());
        return;
    }
    if (const char* field = VntSrvInput::overCap(connect)) {
        reportBadPacket(peer, (std::string("CONNECT, ") + field + " over its cap,").c_str(), message.size());
        return;
    }
    VntSrvInput::clean(connect);
    std::string trace = "CONNECT:   HW = 0x" + hex(connect.machineId) + "\n  Player = " + std::to_string(connect.playerId) +
                        "\n  Aircraft = " + safe(connect.aircraftId) + "\n  Registration = " +
                        safe(connect.registration) + "\n  Comp. ID = " + safe(connect.competitionId) + "\n";
    if (connect.launch.startMethod == START_AEROTOW)
        trace += "  Towplane = " + safe(connect.launch.towplaneId) + "\n";
    trace += "  avg. RTT = " + std::to_string(peer->roundTripTime) + "ms\n";

    VntTask task;
    for (size_t i = 0; i < connect.task.size(); ++i) {
        task.points.push_back(connect.task[i]);
        logPrintf(LOG_DEBUG, "Task: TP %d: %s", int(i), safe(connect.task[i].name).c_str());
    }
    // The task codec gives every turn point "no limit" (99999 m): only a real limit
    // replaces the situation's start gate, in the situation's own reference, to which
    // SERVER_INFO adds the ground once.
    if (situation.competition_mode && !task.points.empty() && task.points[0].maxAltitude < VntTaskPoint().maxAltitude)
        situation.start_gate_altitude = task.points[0].maxAltitude;
    if (situation.regatta_start)
        task.regattaStart = true;

    uint8_t result = VntNet::UNKNOWN_PLAYER;
    connectPlayer(peer, connect, task, result);
    if (result != VntNet::CONNECT_OK) {
        peerTrace(peer, VntSrvConsole::ERR, "CONNECT", trace);
        VntNetMessage reply;
        writeSignal(reply, VntNet::UNKNOWN_PLAYER);
        sendPacket(peer, reply, true);
        return;
    }
    peerTrace(peer, VntSrvConsole::ERR, "CONNECT", trace + " - Connect OK\n");
    VntNetConnectOk ok;
    ok.serverFlags = uint8_t(situation.mp_server_flags);
    ok.month = uint8_t(situation.month);
    ok.day = uint8_t(situation.day);
    ok.serverTime = curr_time;
    ok.voiceCodec = uint8_t(situation.mp_voice_codec);
    ok.channel = defaultRadioChannel;
    VntNetMessage reply;
    writeConnectOk(reply, ok);
    sendPacket(peer, reply, true);
    // These calls get just the player ID, so connectPlayer must have filled the slot before them.
    sendExistingAircraft(connect.playerId);
    bcastNewAircraft(connect.playerId);
    thermalUpdateRequest = true;
}

// Accepts a CONNECT if the slot exists, its machine and address match those from the login, no
// live simulator holds it on another link, and the connection has no other slot. On refusal the
// slot is left unchanged.
bool VntServer::connectPlayer(ENetPeer* peer, const VntNetConnect& connect, const VntTask& task, uint8_t& result)
{
    VntSrvPlayer* p = player(connect.playerId);
    // A connection that holds another slot cannot take this one as well, nor one whose
    // simulator still flies on its own link (a reconnect wins it once that link is gone).
    const bool taken = p && heldByFlyingSimulator(*p, peer);
    if (taken)
        logPrintf(LOG_INFO, "Connect player %d refused: its simulator is connected on another link", connect.playerId);
    if (!p || taken || p->machineId != connect.machineId || p->host != peerHost(peer) ||
        slotOfPeer(peer, connect.playerId) >= 0) {
        logPrintf(LOG_INFO, "Connect player failed (unknown player): ID = %d, HW = 0x%X, AC = %s, Reg = %s, Comp = %s",
                  connect.playerId, connect.machineId, safe(connect.aircraftId).c_str(),
                  safe(connect.registration).c_str(), safe(connect.competitionId).c_str());
        result = VntNet::UNKNOWN_PLAYER;
        return false;
    }
    // A simulator whose client reconnected proves its machine again with this CONNECT.
    endIdle(p, peer, VntNet::CONNECT);
    // Needed besides endIdle, which returns without binding when the slot was not idle.
    p->setPeer(peer);
    p->aircraftId = connect.aircraftId;
    p->registration = connect.registration;
    p->competitionId = connect.competitionId;
    p->launch = connect.launch;
    // Without a winch start, whatever winch position the client sent is overwritten and does not
    // stay in the slot.
    if (p->launch.startMethod != START_WINCH) {
        p->launch.winchLatitude = 9999;
        p->launch.winchLongitude = 9999;
        p->launch.winchAltitude = 0;
    }
    p->task = task;
    p->idle = false;
    p->idleTimeLeft = 0;
    p->hooked = connect.launch.startMethod == START_AEROTOW || connect.launch.startMethod == START_WINCH;
    // From here on, closing the link on purpose deletes the player in connectionLost, while a link
    // that timed out leaves the slot idle for a return.
    p->joined = true;
    logPrintf(LOG_INFO, "Connect player: ID = %d, HW = 0x%X, AC = %s, Reg = %s, Comp = %s", connect.playerId,
              connect.machineId, safe(connect.aircraftId).c_str(), safe(connect.registration).c_str(),
              safe(connect.competitionId).c_str());
    result = VntNet::CONNECT_OK;
    return true;
}

// Stores an aircraft's state and forwards it. A towplane's state is forwarded without being
// stored.
void VntServer::handleState(VntNetMessage& message, uint8_t opcode, ENetPeer* peer)
{
    VntNetState state;
    // The full layout only: a shorter or longer state is neither stored nor forwarded.
    if (message.size() != 61 || !readState(message, opcode, state)) {
        reportBadPacket(peer, VntNet::opcodeName(opcode), message.size());
        return;
    }
    VntSrvPlayer* p = sender(state.playerId, peer);
    if (!p)
        return;
    endIdle(p, peer, opcode);
    if (opcode == VntNet::AIRCRAFT_STATE) {
        // The flag is read and cleared before the update, so the existing thermals go out once per
        // login, and after the slot holds its first state.
        const bool first = p->existingThermalsDue;
        p->existingThermalsDue = false;
        p->updateState(state);
        if (first)
            sendExistingThermals(p->playerId);
    }
    // Passes on the message as received, not a re-encoded state, which is why its exact size is
    // checked above.
    bcastAircraftState(state.playerId, message);
}

// Handles the messages that carry just a player ID: LOGOUT removes the player, the two inactive
// messages are forwarded.
void VntServer::handlePlayerMessage(VntNetMessage& message, uint8_t opcode, ENetPeer* peer)
{
    uint8_t id = 0;
    if (!readPlayerMessage(message, opcode, id)) {
        reportBadPacket(peer, VntNet::opcodeName(opcode), message.size());
        return;
    }
    VntSrvPlayer* p = sender(id, peer);
    if (opcode == VntNet::LOGOUT) {
        peerTrace(peer, VntSrvConsole::ERR, "LOGOUT", "VntNet::LOGOUT\n  Player ID = " + std::to_string(id) + "\n");
        // Only the connection bound to the slot: a connection proves the slot's machine by
        // a LOGIN or CONNECT, which bind it. The address alone is shared by everyone
        // behind the same router.
        if (!p)
            return;
        logPrintf(LOG_INFO, "Player %d (%s) logged out", int(id), p->logNick().c_str());
        endIdle(p, peer, opcode);
        // Runs inside a handler, so the record is only retired here and freed when the outermost
        // handlePacket ends.
        deletePlayer(id);
        return;
    }
    if (!p)
        return;
    // The crash is recorded and logged once; repeated messages are still forwarded.
    if (opcode == VntNet::AIRCRAFT_INACTIVE && !p->crashed) {
        p->crashed = true;
        logPrintf(LOG_INFO, "%s crashed!", p->logNick().c_str());
    }
    bcastAircraftState(id, message);
}

void VntServer::handleChat(VntNetMessage& message, ENetPeer* peer)
{
    VntNetChat chat;
    if (!readChat(message, chat)) {
        reportBadPacket(peer, "CHAT_MSG", message.size());
        return;
    }
    if (const char* field = VntSrvInput::overCap(chat)) {
        reportBadPacket(peer, (std::string("CHAT_MSG, ") + field + " over its cap,").c_str(), message.size());
        return;
    }
    peerTrace(peer, VntSrvConsole::ERR, "CHAT_MSG", "VntNet::CHAT_MSG\n  Player ID = " + std::to_string(chat.sender) + "\n");
    VntSrvPlayer* p = sender(chat.sender, peer);
    if (!p)
        return;
    // Charged after the ownership check, so packets naming someone else's ID do not use up that
    // player's allowance. Each chat message costs 1, whatever its length.
    if (!p->chatRate.take(1, tickClock())) {
        reportBadPacket(peer, "CHAT_MSG over the player's rate", message.size());
        return;
    }
    VntSrvInput::clean(chat);
    endIdle(p, peer, VntNet::CHAT_MSG);
    // Sends the cleaned text rather than the received message.
    bcastChatMessage(chat.sender, chat.text);
}

void VntServer::handleVoice(VntNetMessage& message, ENetPeer* peer)
{
    VntNetVoiceChat voice;
    if (!readVoiceChat(message, voice)) {
        reportBadPacket(peer, "VOICE_CHAT", message.size());
        return;
    }
    VntSrvPlayer* p = sender(voice.playerId, peer);
    if (!p)
        return;
    // Voice is charged by message size in bytes, so large packets use up the allowance faster than
    // small ones.
    if (!p->voiceRate.take(double(message.size()), tickClock())) {
        reportBadPacket(peer, "VOICE_CHAT over the player's rate", message.size());
        return;
    }
    endIdle(p, peer, VntNet::VOICE_CHAT);
    // Each voice packet names its channel, so the slot follows the radio even without a COMM_FRQ
    // before it.
    p->radioChannel = voice.channel;
    // Channels are 0.025 apart, starting at 118: channel 0 prints 118.000 and channel 100 prints
    // 120.500.
    logPrintf(LOG_DEBUG, "Voice packet (%d packets) from Player %s on channel %d (%.3f)", voice.packetCount,
              p->logNick().c_str(), voice.channel, voice.channel / 40.0 + 118);
    bcastVoice(voice.playerId, message, voice.channel);
}

void VntServer::handleCommFrq(VntNetMessage& message, ENetPeer* peer)
{
    VntNetCommFrq frq;
    if (!readCommFrq(message, frq)) {
        reportBadPacket(peer, "COMM_FRQ", message.size());
        return;
    }
    VntSrvPlayer* p = sender(frq.playerId, peer);
    if (!p)
        return;
    endIdle(p, peer, VntNet::COMM_FRQ);
    logPrintf(LOG_DEBUG, "Player %s changed to channel %d (%.3f)", p->logNick().c_str(), frq.channel,
              frq.channel / 40.0 + 118);
    p->radioChannel = frq.channel;
}

// Announces the departure and empties the slot. The notices go out even if the slot is already
// empty.
void VntServer::deletePlayer(int playerId)
{
    console->write(VntSrvConsole::ERR, "Player " + std::to_string(playerId) + " disconnected\n");
    logPrintf(LOG_INFO, "Disconnect player: ID = %d", playerId);
    bcastPlayerLeft(playerId);
    VntSrvPlayer* p = player(playerId);
    if (!p)
        return;
    logPrintf(LOG_DEBUG, "Delete player: ID = %d", playerId);
    // Emptied before the record is retired, so lookups stop finding the player at once and a later
    // login can take the slot, even while the record itself lives on.
    players[size_t(playerId)] = nullptr;
    retire(p);
}

// Takes ownership of a record already removed from the table. Outside any handler it is deleted at
// once; null is harmless.
void VntServer::retire(VntSrvPlayer* record)
{
    // A nested tick may remove a player whose handling is still under way: the record
    // lives on until the outermost handling returns.
    if (handlingDepth > 0 && record)
        retired.push_back(record);
    else
        delete record;
}

// Call only when no handler is running. The list is cleared afterwards, or the next call would
// delete the same records again.
void VntServer::removeDeferred()
{
    for (VntSrvPlayer* p : retired)
        delete p;
    retired.clear();
}
