// The tracking client's decoders per line and per megabyte, and a 10,000-line fix reply
// fetched from a stand-in service on 127.0.0.1, end to end.
#include "aircraft/VntTrackingAircraft.h"
#include "tests/net/FakeTrackingServer.h"
#include "tests/net/TrackingTestSupport.h"
#include "net/tracking/VntTrackingReply.h"
#include "net/tracking/VntVPosClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Gives one fix per second from 10:00:00, each 0.0001 degrees north of the last. With 10,000 lines
// the final one has t = 45999, written as 12:46:39, at latitude 47.99990. Past 50,400 lines the
// hour would reach 24.
std::string fixReply(int lines)
{
    std::string text;
    char line[128];
    for (int i = 0; i < lines; ++i) {
        const int t = 36000 + i;
        std::snprintf(line, sizeof line, "T1,20261217%02d%02d%02d,%.5f,8.20000,1200,1\n", t / 3600, t / 60 % 60,
                      t % 60, 47.0 + i * 1e-4);
        text += line;
    }
    return text;
}

void BM_ParseTagPairs(benchmark::State& state)
{
    const std::string line = "{date}20261217{/date}{time}1765972800{/time}{vposprotocol}2{/vposprotocol}\r\n";
    for (auto _ : state) {
        // A new vector every pass, so its allocations are part of the time per line.
        std::vector<VntTagPair> pairs;
        parseTagPairs(line, pairs);
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(BM_ParseTagPairs);

void BM_HandleFixLine(benchmark::State& state)
{
    VntVPosClient client;
    client.queryDate = "20261217";
    VntTrackingAircraft aircraft("vt-trainer");
    // Equal to the first field of the line below, while the date in the line is one day after
    // queryDate.
    aircraft.trackerId = "T1";
    client.addAircraft(&aircraft);
    // Lines for another date: parsed to the end, no fix stored, so every pass costs the same.
    const std::string line = "T1,20261218120000,47.12345,8.20000,1200,1\n";
    for (auto _ : state)
        client.handleFixLine(line);
}
BENCHMARK(BM_HandleFixLine);

void BM_InflateGzip(benchmark::State& state)
{
    const std::string text = fixReply(10000);
    const std::string body = gzipMember(text);
    for (auto _ : state) {
        std::string out;
        inflateGzip(body, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the inflated text, not the gzip body: 10,000 lines of 42 characters make 420,000
    // bytes per pass, so the rate is per megabyte of output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_InflateGzip);

void BM_FixReplyEndToEnd(benchmark::State& state)
{
    FakeTrackingServer server;
    const bool gzip = state.range(0) != 0;
    const std::string reply = fixReply(10000);
    // The body is built and compressed once, before the loop, and its form has to agree with
    // useCompression below.
    server.answer("/getpilotdata.php", gzip ? gzipMember(reply) : reply);
    for (auto _ : state) {
        // A new client and aircraft every pass, so no fix kept from an earlier reply can change
        // the work; setting them up is timed too.
        VntVPosClient client;
        client.configure("pilot", "secret", "127.0.0.1", server.port);
        client.queryDate = "20261217";
        client.useCompression = gzip;
        VntTrackingAircraft aircraft("vt-trainer");
        aircraft.trackerId = "T1";
        client.addAircraft(&aircraft);
        client.queryFixes(86399);
    }
}
BENCHMARK(BM_FixReplyEndToEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
