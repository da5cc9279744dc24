// LAN discovery against an in-process server: datagrams to 127.0.0.1 only, every wait bounded.
#include "ServerHarness.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "net/protocol/VntNetScan.h"

#include <gtest/gtest.h>

namespace {

// A bare UDP socket that plays the scanning side. The server lives in the test's own process and
// runs only when ticked, so receive() alternates server ticks with short waits on the socket.
// Copying is disabled because the destructor closes the handle.
class ScanClient
{
public:
    ScanClient() { sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM); }
    ~ScanClient() { enet_socket_destroy(sock); }
    ScanClient(const ScanClient&) = delete;
    ScanClient& operator=(const ScanClient&) = delete;

    void send(uint16_t port, const std::vector<uint8_t>& bytes)
    {
        ENetAddress to;
        enet_address_set_host(&to, "127.0.0.1");
        to.port = port;
        ENetBuffer buffer;
        buffer.data = const_cast<uint8_t*>(bytes.data());
        buffer.dataLength = bytes.size();
        // ENet returns the number of bytes sent, so a partial or failed send is caught. A failed
        // ASSERT leaves only this function, and the calling test carries on.
        ASSERT_EQ(enet_socket_send(sock, &to, &buffer, 1), int(bytes.size()));
    }
    // Ticks the server until a reply arrives or the rounds run out.
    bool receive(ServerHarness& h, std::vector<uint8_t>& out, int rounds = 100)
    {
        for (int i = 0; i < rounds; ++i) {
            h.server->tick(0);
            // Set anew each round because enet_socket_wait overwrites it with what happened.
            enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
            // The call also returns 0 on a timeout, so the receive flag must be tested too. With 2
            // ms per wait, 100 silent rounds last about 200 ms.
            if (enet_socket_wait(sock, &wait, 2) == 0 && (wait & ENET_SOCKET_WAIT_RECEIVE)) {
                uint8_t data[2048];
                ENetBuffer buffer;
                buffer.data = data;
                buffer.dataLength = sizeof data;
                ENetAddress from;
                const int n = enet_socket_receive(sock, &from, &buffer, 1);
                if (n > 0) {
                    out.assign(data, data + n);
                    return true;
                }
            }
        }
        return false;
    }

    ENetSocket sock;
};

// Uses EXPECT because ASSERT needs a function returning void; a malformed reply is reported and
// the test goes on with whatever was read.
VntNetScanReply decode(const std::vector<uint8_t>& bytes)
{
    VntNetMessage m(bytes.data(), bytes.size());
    VntNetScanReply r;
    EXPECT_TRUE(readScanReply(m, r));
    return r;
}

// Port 0 lets the system choose a free port, so tests must read the real one from scanBoundPort
// after start.
std::vector<std::string> lanArgs() { return {"vtserver", "-stn=VTServer.stn", "-lan", "-scan_port=0"}; }

} // namespace

