// The packets each connection has sent that the server has not handled yet. While packets
// wait inside ENet it neither reads the socket nor sends an acknowledgement, so one peer's
// flood would hold up every other link until its time-out: the server takes them all out
// of ENet at once and they wait here, per connection in arrival order, to be handled a
// few per connection in turn. A connection holds a bounded number of packets and bytes
// here; past either its oldest ones are dropped (of a flood, the latest state or login is
// the one that counts).
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

struct _ENetPacket;
struct _ENetPeer;

class VntSrvInbox
{
public:
    static constexpr size_t maxPackets = 256;        // per connection
    static constexpr size_t maxBytes = 256 * 1024;   // per connection
    static constexpr int packetsPerTurn = 8;         // per connection and service pass

    VntSrvInbox() = default;
    ~VntSrvInbox();
    VntSrvInbox(const VntSrvInbox&) = delete;
    VntSrvInbox& operator=(const VntSrvInbox&) = delete;

    // One queue per ENet peer record of the host (indexed by the record's incoming id).
    void resize(size_t peerCount);
    // Takes over the packet; returns how many older ones of that connection it dropped.
    size_t push(_ENetPeer* peer, _ENetPacket* packet);
    // The connection's oldest packet (the caller destroys it), or null.
    _ENetPacket* pop(const _ENetPeer* peer);
    // Destroys what the connection left.
    void discard(const _ENetPeer* peer);
    bool empty() const { return waiting == 0; }
    size_t size(const _ENetPeer* peer) const;

private:
    struct Queue
    {
        std::deque<_ENetPacket*> packets;
        size_t bytes = 0;
    };
    Queue* queueOf(const _ENetPeer* peer);
    const Queue* queueOf(const _ENetPeer* peer) const;
    void dropOldest(Queue& queue);

    std::vector<Queue> queues;
    size_t waiting = 0; // packets over all queues
};
