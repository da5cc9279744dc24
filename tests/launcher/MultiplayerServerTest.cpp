// The host page's local server over the demo data: a recording stand-in for the start, the
// pid and kill files as the page reads them, the auto-join, and the real vtserver started,
// joined and stopped on 127.0.0.1.
#include "ScriptedMpServer.h"
#include "net/UdpTestSupport.h"
#include "SituationFileFixture.h"

#include "net/protocol/VntNetSession.h"
#include "ui_MultiplayerWidget.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One call of the server starter. The current directory is sampled during the call, because the
// page passes it on through the process and not as an argument.
struct StartCall
{
    QString program;
    QStringList arguments;
    QString currentDir;
};

// Fixture around the launcher window whose server starter only records calls. Tests steer the
// outcome through startWorks and startPid before they start the server, then read starts, prompts
// and the files under servers.
class MpServer : public SituationWindow
{
public:
    void SetUp() override
    {
        // Taken before anything else runs, because a start leaves the whole process in another
        // directory.
        savedDir_ = QDir::currentPath();
        SituationWindow::SetUp();
        setFixedState();
        // The start is expected to run inside bin, and a process can only change into a directory
        // that exists.
        std::filesystem::create_directories(folders.root.path() + "/bin");
        mp().setNickname("Ace");
        // The pid is handed out even when startWorks is false, so a failed start is told by the
        // return value alone.
        mp().setServerStarter([this](const QString& program, const QStringList& arguments, qint64* pid) {
            starts.push_back({program, arguments, QDir::currentPath()});
            *pid = startPid;
            return startWorks;
        });
        // Tests count boxes from zero, so whatever the window showed while being set up is dropped
        // here.
        prompts.prompts.clear();
    }
    void TearDown() override
    {
        SituationWindow::TearDown();
        // The working directory belongs to the process, so without this the next test would begin
        // in bin.
        QDir::setCurrent(savedDir_);
    }
    MultiplayerWidget& mp() const { return *window->multiplayerWidget(); }
    Ui::MultiplayerWidget& form() const { return *mp().form(); }
    std::string servers(const std::string& name) const { return folders.userFile("servers/" + name); }

    std::vector<StartCall> starts;
    // Tests that let the status check run set this to getpid(), a process sure to be alive for the
    // whole test.
    qint64 startPid = 0;
    bool startWorks = true;
    RecordingPrompts prompts;

private:
    QString savedDir_;
};

// Alive and not waiting to be reaped.
bool processAlive(pid_t pid)
{
    // Signal 0 delivers nothing and only checks that the process exists. Other errors, such as a
    // lack of permission, still mean it exists, so ESRCH alone counts as gone.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The line reads like "123 (vtserver) S 1 ...". The name may itself hold a closing bracket, so
    // the last one is searched for, and the state letter stands two characters after it.
    const size_t close = text.rfind(')');
    // Z marks a zombie. A stat file that is unreadable or cut short counts as alive, so a caller
    // that polls simply asks again.
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

// A process id that surely names no process: a child that has ended and been reaped.
pid_t endedPid()
{
    const pid_t child = fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // copied from the test process.
    if (child == 0)
        _exit(0);
    int status = 0;
    // Without the wait the child would stay a zombie, and its id would still answer to kill(pid,
    // 0).
    waitpid(child, &status, 0);
    return child;
}

TEST_F(MpServer, EachNetworkModeStartsTheServerWithItsArgumentsAndWritesThePidFile)
{
    // Nobody answers there: the refresh after the start fails on loopback.
    mp().setWebServer("http://127.0.0.1:9");
    startPid = getpid(); // alive, so the status timer keeps it running meanwhile
    const std::string pid = std::to_string(startPid);
    // The double slash is part of the expected text, since the arguments are compared as strings
    // and not as paths.
    const QString log = "-log=" + QString::fromStdString(folders.user) + "/servers//VTServer.log";
    struct Case
    {
        int mode;
        QStringList arguments;
    };
    // Modes 0 and 1 differ only in the last switch. Mode 2 adds the web address and still ends
    // with -lan.
    const Case cases[] = {
        {0, {"-stn=VTServer.stn", log, "-private"}},
        {1, {"-stn=VTServer.stn", log, "-lan"}},
        {2, {"-stn=VTServer.stn", log, "-web=http://127.0.0.1:9", "-lan"}},
    };
    form().auto_join_->setChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        starts.clear();
        // Each pass must begin as if stopped, because the pass before left the page with a running
        // server.
        mp().serverRunning = false;
        // Removed so that finding the file after the start proves this pass saved it.
        std::filesystem::remove(servers("VTServer.stn"));
        form().network_mode_->setCurrentIndex(c.mode);
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        mp().startServer();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, QString::fromStdString(folders.root.path() + "/bin/vtserver"));
        EXPECT_EQ(starts[0].arguments, c.arguments);
        EXPECT_EQ(starts[0].currentDir, QString::fromStdString(folders.root.path() + "/bin"));
        EXPECT_TRUE(std::filesystem::exists(servers("VTServer.stn")));
        EXPECT_GE(qint64(mp().serverStartTime), before);
        // The pid file holds two lines, the process id and the start time in seconds, each ended
        // by a newline.
        EXPECT_EQ(TempDir::read(servers("VTServer.pid")), pid + "\n" + std::to_string(mp().serverStartTime) + "\n");
        EXPECT_TRUE(mp().isServerRunning());
        EXPECT_EQ(form().server_status_->text(), QString::fromStdString("Server is running (PID=" + pid + ")"));
        EXPECT_EQ(form().start_stop_button_->text(), "Stop server");
        EXPECT_FALSE(mp().autoJoinPending);
    }
    EXPECT_TRUE(prompts.prompts.empty());
}

