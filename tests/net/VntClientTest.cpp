// The client against an ENet host of the test's own on 127.0.0.1.
#include "net/client/VntClient.h"
#include "net/protocol/VntNetSession.h"

#include "LoopbackServer.h"
#include "NetTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Packet = LoopbackServer::Packet;

VntNetMessage message(const std::string& hex)
{
    return received(hexBytes(hex));
}

// The launcher's way: passes on the caller's thread until the condition holds.
bool serviceUntil(VntClient& client, const std::function<bool()>& condition, int passes = 200)
{
    for (int i = 0; i < passes; ++i) {
        if (condition())
            return true;
        client.service(10);
    }
    return condition();
}

// Takes `count` messages from a client whose thread runs, waiting up to 5 s.
std::vector<VntNetMessage> receiveMessages(VntClient& client, size_t count)
{
    std::vector<VntNetMessage> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < count && std::chrono::steady_clock::now() < until) {
        VntNetMessage m;
        if (client.receive(m))
            out.push_back(std::move(m));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

class VntClientTest : public ::testing::Test
{
protected:
    void connect(VntClient& client, LoopbackServer& server)
    {
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(client.createHost(0, 0));
        ASSERT_TRUE(client.connect("127.0.0.1", server.port(), 5000));
        // The server counts the connection once the client acknowledges it in a pass.
        ASSERT_TRUE(serviceUntil(client, [&] { return server.connects() == 1; }));
    }
    LogCapture log;
};

} // namespace

TEST_F(VntClientTest, ConnectGivesStateConnected)
{
    LoopbackServer server;
    VntClient client;
    EXPECT_EQ(client.state(), VntClient::DISCONNECTED);
    connect(client, server);
    EXPECT_EQ(client.state(), VntClient::CONNECTED);
    EXPECT_TRUE(log.contains("Connection to 127.0.0.1:" + std::to_string(server.port()) + " OK"));
}

TEST_F(VntClientTest, ConnectWithoutServerFailsAndStaysDisconnected)
{
    int port = 0;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    VntClient client;
    ASSERT_TRUE(client.createHost(0, 0));
    EXPECT_FALSE(client.connect("127.0.0.1", port, 300));
    EXPECT_EQ(client.state(), VntClient::DISCONNECTED);
    EXPECT_TRUE(log.contains("Connection to 127.0.0.1:" + std::to_string(port) + " failed!"));
}

TEST_F(VntClientTest, ReliableGoesFlaggedOnChannelZeroUnreliableUnflaggedOnChannelOne)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    ASSERT_TRUE(client.start());
    const std::vector<std::pair<std::string, bool>> sent = {
        {"13 03 DA 00", true}, {"07 01 02 03", false}, {"0B FF 48 69 00", true}, {"0B 01 00", false}};
    for (const auto& [hex, reliable] : sent)
        client.send(message(hex), reliable);
    ASSERT_TRUE(server.waitFor([&] { return server.received().size() >= sent.size(); }));
    // Give a duplicate a chance to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::vector<Packet> got = server.received();
    ASSERT_EQ(got.size(), sent.size());
    for (const auto& [hex, reliable] : sent) {
        int matches = 0;
        for (const Packet& packet : got) {
            if (hexText(packet.bytes) != hex)
                continue;
            ++matches;
            EXPECT_EQ(packet.reliable, reliable) << hex;
            EXPECT_EQ(packet.channel, reliable ? 0 : 1) << hex;
        }
        EXPECT_EQ(matches, 1) << hex;
    }
    EXPECT_EQ(client.bytesSent(), 4u + 4 + 5 + 3);
}

TEST_F(VntClientTest, IncomingComeOutInOrderAtCursorZeroWithoutEmptyPackets)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    ASSERT_TRUE(client.start());
    const std::vector<std::string> sent = {"0C 00 C0 28 47", "", "0B FF 48 69 00", "14 42 79 65 00"};
    for (const std::string& hex : sent)
        server.sendToClients(hexBytes(hex), true);
    const std::vector<VntNetMessage> got = receiveMessages(client, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(hexText(got[0].bytes()), sent[0]);
    EXPECT_EQ(hexText(got[1].bytes()), sent[2]);
    EXPECT_EQ(hexText(got[2].bytes()), sent[3]);
    for (const VntNetMessage& m : got)
        EXPECT_EQ(m.cursor(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(client.hasMessages());
    EXPECT_TRUE(log.contains("VntClient: Empty packet!"));
    EXPECT_EQ(client.bytesReceived(), 5u + 5 + 5);
}

// The host refuses a packet above the size limit before it buffers it (a hostile server's
// 30 MB chat line: ENet would hold it whole until its last fragment came); the largest real
// messages pass. The refused packet's fragments are never acknowledged, so what the server
// sends after them stays behind them until it gives the link up.
TEST_F(VntClientTest, PacketsAboveTheLimitNeverArrive)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    ASSERT_TRUE(client.start());
    const std::vector<uint8_t> largest(VntNet::MAX_PACKET_BYTES, 0x0B);
    server.sendToClients(largest, true);
    server.sendToClients(hexBytes("14 41 00"), false);
    server.sendToClients(std::vector<uint8_t>(VntNet::MAX_PACKET_BYTES + 1, 0x0B), true);
    const std::vector<VntNetMessage> got = receiveMessages(client, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), largest.size());
    EXPECT_EQ(hexText(got[1].bytes()), "14 41 00");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(client.hasMessages());
    EXPECT_EQ(client.bytesReceived(), largest.size() + 3);
}

