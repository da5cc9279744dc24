/*
 * Exercises the telemetry and remote-control links over real UDP sockets on the local machine.
 * Telemetry samples go in through update() and come back as datagrams at a receiver, whose port
 * the link is opened on. In the other direction, datagrams sent to the listener's port queue up as
 * lines until takeLines() collects them. The listener works asynchronously, so those tests poll
 * for its port and its queue before going on.
 */
#include "net/links/VntRemoteControlLink.h"
#include "net/links/VntTelemetryLink.h"

#include "support/LogCapture.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

template <typename Condition>
bool eventually(Condition condition)
{
    // 200 tries 10 ms apart: gives up after roughly 2 s.
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

} // namespace

TEST(Links, TelemetryGreetsOnceWhenTheFlightScreenSetsSimmeters)
{
    UdpReceiver receiver;
    VntTelemetryLink link(true);
    VntTelemetryOutput& seen = link; // as the flight screen holds it
    ASSERT_TRUE(seen.open("127.0.0.1", receiver.port()));
    seen.protocol = 1;
    VntTelemetrySample sample;
    sample.altitude = 100;
    link.update(3600.0f, sample);
    link.update(3600.0f, sample);
    std::string datagram;
    ASSERT_TRUE(receiver.receive(datagram));
    EXPECT_EQ(datagram, "sys=imp\r\n");
    // Two updates make three datagrams: the greeting, then one line per update.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(receiver.receive(datagram));
        EXPECT_EQ(datagram, VntOutputUDP::simmetersLine(3600.0f, sample, true));
    }
    seen.protocol = 0;
    link.update(3600.0f, sample);
    ASSERT_TRUE(receiver.receive(datagram));
    EXPECT_EQ(datagram.size(), VntOutputUDP::recordSize);
    // Nothing more arrives: the switch to protocol 0 on the open link brings one record and no
    // second greeting.
    EXPECT_FALSE(receiver.receive(datagram, 100));
}

TEST(Links, TelemetryOpenFailsOnAnUnknownHost)
{
    LogCapture log;
    VntTelemetryLink link;
    // The .invalid domain is reserved, so the lookup fails on any network.
    EXPECT_FALSE(link.open("no-such-host.invalid", 6060));
    EXPECT_TRUE(log.contains("VntOutputUDP: gethostbyname(no-such-host.invalid) failed!"));
}

TEST(Links, RemoteControlLinesReachTheFlightScreenAndStopJoins)
{
    VntRemoteControlLink link;
    VntRemoteControlListener& seen = link;
    std::vector<std::string> lines;
    seen.takeLines(lines); // before start: nothing, no thread
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(link.listener(), nullptr);
    seen.mode = 0;
    seen.port = 0; // a port the system picks
    seen.start();
    ASSERT_NE(link.listener(), nullptr);
    ASSERT_TRUE(eventually([&] { return link.listener()->boundPort() != 0; }));
    // One datagram carries two commands; the listener splits it, and each line keeps its newline.
    ASSERT_TRUE(sendUdp(link.listener()->boundPort(), "THR 0.5\nHUD 2\n"));
    ASSERT_TRUE(eventually([&] { return link.listener()->pendingLines() == 2; }));
    seen.takeLines(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"THR 0.5\n", "HUD 2\n"}));
    seen.stop();
    EXPECT_FALSE(link.listener()->isStarted());
    EXPECT_EQ(link.listener()->socketFd(), -1);
}

TEST(Links, RemoteControlAddressFromTheOption)
{
    struct Case { const char* address; const char* line; };
    for (const Case& c : {Case{"0.0.0.0", "listening on 0.0.0.0:0, any sender there controls"},
                          Case{"everywhere", "\"everywhere\" is no IPv4 address, listening on 127.0.0.1"}}) {
        // A fresh capture per case, so one address's log line cannot satisfy the other's check.
        LogCapture log;
        VntRemoteControlLink link(c.address);
        link.port = 0;
        link.start();
        ASSERT_TRUE(eventually([&] { return link.listener()->boundPort() != 0; }));
        link.stop();
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
}
