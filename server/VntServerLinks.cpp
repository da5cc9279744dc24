// The connections: ENet's events taken out at once, each connection's packets handled a
// few at a time in turn, connections that never log in dropped, and how an ended
// connection leaves its slot.
#include "server/VntServer.h"

#include "base/BtkLogger.h"
#include "net/protocol/VntNet.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>

namespace {

// Bounds one pass however fast a peer sends; what ENet keeps waits for the next pass.
constexpr size_t maxEventsPerPass = 32768;
constexpr double queueDropLogIntervalMs = 1000;

// A live peer answers ENet's pings (twice a second) at once; a link ENet times out has been
// silent for at least the peer's minimum time-out.
enet_uint32 goneAfterMs(const ENetPeer* peer)
{
    return std::max<enet_uint32>(peer->timeoutMinimum / 2, 1);
}

} // namespace

bool VntServer::linkAlive(const ENetPeer* peer) const
{
    return host && peer && peer->state == ENET_PEER_STATE_CONNECTED &&
           ENET_TIME_DIFFERENCE(host->serviceTime, peer->lastReceiveTime) < goneAfterMs(peer);
}

void VntServer::service(int timeoutMs)
{
    if (!host)
        return;
    // Inside the handling of a packet (a terrain search's tick, the pings) only what is
    // queued goes out: taking the next packet here would nest one handling in the other
    // without bound under a burst.
    if (handlingDepth > 0) {
        enet_host_flush(host);
        return;
    }
    noteSilences();
    // ENet reads the socket and sends (acknowledgements too) only once nothing waits in
    // it: everything it holds comes out now, the first event after waiting for one.
    ENetEvent event;
    const enet_uint32 waitMs = inbox.empty() ? enet_uint32(std::max(timeoutMs, 0)) : 0;
    int result = enet_host_service(host, &event, waitMs);
    for (size_t taken = 0; result > 0;) {
        takeEvent(event);
        if (++taken >= maxEventsPerPass)
            break;
        result = enet_host_check_events(host, &event);
    }
    for (size_t i = 0; i < host->peerCount && !inbox.empty(); ++i)
        handleWaiting(&host->peers[i], size_t(VntSrvInbox::packetsPerTurn));
}

void VntServer::takeEvent(const ENetEvent& event)
{
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: connectionStarted(event.peer); break;
    case ENET_EVENT_TYPE_DISCONNECT: connectionEnded(event.peer); break;
    case ENET_EVENT_TYPE_RECEIVE: {
        const size_t dropped = inbox.push(event.peer, event.packet);
        if (dropped > 0)
            noteQueueDrops(event.peer, dropped);
        break;
    }
    default: break;
    }
}

void VntServer::handleWaiting(ENetPeer* peer, size_t limit)
{
    for (size_t n = 0; n < limit; ++n) {
        ENetPacket* packet = inbox.pop(peer);
        if (!packet)
            return;
        handlePacket(packet->data, packet->dataLength, peer);
        enet_packet_destroy(packet);
    }
}

void VntServer::connectionStarted(ENetPeer* peer)
{
    const std::string address = VntNet::ipToString(peer->address.host);
    logPrintf(LOG_INFO, "New connection from %s (peer = %d/%d)", address.c_str(), peer->outgoingPeerID,
              peer->incomingPeerID);
    console->write(VntSrvConsole::ERR, "New connection from " + address + "\n");
    // ENet reuses peer records: a record reset without a disconnect event must not bring
    // its old slot into the new connection.
    connectionLost(peer, true);
    forgetConnection(peer); // what an earlier connection on the record left unhandled
    links[peer->incomingPeerID].unboundSinceMs = tickClock();
}

void VntServer::connectionEnded(ENetPeer* peer)
{
    handleWaiting(peer, VntSrvInbox::maxPackets); // a LOGOUT before the end still counts
    logPrintf(LOG_INFO, "Peer disconnected (peer = %d/%d)", peer->outgoingPeerID, peer->incomingPeerID);
    connectionLost(peer, links[peer->incomingPeerID].gone);
    forgetConnection(peer);
}

void VntServer::forgetConnection(ENetPeer* peer)
{
    inbox.discard(peer);
    console->forget(peer);
    lastBadPacketMs.erase(peer);
    links[peer->incomingPeerID] = Link();
}

void VntServer::noteSilences()
{
    for (size_t i = 0; i < host->peerCount && i < links.size(); ++i) {
        const ENetPeer& peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_CONNECTED)
            links[i].gone = ENET_TIME_DIFFERENCE(host->serviceTime, peer.lastReceiveTime) >= goneAfterMs(&peer);
    }
}

void VntServer::dropConnectionsWithoutSlot()
{
    const double now = tickClock();
    for (size_t i = 0; i < host->peerCount && i < links.size(); ++i) {
        ENetPeer* peer = &host->peers[i];
        Link& link = links[i];
        if (peer->state != ENET_PEER_STATE_CONNECTED)
            continue;
        if (slotOfPeer(peer) >= 0)
            link.unboundSinceMs = -1;
        else if (link.unboundSinceMs < 0)
            link.unboundSinceMs = now;
        else if (now - link.unboundSinceMs >= loginDeadlineMs)
            dropConnection(peer, "no login");
    }
}

void VntServer::dropConnection(ENetPeer* peer, const char* why)
{
    logPrintf(LOG_INFO, "Dropped the connection from %s (peer = %d): %s within %.0f s", peerName(peer).c_str(),
              peer->incomingPeerID, why, loginDeadlineMs / 1000);
    forgetConnection(peer);
    enet_peer_disconnect_now(peer, 0); // frees the record at once: no event follows
}

void VntServer::noteQueueDrops(ENetPeer* peer, size_t dropped)
{
    Link& link = links[peer->incomingPeerID];
    link.queueDrops += dropped;
    const double now = tickClock();
    if (now - link.queueDropLogMs < queueDropLogIntervalMs)
        return;
    logPrintf(LOG_WARNING, "Dropped %llu packets from %s: more than its queue of %zu packets or %zu bytes",
              static_cast<unsigned long long>(link.queueDrops), peerName(peer).c_str(), VntSrvInbox::maxPackets,
              VntSrvInbox::maxBytes);
    link.queueDrops = 0;
    link.queueDropLogMs = now;
}

void VntServer::connectionLost(ENetPeer* peer, bool linkGone)
{
    // Every slot bound to the connection: ENet hands the peer record to a later connection,
    // which must not find a binding left over.
    for (size_t i = 0; i < players.size(); ++i) {
        VntSrvPlayer* p = players[i];
        if (!p || p->peer != peer)
            continue;
        if (p->joined && !linkGone) {
            // The simulator closed its link on purpose: it has left, whether or not its
            // LOGOUT arrived.
            logPrintf(LOG_INFO, "Player %d (%s) closed its connection without a logout", int(i), p->logNick().c_str());
            deletePlayer(int(i));
            continue;
        }
        console->write(VntSrvConsole::ERR, "player_id = " + std::to_string(i) + " idle\n");
        p->idle = true;
        p->setPeer(nullptr);
        if (!p->joined && linkGone)
            p->idleTimeLeft = std::min(p->idleTimeLeft, unjoinedReserveS); // nobody got far enough to come back
        else if (p->idleTimeLeft < 360)
            p->idleTimeLeft = 360;
        logPrintf(LOG_INFO, "Player %d (%s) is idle (%f seconds left)", int(i), p->logNick().c_str(),
                  double(p->idleTimeLeft));
    }
}
