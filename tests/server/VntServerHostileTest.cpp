// The server under bursts and hostile peers, over real ENet sockets on 127.0.0.1: queued
// floods are handled one packet at a time, a connection holds one slot and leaves no
// binding behind, a reconnected simulator (the real client) gets its slot back, and
// messages over their caps reach nobody.
#include "ServerHarness.h"
#include "ServerProcess.h"

#include "net/client/VntClient.h"
#include "server/VntSrvInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Puts a server under floods, lost links, repeated logins, oversized messages and malformed text,
// then checks what the other players receive, what the log says and which slots remain. Most tests
// use ServerHarness, where server and scripted clients share the test's thread: packets move only
// while something ticks or pumps, and the server's clock stands still until a test raises clockMs.
// Bursts are therefore queued completely before the server sees the first packet. The memory test
// runs a separate server process instead, which ticks by itself, so there only the clients are
// pumped.
constexpr int burstCount = 20000;

// Fields not set here keep their defaults. The aircraft id is a parameter so that a test can make
// it too long.
VntNetMessage connectMessage(uint32_t machineId, uint8_t playerId, const std::string& aircraftId = "trainer")
{
    VntNetConnect connect;
    connect.machineId = machineId;
    connect.playerId = playerId;
    connect.aircraftId = aircraftId;
    VntNetMessage m;
    writeConnect(m, connect);
    return m;
}

// Latitudes of the AIRCRAFT_STATEs a client received.
std::vector<double> stateLatitudes(const TestClient& c)
{
    std::vector<double> out;
    for (const Received& r : c.take(VntNet::AIRCRAFT_STATE)) {
        VntNetMessage m(r.bytes.data(), r.bytes.size());
        // The opcode has to be read first: readState() takes it as an argument and continues with
        // the bytes behind it. Messages that do not decode are left out.
        uint8_t op = 0;
        VntNetState s;
        if (m.readUInt8(op) && readState(m, op, s))
            out.push_back(s.latitude);
    }
    return out;
}

bool hasLatitude(const TestClient& c, double latitude)
{
    // The tolerance is far below the gap between the latitudes the tests tell apart, such as 46.9
    // against a burst that starts at 47.1.
    for (double lat : stateLatitudes(c))
        if (std::abs(lat - latitude) < 1e-4)
            return true;
    return false;
}

// Room for a whole burst in the kernel on both sides, so that all of it waits at the server.
void widenBuffers(ENetHost* host)
{
    // 4 << 20 is 4 MiB for each direction. Packets that do not fit into the receiving buffer are
    // lost before ENet sees them, which would shorten the burst.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
}

// Two players joined and a third connection logged in as `floodMachine`, with room in the
// kernel on both ends of it for a whole burst.
bool joinTwoAndAFlood(ServerHarness& h, TestClient& a, uint8_t& idA, TestClient& b, uint8_t& idB, TestClient& flood,
                      uint32_t floodMachine)
{
    if (!h.join(a, 0xA, idA) || !h.join(b, 0xB, idB) || !h.connectClient(flood) ||
        h.login(flood, floodMachine, 1, 8, "flood").opcode() != VntNet::SERVER_INFO)
        return false;
    // The server has one socket for its peers, so widening it once covers the flood and the two
    // players alike.
    widenBuffers(h.server->host);
    widenBuffers(flood.host);
    return true;
}

// Queues `count` packets from `from` without the server running, flushing as it goes.
void queueBurst(TestClient& from, int count, const std::function<std::vector<uint8_t>(int)>& bytes)
{
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> b = bytes(i);
        // Flag 0 sends unreliably, so a lost packet is not repeated and the burst cannot grow by
        // retransmission.
        enet_peer_send(from.peer, 1, enet_packet_create(b.data(), b.size(), 0));
        // Flushes after packets 200, 400 and so on, which is 100 times for 20000 packets. A flush
        // sends without handling incoming traffic; the one after the loop takes the remainder when
        // the count is no multiple of 200.
        if (i % 200 == 199)
            enet_host_flush(from.host);
    }
    enet_host_flush(from.host);
}

int countOf(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// After a burst: the server drains it one tick at a time with its clock running (3 ms a
// tick: faster than the float clock can step by itself), until `drained` or three ticks a
// packet; then it answers a new connection's LOGIN, relays the next state from `sender`
// to `receiver`, and has kept its clock and its ping cycle.
void expectServesAfterBurst(ServerHarness& h, TestClient& sender, uint8_t senderId, TestClient& receiver,
                            const std::vector<TestClient*>& others, const std::function<bool()>& drained)
{
    // Clock, server time and log count are taken before the first tick, so that what happened
    // during the joins does not count towards the drain.
    const double clockStartMs = h.clockMs;
    const float timeStart = h.server->curr_time;
    const int cyclesBefore = countOf(h.log(), ": RTT = ");
    // At most 60000 ticks of 3 ms, or 180 s of server time. drained() is looked at after every
    // 256th tick, so the loop may run a little past the last packet.
    for (int i = 0; i < 3 * burstCount; ++i) {
        h.clockMs += 3;
        h.server->tick(0);
        if (i % 16 == 0) { // often enough that no client misses the server's pings on a busy machine
            receiver.pump();
            for (TestClient* c : others)
                c->pump();
        }
        if (i % 256 == 255 && drained())
            break;
    }
    EXPECT_TRUE(drained());
    // Measured on the harness clock, not in real time. After 5000 ticks it is 15 s, which makes 3
    // ping cycles and, with two active players, at least 6 log lines.
    const double elapsedS = (h.clockMs - clockStartMs) / 1000;
    EXPECT_NEAR(h.server->curr_time - timeStart, elapsedS, 0.05);
    // Each cycle logs one line per active player.
    EXPECT_GE(countOf(h.log(), ": RTT = ") - cyclesBefore, 2 * int(elapsedS / 5)) << "a ping cycle every 5 s";

    // A machine id not used before, so its LOGIN takes a new slot. That slot still exists when
    // this function returns, and the login burst test counts it.
    TestClient probe;
    ASSERT_TRUE(h.connectClient(probe));
    EXPECT_EQ(h.login(probe, 0x9999).opcode(), VntNet::SERVER_INFO);

    // Pumped once more before clearing, so that relays already waiting in the socket are thrown
    // away too.
    receiver.pump();
    receiver.received.clear(); // the burst's relays: only what comes next is looked at
    // As a simulator does, the state goes out again every 50 rounds: after the burst's
    // losses ENet throttles unreliable packets on both links and may drop a single one.
    // The burst leaves round-trip estimates of seconds on a loaded machine, so the throttle
    // opens again slowly: a minute's deadline.
    int round = 0;
    EXPECT_TRUE(h.pumpUntil(
        [&] {
            // Sends in rounds 0, 50, 100 and so on. The latitude 46.9 lies outside the burst's
            // range, so finding it proves that a state sent after the burst was relayed.
            if (round++ % 50 == 0)
                sender.sendBytes(stateBytes(senderId, 46.9), false);
            return hasLatitude(receiver, 46.9);
        },
        {&receiver, &sender}, 60000));
}

} // namespace

