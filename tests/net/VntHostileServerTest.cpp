// The vtsim program joined to a hostile server of the test's own on 127.0.0.1: once the
// simulator flies, the server sends 5,000 thermals of 65 km, 10,000 announcements of players
// (ids inside and outside the slots, names that are not UTF-8), a chat line and a kill-file
// line that are not UTF-8, and last a chat line of 30 MB. The simulator must handle it all,
// go on sending its states and drawing its frames (counted by its UDP telemetry, one datagram
// a frame), stay under 64 threads and log the names with their bad bytes replaced. The rates
// and sizes are printed; their targets are met in bench_net_multiplayer.
#include "HostileFlood.h"
#include "ProgramTestSupport.h"
#include "UdpTestSupport.h"

#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "support/DemoUser.h"
#include "support/TempDir.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

using Clock = std::chrono::steady_clock;

// Threads and resident kB of a process, from its status file; 0 when it is gone.
struct ProcessSize
{
    long threads = 0, residentKb = 0;
};

ProcessSize sizeOf(qint64 pid)
{
    ProcessSize size;
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Threads:", 0) == 0)
            size.threads = std::atol(line.c_str() + 8);
        else if (line.rfind("VmRSS:", 0) == 0)
            size.residentKb = std::atol(line.c_str() + 6);
    }
    return size;
}

// The hostile server: one ENet host on 127.0.0.1 at a port the system picks, serviced by
// the test's loop. It confirms every join and records when the simulator's states came.
class HostileServer
{
public:
    HostileServer()
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        host_ = enet_host_create(&address, 4, VntNet::CHANNEL_COUNT, 0, 0);
        if (host_) {
            ENetAddress bound{};
            enet_socket_get_address(host_->socket, &bound);
            port_ = bound.port;
        }
    }
    ~HostileServer()
    {
        if (host_)
            enet_host_destroy(host_);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    uint16_t port() const { return port_; }
    void send(const VntNetMessage& message, bool reliable)
    {
        if (!peer_)
            return;
        ENetPacket* packet =
            enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer_, reliable ? 0 : 1, packet) != 0)
            enet_packet_destroy(packet);
    }
    // Reliable messages handed to ENet as it sends them: the link stays full, while ENet's
    // own queue, which it walks for every datagram, stays short enough for this host to
    // keep reading the simulator's states.
    void flood(VntNetMessage message) { backlog_.push_back(std::move(message)); }
    bool flooding() const { return !backlog_.empty(); }
    void pump()
    {
        while (peer_ && !backlog_.empty() && enet_list_size(&peer_->outgoingCommands) < 256) {
            send(backlog_.front(), true);
            backlog_.pop_front();
        }
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                peer_ = event.peer;
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                if (event.peer == peer_)
                    peer_ = nullptr;
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                const uint8_t opcode = event.packet->dataLength ? event.packet->data[0] : 0xFF;
                peer_ = event.peer;
                enet_packet_destroy(event.packet);
                if (opcode == VntNet::CONNECT)
                    confirm();
                else if (opcode == VntNet::AIRCRAFT_STATE)
                    states.push_back(Clock::now());
            }
        }
    }

    std::vector<Clock::time_point> states; // arrivals of the simulator's states

private:
    void confirm()
    {
        VntNetConnectOk ok;
        ok.serverFlags = 0xFF;
        ok.month = 6;
        ok.day = 15;
        ok.serverTime = 12 * 3600;
        VntNetMessage message;
        writeConnectOk(message, ok);
        send(message, true);
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    uint16_t port_ = 0;
    std::deque<VntNetMessage> backlog_;
};

// The simulator's frames: one telemetry datagram each, received on 127.0.0.1.
class FrameCounter
{
public:
    int port() const { return receiver_.port(); }
    void pump()
    {
        std::string datagram;
        while (receiver_.receive(datagram, 0))
            frames.push_back(Clock::now());
    }
    std::vector<Clock::time_point> frames;

private:
    UdpReceiver receiver_;
};

// Arrivals within [from, to) per second, and the longest gap (s) between two of them there.
struct Rate
{
    double perSecond = 0, longestGap = 0;
};

Rate rateOf(const std::vector<Clock::time_point>& times, Clock::time_point from, Clock::time_point to)
{
    Rate rate;
    int count = 0;
    Clock::time_point last = from;
    for (Clock::time_point t : times) {
        if (t < from || t >= to)
            continue;
        ++count;
        rate.longestGap = std::max(rate.longestGap, std::chrono::duration<double>(t - last).count());
        last = t;
    }
    rate.longestGap = std::max(rate.longestGap, std::chrono::duration<double>(to - last).count());
    rate.perSecond = count / std::chrono::duration<double>(to - from).count();
    return rate;
}

std::string describe(const Rate& rate)
{
    std::ostringstream out;
    out << rate.perSecond << "/s, longest gap " << rate.longestGap << " s";
    return out.str();
}

} // namespace

