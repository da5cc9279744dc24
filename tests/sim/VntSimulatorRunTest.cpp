#include "SimTestSupport.h"
#include "XKeySender.h"

#include "aircraft/IGCLib.h"
#include "aircraft/VntFlightLog.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSimulatorMain.h"
#include "support/DemoUser.h"
#include "support/RemoteUnpause.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A copy of the build's demo user folder, so the run writes its log and lastflight.stn there.
struct DemoFolders
{
    TempDir root;
    std::string data = std::string(VT_BINARY_DIR) + "/data";
    std::string user = root.path() + "/user";
    explicit DemoFolders(const std::string& extraOptions = "") { copyDemoUser(user, {}, extraOptions); }
};

std::vector<std::string> demoArguments(const DemoFolders& folders)
{
    return {"-datadir=" + folders.data, "-userdir=" + folders.user};
}

// vtsim's command line over the demo folders, as main() receives it.
class SimulatorCommandLine
{
public:
    explicit SimulatorCommandLine(const DemoFolders& folders) : words_{"vtsim"}
    {
        for (const std::string& word : demoArguments(folders))
            words_.push_back(word);
        for (std::string& word : words_)
            pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    SimulatorCommandLine(const SimulatorCommandLine&) = delete; // the pointers are into words_
    int argc() const { return int(words_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// The program's arguments: the demo folders, then the extra word.
QStringList programArguments(const DemoFolders& folders, const char* extra)
{
    QStringList arguments;
    for (const std::string& word : demoArguments(folders))
        arguments << QString::fromStdString(word);
    return arguments << extra;
}

// The widget application the program runs in (its boxes and the test's key clicks need it).
void ensureWidgetApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "vtsim";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // one per process, kept until it ends
    }
}

QString vtsimPath()
{
    return QString::fromStdString(std::string(VT_BINARY_DIR) + "/bin/vtsim");
}

TEST(Simulator, DemoFlightStartsPaintsAndEndsOnQuitKeyAndY)
{
    ensureWidgetApplication();
    DemoFolders folders;
    SimulatorCommandLine commandLine(folders);
    Btk::dataDir.clear();
    Btk::userDir.clear();

    ShellCapture capture(false); // the launcher is not built: its start fails for real
    QImage frame;
    bool promptSeen = false;
    int ticksInFlight = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!currentScreen || !theApplication)
            return;
        if (++ticksInFlight == 5) {
            frame = theApplication->grabFramebuffer();
            QTest::keyClick(theApplication, Qt::Key_Escape);
            promptSeen = theApplication->flightModule->quitPromptShown;
            QTest::keyClick(theApplication, Qt::Key_Y);
        }
    });
    driver.start(50);
    int code = runSimulator(commandLine.argc(), commandLine.argv());
    driver.stop();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(promptSeen);
    EXPECT_TRUE(capture.boxes.empty());
    const std::string log = TempDir::read(folders.user + "/vtsim.log");
    EXPECT_TRUE(has(log, "Enter flight mode"));
    EXPECT_TRUE(has(log, "vtsim: exit process"));
    EXPECT_TRUE(has(log, "vtsim: launch GUI failed!"));
    EXPECT_TRUE(std::filesystem::exists(folders.user + "/situation/lastflight.stn"));

    ASSERT_FALSE(frame.isNull());
    frame.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/vtsim_demo_frame.png"));
    // The demo flight starts in the cockpit: sky above, the panel at the bottom.
    QColor top = frame.pixelColor(frame.width() / 2, 5);
    QColor bottom = frame.pixelColor(frame.width() / 2, frame.height() - 5);
    EXPECT_GT(top.blue(), top.red() + 20);
    EXPECT_LT(bottom.value(), top.value() - 60);
}

// The program itself, started as a process.
TEST(Simulator, ProgramRefusesAnUnknownOptionWithUsageAndCodeOne)
{
    DemoFolders folders;
    QProcess vtsim;
    vtsim.start(vtsimPath(), programArguments(folders, "-resumeX"));
    ASSERT_TRUE(vtsim.waitForFinished(60000));
    EXPECT_EQ(vtsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vtsim.exitCode(), 1);
    const std::string err = vtsim.readAllStandardError().toStdString();
    EXPECT_TRUE(has(err, "unknown option: -resumeX")) << err;
    EXPECT_TRUE(has(err, "usage: vtsim [")) << err;
}

