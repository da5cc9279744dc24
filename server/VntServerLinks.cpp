// The connections: ENet's events taken out at once, each connection's packets handled a
// few at a time in turn.
#include "server/VntServer.h"

#include "base/BtkLogger.h"
#include "net/protocol/VntNet.h"

#include <enet/enet.h>

#include <algorithm>

namespace {

// Bounds one pass however fast a peer sends; what ENet keeps waits for the next pass.
constexpr size_t maxEventsPerPass = 32768;
constexpr double queueDropLogIntervalMs = 1000;

} // namespace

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
    connectionLost(peer);
    forgetConnection(peer); // what an earlier connection on the record left unhandled
}

void VntServer::connectionEnded(ENetPeer* peer)
{
    handleWaiting(peer, VntSrvInbox::maxPackets); // a LOGOUT before the end still counts
    logPrintf(LOG_INFO, "Peer disconnected (peer = %d/%d)", peer->outgoingPeerID, peer->incomingPeerID);
    connectionLost(peer);
    forgetConnection(peer);
}

void VntServer::forgetConnection(ENetPeer* peer)
{
    inbox.discard(peer);
    console->forget(peer);
    lastBadPacketMs.erase(peer);
    links[peer->incomingPeerID] = Link();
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

void VntServer::connectionLost(ENetPeer* peer)
{
    // Every slot bound to the connection: ENet hands the peer record to a later connection,
    // which must not find a binding left over.
    for (size_t i = 0; i < players.size(); ++i) {
        VntSrvPlayer* p = players[i];
        if (!p || p->peer != peer)
            continue;
        console->write(VntSrvConsole::ERR, "player_id = " + std::to_string(i) + " idle\n");
        p->idle = true;
        p->setPeer(nullptr);
        if (p->idleTimeLeft < 360)
            p->idleTimeLeft = 360;
        logPrintf(LOG_INFO, "Player %d (%s) is idle (%f seconds left)", int(i), p->logNick().c_str(),
                  double(p->idleTimeLeft));
    }
}
