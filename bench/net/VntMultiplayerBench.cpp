// The flight screen's multiplayer step on the demo flight, over a client that hands out
// queued messages: the step between two ticks (every frame), a tick with 31 remote
// aircraft each sending a state, and the longest whole frame (step and render) while five
// players join at once, against frames with nobody joining. Last, what a hostile server
// can do: frames, own states, threads and resident size while 5,000 thermals of 65 km and
// 10,000 announcements are handled, and the frame that takes the most chat it can send.
#include "aircraft/VntMPAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkThread.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "net/client/VntClient.h"
#include "net/multiplayer/VntMultiplayer.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntSimGlobals.h"
#include "tests/net/HostileFlood.h"
#include "tests/support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Flies the demo flight against a client whose incoming messages are a plain queue, so each
// benchmark decides what the server says and when. Services gives that client and the session to
// the flight and keeps pointers to both, through which the benchmarks queue messages and set the
// tick. JoinedFlight runs on its own clock, which moves by this constant, 16,666,666 ns, per frame
// however long the frame really takes. The benchmarks share one flight, so players and thermals
// brought in by one can still be there for the next.
constexpr int64_t frameNs = 1000000000 / 60;

// Connects at once and opens no socket: what is sent is only counted, and what is received was
// queued by the benchmark.
struct QueueClient : VntNullMultiplayerClient
{
    bool connect(const std::string&, int, int) override { return true; }
    bool receive(VntNetMessage& message) override
    {
        if (incoming.empty())
            return false;
        message = std::move(incoming.front());
        // The message may have just been written or read by the benchmark, so the position is set
        // back for the flight to read from the first byte.
        message.rewind();
        incoming.pop_front();
        return true;
    }
    bool hasMessages() override { return !incoming.empty(); }
    int state() override { return 2; }
    void send(const VntNetMessage& message, bool) override
    {
        ++sent;
        // The size is tested first, so an empty message is not indexed. The comparison adds 1 when
        // the first byte is the aircraft state opcode, otherwise 0.
        states += message.size() && message.data()[0] == VntNet::AIRCRAFT_STATE;
    }
    std::deque<VntNetMessage> incoming;
    int sent = 0;
    int states = 0; // own aircraft states
};

// Ownership of both objects passes to the caller. The raw pointers kept here are null until the
// flight asks for the objects, and are valid only as long as their owner keeps them.
struct Services : VntFlightServices
{
    std::unique_ptr<VntMultiplayerClient> createClient() override
    {
        auto made = std::make_unique<QueueClient>();
        client = made.get();
        return made;
    }
    std::unique_ptr<VntMultiplayerSession> createMultiplayerSession(VntFlightModule& flight) override
    {
        auto made = std::make_unique<VntMultiplayer>(flight);
        session = made.get();
        return made;
    }
    QueueClient* client = nullptr;
    VntMultiplayer* session = nullptr;
};

VntNetMessage joinMessage(int id)
{
    VntNetAircraftInfo info;
    // The id has to fit in eight bits; the benchmarks use 1 to 31.
    info.playerId = uint8_t(id);
    info.aircraftId = "vt-trainer";
    info.nickName = "p" + std::to_string(id);
    VntNetMessage message;
    writeAircraftInfo(message, VntNet::NEW_AIRCRAFT, info);
    return message;
}

