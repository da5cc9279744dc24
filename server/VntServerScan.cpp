// LAN discovery: the scan socket beside the ENet host and its one-datagram-per-tick answers.
#include "server/VntServer.h"

#include "base/BtkLogger.h"
#include "net/protocol/VntNetScan.h"

#include <enet/enet.h>

#include <cmath>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {
// A one-byte request draws a reply many times its size: a few per second and sender
// address at most, so the server cannot be used to flood a forged sender.
constexpr int maxScanRepliesPerSecond = 4;
constexpr double scanWindowMs = 1000;
constexpr size_t maxScanSenders = 1024;
} // namespace

// The address is in network byte order, as ENetAddress.host expects it. A private server binds to
// the loopback address, so the scan socket gets requests from this machine only.
uint32_t VntServer::listenHost() const
{
    return privateServer ? htonl(INADDR_LOOPBACK) : ENET_HOST_ANY;
}

// Each failure is logged and leaves scanSocket as it was, so the server runs on without scan
// replies: answerScan() returns at once while scanSocket is negative. A socket that was created
// but could not be set up is destroyed here, since no member refers to it yet.
void VntServer::openScanSocket()
{
    ENetSocket sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (sock == ENET_SOCKET_NULL) {
        logError() << "Failed to create socket\n";
        return;
    }
    const char* failure = nullptr;
    ENetAddress address;
    address.host = listenHost();
    address.port = uint16_t(scanPort);
    if (enet_socket_set_option(sock, ENET_SOCKOPT_REUSEADDR, 1) != 0)
        failure = "Failed to enable reuse address\n";
    else if (enet_socket_bind(sock, &address) != 0)
        failure = "Failed to bind listen socket\n";
    else if (enet_socket_get_address(sock, &address) != 0)
        failure = "Cannot get listen socket address\n";
    if (failure) {
        logError() << failure;
        enet_socket_destroy(sock);
        return;
    }
    scanSocket = int(sock);
    // enet_socket_get_address() has overwritten address with what the system bound, so this is the
    // real port even when scanPort is 0 and the system picked one.
    scanBoundPort = address.port;
    logPrintf(LOG_INFO, "Listening for scans on port %d\n", int(address.port));
}

void VntServer::closeScanSocket()
{
    if (scanSocket >= 0)
        enet_socket_destroy(ENetSocket(scanSocket));
    // The -1 stops answerScan() from using the closed descriptor and makes a second close
    // harmless.
    scanSocket = -1;
}

VntNetScanReply VntServer::scanReply() const
{
    VntNetScanReply reply;
    reply.serverName = situation.mp_server_name;
    reply.serverAddress = situation.mp_server_address;
    reply.scenery = situation.terrainId;
    reply.port = uint16_t(situation.mp_server_port);
    int active = 0;
    for (VntSrvPlayer* p : players)
        active += p && !p->idle ? 1 : 0;
    reply.players = uint16_t(active);
    reply.maxPlayers = uint16_t(situation.mp_max_players);
    // A distance needs at least two points; with fewer, taskDistanceKm keeps the value the reply
    // was created with. The fraction of a kilometre is cut off, not rounded: 123900 m is sent as
    // 123.
    if (situation.task.size() >= 2) {
        VntTask task;
        for (const VntTaskPoint& point : situation.task)
            task.addTurnPoint(point);
        task.computeLength();
        reply.taskDistanceKm = uint16_t(std::trunc(task.length / 1000));
    }
    return reply;
}

// Counts requests per sender address in windows of one second. The port plays no part, so several
// scanners on one host share the limit.
bool VntServer::scanAllowed(uint32_t senderHost)
{
    const double now = tickClock();
    // Old windows are swept out only once the map has outgrown its cap. If more than 1024 are
    // still running after the sweep, every sender is refused, known ones too, until some run out.
    // The test comes before the insertion, so the map can reach 1025 entries.
    if (scanWindows.size() > maxScanSenders) {
        for (auto it = scanWindows.begin(); it != scanWindows.end();)
            it = now - it->second.startMs >= scanWindowMs ? scanWindows.erase(it) : std::next(it);
        if (scanWindows.size() > maxScanSenders)
            return false;
    }
    ScanWindow& window = scanWindows[senderHost];
    // A count of 0 marks an entry that operator[] has just made, whose start time means nothing
    // yet.
    if (window.count == 0 || now - window.startMs >= scanWindowMs) {
        window.startMs = now;
        window.count = 0;
    }
    // Requests 1 to 4 of a window pass and the fifth is refused. Refused requests are counted too
    // but do not move startMs, so a steady sender gets replies again in the next window.
    return ++window.count <= maxScanRepliesPerSecond;
}

void VntServer::answerScan()
{
    if (scanSocket < 0)
        return;
    const ENetSocket sock = ENetSocket(scanSocket);
    ENetSocketSet readable;
    ENET_SOCKETSET_EMPTY(readable);
    ENET_SOCKETSET_ADD(readable, sock);
    // The zero timeout makes this a mere look: with nothing waiting the tick goes on at once.
    // Further datagrams stay in the socket for later calls.
    if (enet_socketset_select(sock, &readable, nullptr, 0) <= 0)
        return;
    // Only the length makes a request. The byte's value is logged but not compared with anything,
    // and an empty datagram gives 0 and is dropped below.
    uint8_t byte = 0;
    ENetBuffer buffer;
    buffer.data = &byte;
    buffer.dataLength = 1;
    ENetAddress sender;
    // A longer datagram is consumed and reported truncated (-1): it is not answered.
    if (enet_socket_receive(sock, &sender, &buffer, 1) <= 0)
        return;
    const std::string from = VntNet::ipToString(sender.host);
    logPrintf(LOG_DEBUG, "Scan port: received (%d) from %s:%d\n", int(int8_t(byte)), from.c_str(), int(sender.port));
    // The limit is checked before the reply is built, so a refused request does not cost the
    // player count and the task length.
    if (!scanAllowed(sender.host)) {
        logPrintf(LOG_DEBUG, "Scan from %s not answered: more than %d a second", from.c_str(),
                  maxScanRepliesPerSecond);
        return;
    }
    VntNetMessage reply;
    writeScanReply(reply, scanReply());
    ENetBuffer out;
    // ENetBuffer has no const variant; sending only reads the bytes.
    out.data = const_cast<uint8_t*>(reply.data());
    out.dataLength = reply.size();
    if (enet_socket_send(sock, &sender, &out, 1) != int(reply.size()))
        logError() << "Failed to reply to scanner\n";
}