TEST(VntServerHostile, QueuedStateBurstIsHandledOnePacketAtATime)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    // Player b's socket is widened as well because the relayed states of a arrive there, and b is
    // pumped only on every 16th tick.
    widenBuffers(h.server->host);
    widenBuffers(a.host);
    widenBuffers(b.host);
    // 47.1 + 19999 * 0.000001 = 47.119999. Each state lies one millionth of a degree further on,
    // so the stored latitude tells how far the server has come.
    const double lastLatitude = 47.1 + (burstCount - 1) * 1e-6;
    queueBurst(a, burstCount, [&](int i) { return stateBytes(idA, 47.1 + i * 1e-6); });

    // The whole burst handled: its last state is the one stored.
    expectServesAfterBurst(h, a, idA, b, {&a}, [&] {
        // With a tolerance of ten steps, one of the last ten or so states has to be the stored
        // one.
        return std::abs(h.server->player(idA)->currentState.latitude - lastLatitude) < 1e-5;
    });
}

TEST(VntServerHostile, LoginBurstWithTheStartGateAboveGroundIsHandledOnePacketAtATime)
{
    // The start gate's altitude is given above ground and belongs to a task, so the situation
    // needs a turnpoint with a position.
    const std::string task = "task {\n   turnpoint {\n      name = Start\n      lat = 47.1\n      lon = 10.2\n   }\n}\n";
    ServerHarness h("start_gate_altitude = 500\nstart_gate_altitude_ref = AGL\n" + task);
    ASSERT_TRUE(h.start());
    TestClient a, b, flood;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(joinTwoAndAFlood(h, a, idA, b, idB, flood, 0x10000));
    // The console goes to a pipe that nobody reads: the slowest reader there is.
    int console[2] = {-1, -1};
    ASSERT_EQ(pipe(console), 0);
    // Has to follow startup and the joins, so that the pipe receives the traces of the burst. Both
    // arguments are the write end; the read end is left alone until the burst has been handled.
    h.server->console = std::make_unique<VntSrvConsole>(console[1], console[1]);
    // A fresh machine each time: each would take a slot of its own.
    queueBurst(flood, burstCount, [](int i) {
        VntNetMessage m;
        // The last one is the flood's own machine again: it renames the flood's slot.
        const bool last = i == burstCount - 1;
        // Packets 0 to 19998 carry machines 0x10001 to 0x14E1F, none of them twice. Packet 19999
        // carries 0x10000, the id this connection logged in with, and its nick "last" marks the
        // end of the burst.
        writeLogin(m, VntNetLogin{1, 8, 0x10000u + uint32_t(last ? 0 : i + 1), "Pilot", last ? "last" : "flood"});
        return m.bytes();
    });

    // Slots are given out from 0, so the two players hold 0 and 1 and the flood's login has 2.
    const int floodSlot = 2;
    const double burstStartMs = h.clockMs;
    expectServesAfterBurst(h, a, idA, b, {&a, &flood}, [&] {
        return h.server->player(floodSlot) && h.server->player(floodSlot)->nick == "last";
    });
    EXPECT_EQ(h.server->numPlayers(), 4) << "the two players, the flood's one slot and the probe's";
    // The console goes first because it still uses the descriptor. The write end must be closed
    // before reading: read() reports the end only when no writer is left, and the loop below would
    // otherwise block for good.
    h.server->console.reset();
    close(console[1]);
    std::string traces;
    char chunk[4096];
    for (ssize_t n; (n = read(console[0], chunk, sizeof chunk)) > 0;)
        traces.append(chunk, size_t(n));
    close(console[0]);
    // Rounded down and raised by 2, to cover the begun second and one more at the edge: 2.5 s
    // allow 4 seconds' worth of traces.
    const int seconds = int((h.clockMs - burstStartMs) / 1000) + 2;
    EXPECT_LE(countOf(traces, "LOGIN:   HW"), VntSrvConsole::tracesPerSecond * seconds) << "summarised, not one per LOGIN";
    EXPECT_NE(traces.find("more from 127.0.0.1"), std::string::npos);
}

