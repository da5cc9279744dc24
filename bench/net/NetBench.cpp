// The multiplayer hot paths: one aircraft state encoded and decoded (every 0.1 s per
// aircraft on each side, and on the server for every player), one client pass with
// nothing to do (every 6 ms), and a message's round trip through an echo host on
// 127.0.0.1 into the client's incoming queue; and the client's passes while a server sends it
// a chat line of 30 MB, which its host refuses.
#include "net/client/VntClient.h"
#include "net/protocol/VntNetFlight.h"
#include "tests/net/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

VntNetState sampleState()
{
    VntNetState state;
    state.playerId = 3;
    state.time = 43200.5;
    state.latitude = 47.1;
    state.longitude = 8.2;
    state.altitude = 1234;
    state.roll = 0.3;
    state.pitch = -0.05;
    state.heading = 4.1;
    state.velocity = {21, -14, 1.2};
    state.angularVelocity = {0.1, 0.02, -0.2};
    state.acceleration = {0.4, 2.1, -0.3};
    state.angularAcceleration = {0.01, -0.03, 0.02};
    state.controls = {0.2, -0.1, 0.05, 0, 0, 0.3};
    state.flags = STATE_GEAR_DOWN | STATE_CANOPY_CLOSED;
    return state;
}

void BM_EncodeAircraftState(benchmark::State& state)
{
    const VntNetState sample = sampleState();
    for (auto _ : state) {
        VntNetMessage message;
        writeState(message, VntNet::AIRCRAFT_STATE, sample);
        benchmark::DoNotOptimize(message.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeAircraftState);

void BM_DecodeAircraftState(benchmark::State& state)
{
    VntNetMessage written;
    writeState(written, VntNet::AIRCRAFT_STATE, sampleState());
    for (auto _ : state) {
        VntNetMessage message(written.data(), written.size());
        uint8_t opcode = 0;
        VntNetState decoded;
        message.readUInt8(opcode);
        if (!readState(message, opcode, decoded))
            state.SkipWithError("state not read");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAircraftState);

void BM_ClientPassWithEmptyQueues(benchmark::State& state)
{
    LoopbackServer server;
    VntClient client;
    if (!client.createHost(0, 0) || !client.connect("127.0.0.1", server.port(), 5000)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state)
        client.service(0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientPassWithEmptyQueues)->Unit(benchmark::kMicrosecond);

// Send on the owner's side, echo host, incoming queue, with the client's own thread. The
// message waits for the next pass to go out, and the echo for the pass after it to come in.
void BM_LoopbackRoundTrip(benchmark::State& state)
{
    LoopbackServer server(LoopbackServer::echoAll);
    VntClient client;
    if (!client.createHost(0, 0) || !client.connect("127.0.0.1", server.port(), 5000) || !client.start()) {
        state.SkipWithError("no connection");
        return;
    }
    VntNetMessage message;
    writeState(message, VntNet::AIRCRAFT_STATE, sampleState());
    int round = 0;
    for (auto _ : state) {
        // Sends at spread phases of the client's 6 ms cycle: right after a reply they
        // would always wait a whole cycle to go out.
        std::this_thread::sleep_for(std::chrono::microseconds(round++ * 1300 % 6000));
        const auto sent = std::chrono::steady_clock::now();
        client.send(message, false);
        VntNetMessage back;
        while (!client.receive(back)) {
            if (std::chrono::steady_clock::now() - sent > std::chrono::seconds(2)) {
                state.SkipWithError("no echo");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoopbackRoundTrip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    })
    ->ReportAggregatesOnly(true);

// Client passes every 5 ms, as the client's thread runs them, while the server sends one
// chat line of the given MB (0: nothing), for five seconds or till the line came through:
// the longest pass, in ms, which the flight screen's receive waits for at worst.
void BM_ClientPassesWhileALongLineArrives(benchmark::State& state)
{
    LoopbackServer server;
    VntClient client;
    if (!client.createHost(0, 0) || !client.connect("127.0.0.1", server.port(), 5000)) {
        state.SkipWithError("no connection");
        return;
    }
    const size_t megabytes = size_t(state.range(0));
    double longestMs = 0;
    bool arrived = false;
    for (auto _ : state) {
        if (megabytes) {
            VntNetMessage line;
            writeChat(line, VntNetChat{3, std::string(megabytes << 20, 'w')});
            server.sendToClients(std::vector<uint8_t>(line.data(), line.data() + line.size()), true);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!arrived && std::chrono::steady_clock::now() < end) {
            const auto start = std::chrono::steady_clock::now();
            client.service(0);
            longestMs = std::max(
                longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            VntNetMessage message;
            arrived = client.receive(message) || arrived;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    state.counters["longest pass ms"] = longestMs;
    state.counters["line arrived"] = arrived;
}
BENCHMARK(BM_ClientPassesWhileALongLineArrives)->Arg(0)->Arg(1)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
