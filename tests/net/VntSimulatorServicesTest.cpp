// The simulator with its own devices and links over the demo data: OpenAL Soft on its null
// output (the test's environment), UDP telemetry into a receiver on 127.0.0.1 and remote
// control lines sent there. Once in this process, where the flight's parts can be looked
// at, and once as the vtsim program itself.
#include "UdpTestSupport.h"
#include "sim/SimTestSupport.h"
#include "sim/XKeySender.h"

#include "aircraft/VntAircraft.h"
#include "flight/VntAircraftControls.h"
#include "devices/headtracker/VntHeadTrackerDevice.h"
#include "devices/joystick/VntJoystickDevice.h"
#include "devices/sound/VntAircraftSound.h"
#include "devices/sound/VntOpenALSoundEnvironment.h"
#include "net/links/VntRemoteControlLink.h"
#include "net/services/VntFlightTelemetryLink.h"
#include "net/services/VntSimulatorServices.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "support/DemoUser.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSimulatorMain.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A port on 127.0.0.1 that was free a moment ago, for a listener the program opens itself.
int freeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int port = bindLoopback(fd);
    close(fd);
    return port;
}

// The build's demo user folder with sound, binary telemetry to the port and the UDP remote
// control on its port switched on.
struct DemoFlight
{
    TempDir root;
    std::string data = std::string(VT_BINARY_DIR) + "/data";
    std::string user = root.path() + "/user";

    DemoFlight(int telemetryPort, int remotePort)
    {
        copyDemoUser(user,
                     {{"use_output_udp = false", "use_output_udp = true\noutput_udp_address = 127.0.0.1\n"
                                                 "output_udp_port = " + std::to_string(telemetryPort) +
                                                 "\noutput_udp_protocol = binary\noutput_udp_rate = 10"},
                      {"use_remote_control = false", "use_remote_control = true\nremote_control_mode = UDP\n"
                                                     "remote_control_port = " + std::to_string(remotePort)},
                      {"screen_width = 1280", "screen_width = 640"}, // the software renderer's frames come sooner
                      {"screen_height = 800", "screen_height = 400"}},
                     "enable_sound = true\n");
    }
    std::vector<std::string> arguments() const { return {"-datadir=" + data, "-userdir=" + user}; }
    std::string log() const { return TempDir::read(user + "/vtsim.log"); }
};

// A binary telemetry record's position.
struct Position
{
    double latitude = 0, longitude = 0;
    float height = 0; // above the terrain
};

bool readRecord(const std::string& datagram, Position& position)
{
    if (datagram.size() != 132)
        return false;
    std::memcpy(&position.latitude, datagram.data() + 4, 8);
    std::memcpy(&position.longitude, datagram.data() + 12, 8);
    std::memcpy(&position.height, datagram.data() + 24, 4);
    return true;
}

void ensureWidgetApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "vtsim";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // one per process, kept until it ends
    }
}

// The real flight screen, keeping the command lines it is handed.
class CommandKeepingFlight : public VntFlightModule
{
public:
    using VntFlightModule::VntFlightModule;
    bool command(const std::string& line) override
    {
        lines.push_back(line);
        return VntFlightModule::command(line);
    }
    std::vector<std::string> lines;
};

class CommandKeepingApplication : public VntApplication
{
protected:
    VntFlightModule* createFlightModule() override { return new CommandKeepingFlight(this); }
};

// What the flight had made of the services, seen while it ran.
struct Seen
{
    bool openAL = false, soundOpen = false, glidersSound = false, telemetryLink = false, remoteLink = false,
         joystick = false, headTracker = false;
    int records = 0;
    Position position;
    std::vector<std::string> lines;
    double throttle = -1; // of the player's aircraft once the line had run
};

