// vtserver and a raw ENet relay (bench_raw_relay: the same library and host settings, a
// forward to every other peer and nothing else), each as its own process, under the same
// traffic: N players on 127.0.0.1, each sending one AIRCRAFT_STATE (61 bytes, unreliable)
// every 100 ms, spread evenly over the period. Reported per process: its CPU time over
// every thread (from /proc/<pid>/task/*/schedstat) per second of traffic as a fraction of
// one core, the fraction of the states that reached every other player, and their
// latency from send to receipt. Also vtserver's CPU with no player at all, and under the
// same traffic with "-lan" as the launcher starts it (one more poll of the scan socket
// per tick).
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace {

constexpr double lat0 = 47.05, lon0 = 10.12; // the demo valley
constexpr double baseTime = 43200;           // s, the states' clock at round 0
constexpr double periodMs = 100;             // 10 Hz
constexpr int warmUpS = 3;                   // logins, thermal fill, terrain loads
constexpr int measureS = 10;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// CPU seconds of every thread of the process.
double processCpuS(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (in >> onCpu)
            ns += onCpu;
    }
    closedir(dir);
    return ns * 1e-9;
}

// A child process; with `readPort` its first line of output is the port it listens on.
struct Child
{
    pid_t pid = -1;
    uint16_t port = 0;
    std::filesystem::path folder; // removed once the process has ended

    Child(std::vector<std::string> args, bool readPort)
    {
        int out[2] = {-1, -1};
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the relay's port line is read; the server writes its traces to nowhere.
        if (readPort)
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (readPort && pid > 0) {
            char line[32] = {};
            ssize_t n = read(out[0], line, sizeof line - 1);
            port = n > 0 ? uint16_t(std::atoi(line)) : 0;
        }
        close(out[0]);
    }
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

struct Player
{
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetPeer* peer = nullptr;
    bool connected = false;
    int playerId = -1;
    bool joined = false;
    ~Player() { enet_host_destroy(host); }

