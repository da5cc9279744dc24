// One telemetry update per protocol, sent to a receiver on 127.0.0.1 that drains it.
#include "net/links/VntOutputUDP.h"
#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Times one VntOutputUDP update for each of three protocol names, which the benchmark's argument
// picks by index. The receiving socket is bound first because its port is needed to open the
// output. Every pass sends a sample and then empties the socket, so datagrams don't pile up; the
// draining is timed too.
struct Receiver
{
    Receiver()
    {
        // Non-blocking, so that recv fails at once on an empty queue and ends the loop in drain().
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        port = bindLoopback(fd);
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
