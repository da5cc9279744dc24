// An in-process server on 127.0.0.1 (a port the system picks, demo scenery, a clock the
// test moves) and scripted ENet clients that log in, connect and record what arrives.
// Everything runs on the test's thread; every wait is a bounded loop.
#pragma once

#include "base/BtkApplicationPaths.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "server/VntServer.h"
#include "support/TempDir.h"

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// One player's AIRCRAFT_STATE (or TOWPLANE_STATE) as the simulator sends it.
inline std::vector<uint8_t> stateBytes(uint8_t playerId, double latitude = 47.1, uint8_t opcode = VntNet::AIRCRAFT_STATE)
{
    VntNetState state;
    state.playerId = playerId;
    state.time = 43210;
    state.latitude = latitude;
    state.longitude = 10.2;
    state.altitude = 900;
    state.velocity = BtkVec3d(20, 5, -1);
    VntNetMessage m;
    writeState(m, opcode, state);
    return m.bytes();
}

inline VntNetMessage chat(uint8_t sender, const std::string& text)
{
    VntNetMessage m;
    writeChat(m, VntNetChat{sender, text});
    return m;
}

struct Received
{
    uint8_t channel = 0;
    std::vector<uint8_t> bytes;
    uint8_t opcode() const { return bytes.empty() ? 0xFF : bytes[0]; }
};

class TestClient
{
public:
    TestClient()
    {
        host = enet_host_create(nullptr, 1, VntNet::CHANNEL_COUNT, 0, 0);
    }
    ~TestClient()
    {
        if (host)
            enet_host_destroy(host);
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void connectTo(uint16_t port)
    {
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer = enet_host_connect(host, &address, VntNet::CHANNEL_COUNT, 0);
    }
    void send(const VntNetMessage& message, bool reliable = true)
    {
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peer, reliable ? 0 : 1, packet);
        enet_host_flush(host);
    }
    void sendBytes(const std::vector<uint8_t>& bytes, bool reliable = true)
    {
        send(VntNetMessage(bytes.data(), bytes.size()), reliable);
    }
    void pump()
    {
        ENetEvent event;
        while (host && enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                connected = true;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                connected = false;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.push_back({event.channelID, std::vector<uint8_t>(event.packet->data,
                                                                          event.packet->data + event.packet->dataLength)});
                enet_packet_destroy(event.packet);
            }
        }
    }
    std::vector<Received> take(uint8_t opcode) const
    {
        std::vector<Received> found;
        for (const Received& r : received)
            if (r.opcode() == opcode)
                found.push_back(r);
        return found;
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    std::vector<Received> received;
};