    void send(const VntNetMessage& m, bool reliable)
    {
        enet_peer_send(peer, reliable ? 0 : 1,
                       enet_packet_create(m.data(), m.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
        enet_host_flush(host);
    }
};

class Load
{
public:
    Load(int players, uint16_t port) : players_(size_t(players))
    {
        for (auto& p : players_)
            p = std::make_unique<Player>();
        port_ = port;
    }

    // Connects everyone (a server still loading its terrain answers late); with `login`
    // also LOGIN and CONNECT as the launcher and the simulator do.
    bool join(bool login)
    {
        for (size_t i = 0; i < players_.size(); ++i) {
            Player& p = *players_[i];
            for (int attempt = 0; attempt < 5 && !p.connected; ++attempt) {
                if (p.peer)
                    enet_peer_reset(p.peer);
                ENetAddress address;
                enet_address_set_host(&address, "127.0.0.1");
                address.port = port_;
                p.peer = enet_host_connect(p.host, &address, 2, 0);
                pumpFor(2000, [&] { return p.connected; });
            }
            if (!p.connected) {
                failure = "player " + std::to_string(i) + " did not connect";
                return false;
            }
            if (!login) {
                p.playerId = int(i);
                continue;
            }
            VntNetMessage m;
            writeLogin(m, VntNetLogin{1, 8, uint32_t(i + 1), "Pilot", "bench"});
            p.send(m, true);
            if (!pumpFor(5000, [&] { return p.playerId >= 0; })) {
                failure = "player " + std::to_string(i) + " got no SERVER_INFO";
                return false;
            }
            VntNetConnect connect;
            connect.machineId = uint32_t(i + 1);
            connect.playerId = uint8_t(p.playerId);
            connect.aircraftId = "trainer";
            VntNetMessage cm;
            writeConnect(cm, connect);
            p.send(cm, true);
            if (!pumpFor(5000, [&] { return p.joined; })) {
                failure = "player " + std::to_string(i) + " got no CONNECT_OK";
                return false;
            }
        }
        for (size_t i = 0; i < players_.size(); ++i)
            if (players_[i]->playerId >= 0 && players_[i]->playerId < 256)
                indexOfId_[size_t(players_[i]->playerId)] = int(i);
        return true;
    }

    // Sends rounds [firstRound, firstRound + rounds) at 10 Hz, each player at its own phase.
    void fly(int firstRound, int rounds)
    {
        const size_t n = players_.size();
        const double start = nowMs();
        std::vector<int> next(n, 0);
        for (size_t sent = 0; sent < n * size_t(rounds);) {
            const double t = nowMs() - start;
            for (size_t i = 0; i < n; ++i) {
                const double due = next[i] * periodMs + periodMs * double(i) / double(n);
                if (next[i] >= rounds || t < due)
                    continue;
                sendState(i, firstRound + next[i]);
                ++next[i];
                ++sent;
            }
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::string failure;

    void drain(double ms) { pumpFor(ms, [] { return false; }); }

    // From the rounds in [first, last): the fraction delivered and the latency (ms).
    void results(int first, int last, double& delivered, double& meanMs, double& p99Ms) const
    {
        const size_t n = players_.size();
        const double expected = double(last - first) * double(n) * double(n - 1);
        std::vector<double> kept;
        for (const Arrival& a : arrivals_)
            if (a.round >= first && a.round < last)
                kept.push_back(a.latencyMs);
        delivered = expected > 0 ? double(kept.size()) / expected : 0;
        std::sort(kept.begin(), kept.end());
        double sum = 0;
        for (double l : kept)
            sum += l;
        meanMs = kept.empty() ? 0 : sum / double(kept.size());
        p99Ms = kept.empty() ? 0 : kept[std::min(kept.size() - 1, size_t(double(kept.size()) * 0.99))];
    }

private:
    struct Arrival
    {
        int round;
        double latencyMs;
    };

    void sendState(size_t i, int round)
    {
        Player& p = *players_[i];
        VntNetState s;
        s.playerId = uint8_t(p.playerId);
        s.time = baseTime + round * 0.1;
        s.latitude = lat0 + 0.002 * double(i % 25) + 0.00001 * round;
        s.longitude = lon0 + 0.001 * double(i / 25);
        s.altitude = 1200;
        s.velocity = BtkVec3d(30, 0, 0);
        VntNetMessage m;
        writeState(m, VntNet::AIRCRAFT_STATE, s);
        if (sendTimes_.size() <= size_t(round))
            sendTimes_.resize(size_t(round) + 1, std::vector<double>(players_.size(), 0));
        sendTimes_[size_t(round)][i] = nowMs();
        p.send(m, false);
    }

    void receive(Player& p, const ENetPacket* packet)
    {
        const uint8_t* b = packet->data;
        if (packet->dataLength == 0)
            return;
        if (b[0] == VntNet::AIRCRAFT_STATE && packet->dataLength == 61) {
            float time = 0;
            std::memcpy(&time, b + 2, 4);
            const int round = int(std::lround((double(time) - baseTime) / 0.1));
            const int sender = indexOfId_[b[1]];
            if (sender >= 0 && round >= 0 && size_t(round) < sendTimes_.size())
                arrivals_.push_back({round, nowMs() - sendTimes_[size_t(round)][size_t(sender)]});
            return;
        }
        VntNetMessage m(b, packet->dataLength);
        uint8_t op = 0;
        if (!m.readUInt8(op))
            return;
        if (op == VntNet::SERVER_INFO) {
            VntNetServerInfo info;
            if (readServerInfo(m, info))
                p.playerId = info.playerId;
        } else if (op == VntNet::CONNECT_OK) {
            p.joined = true;
        }
    }

    void pump()
    {
        for (auto& p : players_) {
            ENetEvent event;
            while (enet_host_service(p->host, &event, 0) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                    p->connected = true;
                if (event.type != ENET_EVENT_TYPE_RECEIVE)
                    continue;
                receive(*p, event.packet);
                enet_packet_destroy(event.packet);
            }
        }
    }

    bool pumpFor(double ms, const std::function<bool()>& done)
    {
        const double until = nowMs() + ms;
        while (nowMs() < until) {
            pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    std::vector<std::unique_ptr<Player>> players_;
    uint16_t port_ = 0;
    int indexOfId_[256];
    std::vector<std::vector<double>> sendTimes_; // [round][player] ms
    std::vector<Arrival> arrivals_;

public:
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
    void clearIds() { std::fill(std::begin(indexOfId_), std::end(indexOfId_), -1); }
};

std::filesystem::path userFolder(uint16_t port)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vt-bench-load-" + std::to_string(getpid()) + "-" + std::to_string(port));
    std::filesystem::create_directories(dir / "servers");
    std::ofstream(dir / "servers" / "VTServer.stn")
        << "terrainId = demo\ntime = 120000\nmp_server_port = " << port << "\nmp_max_players = 32\n";
    return dir;
}

// A port below the ephemeral range, so that no client socket made meanwhile can take it
// before the server has bound it.
uint16_t serverPort(uint16_t first = uint16_t(20000 + getpid() % 10000))
{
    for (uint16_t candidate = first;; candidate = uint16_t(candidate + 7)) {
        ENetAddress address{ENET_HOST_ANY, candidate};
        ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        const bool free = enet_socket_bind(socket, &address) == 0;
        enet_socket_destroy(socket);
        if (free)
            return candidate;
    }
}

// With `lan` as the launcher starts it for a local or internet flight: also answering
// scans, on a port of its own here.
std::unique_ptr<Child> startServer(uint16_t& port, bool lan = false)
{
    port = serverPort();
    const std::filesystem::path user = userFolder(port);
    std::vector<std::string> args{std::string(VT_BINARY_DIR) + "/bin/vtserver", "-userdir=" + user.string(),
                                  "-datadir=" + std::string(VT_BINARY_DIR) + "/data", "-stn=VTServer.stn"};
    if (lan) {
        args.push_back("-scan_port=" + std::to_string(serverPort(uint16_t(port + 1))));
        args.push_back("-lan");
    }
    auto child = std::make_unique<Child>(args, false);
    child->folder = user;
    return child;
}

void runLoad(benchmark::State& state, bool server, bool lan = false)
{
    enet_initialize();
    const int players = int(state.range(0));
    for (auto _ : state) {
        // On this shared machine a start now and then gets no connection through at all:
        // a fresh process is tried, at most three.
        std::unique_ptr<Child> child;
        std::unique_ptr<Load> started;
        std::string failure = "process did not start";
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            uint16_t port = 0;
            child = server ? startServer(port, lan)
                           : std::make_unique<Child>(std::vector<std::string>{VT_RAW_RELAY}, true);
            if (!server)
                port = child->port;
            if (child->pid <= 0 || port == 0)
                continue;
            auto load = std::make_unique<Load>(players, port);
            load->clearIds();
            if (load->join(server))
                started = std::move(load);
            else
                failure = load->failure;
        }
        if (!started) {
            state.SkipWithError(failure.c_str());
            break;
        }
        Load& load = *started;
        const int warmRounds = warmUpS * 10, measureRounds = measureS * 10;
        load.fly(0, warmRounds);
        const double cpu0 = processCpuS(child->pid), wall0 = nowMs();
        load.fly(warmRounds, measureRounds);
        const double cpu1 = processCpuS(child->pid), wall1 = nowMs();
        load.drain(500);
        double delivered = 0, meanMs = 0, p99Ms = 0;
        load.results(warmRounds, warmRounds + measureRounds, delivered, meanMs, p99Ms);
        state.SetIterationTime((wall1 - wall0) / 1000);
        state.counters["core_fraction"] = (cpu1 - cpu0) / ((wall1 - wall0) / 1000);
        state.counters["delivered"] = delivered;
        state.counters["latency_ms"] = meanMs;
        state.counters["latency_p99_ms"] = p99Ms;
    }
    state.SetLabel(!server ? "raw ENet relay process, per second of 10 Hz traffic"
                   : lan   ? "vtserver -lan process, per second of 10 Hz traffic"
                           : "vtserver process, per second of 10 Hz traffic");
    enet_deinitialize();
}

void BM_VtserverLoad(benchmark::State& state) { runLoad(state, true); }
void BM_RawRelayLoad(benchmark::State& state) { runLoad(state, false); }
void BM_VtserverLanLoad(benchmark::State& state) { runLoad(state, true, true); }
BENCHMARK(BM_VtserverLoad)->Arg(8)->Arg(16)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_VtserverLanLoad)->Arg(8)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RawRelayLoad)->Arg(8)->Arg(16)->Arg(32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// vtserver with nobody connected: what its threads cost while it waits.
void BM_VtserverIdle(benchmark::State& state)
{
    enet_initialize();
    for (auto _ : state) {
        uint16_t port = 0;
        std::unique_ptr<Child> child = startServer(port);
        std::this_thread::sleep_for(std::chrono::seconds(warmUpS)); // terrain loaded, loop running
        const double cpu0 = processCpuS(child->pid), wall0 = nowMs();
        std::this_thread::sleep_for(std::chrono::seconds(measureS));
        const double cpu1 = processCpuS(child->pid), wall1 = nowMs();
        state.SetIterationTime((wall1 - wall0) / 1000);
        state.counters["core_fraction"] = (cpu1 - cpu0) / ((wall1 - wall0) / 1000);
    }
    state.SetLabel("vtserver process with no player, per second");
    enet_deinitialize();
}
BENCHMARK(BM_VtserverIdle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