// The demo flight joined as player 0 and confirmed, on a clock the benchmark moves.
struct JoinedFlight
{
    JoinedFlight()
    {
        GlTestContext::ensureApplication();
        gl = std::make_unique<GlTestContext>(640, 400);
        // Any early return leaves the flight null. ready() reports that, and the benchmarks then
        // skip.
        if (!gl->valid())
            return;
        BtkLogger::instance().open("/dev/stderr", LOG_ERROR, true);
        const std::string data = std::string(VT_BINARY_DIR) + "/data";
        const std::string user = std::string(VT_BINARY_DIR) + "/bench/multiplayer-user";
        std::filesystem::create_directories(user + "/log");
        Btk::dataDir = data;
        Btk::userDir = user;
        // Starts from default options, so settings read earlier have no influence, then turns off
        // sound and head tracking.
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        VntSituation situation;
        if (!situation.read(std::string(VT_BINARY_DIR) + "/demo-user/situation/VUVozivori.stn"))
            return;
        // Drops the other flights of the situation, so that the remote aircraft come from the
        // queued messages.
        situation.flights.clear();
        situation.multiplayer = true;
        situation.mp_player_id = 0;
        situation.mp_nick = "me";
        flight = std::make_unique<VntFlightModule>(nullptr, &services);
        // The flight reads its time from the now member through this pointer, so the object must
        // stay where it was built.
        flight->simClock.setTimeSource([this] { return now; });
        // The steps run in this order and the first failure stops the chain; the flight is then
        // discarded.
        bool ok = flight->init() && flight->initScenery(data + "/scenery/" + situation.terrainId) &&
                  flight->initWeather(situation) && flight->initPlayerAircraft(situation, false) &&
                  flight->connectMultiplayer(situation);
        if (!ok) {
            flight.reset();
            return;
        }
        flight->resize(640, 400);
        flight->prefetchTerrain(situation.latitude, situation.longitude);
        flight->setViewAircraft(flight->playerAircraft);
        flight->setSpotView();
        VntNetConnectOk confirmation;
        confirmation.serverTime = 43200;
        VntNetMessage message;
        writeConnectOk(message, confirmation);
        // Can be queued only now, because the client pointer is set when the flight asks its
        // services for a client.
        services.client->incoming.push_back(message);
        // Sixty frames are one second of flight time, in which the confirmation is handled and the
        // costs of the first frames are left behind.
        for (int i = 0; i < 60; ++i)
            frame();
    }
    // One frame; its wall time in ms.
    double frame()
    {
        const auto start = std::chrono::steady_clock::now();
        // The flight's clock moves one fixed step, while the returned time comes from the real
        // clock. A slow frame therefore doesn't make the next step longer.
        now += frameNs;
        flight->step();
        flight->render();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Announces the players and runs frames until every loader was handled.
    double longestFrameWhileJoining(int firstId, int count)
    {
        for (int id = firstId; id < firstId + count; ++id)
            services.client->incoming.push_back(joinMessage(id));
        double longest = 0;
        // At least two frames run. After that the loop needs both an empty queue and no loaders
        // left, since a player whose message was taken may still be loading. The limit of 20,000
        // frames ends the wait if a loader doesn't finish.
        for (int i = 0; i < 20000 && (i < 2 || !services.client->incoming.empty() || !services.session->loaders().empty());
             ++i)
            longest = std::max(longest, frame());
        return longest;
    }
    bool ready() const { return flight != nullptr; }

    int64_t now = 1000000000;
    Services services;
    std::unique_ptr<GlTestContext> gl;
    // Declared last and so destroyed first, while the GL context, the services and the clock it
    // uses still exist.
    std::unique_ptr<VntFlightModule> flight;
};

JoinedFlight& joined()
{
    // Built on first use and kept for the whole run, including after a failed start, which is not
    // tried again.
    static JoinedFlight instance;
    return instance;
}

void BM_UpdateBetweenTicks(benchmark::State& state)
{
    JoinedFlight& j = joined();
    if (!j.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    // A frame of one microsecond hardly lowers the countdown, which the loop sets back to 1.0
    // before each step. No tick falls due, so only the work between ticks is timed.
    j.flight->frameTime = 1e-6;
    for (auto _ : state) {
        j.services.session->tickCountdown = 1.0;
        j.flight->updateMultiplayer();
    }
    state.SetLabel("per step between two 0.1 s ticks");
}
BENCHMARK(BM_UpdateBetweenTicks);

void BM_LongestFrame(benchmark::State& state)
{
    JoinedFlight& j = joined();
    if (!j.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    const int players = int(state.range(0));
    double longest = 0;
    for (auto _ : state) {
        if (players == 0) {
            for (int i = 0; i < 120; ++i)
                longest = std::max(longest, j.frame());
        } else {
            // Announces ids from 1 up, as the flight itself is player 0.
            longest = std::max(longest, j.longestFrameWhileJoining(1, players));
        }
    }
    state.counters["longest frame ms"] = longest;
    state.SetLabel(players ? "longest frame while five players join at once" : "longest of 120 frames, nobody joining");
}
// One iteration only: the players stay in the shared flight, so a second pass would announce ids
// that are already known.
BENCHMARK(BM_LongestFrame)->Arg(0)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TickWith31RemoteAircraft(benchmark::State& state)
{
    JoinedFlight& j = joined();
    if (!j.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    // The library may call this function several times with growing iteration counts. The last id
    // tells whether the players have already joined.
    if (!j.services.session->aircraft(31))
        j.longestFrameWhileJoining(1, 31);
    std::vector<VntNetMessage> states;
    for (int id = 1; id < 32; ++id) {
        VntNetState remote;
        remote.playerId = uint8_t(id);
        // Each aircraft sits 0.0001 degrees, about 11 m, north of the one before; number 31 is
        // some 345 m from the player.
        remote.latitude = j.flight->playerAircraft->latitude + id * 1e-4;
        remote.longitude = j.flight->playerAircraft->longitude;
        remote.altitude = j.flight->playerAircraft->altitude;
        remote.velocity = BtkVec3d(25, 0, 0);
        VntNetMessage message;
        writeState(message, VntNet::AIRCRAFT_STATE, remote);
        states.push_back(message);
    }
    // Starts at the session's own clock and advances by 0.1 s per pass, the same step as the frame
    // time set below.
    double clock = j.services.session->clock;
    for (auto _ : state) {
        // Building the 31 messages is left out of the timing; only the update that takes them is
        // measured.
        state.PauseTiming();
        clock += 0.1;
        for (VntNetMessage& message : states) {
            // The state's time follows the clock, as the server's would.
            VntNetState remote;
            // The stored message is decoded from its start and encoded again with the new time, so
            // the stored one keeps its contents for the next pass.
            message.rewind();
            uint8_t opcode = 0;
            message.readUInt8(opcode);
            readState(message, opcode, remote);
            remote.time = clock;
            VntNetMessage next;
            writeState(next, VntNet::AIRCRAFT_STATE, remote);
            j.services.client->incoming.push_back(next);
        }
        // A countdown of zero makes the tick due in the very next update.
        j.services.session->tickCountdown = 0;
        j.flight->frameTime = 0.1;
        state.ResumeTiming();
        j.flight->updateMultiplayer();
    }
    state.counters["remote aircraft"] = 31;
    state.SetLabel("per tick: own state out, 31 remote states in");
}
BENCHMARK(BM_TickWith31RemoteAircraft)->Unit(benchmark::kMicrosecond);

// Threads and resident MB of this process.
struct ProcessSize
{
    long threads = 0;
    double residentMb = 0;
};

// Reads the two values from the text in /proc/self/status, skipping labels of eight and six
// characters; atol passes over the blanks that follow. The resident size is given in kB, so 204800
// becomes 200 MB. A value whose line isn't found stays 0.
ProcessSize processSize()
{
    ProcessSize size;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            size.threads = std::atol(line.c_str() + 8);
        else if (line.rfind("VmRSS:", 0) == 0)
            size.residentMb = std::atol(line.c_str() + 6) / 1024.0;
    }
    return size;
}

// Frames run until the queue and the loaders are empty (at least `atLeast`): wall ms per
// frame, the longest, own states sent per second of the flight's clock (a frame is 1/60 s
// of it) and the largest size seen.
struct Frames
{
    int count = 0;
    double meanMs = 0, longestMs = 0, statesPerSecond = 0;
    ProcessSize largest;
};

// Runs frames and gathers their figures. The caller must pass at least 1 for atLeast, since the
// mean and the state rate divide by the frame count. The limit of 100,000 frames ends a run whose
// queue or loaders don't empty.
Frames runFrames(JoinedFlight& j, int atLeast)
{
    Frames frames;
    // The client counts over its whole life, so the states of this run are the difference from
    // this value.
    const int statesBefore = j.services.client->states;
    double totalMs = 0;
    for (; frames.count < 100000 && (frames.count < atLeast || !j.services.client->incoming.empty() ||
                                     !j.services.session->loaders().empty());
         ++frames.count) {
        const double ms = j.frame();
        totalMs += ms;
        frames.longestMs = std::max(frames.longestMs, ms);
        // The process size is sampled on every tenth frame, after the frame's own time was taken,
        // so reading it doesn't enter the frame times. A peak between two samples is not seen.
        if (frames.count % 10 == 0) {
            const ProcessSize now = processSize();
            frames.largest.threads = std::max(frames.largest.threads, now.threads);
            frames.largest.residentMb = std::max(frames.largest.residentMb, now.residentMb);
        }
    }
    frames.meanMs = totalMs / frames.count;
    // Divides by flight time, not real time: 300 frames are 5 s, so 50 states sent would give 10
    // per second however slowly the frames ran.
    frames.statesPerSecond = (j.services.client->states - statesBefore) / (frames.count * (frameNs / 1e9));
    return frames;
}

void BM_HostileFlood(benchmark::State& state)
{
    JoinedFlight& j = joined();
    if (!j.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    Frames calm, flood;
    for (auto _ : state) {
        // Five seconds of flight give the baseline on this same flight, just before the flood is
        // queued. The run also works off anything left over from an earlier benchmark.
        calm = runFrames(j, 300);
        // The messages are built around the player's current position and moved into the queue,
        // all of them before the next frame runs.
        for (VntNetMessage& message :
             hostileFlood(j.flight->playerAircraft->latitude, j.flight->playerAircraft->longitude))
            j.services.client->incoming.push_back(std::move(message));
        // Goes on past 300 frames until the queue and the loaders are empty, so the frame count
        // shows how long the flood took to handle.
        flood = runFrames(j, 300);
    }
    state.counters["calm frame ms"] = calm.meanMs;
    state.counters["calm states per flight s"] = calm.statesPerSecond;
    state.counters["calm threads"] = double(calm.largest.threads);
    state.counters["calm MB"] = calm.largest.residentMb;
    state.counters["flood frames"] = flood.count;
    state.counters["flood frame ms"] = flood.meanMs;
    state.counters["flood longest ms"] = flood.longestMs;
    state.counters["flood states per flight s"] = flood.statesPerSecond;
    state.counters["flood threads"] = double(flood.largest.threads);
    state.counters["flood MB"] = flood.largest.residentMb;
    state.SetLabel("5,000 thermals of 65 km and 10,000 announcements, till all are handled");
}
// A single iteration, because a second baseline would be measured on a flight that has already
// been through the flood.
BENCHMARK(BM_HostileFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

// The most chat a server can have waiting for one frame: lines as long as a packet, as many
// as the client's incoming queue holds.
void BM_FrameWithTheLongestChatLines(benchmark::State& state)
{
    JoinedFlight& j = joined();
    if (!j.ready()) {
        state.SkipWithError("the demo flight did not start");
        return;
    }
    VntNetMessage line;
    writeChat(line, VntNetChat{3, std::string(VntNet::MAX_PACKET_BYTES - 8, 'w')});
    // QueueClient has no limit of its own, so the real client's is applied here. The division
    // rounds down, which keeps the queued total within it.
    const size_t lines = VntClient::maxIncomingBytes / line.size();
    double calmMs = 0, linesMs = 0;
    for (auto _ : state) {
        // Sixty frames before the lines give the longest ordinary frame and leave the queue empty,
        // so the measured frame starts with the chat lines alone.
        calmMs = runFrames(j, 60).longestMs;
        for (size_t i = 0; i < lines; ++i)
            j.services.client->incoming.push_back(line);
        // Exactly one frame is timed, with all the lines waiting when it starts.
        linesMs = j.frame();
    }
    state.counters["calm longest ms"] = calmMs;
    state.counters["lines"] = double(lines);
    state.counters["lines frame ms"] = linesMs;
    state.SetLabel("the frame that takes them, against the longest of 60 before");
}
BENCHMARK(BM_FrameWithTheLongestChatLines)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