// The length alone decides: any single byte is answered, whatever its value, while a valid scan
// byte followed by another is ignored.
TEST(VntServerScan, AnyOneByteDatagramIsAnsweredTwoBytesAreNot)
{
    ServerHarness h;
    ASSERT_TRUE(h.start(lanArgs()));
    ASSERT_GT(h.server->scanBoundPort, 0);
    const uint16_t port = uint16_t(h.server->scanBoundPort);
    struct Case { std::vector<uint8_t> request; bool answered; } cases[] = {
        {{VntNet::SERVER_SCAN}, true}, {{0x00}, true}, {{0xFF}, true}, {{VntNet::SERVER_SCAN, 0}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8}, false}};
    for (const Case& c : cases) {
        h.clockMs += 2000; // a fresh reply allowance for each case
        // A new socket per case, so a late reply to an earlier request cannot be taken for this
        // one's.
        ScanClient scanner;
        scanner.send(port, c.request);
        std::vector<uint8_t> reply;
        // Silence can only be shown by waiting it out, so the unanswered cases use 40 rounds,
        // about 80 ms, and the answered ones may take up to 200.
        EXPECT_EQ(scanner.receive(h, reply, c.answered ? 200 : 40), c.answered) << int(c.request[0]);
        if (!c.answered)
            continue;
        const VntNetScanReply r = decode(reply);
        EXPECT_EQ(r.serverName, "Default server");
        EXPECT_EQ(r.serverAddress, "");
        EXPECT_EQ(r.scenery, "demo");
        EXPECT_EQ(r.maxPlayers, 32);
        EXPECT_EQ(r.taskDistanceKm, 0);
        // Pins the exact size of the datagram: 14 + 0 + 4 characters, plus 3 and 8, gives 29
        // bytes.
        EXPECT_EQ(reply.size(), r.serverName.size() + r.serverAddress.size() + r.scenery.size() + 3 + 8);
    }
    // The 0xFF request appears in the log as -1, its value as a signed byte.
    EXPECT_TRUE(h.log().find("Scan port: received (-1) from 127.0.0.1:") != std::string::npos);
}

TEST(VntServerScan, ReplyCountsActivePlayersAndTheTaskInWholeKilometres)
{
    ServerHarness h;
    ASSERT_TRUE(h.start(lanArgs()));
    h.server->situation.mp_server_port = 1610; // what a default situation announces
    // Held by pointer so that this client can be destroyed halfway through the test while b stays
    // connected.
    auto a = std::make_unique<TestClient>();
    TestClient b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(*a, 0xA, idA));
    ASSERT_TRUE(h.join(b, 0xB, idB));
    EXPECT_EQ(h.server->scanReply().players, 2);
    EXPECT_EQ(h.server->scanReply().port, 1610);
    // A lost connection keeps the slot, idle: not counted.
    h.vanish(*a);
    a.reset();
    // Only b is pumped while waiting, which keeps its connection alive so that it still counts as
    // active.
    ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(idA)->idle; }, {&b}));

    // A turn point 123.9 km north of the start, found with the task's own length.
    VntTaskPoint start, turn;
    start.name = "Start";
    start.lat = 47.0;
    start.lon = 10.0;
    turn = start;
    turn.name = "Turn";
    // Bisection on latitude: a degree is about 111 km, so the target lies between 47 and 49. Low
    // stays short of 123900 m and high at or beyond it, and 80 halvings bring them together to the
    // precision of a double.
    double low = 47.0, high = 49.0;
    for (int i = 0; i < 80; ++i) {
        turn.lat = (low + high) / 2;
        VntTask t;
        t.addTurnPoint(start);
        t.addTurnPoint(turn);
        t.computeLength();
        (t.length < 123900 ? low : high) = turn.lat;
    }
    // Takes the upper end, so the leg is never just under 123.9 km.
    turn.lat = high;
    // The distance is cut, not rounded: 123.9 km gives 123. Out and back is 247.8 km and gives
    // 247, not 246, so the legs are summed before cutting. No task or a lone start gives 0.
    struct Case { std::vector<VntTaskPoint> task; uint16_t km; } cases[] = {
        {{}, 0}, {{start}, 0}, {{start, turn}, 123}, {{start, turn, start}, 247}};
    const uint16_t port = uint16_t(h.server->scanBoundPort);
    for (const Case& c : cases) {
        // The task is replaced on the running server, so each reply has to reflect the current
        // situation and not one stored at start.
        h.server->situation.task = c.task;
        h.clockMs += 2000;
        ScanClient scanner;
        scanner.send(port, {VntNet::SERVER_SCAN});
        std::vector<uint8_t> reply;
        ASSERT_TRUE(scanner.receive(h, reply, 200));
        const VntNetScanReply r = decode(reply);
        EXPECT_EQ(r.taskDistanceKm, c.km) << c.task.size();
        // Only b is counted, as the other player's slot is idle.
        EXPECT_EQ(r.players, 1);
        EXPECT_EQ(r.port, 1610);
    }
}

