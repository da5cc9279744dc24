// A multiplayer flight end to end on 127.0.0.1: the vtserver program on the demo scenery,
// the vtsim program joined with the id its machine's login got, and a scripted player
// flying the trainer 200 m ahead of it at 10 Hz, chatting, shown by the simulator's remote
// control in a screenshot ("multiplayer-remote-glider.png" in the build folder) and logging out.
#include "ProgramTestSupport.h"
#include "UdpTestSupport.h"

#include "base/BtkMachineId.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetSession.h"
#include "support/DemoUser.h"
#include "support/TempDir.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr double earthRadius = 6378000.0; // m

// UDP ports the system picks, all different: every socket stays bound until all are known.
std::vector<uint16_t> freeUdpPorts(size_t count)
{
    std::vector<ENetSocket> sockets;
    std::vector<uint16_t> ports;
    for (size_t i = 0; i < count; ++i) {
        ENetAddress any{ENET_HOST_ANY, 0};
        ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        enet_socket_bind(socket, &any);
        ENetAddress bound;
        enet_socket_get_address(socket, &bound);
        sockets.push_back(socket);
        ports.push_back(bound.port);
    }
    for (ENetSocket socket : sockets)
        enet_socket_destroy(socket);
    return ports;
}

// The simulator's screenshot once its file is complete (a JPEG ends with its end-of-image
// marker); a null image until then.
QImage completeScreenshot(const std::string& path)
{
    const std::string bytes = std::filesystem::exists(path) ? TempDir::read(path) : std::string();
    if (bytes.size() < 2 || uint8_t(bytes[bytes.size() - 2]) != 0xFF || uint8_t(bytes.back()) != 0xD9)
        return QImage();
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "JPG");
}

// Pixels of the rectangle that are white or light grey (a glider's paint), not sky blue,
// fields or the darker shading of the clouds' bases.
int whitePixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int low = std::min({c.red(), c.green(), c.blue()}), high = std::max({c.red(), c.green(), c.blue()});
            count += low > 190 && high - low < 30;
        }
    return count;
}

// One ENet connection to the server, serviced by the test's loop.
class Player
{
public:
    Player() { host_ = enet_host_create(nullptr, 1, VntNet::CHANNEL_COUNT, 0, 0); }
    ~Player()
    {
        if (host_)
            enet_host_destroy(host_);
    }
    bool connect(uint16_t port)
    {
        ENetAddress address;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, VntNet::CHANNEL_COUNT, 0);
        return until([this] { return connected_; }, 5000);
    }
    void disconnect()
    {
        enet_peer_disconnect(peer_, 0);
        until([this] { return !connected_; }, 3000);
    }
    void send(const VntNetMessage& message, bool reliable)
    {
        ENetPacket* packet = enet_packet_create(message.data(), message.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(peer_, reliable ? 0 : 1, packet);
        enet_host_flush(host_);
    }
    void pump()
    {
        ENetEvent event;
        while (enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
                connected_ = true;
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                connected_ = false;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            }
        }
    }
    // Pumps until done() or the time (ms) is up.
    bool until(const std::function<bool()>& done, int ms)
    {
        for (int i = 0; i < ms / 5; ++i) {
            pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The first received message with the opcode from index `from` on; -1 when none.
    int find(uint8_t opcode, size_t from = 0) const
    {
        for (size_t i = from; i < received.size(); ++i)
            if (!received[i].empty() && received[i][0] == opcode)
                return int(i);
        return -1;
    }
    // LOGIN, then the player id of the server's answer; -1 when none came.
    int login(uint32_t machineId, const std::string& nick)
    {
        VntNetMessage message;
        writeLogin(message, VntNetLogin{VntNet::VERSION_MAJOR, VntNet::VERSION_MINOR, machineId, "Pilot " + nick, nick});
        send(message, true);
        int at = -1;
        if (!until([&] { return (at = find(VntNet::SERVER_INFO)) >= 0; }, 5000))
            return -1;
        VntNetMessage info(received[at].data(), received[at].size());
        info.rewind();
        uint8_t opcode = 0;
        VntNetServerInfo decoded;
        return info.readUInt8(opcode) && readServerInfo(info, decoded) ? decoded.playerId : -1;
    }

    std::vector<std::vector<uint8_t>> received;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
};

bool decodeState(const std::vector<uint8_t>& bytes, VntNetState& state)
{
    VntNetMessage message(bytes.data(), bytes.size());
    message.rewind();
    uint8_t opcode = 0;
    return message.readUInt8(opcode) && opcode == VntNet::AIRCRAFT_STATE && readState(message, opcode, state);
}

// The state of a glider d metres ahead of the other along its heading, at its time.
VntNetState aheadOf(const VntNetState& other, double d, uint8_t playerId)
{
    VntNetState state = other;
    state.playerId = playerId;
    const double latitude = other.latitude * M_PI / 180;
    state.latitude += d * std::cos(other.heading) / earthRadius * 180 / M_PI;
    state.longitude += d * std::sin(other.heading) / (earthRadius * std::cos(latitude)) * 180 / M_PI;
    state.acceleration = BtkVec3d();
    state.angularAcceleration = BtkVec3d();
    state.flags = STATE_GEAR_DOWN | STATE_CANOPY_CLOSED;
    return state;
}

} // namespace

