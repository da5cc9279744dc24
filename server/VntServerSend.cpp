// What the server sends: the one send rule and the broadcasts.
#include "server/VntServer.h"

#include "base/BtkLogger.h"
#include "net/protocol/VntNet.h"
#include "terrain/GgTerrainGroup.h"

#include <enet/enet.h>

#include <cmath>

// Without a peer nothing is sent: the error lines carry the first byte of the message, which tells
// what kind it was.
void VntServer::sendPacket(ENetPeer* peer, const VntNetMessage& message, bool reliable)
{
    if (!peer) {
        logError() << "Trying to send data to empty peer";
        if (message.size() < 1)
            logError() << "empty packet";
        else
            logPrintf(LOG_ERROR, "packet signature = 0x%X", message.data()[0]);
        return;
    }
    // ENet copies the bytes here, so the caller's message may go out of scope as soon as this
    // returns, even if the packet is still queued.
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // A successful send hands the packet to ENet. After a refusal, for instance because the peer
    // is not connected, it still belongs to this method and has to be destroyed here.
    if (enet_peer_send(peer, reliable ? VntNet::RELIABLE_CHANNEL : VntNet::UNRELIABLE_CHANNEL, packet) != 0)
        enet_packet_destroy(packet);
}

// p must not be null; a player without a peer is allowed and ends in the error lines of
// sendPacket().
void VntServer::sendToPlayer(VntSrvPlayer* p, const VntNetMessage& message, bool reliable)
{
    sendPacket(p->peer, message, reliable);
}

// except is a slot index, the same number as the player id; -1 leaves nobody out. The loop reads
// the size and the slot again at each step, so a visit that changes the list does not leave it
// with a stale iterator.
void VntServer::forEachActive(int except, const std::function<void(VntSrvPlayer*)>& visit)
{
    for (size_t i = 0; i < players.size(); ++i) {
        VntSrvPlayer* p = players[i];
        if (p && !p->idle && int(i) != except)
            visit(p);
    }
}

void VntServer::sendToActive(int except, const VntNetMessage& message, bool reliable,
                             const std::function<bool(const VntSrvPlayer&)>& wanted)
{
    // One packet that every recipient's peer holds a reference to: ENet frees it once the
    // last of them has sent it (or, reliably, seen it acknowledged).
    ENetPacket* packet = nullptr;
    forEachActive(except, [&](VntSrvPlayer* p) {
        // An empty filter lets everyone through. The filter runs before the peer check, so an
        // unwanted player without a peer causes no error line.
        if (wanted && !wanted(*p))
            return;
        if (!p->peer) {
            sendPacket(nullptr, message, reliable); // the send rule's error lines
            return;
        }
        // Created at the first recipient that has a peer, so a broadcast nobody is to get
        // allocates nothing.
        if (!packet)
            packet = enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (packet)
            enet_peer_send(p->peer, reliable ? VntNet::RELIABLE_CHANNEL : VntNet::UNRELIABLE_CHANNEL, packet);
    });
    // Each peer that accepts the packet raises its reference count. Zero means that all of them
    // refused it, so ENet will not free it and it must be destroyed here. With three recipients
    // and one refusal the count is above zero and ENet keeps charge of it.
    if (packet && packet->referenceCount == 0)
        enet_packet_destroy(packet);
}

// Sent unreliably, so a lost state is not sent again. The sender does not get its own state back.
void VntServer::bcastAircraftState(int senderId, const VntNetMessage& message)
{
    sendToActive(senderId, message, false);
}

void VntServer::bcastChatMessage(int senderId, const std::string& text)
{
    // The sender must still hold a slot, since the message names it by id alone.
    if (!player(senderId)) {
        logPrintf(LOG_WARNING, "bcastChatMessage (%d): Missing player!\n", senderId);
        return;
    }
    VntNetMessage message;
    writeChat(message, VntNetChat{uint8_t(senderId), text});
    sendToActive(senderId, message, true);
}

// The slot is not looked up, so this works whether or not the player has already been removed from
// it. The one who left is skipped if still listed.
void VntServer::bcastPlayerLeft(int playerId)
{
    VntNetMessage message;
    writePlayerMessage(message, VntNet::AIRCRAFT_DISCONNECT, uint8_t(playerId));
    sendToActive(playerId, message, true);
}