TEST(HostileServer, FloodsAndBadTextLeaveTheSimulatorFlying)
{
    ensureCoreApplication();
    ASSERT_EQ(enet_initialize(), 0);
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the simulator needs the test's X display";
    HostileServer server;
    ASSERT_NE(server.port(), 0);
    FrameCounter frames;
    ASSERT_GT(frames.port(), 0);

    const std::string bin = std::string(VT_BINARY_DIR) + "/bin/";
    const std::string data = std::string(VT_BINARY_DIR) + "/data";
    TempDir root;
    const std::string user = root.path() + "/user";
    copyDemoUser(user, {{"screen_width = 1280", "screen_width = 640"}, {"screen_height = 800", "screen_height = 400"},
                        {"use_output_udp = false", "use_output_udp = true"}},
                 "output_udp_protocol = binary\noutput_udp_address = 127.0.0.1\noutput_udp_port = " +
                     std::to_string(frames.port()) + "\noutput_udp_rate = 1000\n");
    std::string situation = readFile(user + "/situation/VUVozivori.stn");
    situation = situation.substr(0, situation.find("\nflight {")) + "\n"; // no AI gliders
    situation += "multiplayer = true\nmp_server = 127.0.0.1\nmp_port = " + std::to_string(server.port()) +
                 "\nmp_player_id = 5\nmp_nick = me\n";
    std::ofstream(user + "/situation/VUVozivori.stn", std::ios::trunc) << situation;

    Programs programs;
    QProcess& sim = programs.sim;
    sim.setProcessEnvironment(programEnvironment(root.path()));
    sim.start(QString::fromStdString(bin + "vtsim"),
                      {QString::fromStdString("-datadir=" + data), QString::fromStdString("-userdir=" + user),
                       "-stn=VUVozivori.stn", "-gui=none"});
    ASSERT_TRUE(sim.waitForStarted());
    const qint64 pid = sim.processId();
    const std::string simLog = user + "/vtsim.log";

    // Services both sockets until the time is up or done() holds; the largest size seen.
    ProcessSize largest;
    auto run = [&](double seconds, const std::function<bool()>& done) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            server.pump();
            frames.pump();
            const ProcessSize now = sizeOf(pid);
            largest.threads = std::max(largest.threads, now.threads);
            largest.residentKb = std::max(largest.residentKb, now.residentKb);
            if (done && done())
                return true;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    // Start-up loads the scenery and the models: a minute and a half at most on a busy machine.
    ASSERT_TRUE(run(90, [&] { return !server.states.empty(); })) << readFile(simLog);
    run(5, nullptr);
    const auto calmFrom = Clock::now();
    largest = sizeOf(pid);
    const ProcessSize calm = largest;
    run(10, nullptr);
    const auto floodFrom = Clock::now();

    for (VntNetMessage& message : hostileFlood(47.0898, 10.1649))
        server.flood(std::move(message));
    VntNetMessage chat, notice;
    writeChat(chat, VntNetChat{3, "hi\xFF"});
    writeServerMessage(notice, "Gr\xFC\xDF" "e vom Server: Neustart in f\xFCnf Minuten");
    server.flood(chat);
    server.flood(notice);
    // The last announcement, of slot 15, is the newest of its slot: once its player joined,
    // the simulator has handled the whole flood.
    const std::string lastJoined = "Player b\xEF\xBF\xBD" "b" + std::to_string(hostileAnnouncements - 1) + " joined";
    ASSERT_TRUE(run(300, [&] { return !server.flooding() && has(readFile(simLog), lastJoined); }))
        << readFile(simLog);
    const auto handled = Clock::now();
    const size_t statesAtHandled = server.states.size();
    EXPECT_TRUE(run(60, [&] { return server.states.size() >= statesAtHandled + 3; }))
        << "no states after the flood";
    const auto floodTo = Clock::now();
    const ProcessSize flood = largest;

    // A chat line of 30 MB: the simulator's ENet host refuses it whole.
    VntNetMessage longLine;
    writeChat(longLine, VntNetChat{3, std::string(30 * 1024 * 1024, 'w')});
    server.send(longLine, true);
    const size_t statesAtLongLine = server.states.size();
    run(10, nullptr);
    EXPECT_TRUE(run(60, [&] { return server.states.size() >= statesAtLongLine + 3; }))
        << "no states after the long line";
    const auto longLineTo = Clock::now();

    const std::string log = readFile(simLog);
    const Rate calmFrames = rateOf(frames.frames, calmFrom, floodFrom);
    const Rate floodFrames = rateOf(frames.frames, floodFrom, floodTo);
    const Rate longLineFrames = rateOf(frames.frames, floodTo, longLineTo);
    std::cerr << "calm: frames " << describe(calmFrames) << ", states "
              << describe(rateOf(server.states, calmFrom, floodFrom)) << ", " << calm.threads << " threads, "
              << calm.residentKb / 1024 << " MB\n"
              << "flood, handled in " << std::chrono::duration<double>(handled - floodFrom).count() << " s: frames "
              << describe(floodFrames) << ", states " << describe(rateOf(server.states, floodFrom, floodTo)) << ", "
              << flood.threads << " threads, " << flood.residentKb / 1024 << " MB at most\n"
              << "30 MB line: frames " << describe(longLineFrames) << ", states "
              << describe(rateOf(server.states, floodTo, longLineTo)) << ", " << largest.threads << " threads, "
              << largest.residentKb / 1024 << " MB at most\n";
    ASSERT_EQ(sim.state(), QProcess::Running) << log;
    // Frames went on throughout: a frozen flight screen leaves a gap as long as the phase.
    EXPECT_LT(floodFrames.longestGap, 10.0);
    EXPECT_LT(longLineFrames.longestGap, 10.0);
    EXPECT_LT(largest.threads, 64);

    // The names reached the session with their bad bytes replaced, and its caps held.
    EXPECT_TRUE(has(log, "VntMPLoaderThread: Illegal player ID: 255")) << log;
    EXPECT_TRUE(has(log, "further ones there dropped")) << log;
    EXPECT_FALSE(has(log, "\xC0")) << log;

    // Ends as on its own quit.
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(sim.waitForFinished(60000)) << readFile(simLog);
    enet_deinitialize();
}