TEST(MultiplayerRun, TwoPlayersMeetOverTheDemoValley)
{
    ensureCoreApplication();
    ASSERT_EQ(enet_initialize(), 0);
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the simulator needs the test's X display";
    const std::string bin = std::string(VT_BINARY_DIR) + "/bin/";
    const std::string data = std::string(VT_BINARY_DIR) + "/data";
    TempDir root;
    const std::string user = root.path() + "/user";
    const std::vector<uint16_t> ports = freeUdpPorts(2);
    const uint16_t port = ports[0], remotePort = ports[1];
    // Half-size frames: the software renderer's frame rate bounds the tick rate, and the
    // remote glider still spans enough pixels to be judged.
    copyDemoUser(user, {{"screen_width = 1280", "screen_width = 640"}, {"screen_height = 800", "screen_height = 400"}},
                 "use_remote_control = true\nremote_control_mode = UDP\nremote_control_port = " +
                     std::to_string(remotePort) + "\n");
    root.write("user/servers/VTServer.stn", "terrainId = demo\ntime = 120000\ndate = 15062025\nmp_server_port = " +
                                               std::to_string(port) + "\n");
    Programs programs;
    QProcessEnvironment environment = programEnvironment(root.path());
    QProcessEnvironment serverEnvironment = environment;
    serverEnvironment.remove("DISPLAY");
    programs.server.setProcessEnvironment(serverEnvironment);
    programs.server.start(QString::fromStdString(bin + "vtserver"),
                          {QString::fromStdString("-userdir=" + user), QString::fromStdString("-datadir=" + data),
                           "-stn=VTServer.stn"});
    ASSERT_TRUE(programs.server.waitForStarted());

    // The launcher's part: log in with this machine's id, keep the player id, leave.
    int simId = -1;
    {
        // The server listens once it has read its scenery: within half a minute.
        Player launcher;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!launcher.connect(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        simId = launcher.login(Btk::machineId(), "me");
        launcher.disconnect();
    }
    ASSERT_GE(simId, 0);
    std::string situation = readFile(user + "/situation/VUVozivori.stn");
    situation = situation.substr(0, situation.find("\nflight {")) + "\n"; // no AI gliders
    situation += "multiplayer = true\nmp_server = 127.0.0.1\nmp_port = " + std::to_string(port) +
                 "\nmp_player_id = " + std::to_string(simId) + "\nmp_nick = me\n";
    std::ofstream(user + "/situation/VUVozivori.stn", std::ios::trunc) << situation;

    programs.sim.setProcessEnvironment(environment);
    programs.sim.start(QString::fromStdString(bin + "vtsim"),
                       {QString::fromStdString("-datadir=" + data), QString::fromStdString("-userdir=" + user),
                        "-stn=VUVozivori.stn", "-gui=none"});
    ASSERT_TRUE(programs.sim.waitForStarted());
    const std::string simLog = user + "/vtsim.log";

    // The scripted player joins and waits for the simulator's first state.
    Player bob;
    ASSERT_TRUE(bob.connect(port));
    const uint32_t bobMachine = Btk::machineId() ^ 0x5A5A5A5Au;
    const int bobId = bob.login(bobMachine, "bob");
    ASSERT_GE(bobId, 0);
    ASSERT_NE(bobId, simId);
    VntNetConnect connect;
    connect.machineId = bobMachine;
    connect.playerId = uint8_t(bobId);
    connect.aircraftId = "vt-trainer";
    connect.registration = "D-BOB";
    connect.competitionId = "BB";
    VntNetMessage join;
    writeConnect(join, connect);
    bob.send(join, true);
    ASSERT_TRUE(bob.until([&] { return bob.find(VntNet::CONNECT_OK) >= 0; }, 5000));

    VntNetState simState;
    auto newestSimState = [&](size_t from) {
        for (size_t i = bob.received.size(); i-- > from;) {
            VntNetState s;
            if (decodeState(bob.received[i], s) && s.playerId == simId) {
                simState = s;
                return true;
            }
        }
        return false;
    };
    // Start-up loads the scenery and the models: a minute at most on a busy machine.
    ASSERT_TRUE(bob.until([&] { return newestSimState(0); }, 90000)) << readFile(simLog);
    EXPECT_TRUE(has(readFile(simLog), "Connection OK, player ID = " + std::to_string(simId)));

    // 10 Hz, 200 m ahead of the simulator's glider. The longest wait (s) for a new state of
    // the simulator while flying goes with every failure: it tells a slow simulator.
    double longestStall = 0;
    double lastStateTime = simState.time;
    auto lastStateAt = std::chrono::steady_clock::now();
    auto fly = [&](double duration, size_t statesFrom, const std::function<bool(int)>& each) {
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        for (int i = 0; seconds < duration; ++i) {
            newestSimState(statesFrom);
            const auto now = std::chrono::steady_clock::now();
            if (simState.time != lastStateTime) {
                lastStateTime = simState.time;
                lastStateAt = now;
            }
            longestStall = std::max(longestStall, std::chrono::duration<double>(now - lastStateAt).count());
            VntNetMessage state;
            writeState(state, VntNet::AIRCRAFT_STATE, aheadOf(simState, 200, uint8_t(bobId)));
            bob.send(state, false);
            if (each && each(i))
                break;
            bob.until([] { return false; }, 100);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds;
    };
    // The simulator's states from index `from` on, and the shortest time between two of them.
    auto simStatesFrom = [&](size_t from, double& shortestGap) {
        int count = 0;
        double lastTime = -1;
        shortestGap = 1e9;
        for (size_t i = from; i < bob.received.size(); ++i) {
            VntNetState s;
            if (!decodeState(bob.received[i], s) || s.playerId != simId)
                continue;
            ++count;
            // the server's time messages may set the simulator's clock back between two states
            if (lastTime >= 0 && s.time > lastTime)
                shortestGap = std::min(shortestGap, s.time - lastTime);
            lastTime = s.time;
        }
        return count;
    };
    // For 8 s and until two states of the simulator have come, with a chat line on the way:
    // how many states a few seconds hold depends on the simulator's frame rate, which a
    // busy machine sets.
    const size_t statesFrom = bob.received.size();
    const auto flownFrom = std::chrono::steady_clock::now();
    auto chattedAt = flownFrom;
    double shortestGap = 1e9;
    const double seconds = fly(90.0, statesFrom, [&](int i) {
        if (i == 20) {
            VntNetMessage chat;
            writeChat(chat, VntNetChat{uint8_t(bobId), "hello from bob"});
            bob.send(chat, false);
            chattedAt = std::chrono::steady_clock::now();
        }
        const bool eightSeconds = std::chrono::steady_clock::now() - flownFrom >= std::chrono::seconds(8);
        return eightSeconds && i > 20 && simStatesFrom(statesFrom, shortestGap) >= 2;
    });
    // Steady flight sends once a second or a little less (the test is strict: more than
    // 1 s); the software renderer's slow frames under the sanitizer stretch that, so only
    // the upper bound is firm: never more than ten a second.
    const int simStates = simStatesFrom(statesFrom, shortestGap);
    EXPECT_GE(simStates, 2) << simStates << " states in " << seconds << " s";
    EXPECT_LE(simStates / seconds, 10.5) << simStates << " states in " << seconds << " s";
    EXPECT_GE(shortestGap, 0.099) << "states go out on 0.1 s ticks at most";
    std::string log = readFile(simLog);
    EXPECT_TRUE(has(log, "Player bob connected. Starting loader thread...")) << log;
    EXPECT_TRUE(has(log, "VntMPLoaderThread finished. Player bob joined")) << log;

    // The simulator's view of the remote glider by remote control: its second aircraft in
    // the spot view, then a screenshot. The words go out once the listener holds its port,
    // the glider has joined and the simulator's states come in; the picture is polled for.
    // It is taken once the chat window, which the joining and bob's line opened over the
    // small view, has faded out: 20 s of the wall clock after its last line.
    ASSERT_TRUE(udpPortTaken(remotePort)) << "the remote-control listener";
    EXPECT_FALSE(has(readFile(simLog), "bind() failed")) << readFile(simLog);
    const std::string shot = root.path() + "/Documents/Ventora/screenshots/screenshot000.jpg";
    double stateTime = simState.time;
    auto stateAt = std::chrono::steady_clock::now();
    auto live = [&] {
        if (simState.time != stateTime) {
            stateTime = simState.time;
            stateAt = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - stateAt < std::chrono::seconds(2);
    };
    auto quietAt = chattedAt;
    QImage picture;
    int viewedAt = -1;
    bool asked = false;
    fly(90.0, bob.received.size(), [&](int i) {
        const bool running = live();
        if (viewedAt < 0 && running && has(readFile(simLog), "Player bob joined")) {
            // looking along its heading from behind and a little above
            const long heading = std::lround(simState.heading * 180 / M_PI);
            sendUdp(remotePort, "AC 2\nVIEW 1\nPANH " + std::to_string(heading) + "\nPANV -5\n");
            viewedAt = i;
            quietAt = std::max(quietAt, std::chrono::steady_clock::now());
        }
        // 2 s at least for the view to settle behind the glider
        const bool chatGone = std::chrono::steady_clock::now() - quietAt > std::chrono::seconds(22);
        if (!asked && viewedAt >= 0 && i >= viewedAt + 20 && chatGone && running) {
            sendUdp(remotePort, "PIC\n");
            asked = true;
        }
        picture = completeScreenshot(shot);
        return !picture.isNull();
    });
    ASSERT_FALSE(picture.isNull()) << "longest wait for a state " << longestStall << " s\n" << readFile(simLog);
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/multiplayer-remote-glider.png")));
    // The spot view holds the viewed glider in the middle of the picture: its white wings
    // and fuselage cross the middle band, where the sky and the fields have next to none.
    const int w = picture.width(), h = picture.height();
    EXPECT_GT(whitePixels(picture, QRect(w / 4, h * 2 / 5, w / 2, h / 5)), 300)
        << "longest wait for a state " << longestStall << " s"; // 590 to 2840 seen

    // Bob leaves; the simulator drops his aircraft.
    VntNetMessage logout;
    writePlayerMessage(logout, VntNet::LOGOUT, uint8_t(bobId));
    bob.send(logout, true);
    EXPECT_TRUE(bob.until([&] { return has(readFile(simLog), "AIRCRAFT_DISCONNECT: bob"); }, 30000))
        << readFile(simLog);

    // The simulator's exit sends its own logout. The remote control's QUIT ends the flight
    // as Esc then y do (the keys have tests of their own).
    sendUdp(remotePort, "QUIT\n");
    EXPECT_TRUE(programs.sim.waitForFinished(30000)) << readFile(simLog);
    EXPECT_EQ(programs.sim.exitCode(), 0);
    const std::string serverLog = readFile(user + "/servers/vtserver.log");
    EXPECT_TRUE(has(serverLog, "Player " + std::to_string(simId) + " (me) logged out")) << serverLog;
    enet_deinitialize();
}
