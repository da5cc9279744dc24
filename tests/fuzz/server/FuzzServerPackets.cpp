// Arbitrary packets through a real server host on 127.0.0.1 (demo terrain): two players
// logged in and connected and one connection that never logged in. Each input goes out
// from one of the three (its length picks which) between states of the first player, all
// queued before the server runs, so that it is handled while traffic waits and while the
// terrain search of a state runs its nested tick. Nothing may crash, read out of bounds
// or leak.
#include "../../server/ServerHarness.h"

#include "base/BtkLogger.h"

#include <cstdint>

namespace {

struct Fixture
{
    Fixture()
    {
        h.start();
        h.connectClient(stranger);
    }
    // Players the last input logged out or took over join again.
    void keepJoined()
    {
        const uint32_t machines[2] = {0xA, 0xB};
        TestClient* clients[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            VntSrvPlayer* p = h.server->player(ids[i]);
            if (p && !p->idle && p->peer && clients[i]->connected)
                continue;
            if (!clients[i]->connected)
                h.connectClient(*clients[i]);
            Received info = h.login(*clients[i], machines[i]);
            VntNetMessage m(info.bytes.data(), info.bytes.size());
            uint8_t op = 0;
            VntNetServerInfo decoded;
            if (m.readUInt8(op) && op == VntNet::SERVER_INFO && readServerInfo(m, decoded))
                ids[i] = decoded.playerId;
            h.connectPlayer(*clients[i], machines[i], ids[i]);
        }
    }
    void queueState(int n)
    {
        VntNetState s;
        s.playerId = ids[0];
        s.time = 43200 + n;
        s.latitude = 47.1 + 0.001 * (n % 7);
        s.longitude = 10.2;
        s.altitude = 900;
        VntNetMessage m;
        writeState(m, VntNet::AIRCRAFT_STATE, s);
        enet_peer_send(a.peer, 1, enet_packet_create(m.data(), m.size(), 0));
    }

    ServerHarness h;
    TestClient a, b, stranger;
    uint8_t ids[2] = {0, 1};
    int round = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    Fixture& f = fixture;
    f.keepJoined();
    TestClient* senders[3] = {&f.a, &f.b, &f.stranger};
    TestClient& from = *senders[size % 3];
    for (int i = 0; i < 3; ++i)
        f.queueState(f.round++);
    if (size > 0 && from.peer)
        enet_peer_send(from.peer, size % 2 ? 0 : 1,
                       enet_packet_create(data, size, size % 2 ? ENET_PACKET_FLAG_RELIABLE : 0));
    for (int i = 0; i < 3; ++i)
        f.queueState(f.round++);
    for (TestClient* c : senders)
        enet_host_flush(c->host);
    f.h.pumpRounds(12, {&f.a, &f.b, &f.stranger});
    return 0;
}