// Serves both announcements: existing is false when the others hear of a new aircraft and true
// when a newcomer hears of those already there. Only the launch data depends on it.
VntNetAircraftInfo VntServer::describe(const VntSrvPlayer& p, bool existing) const
{
    VntNetAircraftInfo info;
    info.playerId = uint8_t(p.playerId);
    info.aircraftId = p.aircraftId;
    info.pilotName = p.pilotName;
    info.nickName = p.nick;
    info.registration = p.registration;
    info.competitionId = p.competitionId;
    info.launch = p.launch;
    // Example: an aerotow glider with hooked false is described to a newcomer with a default
    // launch, but keeps its aerotow data in bcastNewAircraft(), where existing is false.
    const bool onLaunch = p.launch.startMethod == START_AEROTOW || p.launch.startMethod == START_WINCH;
    // A joining simulator must not see a glider released long ago hanging on a rope.
    if (existing && onLaunch && !p.hooked)
        info.launch = VntNetLaunch();
    info.task = p.task.points;
    return info;
}

void VntServer::bcastNewAircraft(int playerId)
{
    VntSrvPlayer* subject = player(playerId);
    if (!subject) {
        logPrintf(LOG_WARNING, "bcastNewAircraft (%d): Missing player!\n", playerId);
        return;
    }
    VntNetMessage message;
    writeAircraftInfo(message, VntNet::NEW_AIRCRAFT, describe(*subject, false));
    sendToActive(playerId, message, true);
}

// The counterpart of bcastNewAircraft(): here one newcomer is told of everyone else, with one
// reliable message for each aircraft.
void VntServer::sendExistingAircraft(int playerId)
{
    VntSrvPlayer* newcomer = player(playerId);
    if (!newcomer) {
        logPrintf(LOG_WARNING, "sendExistingAircraft (%d): Missing player!\n", playerId);
        return;
    }
    int count = 0;
    forEachActive(playerId, [&](VntSrvPlayer*) { ++count; });
    logPrintf(LOG_DEBUG, "Sending %d existing aircraft: %d (%s)\n", count, playerId, newcomer->logNick().c_str());
    forEachActive(playerId, [&](VntSrvPlayer* other) {
        // Looked up anew for each aircraft, so that no message goes through a pointer to a player
        // who has left the slot.
        VntSrvPlayer* target = player(playerId);
        if (!target)
            return;
        VntNetMessage message;
        writeAircraftInfo(message, VntNet::EXISTING_AIRCRAFT, describe(*other, true));
        sendToPlayer(target, message, true);
    });
}

// Sends each active player five reliable pings and then the server time, with a service pass after
// every send. The slot is checked again after each pass, because handling network events can take
// the player away.
void VntServer::pingPlayers()
{
    VntNetMessage ping;
    writeSignal(ping, VntNet::PING);
    for (size_t i = 0; i < players.size(); ++i) {
        bool lost = false;
        for (int n = 0; n < 5 && !lost; ++n) {
            if (!isActive(int(i))) {
                lost = true;
                break;
            }
            sendToPlayer(players[i], ping, true);
            service(0);
        }
        // The last service pass may have emptied the slot, so the pointer is fetched again before
        // the peer's statistics are read.
        VntSrvPlayer* p = player(int(i));
        if (lost || !p || p->idle || !p->peer)
            continue;
        ENetPeer* peer = p->peer;
        // ENet keeps the loss as a fraction of ENET_PEER_PACKET_LOSS_SCALE: a value of half the
        // scale is printed as 50%.
        logPrintf(LOG_DEBUG, "Player %d (%s): RTT = %d ms, Packet loss = %f%%, (%d, %d), bandwidth = %d in, %d out",
                  int(i), p->logNick().c_str(), int(peer->roundTripTime), peer->packetLoss * 100.0 / ENET_PEER_PACKET_LOSS_SCALE,
                  int(peer->packetsSent), int(peer->packetsLost), int(peer->incomingBandwidth), int(peer->outgoingBandwidth));
        VntNetMessage time;
        // Half the round trip, turned from milliseconds into seconds, makes up for the way to the
        // client: at a round trip of 80 ms, 0.04 s is added, so the time is about right on
        // arrival.
        writeServerTime(time, double(curr_time) + peer->roundTripTime * 0.5 / 1000.0);
        sendToPlayer(p, time, true);
        service(0);
    }
}