TEST(VntServerHostile, OneConnectionHoldsOneSlotAndLeavesNoBindingBehind)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient b;
    uint8_t idB = 0;
    ASSERT_TRUE(h.join(b, 0xB, idB));
    auto a = std::make_unique<TestClient>();
    ASSERT_TRUE(h.connectClient(*a));
    VntNetServerInfo first, second;
    {
        Received r = h.login(*a, 0x1);
        VntNetMessage m(r.bytes.data(), r.bytes.size());
        uint8_t op = 0;
        ASSERT_TRUE(m.readUInt8(op) && readServerInfo(m, first));
        // A second LOGIN on the same connection under another machine id. It has to return the
        // same player id, and the player count has to stay at 2: b and this connection.
        Received again = h.login(*a, 0x2);
        VntNetMessage m2(again.bytes.data(), again.bytes.size());
        ASSERT_TRUE(m2.readUInt8(op) && readServerInfo(m2, second));
    }
    EXPECT_EQ(second.playerId, first.playerId);
    EXPECT_EQ(h.server->numPlayers(), 2);
    const uint8_t idA = first.playerId;
    ASSERT_EQ(h.connectPlayer(*a, 0x1, idA).opcode(), VntNet::CONNECT_OK);
    EXPECT_EQ(h.server->scanReply().players, 2);

    h.vanish(*a);
    // vanish() has already destroyed the ENet host and set it to null, so the destructor leaves it
    // alone and no goodbye reaches the server.
    a.reset();
    // The slot is kept but idle, so player(idA) stays non-null while its peer pointer has to be
    // cleared.
    ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(idA)->idle; }, {&b}));
    EXPECT_EQ(h.server->player(idA)->peer, nullptr);

    // ENet gives the freed peer record to the next connection.
    TestClient next;
    ASSERT_TRUE(h.connectClient(next));
    b.received.clear();
    // This connection has not logged in. If the old binding had stayed with the peer record, the
    // state and the chat line would pass as those of idA and reach b.
    next.sendBytes(stateBytes(idA, 46.5), false);
    next.send(chat(idA, "as the old connection"));
    h.pumpRounds(100, {&b, &next});
    EXPECT_TRUE(b.take(VntNet::AIRCRAFT_STATE).empty());
    EXPECT_TRUE(b.take(VntNet::CHAT_MSG).empty());
    EXPECT_EQ(h.server->scanReply().players, 1) << "only the player still connected";
}

