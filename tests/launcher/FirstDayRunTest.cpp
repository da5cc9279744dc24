// A pilot's first day, the README's road end to end on a fresh HOME: vt_gui's first start,
// "Fly now!", vtsim flying the written situation for two minutes of simulated time
// (remote-control word and time speed-up), the quit key and y, the launcher started again
// with "-a" filing the flight (logbook row, dated IGC copy), and the analysis page showing
// the flight's track and barogram. Three starts: the default user folder made new, one that
// exists without its sub-folders, and a folder given with -userdir=.
#include "LauncherTestSupport.h"
#include "ProgramRunSupport.h"

#include "../sim/XKeySender.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/analysis/PlotWidget.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/MainWindow.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "navdata/VntOptions.h"
#include "support/RemoteUnpause.h"
#include "ui_MainWindow.h"

#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

namespace {

using namespace programrun;

constexpr long recordBytes = 52;      // one flight-log record, every 0.5 s of flight
constexpr long flightRecords = 2 * 120; // two minutes: the analysis counts from take-off

struct Start
{
    const char* what;
    bool givenUserFolder;  // -userdir= names a folder of the test's own
    bool bareDefaultFolder; // the default user folder exists with only a web view's cache
};

class FirstDay : public testing::TestWithParam<Start>
{
protected:
    void SetUp() override
    {
        launcherApplication();
        savedDir_ = QDir::currentPath();
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "ASAN_OPTIONS"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("HOME", QByteArray::fromStdString(home.path()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.file(".config")));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(home.file(".cache")));
        // The software GL driver's own blocks outlive the leak check of the children.
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":detect_leaks=0");
        Btk::programDir.clear();
        Btk::dataDir.clear();
        Btk::userDir.clear();
        launcherOptions = VntOptions();
        displayUnits = 0;
    }
    void TearDown() override
    {
        window.reset();
        for (const char* program : {"/vtsim", "/vt_gui"})
            for (long pid : ourProcesses(bin + program, dataHome))
                kill(pid_t(pid), SIGKILL);
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
        QDir::setCurrent(savedDir_);
        for (const auto& [name, value] : saved_)
            qputenv(name.c_str(), value);
    }

    // vt_gui's start as its main runs it (paths from the command line, the window, its
    // first-start init); then the pilot switches the start-up help off and the remote control
    // on (as the settings dialog would) and presses "Fly now!", and the launcher ends.
    int firstStartAndFly(const std::vector<std::string>& words, int remotePort)
    {
        std::vector<std::string> strings = words;
        std::vector<char*> argv;
        for (std::string& word : strings)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        initApplicationPaths(int(strings.size()), argv.data());
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        window->init(QString::fromStdString(Btk::userDir + "/situation/VUVozivori.stn"));
        firstStartOptions = fileText(Btk::userDir + "/options.dat");
        Btk::programDir = bin; // the test runs from the tests folder, the programs lie in bin
        launcherOptions.show_help_on_startup = false; // its window would take the quit key
        launcherOptions.use_remote_control = true;
        launcherOptions.remote_control_mode = "UDP";
        launcherOptions.remote_control_port = remotePort;
        launcherOptions.saveToUserDir();
        QPushButton* fly = window->form()->flyButton;
        QTimer::singleShot(0, fly, [fly] { QTest::mouseClick(fly, Qt::LeftButton); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(120000);
        const int code = QCoreApplication::exec();
        window.reset();
        return code;
    }

    TempDir home;
    const std::string dataHome = home.file(".local/share");
    const std::string defaultUser = dataHome + "/Ventora/Ventora Simulator";
    const std::string bin = fs::weakly_canonical(std::string(VT_BINARY_DIR) + "/bin").string();
    std::string firstStartOptions;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;

private:
    QString savedDir_;
    std::vector<std::pair<std::string, QByteArray>> saved_;
};

std::vector<std::string> withFolder(std::vector<std::string> words, const std::string& folderWord)
{
    if (!folderWord.empty())
        words.push_back(folderWord);
    return words;
}

} // namespace

