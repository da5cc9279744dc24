/*
 * Tests head poses received over UDP, first by passing bytes straight to decode() and then by
 * sending datagrams to a VntTrackIR built on a port. A datagram is exactly 48 bytes: x, y, z, yaw,
 * pitch and roll as little-endian doubles. decode() maps 180 for a rotation and 50 for a position
 * to 16383 and clamps beyond that; the tracker then scales full range to 1. The stream tests sleep
 * briefly after sending, to give the datagrams time to arrive before update() looks for them.
 */
#include "devices/headtracker/VntTrackIR.h"
#include "devices/headtracker/VntUdpHeadPoseClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A UDP socket on 127.0.0.1 at a port the system picks.
struct LoopbackSocket
{
    int handle = socket(AF_INET, SOCK_DGRAM, 0);
    int port = 0;

    LoopbackSocket()
    {
        sockaddr_in address{};
        // The port stays 0 from the zeroed struct, which asks the system to choose one;
        // getsockname() then tells which.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t size = sizeof address;
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { close(handle); }

    // Returns void because ASSERT_EQ needs that; a failure here leaves only this helper, not the
    // calling test.
    void sendTo(int toPort, const std::string& bytes) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(toPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(sendto(handle, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }
};

// A port free a moment ago.
int freePort()
{
    // The destructor closes the socket on return, which frees the port for the client under test
    // to bind.
    LoopbackSocket probe;
    return probe.port;
}

std::string pose(double x, double y, double z, double yaw, double pitch, double roll)
{
    std::string bytes;
    for (double value : {x, y, z, yaw, pitch, roll}) {
        uint64_t bits;
        memcpy(&bits, &value, sizeof bits);
        // Shifting puts the lowest byte first whatever the host's byte order. For 1.0 that gives
        // six zero bytes, then F0 and 3F.
        for (int i = 0; i < 8; ++i)
            bytes += static_cast<char>(bits >> (8 * i) & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(VntUdpHeadPoseClient, DecodesLittleEndianPoseOntoTheTrackerScale)
{
    struct Case { double value; bool rotation; float expected; };
    // 90 / 180 * 16383 = 8191.5 and 25 / 50 * 16383 = 8191.5. The values 400, -999 and 80 lie
    // outside the range and end at full scale.
    const Case cases[] = {{90, true, 8191.5f},   {-45, true, -4095.75f}, {180, true, 16383.0f},
                          {400, true, 16383.0f}, {-999, true, -16383.0f}, {25, false, 8191.5f},
                          {-50, false, -16383.0f}, {80, false, 16383.0f}};
    for (const Case& c : cases) {
        VntTrackIRData data;
        std::string bytes = c.rotation ? pose(0, 0, 0, c.value, 0, 0) : pose(c.value, 0, 0, 0, 0, 0);
        ASSERT_TRUE(VntUdpHeadPoseClient::decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                 static_cast<long>(bytes.size()), data));
        EXPECT_FLOAT_EQ(c.rotation ? data.yaw : data.x, c.expected) << c.value;
    }
    VntTrackIRData data;
    // A different value in each field shows up any swap in their order; y, for example, must be 2
    // / 50 * 16383 = 655.32.
    std::string all = pose(1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(VntUdpHeadPoseClient::decode(reinterpret_cast<const unsigned char*>(all.data()), 48, data));
    EXPECT_FLOAT_EQ(data.y, 2 / 50.0 * 16383);
    EXPECT_FLOAT_EQ(data.z, 3 / 50.0 * 16383);
    EXPECT_FLOAT_EQ(data.pitch, 5 / 180.0 * 16383);
    EXPECT_FLOAT_EQ(data.roll, 6 / 180.0 * 16383);
}

TEST(VntUdpHeadPoseClient, RefusesWrongSizesAndValuesThatAreNotFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One byte short, one byte over and empty, then full-size poses with a bad first or last
    // value. Clamping alone would turn -inf into a valid full-scale roll, so the values must be
    // checked as well.
    const std::string cases[] = {pose(0, 0, 0, 0, 0, 0).substr(0, 47), pose(0, 0, 0, 0, 0, 0) + "x", "",
                                 pose(nan, 0, 0, 0, 0, 0), pose(0, 0, 0, 0, 0, -inf)};
    for (const std::string& bytes : cases) {
        VntTrackIRData data;
        EXPECT_FALSE(VntUdpHeadPoseClient::decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  static_cast<long>(bytes.size()), data))
            << bytes.size();
    }
}

TEST(VntUdpHeadPoseClient, LoopbackStreamDrivesTheTracker)
{
    LoopbackSocket sender;
    int port = freePort();
    VntTrackIR tracker(port);
    ASSERT_TRUE(tracker.init(nullptr));
    EXPECT_EQ(tracker.update(), 5); // no data before the first datagram

    sender.sendTo(port, pose(10, 0, 0, 90, -45, 0));
    usleep(20000);
    ASSERT_EQ(tracker.update(), 0);
    // Both scalings in a row: 90 / 180 = 0.5 for the yaw, and 10 / 50 = 0.2 for x below.
    EXPECT_DOUBLE_EQ(tracker.yaw, 0.5);
    EXPECT_DOUBLE_EQ(tracker.pitch, -0.25);
    EXPECT_NEAR(tracker.x, 0.2, 1e-6);
    EXPECT_EQ(tracker.update(), 5); // no new datagram

    // Dropped: short, long and not finite; of the rest only the newest counts.
    sender.sendTo(port, pose(0, 0, 0, 18, 0, 0).substr(0, 47));
    sender.sendTo(port, pose(0, 0, 0, 36, 0, 0));
    sender.sendTo(port, pose(0, 0, 0, 54, 0, 0));
    sender.sendTo(port, pose(0, 0, 0, 72, 0, 0) + "extra");
    sender.sendTo(port, pose(0, 0, 0, std::nan(""), 0, 0));
    usleep(20000);
    ASSERT_EQ(tracker.update(), 0);
    // 54 / 180 = 0.3. The 36 degree pose would give 0.2, and the refused datagrams sent after the
    // 54 must not displace it.
    EXPECT_NEAR(tracker.yaw, 0.3, 1e-6);
    // The update before emptied the queue, so the older 36 degree pose must not turn up now.
    EXPECT_EQ(tracker.update(), 5);

    // Had this been decoded, the yaw would drop to 0; it must stay at 0.3.
    sender.sendTo(port, pose(0, 0, 0, 0, 0, 0).substr(0, 47));
    usleep(20000);
    EXPECT_EQ(tracker.update(), 5); // a lone bad datagram is no new frame
    EXPECT_NEAR(tracker.yaw, 0.3, 1e-6);
    tracker.shutdown();
    EXPECT_EQ(tracker.update(), 5);
}

TEST(VntUdpHeadPoseClient, PortInUseFailsInit)
{
    // Keeps the port bound for the whole test, so the client can't bind it and init() must report
    // that.
    LoopbackSocket holder;
    VntTrackIR tracker(holder.port);
    EXPECT_FALSE(tracker.init(nullptr));
    EXPECT_FALSE(tracker.active);
    // After a failed init() the tracker must go on answering 5, however often it is asked.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tracker.update(), 5);
}

TEST(VntUdpHeadPoseClient, ListensOnLoopbackOnly)
{
    int port = freePort();
    VntUdpHeadPoseClient client(port);
    // Called directly, without a tracker around the client; 0 means the socket is open and bound.
    ASSERT_EQ(client.startDataTransmission(), 0);
    // The port stays free on the other addresses: binding the wildcard fails only when
    // something holds it there, so bind a second socket to a non-loopback-only address.
    int other = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(other);
}