TEST(VntServerHostile, ReconnectedClientRebindsItsSlotWithItsJoinAndIsRelayedAgain)
{
    struct Case
    {
        const char* name;
        bool serverNoticedTheLoss; // the peer timed out at the server before the client came back
    } cases[] = {{"server saw the loss", true}, {"server did not see it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        ASSERT_TRUE(h.start());
        TestClient b;
        uint8_t idB = 0;
        ASSERT_TRUE(h.join(b, 0xB, idB));
        uint8_t idA = 0;
        {
            // Plays the launcher: it logs in to get the player id and then closes its link. The
            // slot waits for the simulator's CONNECT with the same machine and player id.
            TestClient launcher;
            ASSERT_TRUE(h.connectClient(launcher));
            Received info = h.login(launcher, 0xA);
            VntNetMessage m(info.bytes.data(), info.bytes.size());
            uint8_t op = 0;
            VntNetServerInfo decoded;
            ASSERT_TRUE(m.readUInt8(op) && readServerInfo(m, decoded));
            idA = decoded.playerId;
            enet_peer_disconnect_now(launcher.peer, 0);
        }

        BtkRefPtr<VntClient> client = new VntClient;
        ASSERT_TRUE(client->createHost(0, 0));
        // connect() blocks until the server answers, and the server is ticked on this thread. It
        // therefore runs on another thread, while the loop below ticks and checks the future
        // without waiting.
        auto connected = std::async(std::launch::async, [&] { return client->connect("127.0.0.1", h.port, 5000); });
        ASSERT_TRUE(h.pumpUntil([&] { return connected.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                {&b}));
        ASSERT_TRUE(connected.get());
        const VntNetMessage join = connectMessage(0xA, idA);
        // The first join is sent by hand. After the reconnect this test sends none, so the slot
        // can be bound again only through the message handed over here.
        client->setRejoinMessage(join);
        client->send(join, true);
        client->start();
        // Waits for the peer as well, since the next step takes that pointer from the slot.
        ASSERT_TRUE(h.pumpUntil([&] { return h.server->isActive(idA) && h.server->player(idA)->peer; }, {&b}));

        ENetPeer* old = h.server->player(idA)->peer;
        // enet_peer_disconnect_now() tells the client but raises no event at the server. The slot
        // therefore keeps its old peer pointer, unless connectionLost() is called as in the first
        // case.
        enet_peer_disconnect_now(old, 0); // the client sees its link go, with no logout
        if (c.serverNoticedTheLoss)
            h.server->connectionLost(old);
        // The first wait is needed: without it the second could see the old CONNECTED state and
        // succeed before the client had noticed anything.
        ASSERT_TRUE(h.pumpUntil([&] { return client->state() != VntClient::CONNECTED; }, {&b}));
        ASSERT_TRUE(h.pumpUntil([&] { return client->state() == VntClient::CONNECTED; }, {&b}));

        client->send(VntNetMessage(stateBytes(idA, 46.7).data(), 61), false);
        EXPECT_TRUE(h.pumpUntil([&] { return hasLatitude(b, 46.7); }, {&b}));
        EXPECT_TRUE(h.server->isActive(idA));
        // The slot went idle only if the server had noticed the loss, so the log line about its
        // return is expected in that case alone.
        if (c.serverNoticedTheLoss) {
            EXPECT_NE(h.log().find("Player " + std::to_string(idA) + " (nick) is no longer idle"), std::string::npos);
        }
        client->stop();
        client->join();
    }
}

// The server as its own process, so that its memory is measured apart from the clients'.
class ServerProcess
{
public:
    ServerProcess()
    {
        // The port is chosen beforehand and written into the situation file, because a separate
        // process cannot hand back a port it picked itself.
        port = freeUdpPort();
        user.write("servers/VTServer.stn", "terrainId = demo\ntime = 120000\nmp_server_port = " +
                                               std::to_string(port) + "\n");
        pid = spawnWithoutDisplay({std::string(VT_BINARY_DIR) + "/bin/vtserver", "-userdir=" + user.path(),
                                   "-datadir=" + std::string(VT_BINARY_DIR) + "/data", "-stn=VTServer.stn"});
    }
    ~ServerProcess()
    {
        // The check matters: pid is -1 after a failed spawn, and kill(-1) would signal every
        // process the user may signal. waitpid() collects the killed child before the TempDir
        // member is removed.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    long rssKb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long value = -1;
        // Reads /proc word by word up to "VmRSS:" and takes the number behind it, in kB. The
        // result stays -1 when the file cannot be opened or has no such entry.
        while (status >> key)
            if (key == "VmRSS:" && status >> value)
                break;
        return value;
    }
    std::string log() const { return TempDir::read(user.file("servers/vtserver.log")); }

    TempDir user;
    uint16_t port = 0;
    pid_t pid = -1;
};

bool joinProcess(TestClient& c, uint16_t port, uint32_t machineId, uint8_t& playerId)
{
    // The caller may have opened the connection already, as the memory test does for b with its
    // repeated attempts.
    if (!c.peer)
        c.connectTo(port);
    if (!pumpClients({&c}, [&] { return c.connected; }, 10000))
        return false;
    VntNetMessage login;
    writeLogin(login, VntNetLogin{1, 8, machineId, "Pilot", "nick"});
    c.send(login);
    // Waits for the opcode, not for the next message, so that other traffic in between does no
    // harm.
    if (!pumpClients({&c}, [&] { return !c.take(VntNet::SERVER_INFO).empty(); }, 10000))
        return false;
    VntNetServerInfo info;
    VntNetMessage m(c.take(VntNet::SERVER_INFO)[0].bytes.data(), c.take(VntNet::SERVER_INFO)[0].bytes.size());
    uint8_t op = 0;
    if (!m.readUInt8(op) || !readServerInfo(m, info))
        return false;
    playerId = info.playerId;
    c.send(connectMessage(machineId, playerId));
    return pumpClients({&c}, [&] { return !c.take(VntNet::CONNECT_OK).empty(); }, 10000);
}

TEST(VntServerHostile, MessagesOverTheirCapsReachNobodyAndMemoryStaysFlat)
{
    ASSERT_EQ(enet_initialize(), 0);
    ServerProcess server;
    ASSERT_GT(server.pid, 0);
    TestClient b, c, hostile;
    uint8_t idB = 0, idC = 0;
    // The server loads its terrain first: the first connection attempts may go unanswered.
    for (int attempt = 0; attempt < 10 && !b.connected; ++attempt) {
        // The client's ENet host has a single peer record. It must be given back before the next
        // attempt, or enet_host_connect() finds none free.
        if (b.peer)
            enet_peer_reset(b.peer);
        b.connectTo(server.port);
        pumpClients({&b}, [&] { return b.connected; }, 10000);
    }
    ASSERT_TRUE(joinProcess(b, server.port, 0xB, idB));
    ASSERT_TRUE(joinProcess(c, server.port, 0xC, idC));
    hostile.connectTo(server.port);
    ASSERT_TRUE(pumpClients({&hostile}, [&] { return hostile.connected; }, 10000));
    c.received.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Taken with the three connections open and both players joined, so that the difference
    // measured later comes from the flood.
    const long startKb = server.rssKb();
    ASSERT_GT(startKb, 0);

    // Just over the caps: each fits one datagram, as a hostile client would send them fast.
    const std::string overName(VntSrvInput::maxNameBytes + 72, 'n');
    const auto floodStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        // Three kinds in turn: 334 chat lines, 333 CONNECTs and 333 LOGINs. The lines are 1 to 100
        // bytes over the cap, the aircraft ids differ by their number, and every LOGIN names a new
        // machine.
        switch (i % 3) {
        case 0: b.send(chat(idB, std::string(VntSrvInput::maxChatBytes + 1 + i % 100, 'x')), false); break;
        case 1: b.send(connectMessage(0xB, idB, overName + std::to_string(i))); break;
        default: {
            VntNetMessage login;
            writeLogin(login, VntNetLogin{1, 8, 0x5000u + uint32_t(i), overName, "nick"});
            hostile.send(login);
        }
        }
        // done() is true at once, so this pumps a single round: acknowledgements are handled
        // without waiting.
        if (i % 8 == 0)
            pumpClients({&b, &c, &hostile}, [] { return true; });
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Past the host's packet size: refused before the server buffers them.
    for (int i = 0; i < 4; ++i) {
        VntNetMessage huge = chat(idB, std::string(2 << 20, 'y'));
        // The text is 2 MiB, far over one datagram. Without this flag ENet would send the
        // fragments of such a packet reliably; with it they stay unreliable.
        enet_peer_send(hostile.peer, 1, enet_packet_create(huge.data(), huge.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT));
        enet_host_flush(hostile.host);
        pumpClients({&b, &c, &hostile}, [] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reliable, and a minute for it: after the flood ENet's throttle may still drop what
    // goes unreliably on a busy machine.
    b.send(chat(idB, "within its cap"));
    ASSERT_TRUE(pumpClients({&b, &c, &hostile}, [&] { return !c.take(VntNet::CHAT_MSG).empty(); }, 60000));
    // Includes the wait for the last chat line, since drops may be logged until then.
    const double floodS = std::chrono::duration<double>(std::chrono::steady_clock::now() - floodStart).count();

    EXPECT_LT(server.rssKb() - startKb, 20 * 1024);
    ASSERT_EQ(c.take(VntNet::CHAT_MSG).size(), 1u);
    VntNetMessage relayed(c.take(VntNet::CHAT_MSG)[0].bytes.data(), c.take(VntNet::CHAT_MSG)[0].bytes.size());
    uint8_t op = 0;
    VntNetChat text;
    ASSERT_TRUE(relayed.readUInt8(op) && readChat(relayed, text));
    EXPECT_EQ(text.text, "within its cap") << "nothing of the flood";
    // Cleared after c had joined, so an entry here would be an announcement caused by one of the
    // overlong CONNECTs of b.
    EXPECT_TRUE(c.take(VntNet::NEW_AIRCRAFT).empty());
    const std::string log = server.log();
    EXPECT_EQ(countOf(log, "New player:"), 2);
    const int drops = countOf(log, "Dropped CHAT_MSG, chat text over its cap");
    EXPECT_GE(drops, 1);
    // One line per started second: a flood of 3.4 s allows at most 5, although more than 300 chat
    // lines were over the cap.
    EXPECT_LE(drops, int(floodS) + 2) << "once a second per peer";
    EXPECT_GE(countOf(log, "Dropped LOGIN, pilot name over its cap"), 1);
    enet_deinitialize();
}

TEST(VntServerHostile, KillFileMinutesOutsideADayShutDownAtTheNextTick)
{
    // 1440 minutes is a full day and the highest value taken as it is; 1441, negative numbers and
    // a number too big for an integer end up as 0. A leading space is accepted.
    struct Case
    {
        const char* line;
        int minutes;
    } cases[] = {{"-167", 0}, {"-1", 0}, {"1441", 0}, {"99999999999999999999", 0}, {"1440", 1440}, {" 3", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ServerHarness h;
        ASSERT_TRUE(h.start());
        h.dir.write("servers/VTServer.kill", std::string(c.line) + "\n\n");
        // Just over a second of server time, after which a single tick has to have picked up the
        // file.
        h.clockMs += 1100;
        h.server->tick(0);
        EXPECT_NE(h.log().find("Shutdown: " + std::to_string(c.minutes) + " min"), std::string::npos);
        // The tick that reads the file does not count down yet, so the whole time is left: 1440
        // min are 86400 s.
        EXPECT_FLOAT_EQ(h.server->shutdownCountdown, float(c.minutes * 60));
        h.clockMs += 100;
        h.server->tick(0);
        // -1 is the harness's initial value and means that exitProcess was not called. With 0
        // minutes the following tick calls it with code 0.
        EXPECT_EQ(h.exitCode, c.minutes == 0 ? 0 : -1);
    }
}

TEST(VntServerHostile, ControlCharactersOfNamesAreEscapedInTheLog)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    ASSERT_TRUE(h.connectClient(a));
    VntNetMessage login;
    // Written by hand because login() puts its own prefix before the pilot name. Unescaped, the
    // line breaks would start log lines that look like the server's own, and ESC [2J would clear a
    // terminal showing the log.
    writeLogin(login, VntNetLogin{1, 8, 0xA, "Pilot\r\nShutdown: 0 min", "nick\nNew player: ID = 7\x1b[2J"});
    a.send(login);
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::SERVER_INFO).empty(); }, {&a}));
    const std::string log = h.log();
    EXPECT_NE(log.find("name = Pilot\\x0D\\x0AShutdown: 0 min, nick = nick\\x0ANew player: ID = 7\\x1B[2J"),
              std::string::npos);
    // The forged words may occur within a line, as the check above expects, but must not begin
    // one.
    EXPECT_EQ(log.find("\nShutdown"), std::string::npos);
    EXPECT_EQ(log.find("\nNew player: ID = 7"), std::string::npos);
    EXPECT_EQ(h.server->player(0)->nick, "nick\nNew player: ID = 7\x1b[2J") << "the players still see it as sent";
}