TEST(SimulatorServices, DemoFlightPlaysSendsTelemetryAndTakesRemoteLines)
{
    ensureWidgetApplication();
    UdpReceiver telemetry;
    const int remotePort = freeUdpPort();
    DemoFlight demo(telemetry.port(), remotePort);
    std::vector<std::string> words = {"vtsim"};
    for (const std::string& word : demo.arguments())
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    Btk::dataDir.clear();
    Btk::userDir.clear();

    VntSimulatorServices services;
    VntFlightServices::install(&services);
    ShellCapture capture; // the launcher start at the end is only recorded
    Seen seen;
    int ticks = 0;
    bool ending = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (ending || !currentScreen || !theApplication || !theApplication->flightModule)
            return;
        auto* flight = static_cast<CommandKeepingFlight*>(theApplication->flightModule);
        if (++ticks == 1) {
            auto* sound = dynamic_cast<VntOpenALSoundEnvironment*>(flight->soundEnv.get());
            seen.openAL = sound != nullptr;
            seen.soundOpen = sound && VntSoundEnv::soundAvailable() && sound->mixer;
            seen.glidersSound = flight->playerAircraft &&
                                dynamic_cast<VntAircraftSound*>(flight->playerAircraft->sound) != nullptr;
            seen.telemetryLink = dynamic_cast<VntFlightTelemetryLink*>(flight->outputUdp.get()) != nullptr;
            seen.remoteLink = dynamic_cast<VntRemoteControlLink*>(flight->remoteControl.get()) != nullptr;
            seen.joystick = dynamic_cast<VntJoystickDevice*>(flight->joystick.get()) != nullptr;
            seen.headTracker = dynamic_cast<VntHeadTrackerDevice*>(flight->trackIR.get()) != nullptr;
            flight->setPaused(false); // the flight starts paused
            return;
        }
        std::string datagram;
        Position position;
        while (telemetry.receive(datagram, 0))
            if (readRecord(datagram, position) && ++seen.records == 1)
                seen.position = position;
        if (seen.records > 0 && flight->lines.empty() && ticks % 5 == 0)
            sendUdp(remotePort, "THR 0.5\n");
        if ((seen.records >= 3 && !flight->lines.empty()) || ticks > 600) {
            seen.lines = flight->lines;
            if (flight->playerAircraft && flight->playerAircraft->controls)
                seen.throttle = flight->playerAircraft->controls->throttle;
            ending = true;
            VntApplication* app = theApplication;
            QTimer::singleShot(0, app, [app] { app->exitProcess(); });
        }
    });
    driver.start(20);
    int code = runSimulator(int(argv.size()) - 1, argv.data(),
                            [] { return std::make_unique<CommandKeepingApplication>(); });
    driver.stop();
    VntFlightServices::install(nullptr);

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(capture.boxes.empty());
    EXPECT_TRUE(seen.openAL);
    EXPECT_TRUE(seen.soundOpen) << "the null output should open";
    EXPECT_TRUE(seen.glidersSound);
    EXPECT_TRUE(seen.telemetryLink);
    EXPECT_TRUE(seen.remoteLink);
    EXPECT_TRUE(seen.joystick);
    EXPECT_TRUE(seen.headTracker);
    const std::string log = demo.log();
    EXPECT_TRUE(has(log, "Got OpenAL")) << log;
    EXPECT_FALSE(has(log, "Sound initialization failed"));
    // the glider 500 m over the demo airfield, where the situation puts it, at the first record
    EXPECT_GE(seen.records, 3);
    EXPECT_NEAR(seen.position.latitude, 47.0898, 0.01);
    EXPECT_NEAR(seen.position.longitude, 10.1649, 0.01);
    EXPECT_NEAR(seen.position.height, 500.0f, 50.0f);
    EXPECT_EQ(seen.lines, std::vector<std::string>{"THR 0.5\n"}); // each line keeps its newline
    EXPECT_DOUBLE_EQ(seen.throttle, 0.5);
}

// The program installs the same services itself: while it runs the remote-control port is
// taken and the OpenAL device is open. Its flight stays paused, so it sends no telemetry.
TEST(SimulatorServices, ProgramOpensItsDevicesAndLinks)
{
    UdpReceiver telemetry;
    const int remotePort = freeUdpPort();
    DemoFlight demo(telemetry.port(), remotePort);
    XKeySender keys;
    ASSERT_TRUE(keys.connected()) << "needs the test's X display";
    QProcess vtsim;
    // As the run test of the program: the software GL driver's blocks cannot be suppressed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    vtsim.setProcessEnvironment(environment);
    QStringList arguments;
    for (const std::string& word : demo.arguments())
        arguments << QString::fromStdString(word);
    vtsim.start(QString::fromStdString(std::string(VT_BINARY_DIR) + "/bin/vtsim"), arguments << "-gui=none");
    ASSERT_TRUE(vtsim.waitForStarted());
    bool flying = false;
    for (int i = 0; i < 600 && !flying; ++i) {
        flying = has(demo.log(), "Enter flight mode");
        if (!flying)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool found = false;
    for (int i = 0; flying && !found && i < 50; ++i) {
        found = keys.findWindow("Ventora", long(vtsim.processId()));
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool remoteBound = udpPortTaken(remotePort);
    if (found) {
        keys.sendKey("Escape");
        keys.sendKey("y");
    }
    bool finished = vtsim.waitForFinished(120000);
    if (!finished)
        vtsim.kill();
    ASSERT_TRUE(flying);
    ASSERT_TRUE(found);
    EXPECT_TRUE(finished) << demo.log();
    EXPECT_EQ(vtsim.exitCode(), 0);
    EXPECT_TRUE(remoteBound);
    const std::string log = demo.log();
    EXPECT_TRUE(has(log, "Got OpenAL"));
    EXPECT_TRUE(has(log, "Enabling UDP output: Address = 127.0.0.1:" + std::to_string(telemetry.port())));
}

} // namespace
