// The server at work over loopback: scripted players send AIRCRAFT_STATE at 10 Hz and each
// state takes the whole path (dispatch, terrain under the player, fix, forward to the
// others) on a server running its own main loop in a thread. Reported: the servers' CPU
// time per second of traffic as a fraction of one core ("core_fraction", summed over the
// servers), beside a raw ENet host that only echoes the same traffic to its other peers.
// A server has 32 slots, so 100 players run as four servers of 25.
//
// Also: one creatThermal on the demo terrain, and a grid update that refills the areas
// around 32 players (CPU time; the 50 ms network turn after each new thermal is a wait).
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "bench/server/RawRelayPass.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "server/VntServer.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double lat0 = 47.05, lon0 = 10.12; // the demo valley
constexpr int warmUpS = 4;                   // thermal fill and terrain loads
constexpr int measureS = 5;

// Reads a clock that counts only the calling thread, so it gives a runner's cost only when called
// from that runner's own thread. Time spent asleep or blocked adds nothing.
double threadCpuS()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Has to run before a server starts, since it sets the user and data folders and writes the
// situation file named in the start arguments. The flag limits the work to the first call in the
// process.
void prepareFolders()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vt-bench-server";
    std::filesystem::create_directories(dir / "servers");
    // Port 0 makes the system pick a free port, so several servers can run side by side. The
    // unnamed stream closes at the end of the statement, which puts the file on disk before any
    // server starts.
    std::ofstream(dir / "servers" / "VTServer.stn")
        << "terrainId = demo\ntime = 120000\nmp_server_port = 0\nmp_max_players = 32\n";
    Btk::userDir = dir.string();
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
}

// Something that runs in its own thread and whose CPU time is read at the marks.
class Runner
{
public:
    // By the time this runs the derived part is gone and pass() has no body to call, so each
    // derived destructor calls stop() itself first. The call here then finds no thread to join.
    virtual ~Runner() { stop(); }
    // Called only on a fully constructed runner, because the new thread calls the virtual pass()
    // at once.
    void startThread()
    {
        thread_ = std::thread([this] {
            while (!stopping_) {
                // The exchange clears the request, so one mark() gives one reading. It is taken
                // here, between passes, because the CPU clock belongs to this thread.
                if (markRequested_.exchange(false))
                    markCpu_ = threadCpuS();
                pass();
            }
            endCpu_ = threadCpuS();
        });
    }
    // Only asks for a reading; the thread takes it before its next pass, so a pass already under
    // way falls before the mark.
    void mark() { markRequested_ = true; }
    // Lets the current pass finish, then returns the CPU seconds between the mark and the end of
    // the thread. The join is what makes both readings visible to the caller. A second call
    // returns the same value, and without a mark the whole life of the thread counts. The stop
    // flag is never reset, so a runner runs once.
    double stop()
    {
        if (thread_.joinable()) {
            stopping_ = true;
            thread_.join();
        }
        return endCpu_ - markCpu_;
    }
    virtual uint16_t port() const = 0;

protected:
    virtual void pass() = 0;

private:
    std::thread thread_;
    std::atomic<bool> stopping_{false}, markRequested_{false};
    double markCpu_ = 0, endCpu_ = 0;
};

class ServerRunner : public Runner
{
public:
    ServerRunner()
    {
        prepareFolders();
        // The arguments are held in strings because startup takes writable char pointers, which
        // literals do not give.
        std::string a0 = "vtserver", a1 = "-stn=VTServer.stn", a2 = "-log=/dev/null";
        char* argv[] = {a0.data(), a1.data(), a2.data()};
        ok = server.startup(3, argv);
        if (ok) {
            ENetAddress bound;
            // The situation file asks for port 0, so the port really bound is read back from the
            // socket for the clients to connect to.
            enet_socket_get_address(server.host->socket, &bound);
            port_ = bound.port;
        }
    }
    // The thread uses the server in every pass, so it must end before the server member is
    // destroyed.
    ~ServerRunner() override { stop(); }
    uint16_t port() const override { return port_; }
    VntServer server;
    bool ok = false;

protected:
    void pass() override { server.mainLoopPass(); }

private:
    uint16_t port_ = 0;
};