TEST_P(FirstDay, FlightIsFlownFiledAndAnalysed)
{
    const Start& start = GetParam();
    XKeySender keys;
    ASSERT_TRUE(keys.connected()) << "needs the test's X display";
    const std::string user = start.givenUserFolder ? home.file("pilot") : defaultUser;
    const std::string folderWord = start.givenUserFolder ? "-userdir=" + user : "";
    if (start.givenUserFolder)
        fs::create_directories(user); // a given folder is used, not made
    if (start.bareDefaultFolder)
        fs::create_directories(defaultUser + "/QtWebEngine");
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);

    // vt_gui's first start and "Fly now!".
    ASSERT_EQ(firstStartAndFly(withFolder({"vt_gui"}, folderWord), port), 0) << "the launcher did not end";
    EXPECT_TRUE(prompts.prompts.empty());
    EXPECT_EQ(Btk::userDir, user);
    EXPECT_FALSE(firstStartOptions.empty()) << "the first start writes the options";
    for (const char* sub : {"IGC", "log", "aircraft", "scenery", "situation", "servers"})
        EXPECT_TRUE(fs::is_directory(user + "/" + sub)) << sub;

    // vtsim flies the written situation; the word lets the paused start go, '=' three times
    // speeds time up eight times (faster, each of a loaded machine's frames spans seconds of
    // flight, and the log's records and the fixes drawn from them thin out).
    const std::string log = user + "/vtsim.log", flightLog = user + "/log/flight.log";
    ASSERT_TRUE(waitFor([&] { return has(fileText(log), "Enter flight mode"); }, 240)) << fileText(log);
    std::vector<long> simulators = ourProcesses(bin + "/vtsim", dataHome);
    ASSERT_EQ(simulators.size(), 1u);
    EXPECT_EQ(commandLine(simulators[0]), withFolder({bin + "/vtsim", "-stn=VUVozivori.stn"}, folderWord));
    ASSERT_TRUE(waitFor([&] { return keys.findWindow("Ventora", simulators[0]); }, 30));
    EXPECT_TRUE(has(fileText(log), "anisotropic filtering 1x (off)")) << "the software renderer's choice";
    RemoteUnpause unpause(port, flightLog);
    bool spedUp = false;
    ASSERT_TRUE(waitFor(
        [&] {
            const long size = unpause.poll();
            if (size > 0 && !spedUp) {
                for (int press = 0; press < 3; ++press)
                    keys.sendKey("equal");
                spedUp = true;
            }
            return size >= flightRecords * recordBytes;
        },
        600))
        << fileSize(flightLog) / recordBytes << " records";

    // Esc then y: vtsim saves the flight and starts the launcher again with "-a".
    keys.sendKey("Escape");
    keys.sendKey("y");
    ASSERT_TRUE(waitFor([&] { return !alive(simulators[0]); }, 120)) << "the quit key and y did not end vtsim";
    std::vector<long> launchers;
    ASSERT_TRUE(waitFor(
        [&] {
            launchers = ourProcesses(bin + "/vt_gui", dataHome);
            return !launchers.empty();
        },
        60))
        << fileText(log);
    EXPECT_EQ(commandLine(launchers[0]), withFolder({bin + "/vt_gui", "-a"}, folderWord));
    const std::string copy =
        user + "/IGC/VT" + QDate::currentDate().toString("yyyyMMdd").toStdString() + "_0001.igc";
    ASSERT_TRUE(waitFor([&] { return fileSize(copy) > 0; }, 120)) << fileText(user + "/vt_gui.log");
    EXPECT_EQ(fileText(copy), fileText(user + "/log/lastflight.igc"));
    // A session's end (SIGTERM) closes the launcher as its own quit does: the logbook is saved.
    kill(pid_t(launchers[0]), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !alive(launchers[0]); }, 10)) << "vt_gui still runs 10 s after SIGTERM";
    const std::string logbook = fileText(user + "/logbook.dat");
    EXPECT_TRUE(has(logbook, fs::path(copy).filename().string())) << logbook;
    if (start.givenUserFolder) {
        EXPECT_FALSE(fs::exists(defaultUser)) << "the default user folder was touched";
    }

    // The analysis page the relaunched launcher showed, built again on a copy of the folder
    // (so that this look files nothing): the track on the map, a barogram that climbs.
    const std::string look = home.file("look");
    fs::copy(user, look, fs::copy_options::recursive);
    Btk::programDir = bin;
    Btk::userDir = look;
    launcherOptions = VntOptions();
    window = std::make_unique<MainWindow>(nullptr);
    window->show();
    window->init(QString::fromStdString(look + "/situation/VUVozivori.stn"));
    ASSERT_TRUE(window->analyzeLastFlight(QString::fromStdString(look + "/log/lastflight.igc")));
    EXPECT_EQ(window->form()->mainStack->currentWidget(), window->analysisDialog());
    AnalysisDialog& analysis = *window->analysisDialog();
    ASSERT_EQ(analysis.map()->tracks().size(), 1u);
    EXPECT_GE(analysis.map()->tracks()[0].points.size(), 15u) << "a fix every 4 s of the minute";
    const std::vector<double>& heights = analysis.plot()->yValues();
    ASSERT_FALSE(heights.empty());
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    EXPECT_GT(*high - *low, 10.0) << "the barogram is flat";
    EXPECT_GT(analysis.flightTime(), 60.0);
    QTest::qWait(200);
    window->grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-first-day-" +
                                               std::string(start.givenUserFolder ? "userdir" : "default") +
                                               (start.bareDefaultFolder ? "-bare" : "") + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Starts, FirstDay,
                         testing::Values(Start{"fresh", false, false}, Start{"bare", false, true},
                                         Start{"userdir", true, false}),
                         [](const testing::TestParamInfo<Start>& start) { return std::string(start.param.what); });