TEST(VntServerHostile, LoginAgainGetsTheExistingThermalsAsANewPlayerDoes)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    const float now = h.server->curr_time;
    // Placed where stateBytes() puts the aircraft, and before anybody logs in, so that a player
    // can learn of it only as an existing thermal.
    h.server->thermalGrid.area(0, 0)->thermals.push_back(
        new VntSrvThermal(47.1f, 10.2f, 600, 1500, 300, 3, 2, 3600, now));
    uint8_t id = 0;
    // Sends one state and counts the THERMAL messages that arrive in the next 100 rounds. The id
    // is captured by reference because join() fills it in later.
    auto flyAndCountThermals = [&](TestClient& sim) {
        sim.received.clear();
        sim.sendBytes(stateBytes(id, 47.1), false);
        h.pumpRounds(100, {&sim});
        return sim.take(VntNet::THERMAL).size();
    };
    {
        TestClient first;
        ASSERT_TRUE(h.join(first, 0xA, id));
        EXPECT_EQ(flyAndCountThermals(first), 1u);
        h.vanish(first);
        // The slot has to be idle first: while its link counts as alive, a LOGIN from the same
        // machine gets a slot of its own instead of this one.
        ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(id)->idle; }, {}));
    }
    TestClient again;
    ASSERT_TRUE(h.join(again, 0xA, id)); // the launcher's LOGIN, then the simulator's CONNECT
    EXPECT_NE(h.log().find("Reconnect player: ID = 0"), std::string::npos);
    EXPECT_EQ(flyAndCountThermals(again), 1u);
    EXPECT_EQ(flyAndCountThermals(again), 0u) << "only once per login";
}

TEST(VntServerHostile, FloodedConnectionDelaysOnlyItself)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b, flood;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(joinTwoAndAFlood(h, a, idA, b, idB, flood, 0xF));
    queueBurst(flood, burstCount, [](int i) {
        VntNetMessage m;
        // The machine id is the one the connection logged in with, so these are repeated logins
        // with a changing nick, not new players.
        writeLogin(m, VntNetLogin{1, 8, 0xF, "Pilot", "flood " + std::to_string(i)});
        return m.bytes();
    });
    a.received.clear();
    b.sendBytes(stateBytes(idB, 46.9), false); // behind the whole flood in the server's socket

    int ticks = 0;
    // The state is looked for before each tick, so ticks ends as the number that was needed. The
    // limit of 50 keeps a failure short; ten or more already fail the test.
    for (; ticks < 50 && !hasLatitude(a, 46.9); ++ticks) {
        h.clockMs += 3;
        h.server->tick(0);
        a.pump();
    }
    EXPECT_TRUE(hasLatitude(a, 46.9)) << "within a few ticks, not after the flood's 20000 packets";
    EXPECT_LT(ticks, 10);
    EXPECT_NE(h.log().find("Dropped "), std::string::npos) << "the flood past its queue";
}