// Only what ENet itself costs: every packet sent on to all other peers, unreliably.
class EchoRunner : public Runner
{
public:
    EchoRunner()
    {
        ENetAddress address;
        address.host = ENET_HOST_ANY;
        address.port = 0;
        // Room for 32 peers with two channels each, matching what the clients open, and no
        // bandwidth limit either way.
        host = enet_host_create(&address, 32, 2, 0, 0);
        enet_socket_get_address(host->socket, &address);
        port_ = address.port;
    }
    ~EchoRunner() override
    {
        stop();
        enet_host_destroy(host);
    }
    uint16_t port() const override { return port_; }

protected:
    void pass() override { relayOnePacket(host, 100); }

private:
    ENetHost* host = nullptr;
    uint16_t port_ = 0;
};

// Each client has its own ENet host with a single outgoing peer, so the runner sees a separate
// connection per player. The flags record how far the join has come; playerId stays -1 until the
// server's info arrives.
struct Client
{
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* peer = nullptr;
    bool connected = false;
    int playerId = -1;
    bool joined = false;
    ~Client() { enet_host_destroy(host); }

    void pump()
    {
        ENetEvent event;
        // A timeout of 0 returns at once, so this drains what has arrived and never waits.
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                connected = true;
            if (event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            VntNetMessage m(event.packet->data, event.packet->dataLength);
            uint8_t op = 0;
            if (m.readUInt8(op) && op == VntNet::SERVER_INFO) {
                VntNetServerInfo info;
                if (readServerInfo(m, info))
                    playerId = info.playerId;
            } else if (op == VntNet::CONNECT_OK)
                joined = true;
            // A received packet belongs to the receiver. It is freed only here, after the last use
            // of the message built from its data.
            enet_packet_destroy(event.packet);
        }
    }
    void send(const VntNetMessage& m, bool reliable)
    {
        // Reliable join messages use channel 0 and states channel 1, so a resent join message does
        // not hold up states. The flush sends now instead of at the next pump.
        enet_peer_send(peer, reliable ? 0 : 1,
                       enet_packet_create(m.data(), m.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
        enet_host_flush(host);
    }
};

bool pumpUntil(std::vector<std::unique_ptr<Client>>& clients, const std::function<bool()>& done)
{
    // Pumps every client, not just the one being waited for, so those already joined keep
    // answering their connection. 5000 rounds of at least 1 ms give up after about 5 s or a little
    // more.
    for (int i = 0; i < 5000 && !done(); ++i) {
        for (auto& c : clients)
            c->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Connects (and for a server, logs in and connects) `perRunner` clients to each runner.
bool joinAll(std::vector<std::unique_ptr<Runner>>& runners, int perRunner, bool login,
             std::vector<std::unique_ptr<Client>>& clients)
{
    // Runs on across all runners, so 100 players get machine ids 1 to 100. Login and connect of
    // one player must carry the same id, hence the increment only in the connect.
    uint32_t machine = 1;
    for (auto& r : runners)
        for (int i = 0; i < perRunner; ++i) {
            auto c = std::make_unique<Client>();
            ENetAddress address;
            enet_address_set_host(&address, "127.0.0.1");
            address.port = r->port();
            c->peer = enet_host_connect(c->host, &address, 2, 0);
            // Stored before the first wait because pumpUntil only serves clients in this list. The
            // reference taken next stays valid as the list grows, since the list holds pointers.
            clients.push_back(std::move(c));
            Client& client = *clients.back();
            if (!pumpUntil(clients, [&] { return client.connected; }))
                return false;
            // The echo host knows no login, so an ENet connection is all its clients need.
            if (!login)
                continue;
            VntNetMessage m;
            writeLogin(m, VntNetLogin{1, 8, machine, "Pilot", "nick"});
            client.send(m, true);
            if (!pumpUntil(clients, [&] { return client.playerId >= 0; }))
                return false;
            VntNetConnect connect;
            connect.machineId = machine++;
            // The id comes from the server's info, which is why the login is awaited before this
            // message is built.
            connect.playerId = uint8_t(client.playerId);
            connect.aircraftId = "trainer";
            VntNetMessage cm;
            writeConnect(cm, connect);
            client.send(cm, true);
            if (!pumpUntil(clients, [&] { return client.joined; }))
                return false;
        }
    return true;
}

// Sends every client's state at 10 Hz for the given seconds, draining what arrives.
void fly(std::vector<std::unique_ptr<Client>>& clients, int seconds, double& simTime)
{
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < seconds * 10; ++round) {
        // Carried on by reference from the warm-up into the measured run, so state times keep
        // rising: 43200 becomes 43204 after 4 s.
        simTime += 0.1;
        for (size_t i = 0; i < clients.size(); ++i) {
            VntNetState s;
            // Echo clients never receive an id, so their -1 is sent as 0.
            s.playerId = uint8_t(std::max(clients[i]->playerId, 0));
            s.time = simTime;
            // Rows of 25 along the latitude: client 30 starts 0.010 degrees north and 0.001 east
            // of the base point. The round restarts at 0 in each call, so the measured run first
            // covers the warm-up's ground again.
            s.latitude = lat0 + 0.002 * double(i % 25) + 0.0001 * round;
            s.longitude = lon0 + 0.001 * double(i / 25);
            s.altitude = 1200;
            s.velocity = BtkVec3d(30, 0, 0);
            VntNetMessage m;
            writeState(m, VntNet::AIRCRAFT_STATE, s);
            clients[i]->send(m, false);
        }
        // Deadlines count from the start, not from the last round, so a late round does not shift
        // the later ones: round 49 ends at 5000 ms.
        const auto next = start + std::chrono::milliseconds(100 * (round + 1));
        while (std::chrono::steady_clock::now() < next) {
            for (auto& c : clients)
                c->pump();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
}

template <class R>
void runRelay(benchmark::State& state, bool login)
{
    BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
    const int runnerCount = int(state.range(0)), perRunner = int(state.range(1));
    for (auto _ : state) {
        std::vector<std::unique_ptr<Runner>> runners;
        for (int i = 0; i < runnerCount; ++i)
            runners.push_back(std::make_unique<R>());
        for (auto& r : runners)
            r->startThread();
        std::vector<std::unique_ptr<Client>> clients;
        if (!joinAll(runners, perRunner, login, clients)) {
            state.SkipWithError("clients did not join");
            return;
        }
        double simTime = 43200;
        fly(clients, warmUpS, simTime);
        // Marked only after the warm-up, so joining and first loads stay out of the figure.
        for (auto& r : runners)
            r->mark();
        const auto begin = std::chrono::steady_clock::now();
        fly(clients, measureS, simTime);
        double cpu = 0;
        for (auto& r : runners)
            cpu += r->stop();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(wall);
        // The sum covers all runner threads, so it can pass 1; 0.5 s of CPU over 5 s of wall time
        // gives 0.1. The clients run on this thread and are not counted.
        state.counters["core_fraction"] = cpu / wall;
        state.counters["states_per_s"] = double(clients.size()) * 10;
    }
}

void BM_ServerRelay(benchmark::State& state) { runRelay<ServerRunner>(state, true); }
void BM_RawEnetEcho(benchmark::State& state) { runRelay<EchoRunner>(state, false); }
// Arguments are runners and clients per runner: 100 players on four servers, then one server with
// all 32 slots taken. One iteration already holds 9 s of traffic.
BENCHMARK(BM_ServerRelay)->Args({4, 25})->Args({1, 32})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RawEnetEcho)->Args({4, 25})->Args({1, 32})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A server with players placed over the scenery (no connections: what is sent to them is
// dropped at once), the clock standing still.
struct ThermalServer
{
    explicit ThermalServer(int playerCount)
    {
        prepareFolders();
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        std::string a0 = "vtserver", a1 = "-stn=VTServer.stn", a2 = "-log=/dev/null";
        char* argv[] = {a0.data(), a1.data(), a2.data()};
        ok = server.startup(3, argv);
        server.tickClock = [] { return 0.0; };
        for (int i = 0; i < playerCount && ok; ++i) {
            auto* p = new VntSrvPlayer(&server, nullptr, i, uint32_t(i + 1));
            p->currentState.time = 43200;
            // Eight steps of 0.036 degrees north by four of 0.1056 east for 32 players; player 9
            // stands at 47.036, 10.1056.
            p->currentState.latitude = 47.0 + 0.009 * (i % 8) * 4;
            p->currentState.longitude = 10.0 + 0.0132 * (i / 8) * 8;
            server.players[size_t(i)] = p;
        }
    }
    VntServer server;
    bool ok = false;
};

void BM_CreatThermal(benchmark::State& state)
{
    ThermalServer s(0);
    if (!s.ok) {
        state.SkipWithError("server did not start");
        return;
    }
    // A fixed seed makes each run draw the same positions.
    Btk::srand(54);
    VntSrvThermalArea* area = s.server.thermalGrid.area(0, 0);
    const VntSrvThermalGrid& grid = s.server.thermalGrid;
    for (auto _ : state) {
        const double lat = area->south + (Btk::rand() / 32767.0) * grid.cellHeight;
        const double lon = area->west + (Btk::rand() / 32767.0) * grid.cellWidth;
        benchmark::DoNotOptimize(creatThermal(area, lat, lon));
        if (area->thermals.size() > 1000)
            area->thermals.clear();
    }
    state.SetLabel("per thermal (CPU; the 50 ms network turn is a wait)");
}
BENCHMARK(BM_CreatThermal)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The terrain under one player's state as the dispatch asks it, nested tick included.
void BM_FindTerrainTriangle(benchmark::State& state)
{
    ThermalServer s(0);
    if (!s.ok) {
        state.SkipWithError("server did not start");
        return;
    }
    VntSurfaceQuery query;
    int i = 0;
    for (auto _ : state) {
        // Cycles through 100 points, the same grid on which 100 relay clients start: i = 30 gives
        // 0.010 north and 0.001 east.
        const double lat = lat0 + 0.002 * (i % 25), lon = lon0 + 0.001 * ((i / 25) % 4);
        ++i;
        benchmark::DoNotOptimize(s.server.findTerrainTriangle(lat, lon, query));
    }
    state.SetLabel("per query (leaf tile, triangle, nested tick)");
}
BENCHMARK(BM_FindTerrainTriangle)->Unit(benchmark::kMicrosecond);

void BM_GridUpdate32Players(benchmark::State& state)
{
    ThermalServer s(32);
    if (!s.ok) {
        state.SkipWithError("server did not start");
        return;
    }
    Btk::srand(54);
    const bool refill = state.range(0) != 0;
    // Done before timing starts, so the run without refill does not pay for the first fill.
    s.server.thermalGrid.update(s.server.curr_time); // filled once
    for (auto _ : state) {
        // Emptying the areas happens inside the timed loop, so its cost is part of the refill
        // figure.
        if (refill)
            for (auto& area : s.server.thermalGrid.areas)
                area->thermals.clear();
        s.server.thermalGrid.update(s.server.curr_time);
    }
    state.counters["thermals"] = s.server.numThermals();
    state.SetLabel(refill ? "per update refilling every area (CPU)" : "per update, areas full (CPU)");
}
BENCHMARK(BM_GridUpdate32Players)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