void VntServer::bcastServerMessage(const std::string& text)
{
    VntNetMessage message;
    writeServerMessage(message, text);
    // Major and minor are checked each on its own: a 2.0 client gets no notice.
    sendToActive(-1, message, true, [](const VntSrvPlayer& p) { return p.versionMajor >= 1 && p.versionMinor >= 8; });
}

// The channel is compared with each receiver's current radioChannel, so only players tuned to it
// hear the sender.
void VntServer::bcastVoice(int senderId, const VntNetMessage& message, uint16_t channel)
{
    sendToActive(senderId, message, true, [channel](const VntSrvPlayer& p) { return p.radioChannel == channel; });
}

// Returns true in every case, even if the player or its peer has gone and nothing was sent; the
// result does not confirm a delivery.
bool VntServer::sendServerInfo(int playerId)
{
    VntNetServerInfo info;
    info.playerId = uint8_t(playerId);
    info.serverFlags = uint8_t(situation.mp_server_flags);
    info.month = uint8_t(situation.month);
    info.day = uint8_t(situation.day);
    info.serverTime = curr_time;
    info.sceneryId = sceneryName;
    info.airport = situation.airport.name;
    info.runway = situation.airport.runway;
    info.thermalStrength = situation.thermal_strength;
    info.thermalRadius = situation.thermal_radius;
    info.thermalCeiling = situation.thermal_ceiling;
    info.cloudBase = situation.cumulus_base;
    info.maxThermals = situation.max_num_thermals;
    info.windStrength = situation.wind_str;
    info.windDirection = situation.wind_dir;
    for (const auto& layer : situation.windLayers)
        info.windLayers.push_back(VntNetWindLayer{layer.altitude, layer.direction, layer.strength});
    info.startGateTime = situation.start_gate_open_time;
    info.regattaStart = situation.regatta_start ? 1 : 0;
    // A gate height given above ground is turned into an absolute one with the terrain at the
    // first task point. With a gate of 1500.7 and terrain of 320.5 this gives 1500 + 320.5, cut to
    // 1820. Without a task there is no point to measure at, and the height is sent as it stands.
    double gate = std::trunc(situation.start_gate_altitude);
    if (situation.start_gate_altitude_ref == VntSituation::AGL && !situation.task.empty())
        gate = std::trunc(gate + findTerrainTriangle(situation.task[0].lat, situation.task[0].lon));
    info.startGateAltitude = int32_t(gate);
    logDebug() << "sendServerInfo, build task packet\n";
    info.task = situation.task;
    logDebug() << "- ok\n";
    info.motd = motd;
    VntSrvPlayer* p = player(playerId);
    if (p && p->peer) {
        logPrintf(LOG_INFO, "Send server info to player %d", playerId);
        VntNetMessage message;
        writeServerInfo(message, info);
        sendToPlayer(p, message, true);
    }
    return true;
}

// Tells the others how each active player with a task is doing; the player concerned is left out.
// Players without task points are skipped.
void VntServer::sendTaskUpdates()
{
    for (size_t i = 0; i < players.size(); ++i) {
        VntSrvPlayer* p = players[i];
        if (!p || p->idle || p->task.points.empty())
            continue;
        const VntTask& task = p->task;
        VntNetTaskUpdate update;
        update.playerId = uint8_t(i);
        // The sum works as a bit mask as long as the TASK_ values used here share no bits.
        update.flags = uint8_t((task.finished ? TASK_FINISHED : TASK_NOT_FINISHED) +
                               (task.inStartZone ? TASK_IN_START_ZONE : 0) + (task.outlanded ? TASK_OUTLANDED : 0));
        // finishReported keeps this to one time per finish. Without it the countdown would be set
        // to 0 on every update after the finish.
        if (task.finished && !p->finishReported) {
            p->finishReported = true;
            webCountdown = 0; // the web feed reports a first finish in this same tick
        }
        update.nextPoint = uint8_t(task.curr_tp & 0xFF);
        update.taskTime = float(task.elapsedTime);
        update.taskDistance = float(task.distanceAchieved);
        logPrintf(LOG_DEBUG, "Send task update: %s: %.4f sec, %.4f km", p->logNick().c_str(), task.elapsedTime,
                  task.distanceAchieved / 1000);
        VntNetMessage message;
        writeTaskUpdate(message, update);
        // Unreliable is enough: each update carries the whole progress, so the next one makes up
        // for a lost one.
        sendToActive(int(i), message, false);
    }
}
