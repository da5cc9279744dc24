// One telemetry update per protocol, sent to a receiver on 127.0.0.1 that drains it.
#include "net/links/VntOutputUDP.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Receiver
{
    Receiver()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Receiver() { close(fd); }
    void drain()
    {
        char bytes[2048];
        while (recv(fd, bytes, sizeof bytes, 0) > 0) {
        }
    }
    int fd = -1;
    int port = 0;
};

void BM_OutputUdpUpdate(benchmark::State& state)
{
    Receiver receiver;
    VntOutputUDP output;
    if (!output.open("127.0.0.1", receiver.port)) {
        state.SkipWithError("no socket");
        return;
    }
    const char* names[] = {"binary", "simmeters", "condor"};
    output.setProtocol(names[state.range(0)], false);
    VntTelemetrySample sample;
    sample.latitude = 47.5;
    sample.altitude = 1500;
    sample.airspeed = 30;
    sample.specificForce = {0, 0.1, -9.8};
    float time = 36000;
    for (auto _ : state) {
        output.update(time, sample);
        time += 0.02f;
        receiver.drain();
    }
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_OutputUdpUpdate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