// A server that answers no scans listens for none: nothing of it is reachable on the
// discovery port.
TEST(VntServerScan, WithoutLanNoScanSocketIsOpened)
{
    ServerHarness h;
    // A scan port is given on purpose: without -lan it must not open a socket.
    ASSERT_TRUE(h.start({"vtserver", "-stn=VTServer.stn", "-scan_port=0"}));
    EXPECT_LT(h.server->scanSocketHandle(), 0);
    EXPECT_EQ(h.server->scanBoundPort, -1);
    EXPECT_TRUE(h.log().find("Listening for scans") == std::string::npos);
}

// "-private" (the launcher's Private mode) keeps the game port on the loopback address;
// without it the server listens on every address, as a LAN or Internet server must.
TEST(VntServerScan, PrivateServerListensOnLoopbackOnly)
{
    struct Case
    {
        std::vector<std::string> args;
        uint32_t host; // host byte order
    };
    // The second case shows that -private also holds the scan socket on loopback when -lan is
    // given.
    const Case cases[] = {
        {{"vtserver", "-stn=VTServer.stn", "-private"}, INADDR_LOOPBACK},
        {{"vtserver", "-stn=VTServer.stn", "-private", "-lan", "-scan_port=0"}, INADDR_LOOPBACK},
        {{"vtserver", "-stn=VTServer.stn", "-lan", "-scan_port=0"}, INADDR_ANY},
    };
    for (const Case& c : cases) {
        // The shortest case has three arguments, so the fourth is read only when present.
        SCOPED_TRACE(c.args.size() > 3 ? c.args[2] + " " + c.args[3] : c.args[2]);
        ServerHarness h;
        ASSERT_TRUE(h.start(c.args));
        std::vector<int> sockets{int(h.server->host->socket)};
        if (h.server->lanAnswers)
            sockets.push_back(h.server->scanSocketHandle());
        for (int fd : sockets) {
            sockaddr_in bound{};
            socklen_t size = sizeof bound;
            // Asks the system where the socket is really bound; the address comes back in network
            // byte order, hence ntohl before comparing.
            ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size), 0);
            EXPECT_EQ(ntohl(bound.sin_addr.s_addr), c.host);
        }
    }
}

// Binds the real default port, so this test needs 16101 to be free on the machine.
TEST(VntServerScan, DefaultPortIs16101)
{
    ServerHarness h;
    ASSERT_TRUE(h.start({"vtserver", "-stn=VTServer.stn", "-lan"}));
    EXPECT_EQ(h.server->scanPort, 16101);
    EXPECT_EQ(h.server->scanBoundPort, 16101);
    EXPECT_TRUE(h.log().find("Listening for scans on port 16101") != std::string::npos);
}

// A flood from one address draws a few replies a second, not one per request.
TEST(VntServerScan, EachSenderIsAnsweredAFewTimesASecondAtMost)
{
    ServerHarness h;
    ASSERT_TRUE(h.start(lanArgs()));
    const uint16_t port = uint16_t(h.server->scanBoundPort);
    // One scanner sends everything, so all requests come from the same sender.
    ScanClient scanner;
    for (int i = 0; i < 12; ++i)
        scanner.send(port, {VntNet::SERVER_SCAN});
    int replies = 0;
    std::vector<uint8_t> reply;
    // The test does not advance h.clockMs here, so the requests share one allowance. The loop ends
    // after 60 rounds without a reply.
    while (scanner.receive(h, reply, 60))
        ++replies;
    // Of the 12 requests, 4 are answered and the other 8 draw nothing.
    EXPECT_EQ(replies, 4);
    h.clockMs += 1000; // the next second
    scanner.send(port, {VntNet::SERVER_SCAN});
    EXPECT_TRUE(scanner.receive(h, reply, 200));
}