TEST_F(MpServer, GivenFoldersArePassedOnToTheServer)
{
    mp().setWebServer("http://127.0.0.1:9");
    startPid = getpid();
    form().auto_join_->setChecked(false);
    form().network_mode_->setCurrentIndex(0);
    GivenFolders given;
    mp().startServer();
    ASSERT_EQ(starts.size(), 1u);
    const QStringList& arguments = starts[0].arguments;
    ASSERT_GE(arguments.size(), 2);
    // Only the last two arguments are compared, so the test doesn't depend on what the network
    // mode puts before them. The size check above keeps the index from going negative.
    EXPECT_EQ(arguments.mid(arguments.size() - 2),
              (QStringList{QString::fromStdString("-datadir=" + Btk::dataDir),
                           QString::fromStdString("-userdir=" + folders.user)}));
}

TEST_F(MpServer, FailedStartsShowTheirBoxAndWriteNoPidFile)
{
    form().auto_join_->setChecked(false);
    startWorks = false;
    mp().startServer();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].text,
              "couldn't launch multiplayer server!\nreason: vtserver.exe failed\nPlease check installation\n");

    startWorks = true;
    // The failed attempt was recorded too, so it is cleared for the later check that the starter
    // wasn't called at all.
    starts.clear();
    // With no scenery to choose from, saving the situation fails, and that must end the start
    // before the program is launched.
    window->locationDialog()->clearSceneryList();
    mp().startServer();
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[1].text, "couldn't launch multiplayer server!\nreason: Save situation file failed\n");
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(std::filesystem::exists(servers("VTServer.pid")));
    EXPECT_FALSE(mp().isServerRunning());
}

TEST_F(MpServer, AutoJoinNeedsAPilotNameAndThenLogsInOnceWhenTheServerRuns)
{
    mp().setNickname("");
    mp().startServer();
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, "Missing info");
    EXPECT_EQ(prompts.prompts[0].text, "You must select a Pilot name (Nickname)");
    EXPECT_TRUE(starts.empty());

    ScriptedMpServer server;
    VntNetServerInfo info;
    info.playerId = 3;
    info.sceneryId = window->locationDialog()->currentScenery()->name().toStdString();
    VntNetMessage reply;
    writeServerInfo(reply, info);
    // Just one answer is queued and no spare one is set, so a second login would get no reply and
    // would still show up in the count below.
    server.answerNextLogin({reply.bytes()});
    mp().setNickname("Ace");
    mp().setServerAddress("127.0.0.1");
    mp().setServerPort(server.port);
    startPid = getpid(); // a live process, so the status check keeps it
    mp().startServer();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(mp().hostname(), "127.0.0.1");
    EXPECT_EQ(mp().port(), server.port);
    EXPECT_TRUE(mp().autoJoinPending);
    EXPECT_EQ(launcherOptions.mp_nickname, "Ace");
    // Two status checks in a row: the pending join must be used up by the time the second one
    // runs, or a second LOGIN packet would be counted.
    mp().updateServerStatus();
    mp().updateServerStatus();
    EXPECT_TRUE(window->mpConnected);
    EXPECT_EQ(window->mpPlayerId, 3);
    size_t logins = 0;
    for (const MpPacket& p : server.received())
        logins += !p.bytes.empty() && p.bytes[0] == VntNet::LOGIN;
    EXPECT_EQ(logins, 1u);
}

