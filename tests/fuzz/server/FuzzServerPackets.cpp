// Arbitrary packets into the server's dispatcher from three peers at one address, two of
// them logged in and connected: the packet's length picks the sender, so the message-set
// corpus reaches every peer. Nothing may crash, read out of bounds or leak.
#include "base/BtkLogger.h"
#include "net/protocol/VntNet.h"
#include "server/VntServer.h"

#include <enet/enet.h>

#include <cstdint>
#include <cstring>

namespace {

struct Fixture
{
    Fixture()
    {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        server.tickClock = [] { return 0.0; };
        server.exitProcess = [](int) {};
        server.players.assign(4, nullptr);
        for (int i = 0; i < 3; ++i) {
            std::memset(&peers[i], 0, sizeof peers[i]); // never connected: every send is refused
            peers[i].address.host = 0x0100007F;
        }
    }
    void logIn()
    {
        for (int i = 0; i < 2; ++i) {
            VntSrvPlayer* p = server.player(i);
            if (p && p->peer == &peers[i] && !p->idle)
                continue;
            if (p)
                server.deletePlayer(i);
            uint8_t result = 0;
            server.loginPlayer(&peers[i], 0x100u + uint32_t(i), 1, 8, "Pilot", "nick", result);
            VntNetConnect connect;
            connect.machineId = 0x100u + uint32_t(i);
            connect.playerId = uint8_t(i);
            server.connectPlayer(&peers[i], connect, VntTask(), result);
        }
    }
    VntServer server;
    ENetPeer peers[3];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    fixture.logIn();
    fixture.server.handlePacket(data, size, &fixture.peers[size % 3]);
    return 0;
}