TEST(VntServerHostile, SilentConnectionsAreDroppedAndAPlayerJoinsTenSecondsLater)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    // Every record of the host taken by a connection that never logs in.
    std::vector<std::unique_ptr<TestClient>> silent;
    // 32 is the harness's default for mp_max_players. The server's clock does not move while they
    // connect, so their login deadlines fall together.
    for (int i = 0; i < 32; ++i) {
        silent.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(h.connectClient(*silent.back())) << i;
    }
    std::vector<TestClient*> all;
    for (auto& c : silent)
        all.push_back(c.get());
    auto holdOpenFor = [&](double ms) {
        // Time goes in steps of 100 ms with the clients pumped after each, so they go on answering
        // the server. Their links stay alive, and what ends them is the missing login.
        for (double t = 0; t < ms; t += 100) {
            h.clockMs += 100;
            h.server->tick(0);
            for (TestClient* c : all)
                c->pump();
        }
    };
    // 4.5 s is short of the 5 s limit; the second call brings the total to 10 s. The count of 32
    // then means one drop per connection.
    holdOpenFor(4500);
    EXPECT_EQ(countOf(h.log(), "no login within 5 s"), 0) << "not before the deadline";
    holdOpenFor(5500);
    EXPECT_EQ(countOf(h.log(), "no login within 5 s"), 32);

    TestClient player;
    uint8_t id = 0;
    EXPECT_TRUE(h.join(player, 0xA, id));
}

TEST(VntServerHostile, EightVanishedLoginsLeaveAFullServerWithinFifteenSeconds)
{
    ServerHarness h("", 8);
    ASSERT_TRUE(h.start());
    std::vector<std::unique_ptr<TestClient>> launchers;
    for (uint32_t i = 0; i < 8; ++i) {
        launchers.push_back(std::make_unique<TestClient>());
        ASSERT_TRUE(h.connectClient(*launchers.back()));
        ASSERT_EQ(h.login(*launchers.back(), 0x100 + i).opcode(), VntNet::SERVER_INFO);
    }
    // Gone without a word, with ENet's own time-outs: the server finds out by itself.
    for (auto& launcher : launchers) {
        // Destroying the host sends nothing to the server. vanish() is not used here because it
        // would shorten the server's time-outs.
        enet_host_destroy(launcher->host);
        launcher->host = nullptr;
    }
    // A pilot tries again every second, as from the launcher, on the server's real time.
    const auto start = std::chrono::steady_clock::now();
    const double clockStartMs = h.clockMs;
    auto elapsedS = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool joined = false;
    while (!joined && elapsedS() < 20) {
        TestClient pilot;
        // ENet's time-outs run on real time, so the server's clock is set to the real time
        // elapsed. Otherwise the reserve of the lost logins would not run down along with them.
        h.clockMs = clockStartMs + elapsedS() * 1000;
        if (!h.connectClient(pilot))
            continue;
        // While the slots are taken the answer is something other than SERVER_INFO, and the pilot
        // tries again with a new connection.
        joined = h.login(pilot, 0xA).opcode() == VntNet::SERVER_INFO;
        enet_peer_disconnect(pilot.peer, 0);
        h.pumpRounds(1000, {&pilot}); // about a second, with the server's clock on real time
        h.clockMs = clockStartMs + elapsedS() * 1000;
    }
    EXPECT_TRUE(joined);
    // The loop may go on until 20 s, so a join that comes too late is told apart from one that
    // does not come at all.
    EXPECT_LT(elapsedS(), 15);
}

