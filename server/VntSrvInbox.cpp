/*
 * Keeps received ENet packets in one queue per peer record until the server handles them. The
 * inbox owns what it holds: push() takes a packet over, pop() hands it to the caller, and the
 * other ways out destroy it. Each change to a queue must also adjust its byte count and the shared
 * waiting count, on which the limits and empty() depend. resize() has to come first, because a
 * packet without a queue is destroyed.
 */
#include "server/VntSrvInbox.h"

#include <enet/enet.h>

VntSrvInbox::~VntSrvInbox()
{
    for (Queue& queue : queues)
        for (ENetPacket* packet : queue.packets)
            enet_packet_destroy(packet);
}

// Shrinking would lose the packets in the removed queues without destroying them or lowering
// waiting, so do that only with empty queues.
void VntSrvInbox::resize(size_t peerCount)
{
    queues.resize(peerCount);
}

VntSrvInbox::Queue* VntSrvInbox::queueOf(const ENetPeer* peer)
{
    return peer && peer->incomingPeerID < queues.size() ? &queues[peer->incomingPeerID] : nullptr;
}

const VntSrvInbox::Queue* VntSrvInbox::queueOf(const ENetPeer* peer) const
{
    return peer && peer->incomingPeerID < queues.size() ? &queues[peer->incomingPeerID] : nullptr;
}

// The queue must not be empty. The length is read before the packet is destroyed, as it lies
// inside the packet.
void VntSrvInbox::dropOldest(Queue& queue)
{
    ENetPacket* oldest = queue.packets.front();
    queue.packets.pop_front();
    queue.bytes -= oldest->dataLength;
    --waiting;
    enet_packet_destroy(oldest);
}

size_t VntSrvInbox::push(ENetPeer* peer, ENetPacket* packet)
{
    Queue* queue = queueOf(peer);
    if (!queue) {
        enet_packet_destroy(packet);
        // The 1 stands for the new packet itself, which had no queue to go to.
        return 1;
    }
    queue->packets.push_back(packet);
    queue->bytes += packet->dataLength;
    ++waiting;
    size_t dropped = 0;
    // The newest packet stays even if it is larger than maxBytes on its own. With 256 small
    // packets waiting, the next one pushes out exactly one.
    while (queue->packets.size() > 1 && (queue->packets.size() > maxPackets || queue->bytes > maxBytes)) {
        dropOldest(*queue);
        ++dropped;
    }
    return dropped;
}

ENetPacket* VntSrvInbox::pop(const ENetPeer* peer)
{
    Queue* queue = queueOf(peer);
    if (!queue || queue->packets.empty())
        return nullptr;
    ENetPacket* packet = queue->packets.front();
    queue->packets.pop_front();
    queue->bytes -= packet->dataLength;
    --waiting;
    return packet;
}

void VntSrvInbox::discard(const ENetPeer* peer)
{
    Queue* queue = queueOf(peer);
    while (queue && !queue->packets.empty())
        dropOldest(*queue);
}

size_t VntSrvInbox::size(const ENetPeer* peer) const
{
    const Queue* queue = queueOf(peer);
    return queue ? queue->packets.size() : 0;
}