// Pumps the clients (running `step` first each round) until done() or `rounds` rounds of
// about 1 ms.
inline bool pumpClients(const std::vector<TestClient*>& clients, const std::function<bool()>& done, int rounds = 2000,
                        const std::function<void()>& step = nullptr)
{
    for (int i = 0; i < rounds; ++i) {
        if (step)
            step();
        for (TestClient* c : clients)
            c->pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class ServerHarness
{
public:
    // Extra situation lines go after the demo flight's.
    explicit ServerHarness(const std::string& extraSituation = "", int maxPlayers = 32)
    {
        Btk::userDir = dir.path();
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        dir.write("servers/VTServer.stn", "terrainId = demo\ntime = 120000\ndate = 15062025\nmp_server_port = 0\n"
                                          "mp_max_players = " + std::to_string(maxPlayers) + "\n" + extraSituation);
        server = std::make_unique<VntServer>();
        server->tickClock = [this] { return clockMs; };
        server->exitProcess = [this](int code) { exitCode = code; };
    }

    bool start(std::vector<std::string> args = {"vtserver", "-stn=VTServer.stn"})
    {
        if (std::find(args.begin(), args.end(), std::string("-log=") + dir.file("server.log")) == args.end())
            args.push_back("-log=" + dir.file("server.log"));
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        if (!server->startup(int(argv.size()), argv.data()))
            return false;
        ENetAddress bound;
        enet_socket_get_address(server->host->socket, &bound);
        port = bound.port;
        server->tick(0); // starts the tick timer at the test's clock
        return true;
    }

    // Ticks the server (clock unchanged) and pumps the clients until done() or 10000
    // rounds (10 s and more on a loaded machine).
    bool pumpUntil(const std::function<bool()>& done, std::vector<TestClient*> clients, int deadlineMs = 10000)
    {
        return pumpClients(clients, done, deadlineMs, [this] {
            if (exitCode < 0 && server->host)
                server->tick(0);
        });
    }
    // Pumps a fixed number of rounds: for checking that something does not arrive.
    void pumpRounds(int rounds, std::vector<TestClient*> clients)
    {
        pumpUntil([&] { return --rounds <= 0; }, clients);
    }

    bool connectClient(TestClient& c)
    {
        c.connectTo(port);
        return pumpUntil([&] { return c.connected; }, {&c});
    }
    // LOGIN and wait for the answer; returns the received reply.
    Received login(TestClient& c, uint32_t machineId, uint8_t major = 1, uint8_t minor = 8, const std::string& nick = "nick")
    {
        VntNetMessage m;
        writeLogin(m, VntNetLogin{major, minor, machineId, "Pilot " + nick, nick});
        size_t before = c.received.size();
        c.send(m);
        pumpUntil([&] { return c.received.size() > before; }, {&c});
        return c.received.size() > before ? c.received[before] : Received{};
    }
    Received connectPlayer(TestClient& c, uint32_t machineId, uint8_t playerId, uint8_t method = START_OTHER,
                           const std::string& towplane = "")
    {
        VntNetConnect connect;
        connect.machineId = machineId;
        connect.playerId = playerId;
        connect.aircraftId = "trainer";
        connect.registration = "D-" + std::to_string(playerId);
        connect.competitionId = "C" + std::to_string(playerId);
        connect.launch.startMethod = method;
        connect.launch.towplaneId = towplane;
        connect.launch.ropeLength = 40;
        VntNetMessage m;
        writeConnect(m, connect);
        size_t before = c.received.size();
        c.send(m);
        pumpUntil([&] { return c.received.size() > before; }, {&c});
        return c.received.size() > before ? c.received[before] : Received{};
    }
    // A player that is logged in and connected on one connection.
    bool join(TestClient& c, uint32_t machineId, uint8_t& playerId, uint8_t method = START_OTHER,
              const std::string& towplane = "")
    {
        if (!connectClient(c))
            return false;
        Received info = login(c, machineId);
        VntNetServerInfo decoded;
        VntNetMessage m(info.bytes.data(), info.bytes.size());
        uint8_t op = 0;
        if (!m.readUInt8(op) || op != VntNet::SERVER_INFO || !readServerInfo(m, decoded))
            return false;
        playerId = decoded.playerId;
        return connectPlayer(c, machineId, playerId, method, towplane).opcode() == VntNet::CONNECT_OK;
    }

    // The server's record of the client's connection (found by the client's port), or null.
    ENetPeer* serverPeerOf(const TestClient& c) const
    {
        ENetAddress local;
        if (!c.host || enet_socket_get_address(c.host->socket, &local) != 0)
            return nullptr;
        for (size_t i = 0; i < server->host->peerCount; ++i)
            if (server->host->peers[i].state == ENET_PEER_STATE_CONNECTED &&
                server->host->peers[i].address.port == local.port)
                return &server->host->peers[i];
        return nullptr;
    }
    // The client's link goes without a word, as when a cable is pulled or a program killed:
    // the server's ENet times it out, here within a few tenths of a second.
    void vanish(TestClient& c)
    {
        if (ENetPeer* peer = serverPeerOf(c)) {
            enet_peer_timeout(peer, 1, 200, 400);
            enet_peer_ping_interval(peer, 50);
        }
        enet_host_destroy(c.host);
        c.host = nullptr;
        c.peer = nullptr;
        c.connected = false;
    }

    std::string log() const { return TempDir::read(dir.file("server.log")); }

    TempDir dir;
    std::unique_ptr<VntServer> server;
    double clockMs = 0;
    int exitCode = -1;
    uint16_t port = 0;
};