TEST(VntServerHostile, HowAConnectionEndsDecidesWhatItsSlotKeeps)
{
    struct Case
    {
        const char* name;
        bool joined;   // the simulator's CONNECT was accepted
        bool vanished; // the link went without a word (else the peer closed it)
        float reserve; // s; below 0: the slot is freed at once
    } cases[] = {
        {"simulator closes its link, its logout lost", true, false, -1},
        {"simulator's link is lost", true, true, 360},
        {"launcher closes its link after its login", false, false, 360},
        {"launcher's link is lost after its login", false, true, VntServer::unjoinedReserveS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        ASSERT_TRUE(h.start());
        TestClient observer, leaving;
        uint8_t idO = 0;
        ASSERT_TRUE(h.join(observer, 0xB, idO));
        ASSERT_TRUE(h.connectClient(leaving));
        ASSERT_EQ(h.login(leaving, 0xA).opcode(), VntNet::SERVER_INFO);
        // Only two players log in and ids start at 0, so the leaving one has whichever of 0 and 1
        // the observer does not.
        const uint8_t id = uint8_t(idO == 0 ? 1 : 0);
        if (c.joined) {
            ASSERT_EQ(h.connectPlayer(leaving, 0xA, id).opcode(), VntNet::CONNECT_OK);
        }
        observer.received.clear();
        if (c.vanished) {
            h.vanish(leaving);
        } else {
            // An orderly close needs the server's acknowledgement, so both sides are pumped until
            // the client sees its disconnect.
            enet_peer_disconnect(leaving.peer, 0);
            ASSERT_TRUE(h.pumpUntil([&] { return !leaving.connected; }, {&leaving, &observer}));
        }
        // Ends in either outcome, slot freed or slot idle; the case's reserve then decides which
        // of the two is right.
        ASSERT_TRUE(h.pumpUntil([&] { return !h.server->player(id) || h.server->player(id)->idle; }, {&observer}));
        if (c.reserve < 0) {
            EXPECT_EQ(h.server->player(id), nullptr);
            EXPECT_TRUE(h.pumpUntil([&] { return !observer.take(VntNet::AIRCRAFT_DISCONNECT).empty(); }, {&observer}));
            continue;
        }
        ASSERT_NE(h.server->player(id), nullptr);
        EXPECT_FLOAT_EQ(h.server->player(id)->idleTimeLeft, c.reserve);
        // Checks both sides of the limit: with 360 s the clock moves to 359.5 s, where the slot
        // must still exist, and then to 360.5 s, where it must be gone.
        h.clockMs += c.reserve * 1000 - 500;
        h.server->tick(0);
        EXPECT_NE(h.server->player(id), nullptr);
        h.clockMs += 1000;
        h.server->tick(0);
        EXPECT_EQ(h.server->player(id), nullptr);
    }
}

TEST(VntServerHostile, FlyingSlotIsNotTakenButTheSameMachineFliesTwiceAndHandsOver)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient pilot, second;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(pilot, 0xA, id));
    // Kept to show later that the refused claim did not move the slot to another link, and to wait
    // for the end of this very link.
    ENetPeer* pilotsLink = h.server->player(id)->peer;

    // The same address and machine id from another connection: a second simulator (or a
    // thief) gets a slot of its own and cannot claim the flying one.
    ASSERT_TRUE(h.connectClient(second));
    VntNetServerInfo info;
    {
        Received r = h.login(second, 0xA);
        VntNetMessage m(r.bytes.data(), r.bytes.size());
        uint8_t op = 0;
        ASSERT_TRUE(m.readUInt8(op) && op == VntNet::SERVER_INFO && readServerInfo(m, info));
    }
    EXPECT_NE(info.playerId, id);
    EXPECT_EQ(h.connectPlayer(second, 0xA, id).opcode(), VntNet::UNKNOWN_PLAYER);
    EXPECT_EQ(h.server->player(id)->peer, pilotsLink);
    EXPECT_FALSE(h.server->player(id)->idle);
    EXPECT_EQ(h.connectPlayer(second, 0xA, info.playerId).opcode(), VntNet::CONNECT_OK);
    pilot.received.clear();
    second.send(chat(info.playerId, "second simulator"));
    ASSERT_TRUE(h.pumpUntil([&] { return !pilot.take(VntNet::CHAT_MSG).empty(); }, {&pilot, &second}));
    VntNetMessage relayed(pilot.take(VntNet::CHAT_MSG)[0].bytes.data(), pilot.take(VntNet::CHAT_MSG)[0].bytes.size());
    uint8_t op = 0;
    VntNetChat line;
    ASSERT_TRUE(relayed.readUInt8(op) && readChat(relayed, line));
    EXPECT_EQ(line.sender, info.playerId) << "under its own id, not the pilot's";

    // The launcher's login, then the simulator on a connection of its own while the
    // launcher's is still open: the hand-over.
    TestClient launcher, simulator;
    ASSERT_TRUE(h.connectClient(launcher));
    Received r = h.login(launcher, 0xC);
    VntNetMessage m(r.bytes.data(), r.bytes.size());
    VntNetServerInfo handOver;
    ASSERT_TRUE(m.readUInt8(op) && readServerInfo(m, handOver));
    ASSERT_TRUE(h.connectClient(simulator));
    // Accepted although the launcher's link is alive: no simulator has joined this slot yet,
    // unlike the pilot's flying one above.
    EXPECT_EQ(h.connectPlayer(simulator, 0xC, handOver.playerId).opcode(), VntNet::CONNECT_OK);

    // Once the pilot's link is gone its reconnect wins the slot back.
    h.vanish(pilot);
    TestClient back;
    ASSERT_TRUE(h.connectClient(back));
    // Until the server gives up the old link, this CONNECT would be refused like the second
    // simulator's. No LOGIN is sent here: machine id and player id are enough.
    ASSERT_TRUE(h.pumpUntil([&] { return !h.server->linkAlive(pilotsLink); }, {&back}));
    EXPECT_EQ(h.connectPlayer(back, 0xA, id).opcode(), VntNet::CONNECT_OK);
}

TEST(VntServerHostile, NamesAndChatReachTheOthersAsValidUtf8)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a, b;
    ASSERT_TRUE(h.connectClient(a));
    VntNetMessage login;
    writeLogin(login, VntNetLogin{1, 8, 0xA, "Pilot \xFE", "n\xC0"});
    a.send(login);
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::SERVER_INFO).empty(); }, {&a}));
    VntNetConnect connect;
    connect.machineId = 0xA;
    // The first login on a fresh server gets id 0, so the reply is not decoded.
    connect.playerId = 0;
    connect.aircraftId = "trainer";
    connect.registration = "D-\xFF";
    connect.competitionId = "C\xF7";
    VntTaskPoint point;
    point.lat = 47.1;
    point.lon = 10.2;
    point.name = "Start \xC8\xEB\xFC\xFF";
    connect.task.push_back(point);
    VntNetMessage join;
    writeConnect(join, connect);
    a.send(join);
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::CONNECT_OK).empty(); }, {&a}));
    uint8_t idB = 0;
    // b joins after a, so the names of a reach it in an EXISTING_AIRCRAFT message.
    ASSERT_TRUE(h.join(b, 0xB, idB));

    ASSERT_EQ(b.take(VntNet::EXISTING_AIRCRAFT).size(), 1u);
    const Received existing = b.take(VntNet::EXISTING_AIRCRAFT)[0];
    VntNetMessage m(existing.bytes.data(), existing.bytes.size());
    uint8_t op = 0;
    VntNetAircraftInfo info;
    ASSERT_TRUE(m.readUInt8(op) && readAircraftInfo(m, op, info));
    const std::string bad = "\xEF\xBF\xBD"; // U+FFFD
    EXPECT_EQ(info.pilotName, "Pilot " + bad);
    EXPECT_EQ(info.nickName, "n" + bad);
    EXPECT_EQ(info.registration, "D-" + bad);
    EXPECT_EQ(info.competitionId, "C" + bad);
    ASSERT_EQ(info.task.size(), 1u);
    // Every invalid byte is replaced by itself: the four bytes after "Start " become four
    // replacement characters, not one for the run.
    EXPECT_EQ(info.task[0].name, "Start " + bad + bad + bad + bad);

    a.send(chat(0, "hi\xFF"));
    ASSERT_TRUE(h.pumpUntil([&] { return !b.take(VntNet::CHAT_MSG).empty(); }, {&a, &b}));
    VntNetMessage relayed(b.take(VntNet::CHAT_MSG)[0].bytes.data(), b.take(VntNet::CHAT_MSG)[0].bytes.size());
    VntNetChat line;
    ASSERT_TRUE(relayed.readUInt8(op) && readChat(relayed, line));
    EXPECT_EQ(line.text, "hi" + bad);
}

