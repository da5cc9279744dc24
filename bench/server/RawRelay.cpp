// The benchmark's yardstick for the server: a bare ENet host on the same library and the
// same host settings (32 peers, 2 channels, no bandwidth limits, a 100 ms service wait)
// that sends every received packet on, unreliably, to every other connected peer and does
// nothing else. Prints its port on standard output and runs until it is killed.
#include "bench/server/RawRelayPass.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (enet_initialize() != 0)
        return 1;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = uint16_t(argc > 1 ? std::atoi(argv[1]) : 0);
    ENetHost* host = enet_host_create(&address, 32, 2, 0, 0);
    if (!host)
        return 1;
    enet_socket_get_address(host->socket, &address);
    std::printf("%u\n", unsigned(address.port));
    std::fflush(stdout);
    for (;;)
        relayOnePacket(host, 100);
}
