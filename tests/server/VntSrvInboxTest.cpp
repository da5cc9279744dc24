// The per-connection queues of received packets: bounded by count and bytes, oldest out.
#include "server/VntSrvInbox.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Every byte of the payload is the tag, so the first byte tells which packet this is. With flags 0
// ENet copies the data, so the vector may go out of scope.
ENetPacket* packetOf(uint8_t tag, size_t size)
{
    std::vector<uint8_t> bytes(size, tag);
    return enet_packet_create(bytes.data(), size, 0);
}

} // namespace

TEST(VntSrvInbox, EachConnectionKeepsItsNewestPacketsWithinCountAndBytes)
{
    struct Case
    {
        const char* name;
        int packets;
        size_t bytes;
        // The newest packet stays even when it alone exceeds the byte limit, hence 1 in the last
        // case.
        size_t kept;
    } cases[] = {
        {"within both", 10, 100, 10},
        {"past the count", 300, 100, VntSrvInbox::maxPackets},
        {"past the bytes", 10, 100 * 1024, VntSrvInbox::maxBytes / (100 * 1024)},
        {"one packet larger than the bytes", 1, VntSrvInbox::maxBytes + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed peers with just their incomingPeerID set are enough to tell the connections
        // apart; no ENet host is needed.
        ENetPeer peers[2] = {};
        peers[0].incomingPeerID = 0;
        peers[1].incomingPeerID = 1;
        VntSrvInbox inbox;
        inbox.resize(2);
        size_t dropped = 0;
        for (int i = 0; i < c.packets; ++i)
            dropped += inbox.push(&peers[0], packetOf(uint8_t(i), c.bytes));
        inbox.push(&peers[1], packetOf(0xEE, 1));
        EXPECT_EQ(inbox.size(&peers[0]), c.kept);
        EXPECT_EQ(dropped, size_t(c.packets) - c.kept);
        EXPECT_EQ(inbox.size(&peers[1]), 1u) << "the other connection keeps its own";
        // A popped packet belongs to the caller, who must destroy it.
        ENetPacket* oldest = inbox.pop(&peers[0]);
        ASSERT_NE(oldest, nullptr);
        // Tags count the pushes from 0, modulo 256, so the oldest packet left carries the number
        // of those dropped.
        EXPECT_EQ(oldest->data[0], uint8_t(c.packets - int(c.kept))) << "the oldest were dropped";
        enet_packet_destroy(oldest);
        inbox.discard(&peers[0]);
        EXPECT_EQ(inbox.pop(&peers[0]), nullptr);
        // Discarding the first connection's queue leaves the second one's packet in place.
        EXPECT_FALSE(inbox.empty());
    }
}