TEST(VntServerHostile, ChatAndVoiceOfAPlayerAreCappedToASteadyRate)
{
    struct Case
    {
        const char* name;
        uint8_t opcode;
        // Takes the player id, which is known only once the case's client has joined.
        std::function<VntNetMessage(uint8_t)> message;
        size_t burst;   // relayed of a run sent at once
        size_t perSecond; // relayed of a second run one second later
    } cases[] = {
        {"chat", VntNet::CHAT_MSG, [](uint8_t id) { return chat(id, "line"); }, 5, 1},
        {"voice", VntNet::VOICE_CHAT,
         [](uint8_t id) {
             VntNetMessage m;
             writeVoiceChat(m, VntNetVoiceChat{id, 218, 1, std::vector<uint8_t>(1024 - 6, 0x55)});
             return m;
         },
         32, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        ASSERT_TRUE(h.start());
        TestClient a, b;
        uint8_t idA = 0, idB = 0;
        ASSERT_TRUE(h.join(a, 0xA, idA));
        ASSERT_TRUE(h.join(b, 0xB, idB));
        auto sendRun = [&] {
            b.received.clear();
            // Sent reliably, so the network loses none of the 100 and the shortfall at b is the
            // server's doing.
            for (int i = 0; i < 100; ++i)
                a.send(c.message(idA));
            h.pumpRounds(300, {&a, &b});
            return b.take(c.opcode).size();
        };
        // The server's clock stands still during a run, so nothing is added to the allowance: 5 of
        // 100 chat lines pass. One second later there is room for 1 more, and for voice 16 after
        // the first 32.
        EXPECT_EQ(sendRun(), c.burst);
        h.clockMs += 1000;
        EXPECT_EQ(sendRun(), c.perSecond);
    }
}

TEST(VntServerHostile, MotdIsARegularFileInsideTheServersFolderReadLineByLine)
{
    // Longer than the 1023 characters taken from one line. The expected text ends there, so
    // neither the rest of the line nor the line after it is read.
    const std::string longLine(2000, 'x');
    struct Case
    {
        const char* name;
        std::string key;      // mp_server_message_file
        std::string expected; // the message of the day
    } cases[] = {
        {"plain file", "motd.txt", "Welcome\nFly safe\n"},
        {"Latin-1 file", "latin1.txt", "Gr\xC3\xBC\xC3\x9F" "e\n"},
        {"long line ends the reading", "long.txt", std::string(1023, 'x') + "\n"},
        {"outside the folder", "../outside.txt", ""},
        {"absolute path", "/etc/passwd", ""},
        {"a device", "../../../../../../../../dev/zero", ""},
        {"link to outside", "link.txt", ""},
        {"FIFO", "pipe", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerHarness h("mp_server_message_file = " + c.key + "\n");
        h.dir.write("servers/motd.txt", "Welcome\r\nFly safe\n");
        // The literal is split because a hex escape takes every hex digit that follows, and the
        // "e" would become part of it.
        h.dir.write("servers/latin1.txt", "Gr\xFC\xDF" "e\n");
        h.dir.write("servers/long.txt", longLine + "\nnot read\n");
        h.dir.write("outside.txt", "outside\n");
        std::filesystem::create_symlink(h.dir.file("outside.txt"), h.dir.file("servers/link.txt"));
        // Opening a FIFO for reading normally blocks until somebody writes, and nobody does here:
        // a server that opened it that way would hang in start().
        ASSERT_EQ(mkfifo(h.dir.file("servers/pipe").c_str(), 0600), 0);
        // The message is read during startup, so the files have to exist before this call.
        ASSERT_TRUE(h.start());
        EXPECT_EQ(h.server->motd, c.expected);
        if (c.expected.empty()) {
            EXPECT_NE(h.log().find("Couldn't open MOTD file"), std::string::npos);
        }
    }
}

TEST(VntServerHostile, KillFileMessageInLatin1ReachesThePlayersAsUtf8)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    // The first line is the time and the second the message. With 5 minutes left the server keeps
    // running and can deliver it.
    h.dir.write("servers/VTServer.kill", "5\nGr\xFC\xDF" "e vom Server: Neustart in f\xFCnf Minuten\n");
    h.clockMs += 1100;
    h.server->tick(0);
    ASSERT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::SERVER_MSG).empty(); }, {&a}));
    const Received notice = a.take(VntNet::SERVER_MSG)[0];
    VntNetMessage m(notice.bytes.data(), notice.bytes.size());
    uint8_t op = 0;
    std::string text;
    ASSERT_TRUE(m.readUInt8(op) && readServerMessage(m, text));
    // The two Latin-1 letters have become two bytes each, FC as C3 BC and DF as C3 9F, and the
    // line break at the end is gone.
    EXPECT_EQ(text, "Gr\xC3\xBC\xC3\x9F" "e vom Server: Neustart in f\xC3\xBCnf Minuten");
}