TEST_F(MpServer, StatusFollowsThePidAndKillFiles)
{
    const std::string live = std::to_string(getpid());
    const std::string gone = std::to_string(endedPid());
    struct Case
    {
        const char* name;
        const char* pidFile; // null: none
        bool killFile;
        bool running;
        QString status;
        bool enabled;
        QString button;
        // Expected serverPid: -1 when no server runs, but 0 when the pid file is there and empty.
        qint64 pid;
        uint32_t start;
    };
    // These strings need names because the cases keep only their c_str() pointers, which must stay
    // valid through the loop.
    const std::string livePid = live + "\n1700000000\n";
    const std::string liveNoStart = live + "\n";
    const std::string stalePid = gone + "\n1700000000\n";
    const std::string liveStatus = "Server is running (PID=" + live + ")";
    // A kill file counts only beside a live process: with no pid file, or with a process that has
    // ended, the status is stopped. Beside a live one it disables the button but still reads as
    // running.
    const Case cases[] = {
        {"no pid file", nullptr, true, false, "Server is stopped", true, "Start server", -1, 0},
        {"running", livePid.c_str(), false, true, QString::fromStdString(liveStatus), true, "Stop server",
         getpid(), 1700000000},
        {"shutting down", livePid.c_str(), true, true, "Server is shutting down", false, "Stop server", getpid(),
         1700000000},
        {"empty pid file", "", false, true, "Server is running (PID=0)", true, "Stop server", 0, 0},
        {"no start time", liveNoStart.c_str(), false, true, QString::fromStdString(liveStatus), true, "Stop server",
         getpid(), 0},
        {"process gone", stalePid.c_str(), true, false, "Server is stopped", true, "Start server", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(servers("VTServer.pid"));
        std::filesystem::remove(servers("VTServer.kill"));
        if (c.pidFile)
            folders.root.write("user/servers/VTServer.pid", c.pidFile);
        if (c.killFile)
            folders.root.write("user/servers/VTServer.kill", "0\nbye\n");
        // Reset so that values left by the row before can't satisfy this one.
        mp().serverPid = -1;
        mp().serverStartTime = 0;
        mp().updateServerStatus();
        EXPECT_EQ(mp().isServerRunning(), c.running);
        EXPECT_EQ(form().server_status_->text(), c.status);
        EXPECT_EQ(form().start_stop_button_->isEnabled(), c.enabled);
        EXPECT_EQ(form().start_stop_button_->text(), c.button);
        EXPECT_EQ(mp().serverPid, c.pid);
        EXPECT_EQ(mp().serverStartTime, c.start);
    }
    // The stale files went with the process.
    EXPECT_FALSE(std::filesystem::exists(servers("VTServer.pid")));
    // This relies on "process gone" being the last row, since it writes both files and the status
    // update then has to delete them.
    EXPECT_FALSE(std::filesystem::exists(servers("VTServer.kill")));
}

TEST_F(MpServer, StopWritesTheKillFileAndWaitsForTheServer)
{
    // The test's own id stands for a running server, which makes the button a stop button.
    folders.root.write("user/servers/VTServer.pid", std::to_string(getpid()) + "\n5\n");
    mp().updateServerStatus();
    mp().autoJoinPending = true;
    form().start_stop_button_->click();
    // The kill file holds the delay in seconds and then the message. The button asks for a delay
    // of 0.
    EXPECT_EQ(TempDir::read(servers("VTServer.kill")), "0\nServer is shutting down\n");
    // The page gives up the server at once, although the process named in the pid file is still
    // alive.
    EXPECT_FALSE(mp().isServerRunning());
    EXPECT_FALSE(mp().autoJoinPending);
    EXPECT_EQ(mp().serverPid, -1);
    EXPECT_EQ(mp().serverStartTime, 0u);
    EXPECT_EQ(form().server_status_->text(), "Server is shutting down");
    EXPECT_FALSE(form().start_stop_button_->isEnabled());

    EXPECT_TRUE(mp().requestServerStop("Closing in five", 5));
    EXPECT_EQ(TempDir::read(servers("VTServer.kill")), "5\nClosing in five\n");
    // A servers folder that cannot take the file: nothing changes.
    std::filesystem::remove_all(folders.user + "/servers");
    // A plain file named servers makes opening anything below it fail, even for a user whom folder
    // permissions wouldn't stop.
    folders.root.write("user/servers", "a file in the folder's place");
    // Set by hand because the stop above cleared it. Only then does the last check show that a
    // failed request leaves it alone.
    mp().serverRunning = true;
    EXPECT_FALSE(mp().requestServerStop("Server is shutting down", 0));
    EXPECT_TRUE(mp().isServerRunning());
}

// The real server, on a port the system picks, with the user folder under a temporary
// XDG_DATA_HOME so that vtserver finds the same servers folder as the page.
TEST_F(MpServer, TheRealServerStartsIsJoinedAndStopsThroughItsFiles)
{
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    // Must come before the writableLocation call, which builds its path from this variable. The
    // started server inherits it as well.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folders.root.path() + "/xdg"));
    const std::string user = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString();
    Btk::userDir = user;
    Btk::programDir = std::string(VT_BINARY_DIR) + "/bin";
    // Replaces the recording starter. A detached process is not a child of this test, so its end
    // is polled for later instead of waited for.
    mp().setServerStarter([](const QString& program, const QStringList& arguments, qint64* pid) {
        return QProcess::startDetached(program, arguments, QString(), pid);
    });
    ENetAddress any{ENET_HOST_ANY, 0};
    enet_initialize();
    ENetSocket probe = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_socket_bind(probe, &any);
    ENetAddress bound{};
    // Binding to port 0 lets the system choose, and this reads back the port it chose. The socket
    // is then closed so that the server can bind the same one.
    enet_socket_get_address(probe, &bound);
    enet_socket_destroy(probe);
    form().network_mode_->setCurrentIndex(0);
    mp().setServerAddress("127.0.0.1");
    mp().setServerPort(bound.port);

    form().start_stop_button_->click();
    const qint64 pid = mp().serverPid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(form().server_status_->text(), QString("Server is running (PID=%1)").arg(pid));
    ASSERT_TRUE(mp().autoJoinPending);
    // The login gives the server 5 s to answer, from the status update a second after the
    // start; a sanitizer build of the server on a busy machine may need longer to listen.
    // The join waits for that here, so what is tested is the join, not the machine.
    mp().autoJoinPending = false;
    // The wait keeps the event loop and the status timer running, which is why the pending flag
    // had to be lowered first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return udpPortTaken(bound.port); }, 60000))
        << TempDir::read(user + "/servers/VTServer.log");
    mp().autoJoinPending = true;
    // The status timer joins within a second.
    const bool joined = QTest::qWaitFor([&] { return window->mpConnected || !prompts.prompts.empty(); }, 30000);
    QString said;
    for (const RecordedPrompt& prompt : prompts.prompts)
        said += prompt.title + ": " + prompt.text + "\n";
    // The wait also ends when a box appears, so the connection is checked again and the box's text
    // is printed on failure.
    EXPECT_TRUE(joined && window->mpConnected) << said.toStdString() << TempDir::read(user + "/servers/VTServer.log");
    EXPECT_GE(window->mpPlayerId, 0);
    EXPECT_TRUE(prompts.prompts.empty()) << said.toStdString();
    // The logout comes on a fresh connection, which proves the slot's machine first.
    window->disconnectMP();
    // The log is read because it gives the server's own view of the logout, not just the window's.
    const bool loggedOut = QTest::qWaitFor(
        [&] { return TempDir::read(user + "/servers/VTServer.log").find(" logged out") != std::string::npos; }, 10000);
    EXPECT_TRUE(loggedOut) << TempDir::read(user + "/servers/VTServer.log");

    form().start_stop_button_->click();
    EXPECT_EQ(TempDir::read(user + "/servers/VTServer.kill"), "0\nServer is shutting down\n");
    bool ended = false;
    // At most 300 rounds of 100 ms, so about 30 s for the server to end.
    for (int i = 0; i < 300 && !ended; ++i) {
        QTest::qWait(100);
        ended = !processAlive(pid_t(pid));
    }
    EXPECT_TRUE(ended);
    // A server that ignored the kill file must not outlive the test.
    if (!ended)
        ::kill(pid_t(pid), SIGKILL);
    // Either side may have deleted the files, since the page's status timer also ran during the
    // waits.
    EXPECT_FALSE(std::filesystem::exists(user + "/servers/VTServer.pid"));
    EXPECT_FALSE(std::filesystem::exists(user + "/servers/VTServer.kill"));
    mp().updateServerStatus();
    EXPECT_EQ(form().server_status_->text(), "Server is stopped");
    EXPECT_EQ(form().start_stop_button_->text(), "Start server");
    if (window->mpConnected)
        window->disconnectMP();
    enet_deinitialize();
    qputenv("XDG_DATA_HOME", savedHome);
}

} // namespace
