// The server's hot paths over loopback: one AIRCRAFT_STATE read, checked and forwarded to
// 31 other players (including ENet's send to their sockets), and a tick with no traffic.
#include "base/BtkLogger.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "server/VntServer.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <memory>
#include <vector>

namespace {

constexpr int playerCount = 32;

// A server and 32 logged-in clients in one process and on one thread, so the constructor has to
// serve both sides in turn. A login that fails is not reported here; callers compare numPlayers()
// with playerCount.
struct Loopback
{
    Loopback()
    {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        // Port 0 lets the system pick a free one; enet_socket_get_address then writes it back into
        // address, which the clients connect to.
        address.port = 0;
        server.host = enet_host_create(&address, playerCount, 2, 0, 0);
        enet_socket_get_address(server.host->socket, &address);
        server.players.assign(playerCount, nullptr);
        for (int i = 0; i < playerCount; ++i) {
            ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
            ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
            clients.push_back(client);
            VntNetMessage login;
            writeLogin(login, VntNetLogin{1, 8, uint32_t(i + 1), "Pilot", "nick"});
            bool sent = false;
            // Clients log in one after another, so client i is expected in slot i. The loop ends
            // once that slot is filled, or gives up after 2000 rounds.
            for (int round = 0; round < 2000 && !server.player(i); ++round) {
                server.service(1);
                ENetEvent event;
                while (enet_host_service(client, &event, 0) > 0)
                    if (event.type == ENET_EVENT_TYPE_CONNECT && !sent) {
                        // The login can only go out once the connection stands, and sent keeps it
                        // to one per client.
                        enet_peer_send(peer, 0, enet_packet_create(login.data(), login.size(), ENET_PACKET_FLAG_RELIABLE));
                        enet_host_flush(client);
                        sent = true;
                    } else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                        enet_packet_destroy(event.packet);
            }
        }
        VntNetState state;
        state.latitude = 47.1;
        state.longitude = 10.2;
        writeState(stateMessage, VntNet::AIRCRAFT_STATE, state);
    }
    ~Loopback()
    {
        for (ENetHost* client : clients)
            enet_host_destroy(client);
    }
    VntServer server;
    std::vector<ENetHost*> clients;
    VntNetMessage stateMessage;
};

void BM_StateForwardedTo31Players(benchmark::State& state)
{
    Loopback loop;
    // With fewer players the time would not be that of 31 sends, and player(0) might be null.
    if (loop.server.numPlayers() != playerCount) {
        state.SkipWithError("players did not log in");
        return;
    }
    ENetPeer* sender = loop.server.player(0)->peer;
    for (auto _ : state) {
        // Handed over directly as if it had come from player 0, so receiving from the socket is
        // not timed.
        loop.server.handlePacket(loop.stateMessage.data(), loop.stateMessage.size(), sender);
        // Forwarded packets are only queued until the host is flushed; without this the socket
        // sends would be left out and the queues would grow with every pass.
        enet_host_flush(loop.server.host);
    }
    state.SetLabel("per state (handle + 31 sends + flush)");
}
BENCHMARK(BM_StateForwardedTo31Players)->Unit(benchmark::kMicrosecond);

void BM_TickWithoutTraffic(benchmark::State& state)
{
    Loopback loop;
    // A clock that stands still, so no pass sees time advance through it.
    loop.server.tickClock = [] { return 0.0; };
    for (auto _ : state)
        loop.server.tick(0);
    state.SetLabel("per tick, 32 players, no events");
}
BENCHMARK(BM_TickWithoutTraffic)->Unit(benchmark::kMicrosecond);

} // namespace
