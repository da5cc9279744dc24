/*
 * Pins the exact bytes of the scan request and reply, then reads the reply back from every
 * possible prefix to show that reading either fills the whole record or fails without touching it.
 */
#include "net/protocol/VntNetScan.h"

#include <gtest/gtest.h>

TEST(VntNetScan, ReplyLayoutIsThreeStringsThenFourLittleEndianNumbers)
{
    VntNetScanReply reply;
    reply.serverName = "Valley";
    reply.serverAddress = "";
    reply.scenery = "demo";
    reply.port = 1610;
    reply.players = 3;
    reply.maxPlayers = 32;
    reply.taskDistanceKm = 0x1234;
    VntNetMessage m;
    writeScanReply(m, reply);
    // The second zero in a row is the empty address. Port 1610 is 0x064A, so its low byte 4A comes
    // first.
    const std::vector<uint8_t> expected = {'V', 'a', 'l', 'l', 'e', 'y', 0, 0, 'd', 'e', 'm', 'o', 0,
                                           0x4A, 0x06, 3, 0, 32, 0, 0x34, 0x12};
    EXPECT_EQ(m.bytes(), expected);

    VntNetMessage request;
    writeScanRequest(request);
    EXPECT_EQ(request.bytes(), std::vector<uint8_t>{0x15});

    // Every shorter prefix is refused and leaves the record alone; the whole reply reads back.
    for (size_t n = 0; n <= expected.size(); ++n) {
        VntNetMessage in(expected.data(), n);
        VntNetScanReply out;
        out.serverName = "untouched";
        const bool ok = readScanReply(in, out);
        EXPECT_EQ(ok, n == expected.size()) << n;
        if (!ok) {
            // From n = 7 the name is complete in the input, yet it must not be stored until the
            // last number has been read.
            EXPECT_EQ(out.serverName, "untouched") << n;
            continue;
        }
        EXPECT_EQ(out.serverName, "Valley");
        EXPECT_EQ(out.serverAddress, "");
        EXPECT_EQ(out.scenery, "demo");
        EXPECT_EQ(out.port, 1610);
        EXPECT_EQ(out.players, 3);
        EXPECT_EQ(out.maxPlayers, 32);
        EXPECT_EQ(out.taskDistanceKm, 0x1234);
    }
}
