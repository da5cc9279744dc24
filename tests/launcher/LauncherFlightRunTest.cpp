// The whole road of one flight as a newcomer takes it: vt_gui on the demo data, "Fly now!",
// vtsim flying the written situation until the quit key and y, and vtsim starting vt_gui
// again with "-a". The user folder is the per-user one, under a temporary XDG_DATA_HOME,
// so the two programs meet there as they do on a pilot's machine.
#include "LauncherTestSupport.h"
#include "ProgramRunSupport.h"

#include "../sim/XKeySender.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/MainWindow.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace programrun;

class FlightRun : public testing::Test
{
protected:
    void SetUp() override
    {
        launcherApplication();
        savedDir_ = QDir::currentPath();
        savedHome_ = qgetenv("XDG_DATA_HOME");
        savedAsan_ = qgetenv("ASAN_OPTIONS");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.path()));
        // The software GL driver's own blocks outlive the leak check of the children.
        qputenv("ASAN_OPTIONS", savedAsan_ + ":detect_leaks=0");
        user = home.path() + "/Ventora/Ventora Simulator";
        for (const char* sub : {"IGC", "log", "aircraft", "scenery", "situation", "servers"})
            fs::create_directories(user + "/" + sub);
        Btk::programDir = bin;
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        Btk::userDir = user;
        launcherOptions = VntOptions();
        displayUnits = 0;
    }
    void TearDown() override
    {
        window.reset();
        for (const char* program : {"/vtsim", "/vt_gui"})
            for (long pid : ourProcesses(bin + program, home.path()))
                kill(pid_t(pid), SIGKILL);
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
        QDir::setCurrent(savedDir_);
        qputenv("XDG_DATA_HOME", savedHome_);
        qputenv("ASAN_OPTIONS", savedAsan_);
    }

    TempDir home;
    std::string bin = fs::weakly_canonical(std::string(VT_BINARY_DIR) + "/bin").string();
    std::string user;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;

private:
    QString savedDir_;
    QByteArray savedHome_, savedAsan_;
};

} // namespace

TEST_F(FlightRun, FlyNowFliesTheWrittenSituationAndTheSimulatorStartsTheLauncherAgain)
{
    XKeySender keys;
    ASSERT_TRUE(keys.connected()) << "needs the test's X display";
    window = std::make_unique<MainWindow>(nullptr);
    window->show();
    window->init(QString::fromStdString(user + "/situation/VUVozivori.stn"));
    launcherOptions.show_help_on_startup = false; // the help window shown at start-up would take the quit key
    ASSERT_TRUE(launcherOptions.write(user + "/options.dat"));
    QTest::qWait(100);
    window->grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-before-fly.png"));
    EXPECT_TRUE(prompts.prompts.empty());

    QPushButton* fly = window->form()->flyButton;
    QTimer::singleShot(0, fly, [fly] { QTest::mouseClick(fly, Qt::LeftButton); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(60000);
    ASSERT_EQ(QCoreApplication::exec(), 0);
    guard.stop();
    EXPECT_TRUE(prompts.prompts.empty());
    const std::string situation = user + "/situation/VUVozivori.stn";
    VntSituation written;
    ASSERT_TRUE(written.read(situation));
    EXPECT_EQ(written.aircraftId, "vt-trainer");

    const std::string log = user + "/vtsim.log";
    const bool flying = waitFor([&] { return has(fileText(log), "Enter flight mode"); }, 180);
    std::vector<long> simulators = ourProcesses(bin + "/vtsim", home.path());
    ASSERT_EQ(simulators.size(), 1u);
    const std::vector<std::string> simulatorLine = commandLine(simulators[0]);
    EXPECT_EQ(simulatorLine, (std::vector<std::string>{bin + "/vtsim", "-stn=VUVozivori.stn"}));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(simulators[0]) + "/cwd").string(), bin);
    ASSERT_TRUE(flying) << fileText(log);
    ASSERT_TRUE(waitFor([&] { return keys.findWindow("Ventora", simulators[0]); }, 10));
    // The flight it flies is the launcher's: its copy as the last flight, and the start point.
    EXPECT_EQ(fileText(user + "/situation/lastflight.stn"), fileText(situation));
    std::ostringstream position;
    position << "Set aircraft position: " << written.latitude << ", " << written.longitude << ", ";
    EXPECT_TRUE(has(fileText(log), position.str())) << position.str();

    keys.sendKey("Escape");
    keys.sendKey("y");
    EXPECT_TRUE(waitFor([&] { return !alive(simulators[0]); }, 60)) << "the quit key and y did not end vtsim";
    std::vector<long> launchers;
    ASSERT_TRUE(waitFor(
        [&] {
            launchers = ourProcesses(bin + "/vt_gui", home.path());
            return !launchers.empty();
        },
        30))
        << fileText(log);
    EXPECT_EQ(commandLine(launchers[0]), (std::vector<std::string>{bin + "/vt_gui", "-a"}));
    EXPECT_TRUE(has(fileText(log), "vtsim: exit process"));
}

// vtsim ends and starts the launcher with "-a"; when the flight cannot be analysed, its
// error box is open when a session's end sends SIGTERM: the launcher must end then, not go
// on into its main loop as a window nobody can close.
TEST_F(FlightRun, SigtermEndsTheLauncherWhileItsPostFlightErrorBoxIsOpen)
{
    XKeySender keys;
    ASSERT_TRUE(keys.connected()) << "needs the test's X display";
    fs::remove(user + "/log/lastflight.igc"); // nothing to analyse: the error box
    qint64 pid = 0;
    ASSERT_TRUE(QProcess::startDetached(QString::fromStdString(bin + "/vt_gui"), {"-a"},
                                        QString::fromStdString(bin), &pid));
    ASSERT_TRUE(waitFor([&] { return keys.findWindow("error", long(pid)); }, 120))
        << fileText(user + "/vt_gui.log");
    kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !alive(long(pid)); }, 20)) << "vt_gui still runs 20 s after SIGTERM";
    EXPECT_TRUE(has(fileText(user + "/vt_gui.log"), ": quit")) << "the quit handler ran";
}