// A server that sends faster than the owner takes its messages fills the queue to its bound
// and no further; once the owner has taken them, messages come in again.
TEST_F(VntClientTest, TheIncomingQueueHoldsAtMostItsBound)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    ASSERT_TRUE(client.start());
    const size_t size = 60000, count = VntClient::maxIncomingBytes / size + 20;
    for (size_t i = 0; i < count; ++i)
        server.sendToClients(std::vector<uint8_t>(size, uint8_t(i)), true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.bytesReceived() < size * count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(client.bytesReceived(), size * count);
    size_t held = 0;
    for (VntNetMessage m; client.receive(m);) {
        EXPECT_EQ(m.size(), size);
        EXPECT_EQ(m.data()[0], uint8_t(held)) << "the first ones are kept";
        ++held;
    }
    EXPECT_EQ(held, VntClient::maxIncomingBytes / size);
    EXPECT_EQ(log.count("dropping messages"), 1);
    server.sendToClients(hexBytes("14 43 00"), true);
    const std::vector<VntNetMessage> got = receiveMessages(client, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(hexText(got[0].bytes()), "14 43 00");
}

TEST_F(VntClientTest, ReceiveOnEmptyQueueIsFalseAndLeavesTheMessage)
{
    VntClient client;
    VntNetMessage kept = message("0B 01 02");
    uint8_t first = 0;
    kept.readUInt8(first);
    EXPECT_FALSE(client.hasMessages());
    EXPECT_FALSE(client.receive(kept));
    EXPECT_EQ(hexText(kept.bytes()), "0B 01 02");
    EXPECT_EQ(kept.cursor(), 1u);
}

TEST_F(VntClientTest, DroppedPeerReconnectsThroughConnectingWithOneWarningPerOutage)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        server.dropClients();
        // Launcher-form passes, so the test sees the state after each one; the server holds
        // its answer while the test looks at the connecting state.
        ASSERT_TRUE(serviceUntil(client, [&] { return client.state() != VntClient::CONNECTED; }));
        EXPECT_EQ(client.state(), VntClient::DISCONNECTED);
        server.pause(true);
        for (int pass = 0; pass < 20; ++pass) {
            client.service(1);
            EXPECT_EQ(client.state(), VntClient::CONNECTING) << pass;
        }
        server.pause(false);
        ASSERT_TRUE(serviceUntil(client, [&] { return client.state() == VntClient::CONNECTED; }));
        EXPECT_EQ(log.count("VntClient: Peer disconnected unexpectedly!"), outage);
        EXPECT_EQ(log.count("VntClient reconnecting..."), outage);
        EXPECT_EQ(log.count("VntClient: reconnect OK"), outage);
        EXPECT_TRUE(serviceUntil(client, [&] { return server.connects() == 1 + outage; }));
    }

    // The healed connection carries messages again.
    client.send(message("13 03 DA 00"), true);
    ASSERT_TRUE(serviceUntil(client, [&] { return !server.received().empty(); }));
    EXPECT_EQ(hexText(server.received().back().bytes), "13 03 DA 00");
}

// After an outage the server no longer knows the connection: the rejoin message (the
// simulator's CONNECT) goes out first on the new link, once per reconnect, reliably.
TEST_F(VntClientTest, ReconnectSendsTheRejoinMessageFirstOncePerOutage)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    client.setRejoinMessage(message("01 78 56 34 12 03"));
    client.send(message("13 03 DA 00"), true);
    ASSERT_TRUE(serviceUntil(client, [&] { return server.received().size() == 1; }));
    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        server.dropClients();
        ASSERT_TRUE(serviceUntil(client, [&] { return client.state() != VntClient::CONNECTED; }));
        ASSERT_TRUE(serviceUntil(client, [&] { return client.state() == VntClient::CONNECTED; }));
        client.send(message("13 03 DA 00"), true);
        const size_t expected = 1 + 2 * size_t(outage);
        ASSERT_TRUE(serviceUntil(client, [&] { return server.received().size() >= expected; }, 500));
        const std::vector<Packet> packets = server.received();
        ASSERT_EQ(packets.size(), expected);
        EXPECT_EQ(hexText(packets[expected - 2].bytes), "01 78 56 34 12 03");
        EXPECT_TRUE(packets[expected - 2].reliable);
        EXPECT_EQ(hexText(packets[expected - 1].bytes), "13 03 DA 00");
    }
}