// Waits up to the time for the log to hold the text.
bool waitForLog(const std::string& path, const std::string& text, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (has(TempDir::read(path), text))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(Simulator, ProgramFliesTheDemoAndEndsWithCodeZeroOnQuitKeyAndY)
{
    DemoFolders folders;
    XKeySender keys;
    ASSERT_TRUE(keys.connected()) << "needs the test's X display";
    QProcess vtsim;
    // The software GL driver keeps blocks from its texture paths and is unloaded with the
    // display before the leak check runs, so no suppression can name it. The demo flight's
    // own leaks are checked in this process by the test above.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    vtsim.setProcessEnvironment(environment);
    vtsim.start(vtsimPath(), programArguments(folders, "-gui=none"));
    ASSERT_TRUE(vtsim.waitForStarted());
    const std::string log = folders.user + "/vtsim.log";
    bool flying = waitForLog(log, "Enter flight mode", 60);
    bool found = false;
    for (int i = 0; flying && !found && i < 50; ++i) {
        found = keys.findWindow("Ventora", long(vtsim.processId())); // not another test's window
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (found) {
        keys.sendKey("Escape");
        keys.sendKey("y");
    }
    // Frames of the sanitized program under the software renderer can take seconds on a busy machine.
    bool finished = vtsim.waitForFinished(90000);
    if (!finished)
        vtsim.kill();
    ASSERT_TRUE(flying);
    ASSERT_TRUE(found);
    ASSERT_TRUE(finished) << "the quit key and y did not end the program";
    EXPECT_EQ(vtsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vtsim.exitCode(), 0);
    const std::string text = TempDir::read(log);
    EXPECT_TRUE(has(text, "vtsim: exit process"));
    EXPECT_TRUE(has(text, "No GUI module selected, quitting"));
    // The glider at the demo situation's point, paused, before the flight screen shows.
    const size_t placed = text.find("Set aircraft position: 47.0898, 10.1649, 500");
    EXPECT_NE(placed, std::string::npos);
    EXPECT_LT(placed, text.find("Enter flight mode"));
}

// A session manager's stop: the flight so far is saved as on a quit, at once.
TEST(Simulator, SigtermEndsAFlyingSimulatorWithinTenSecondsWithItsIgcFileWhole)
{
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);
    DemoFolders folders("use_remote_control = true\nremote_control_mode = UDP\nremote_control_port = " +
                        std::to_string(port) + "\n");
    QProcess vtsim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0"); // as above
    vtsim.setProcessEnvironment(environment);
    vtsim.start(vtsimPath(), programArguments(folders, "-gui=none"));
    ASSERT_TRUE(vtsim.waitForStarted());
    const std::string log = folders.user + "/vtsim.log";
    const std::string flightLog = folders.user + "/log/flight.log";
    const bool flying = waitForLog(log, "Enter flight mode", 120);
    // The demo flight starts paused: the remote control's word lets it go, and '=' three
    // times flies it at eight times speed.
    XKeySender keys;
    ASSERT_TRUE(keys.connected()) << "needs the test's X display";
    bool found = false;
    for (int i = 0; flying && !found && i < 300; ++i) {
        found = keys.findWindow("Ventora", long(vtsim.processId()));
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    constexpr long records = 40; // 20 s of flight, a record every 0.5 s
    RemoteUnpause unpause(port, flightLog);
    bool flown = false, spedUp = false;
    for (int i = 0; flying && found && !flown && i < 2400; ++i) {
        const long size = unpause.poll();
        if (size > 0 && !spedUp) {
            for (int press = 0; press < 3; ++press)
                keys.sendKey("equal");
            spedUp = true;
        }
        flown = size >= records * 52;
        if (!flown)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto sent = std::chrono::steady_clock::now();
    if (flying && flown)
        kill(pid_t(vtsim.processId()), SIGTERM);
    const bool finished = vtsim.waitForFinished(10000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    if (!finished)
        vtsim.kill();
    ASSERT_TRUE(flying) << TempDir::read(log);
    ASSERT_TRUE(found) << "no window of the flight";
    ASSERT_TRUE(flown) << "the flight log did not grow: " << fileSize(flightLog);
    ASSERT_TRUE(finished) << "still running 10 s after SIGTERM";
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(vtsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vtsim.exitCode(), 0);
    const std::string text = TempDir::read(log);
    EXPECT_TRUE(has(text, "vtsim: signal 15 from process " + std::to_string(getpid()) + ": quit")) << text;
    EXPECT_TRUE(has(text, "vtsim: exit process"));
    EXPECT_TRUE(has(text, "No GUI module selected, quitting"));

    // Each record carries its own simulated time, half a second after the one before, at
    // any frame rate and time scale.
    std::vector<float> times;
    VntFlightLog written;
    ASSERT_TRUE(written.open(flightLog, true));
    written.rewind();
    for (int32_t i = 0; i < written.getRecordCount(); ++i) {
        VntFlightLogRecord record;
        ASSERT_TRUE(written.readRecord(record)) << "record " << i;
        times.push_back(record.time);
    }
    written.close();
    ASSERT_GE(times.size(), size_t(records));
    for (size_t i = 1; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[i - 1], 0.5, 0.01) << "record " << i << " of " << times.size();

    // The IGC file is whole: it reads back, ends with its line end and holds a fix at least
    // every 4.5 s of the records' time span (the export keeps one 4 s after the last).
    const std::string igcPath = folders.user + "/log/lastflight.igc";
    const std::string igcText = TempDir::read(igcPath);
    ASSERT_FALSE(igcText.empty());
    EXPECT_EQ(igcText.back(), '\n');
    IGCLib igc;
    ASSERT_TRUE(igc.readFile(igcPath));
    const double span = times.back() - times.front(); // s
    EXPECT_GE(double(igc.fixes.size()), std::floor(span / 4.5) + 1) << span << " s of records";
    EXPECT_LE(double(igc.fixes.size()), std::floor(span / 4.0) + 1) << span << " s of records";
    for (size_t i = 1; i < igc.fixes.size(); ++i) {
        const int gap = igc.fixes[i].secondsOfDay() - igc.fixes[i - 1].secondsOfDay(); // s, whole seconds
        EXPECT_TRUE(gap == 4 || gap == 5) << "fix " << i << " " << gap << " s after the one before";
    }
}

} // namespace

// An aerotow from the demo field in chase view: the camera behind the glider on the runway
// sees the ground in front of it, the lower part of the picture drawn, not the clear colour.
TEST(Simulator, ChaseViewOnTheRunwayDrawsTheGroundNearTheCamera)
{
    ensureWidgetApplication();
    DemoFolders folders;
    // The options the launcher writes on its first start.
    std::filesystem::copy_file(std::string(VT_SOURCE_DIR) + "/tests/launcher/golden/first-start-options.dat",
                               folders.user + "/options.dat", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folders.user + "/situation/VUVozivori.stn")
        << "aircraftId = vt-trainer\nterrainId = demo\ntime = 130000\ndate = 21062025\n"
           "latitude = 47.0863\nlongitude = 10.1649\nyaw = 0\naltitude = 0\nspeed = 0\n"
           "airport {\n name = Demo Valley\n lat = 47.0898\n lon = 10.1649\n elev = 520\n runway = 36\n}\n"
           "aerotow = true\ntowplaneId = vt-tug\n";
    SimulatorCommandLine commandLine(folders);
    Btk::dataDir.clear();
    Btk::userDir.clear();

    ShellCapture capture(false);
    QImage frame;
    int ticksInFlight = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!currentScreen || !theApplication)
            return;
        ++ticksInFlight;
        if (ticksInFlight == 5)
            theApplication->flightModule->setChaseView();
        if (ticksInFlight == 40) {
            frame = theApplication->grabFramebuffer();
            QTest::keyClick(theApplication, Qt::Key_Escape);
            QTest::keyClick(theApplication, Qt::Key_Y);
        }
    });
    driver.start(50);
    EXPECT_EQ(runSimulator(commandLine.argc(), commandLine.argv()), 0);
    driver.stop();
    for (const auto& box : capture.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;
    ASSERT_FALSE(frame.isNull()) << TempDir::read(folders.user + "/vtsim.log");
    frame.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/vtsim_chase_runway.png"));
    // The lower 30 % is grass, not the grey of the clear colour or the fog.
    int grass = 0, pixels = 0;
    for (int y = frame.height() * 7 / 10; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4, ++pixels) {
            const QColor c = frame.pixelColor(x, y);
            grass += c.green() > c.red() + 15 && c.green() > c.blue() + 15;
        }
    EXPECT_GT(grass, pixels * 9 / 10) << grass << " of " << pixels;
}