TEST_F(VntClientTest, LauncherFormGetsItsReplyWithoutAThread)
{
    // Answers a login with the player's slot, as a server does.
    LoopbackServer server([](const Packet& packet) -> std::vector<Packet> {
        VntNetMessage in(packet.bytes.data(), packet.bytes.size());
        uint8_t opcode = 0;
        VntNetLogin login;
        if (!in.readUInt8(opcode) || opcode != VntNet::LOGIN || !readLogin(in, login))
            return {};
        VntNetServerInfo info;
        info.playerId = 6;
        info.motd = "Welcome " + login.nickName;
        VntNetMessage reply;
        writeServerInfo(reply, info);
        return {{0, true, reply.bytes()}};
    });
    VntClient client;
    connect(client, server);
    VntNetLogin login;
    login.nickName = "AB";
    VntNetMessage out;
    writeLogin(out, login);
    client.send(out, true);
    VntNetMessage reply;
    for (int i = 0; i < 100 && !client.receive(reply); ++i)
        client.service(50);
    uint8_t opcode = 0;
    ASSERT_TRUE(reply.readUInt8(opcode));
    EXPECT_EQ(opcode, VntNet::SERVER_INFO);
    VntNetServerInfo info;
    ASSERT_TRUE(readServerInfo(reply, info));
    EXPECT_EQ(info.playerId, 6);
    EXPECT_EQ(info.motd, "Welcome AB");
    EXPECT_FALSE(log.contains("Waiting for MP client thread"));
}

TEST_F(VntClientTest, EchoRoundTripWhileTheThreadRuns)
{
    LoopbackServer server(LoopbackServer::echoAll);
    VntClient client;
    connect(client, server);
    ASSERT_TRUE(client.start());
    for (int i = 0; i < 50; ++i) {
        VntNetMessage m;
        m.writeUInt8(VntNet::CHAT_MSG);
        m.writeUInt8(static_cast<uint8_t>(i));
        m.writeString("line");
        client.send(m, true);
    }
    const std::vector<VntNetMessage> got = receiveMessages(client, 50);
    ASSERT_EQ(got.size(), 50u);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].data()[1], i);
}

TEST_F(VntClientTest, DestructorStopsAndJoinsARunningThread)
{
    LoopbackServer server(LoopbackServer::echoAll);
    {
        VntClient client;
        connect(client, server);
        ASSERT_TRUE(client.start());
        for (int i = 0; i < 20; ++i)
            client.send(message("0B 01 00"), i % 2 == 0);
        // Traffic through means the thread is in its loop.
        ASSERT_TRUE(server.waitFor([&] { return server.received().size() == 20; }));
    }
    const std::string text = log.text();
    const size_t waiting = text.find("Waiting for MP client thread to exit....");
    ASSERT_NE(waiting, std::string::npos);
    EXPECT_NE(text.find("MP client finished", waiting), std::string::npos);
}

TEST_F(VntClientTest, DisconnectWaitsForTheServersConfirmation)
{
    LoopbackServer server;
    VntClient client;
    connect(client, server);
    // As the simulator leaves: the logout must be through before the disconnect, which
    // makes the server drop what it has not handed out yet.
    client.send(message("04 05"), true);
    ASSERT_TRUE(serviceUntil(client, [&] { return server.received().size() == 1; }));
    client.disconnect();
    EXPECT_EQ(client.state(), VntClient::DISCONNECTED);
    EXPECT_TRUE(log.contains("VntClient disconnected OK"));
    EXPECT_FALSE(log.contains("force disconnect"));

    VntClient never;
    never.disconnect(); // no host, no peer: nothing to do
    EXPECT_EQ(never.state(), VntClient::DISCONNECTED);
}

TEST_F(VntClientTest, RatesStayZeroUntilFiveSecondsThenCountBytesPerSecond)
{
    LoopbackServer server(LoopbackServer::echoAll);
    double nowMs = 1e9;
    VntClient client;
    client.setRateClock([&nowMs] { return nowMs; });
    connect(client, server);
    client.send(message("0B 01 48 69 00"), true); // 5 bytes out, echoed back in
    ASSERT_TRUE(serviceUntil(client, [&] { return client.bytesReceived() == 5; }));
    nowMs += 5000;
    client.updateRates();
    EXPECT_EQ(client.incomingRate(), 0);
    EXPECT_EQ(client.outgoingRate(), 0);
    nowMs += 5000;
    client.updateRates();
    EXPECT_DOUBLE_EQ(client.incomingRate(), 0.5);
    EXPECT_DOUBLE_EQ(client.outgoingRate(), 0.5);
    // The next window starts empty.
    nowMs += 6000;
    client.updateRates();
    EXPECT_EQ(client.incomingRate(), 0);
}
