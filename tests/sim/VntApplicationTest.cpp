/*
 * Tests the simulator's shell: start-up from options, situation and keyboard files, the first
 * paint's module steps, signals, the quit prompt, event forwarding, screenshots, web images and
 * the way out to the launcher or a new run. A case writes its files into a SimFolders, then either
 * calls init on a VntApplication directly or has runRecorded drive the whole program with a
 * RecordingFlightModule. What happened is read back from the FlightRecord, the ShellCapture's
 * boxes and launches, the log file and the exit code. Files must be in place before the start that
 * reads them. The program keeps much of its state in process-wide variables, so the fixture resets
 * a set of them around each case, and cases that install something else take it out themselves.
 */
#include "SimTestApplication.h"
#include "SimTestSupport.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkFileUtils.h"
#include "base/BtkSimContext.h"
#include "engine/GngGL.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntMapScreenInterface.h"
#include "sim/VntNullMapScreen.h"
#include "sim/VntScreenImages.h"
#include "navdata/VntOptions.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSimulatorMain.h"
#include "sim/VntUserInterface.h"
#include "support/GlTestContext.h"

#include <fstream>

#include <QCoreApplication>
#include <QTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Reads the log from the user folder of this case, so it must be called while folders still lives.
// Many cases call it after the run has ended, when the program has written its last lines.
std::string logText(const SimFolders& folders)
{
    return TempDir::read(folders.user + "/vtsim.log");
}

// The closing words of the boxes that point to the log. The path is built exactly as the program
// is expected to build it, so boxes can be compared as whole strings rather than by parts.
std::string hint(const SimFolders& folders)
{
    return "see log file " + folders.user + "/vtsim.log for details";
}

// Fixture of the cases in this file. The Qt application is set up once for the suite, because Qt
// windows cannot be built without one. Pointers such as currentScreen and the installed user
// interface or flight services are not reset here: a case that sets one must clear it before its
// own objects go out of scope.
class Application : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    // The program reads its options file over the process-wide record, which keeps what an
    // earlier case's file switched on (web images into that case's removed folder): each
    // case starts from the values a fresh process has.
    void SetUp() override { resetProcessValues(); }
    // Resetting after a case as well keeps the last one's values away from other suites that run
    // later in the same process.
    void TearDown() override { resetProcessValues(); }
    static void resetProcessValues()
    {
        theOptions = VntOptions();
        timeScale = 1.0;
        labelMode = 0;
        timeOfDayMs = 0;
        simulatedTime = 0.0;
        serverFlags = 0xFF;
    }
};

// Runs the whole program on the folders with a recording flight screen.
int runRecorded(SimFolders& folders, FlightRecord& record, std::vector<std::string> words = {})
{
    // The line has to stay alive for the whole run, since argv points into its strings. The
    // factory holds record by reference, so the flight screen fills the caller's own record, which
    // can be read once the run has returned its exit code.
    CommandLine line(folders, std::move(words));
    return runSimulator(line.argc(), line.argv(), [&record] { return std::make_unique<RecordingApplication>(record); });
}

// ---- init: command line and files

TEST_F(Application, SituationNameIsEverythingAfterTheFirstEquals)
{
    SimFolders folders;
    // The default x.stn holds the aircraft vt-trainer, so the id "other" can come only from this
    // file. A split at the last equals sign would look for b.stn instead of a=b.stn.
    folders.root.write("user/situation/a=b.stn", "aircraftId = other\nterrainId = demo\n");
    ShellCapture capture;
    CommandLine line(folders, {"-stn=a=b.stn"});
    // Declared after folders and capture, so it is destroyed before them: whatever the application
    // still writes or starts while closing finds its folder and the capture's handlers in place.
    VntApplication app;
    ASSERT_TRUE(app.init(line.argc(), line.argv()));
    EXPECT_EQ(app.aircraftId, "other");
    // The renderer draws with the fixed-function pipeline.
    EXPECT_EQ(app.format().profile(), QSurfaceFormat::CompatibilityProfile);
    // A normal start copies the chosen situation unchanged to lastflight.stn, which is the file a
    // later -resume reads.
    EXPECT_EQ(TempDir::read(folders.situation("lastflight.stn")), TempDir::read(folders.situation("a=b.stn")));
    EXPECT_TRUE(capture.boxes.empty());
}

TEST_F(Application, UnknownOptionPrintsUsageAndFailsWithoutBox)
{
    SimFolders folders;
    ShellCapture capture;
    // The word begins with the valid option -resume. It is refused only if the scan compares the
    // whole word and not just its beginning.
    CommandLine line(folders, {"-resumeX"});
    VntApplication app;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.init(line.argc(), line.argv()));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "unknown option: -resumeX\nusage: vtsim [-stn=<situation file> -datadir=<path> "
                         "-userdir=<path> -resume]\n"))
        << err;
    EXPECT_FALSE(has(err, "-wx=")) << "the scan refuses it, so the usage does not offer it";
    EXPECT_TRUE(capture.boxes.empty());
}

// Without a flight flown the launcher is started with nothing to analyse.
TEST_F(Application, ResumeReadsLastFlightWithoutCopyingAndStartsLauncherWithoutAnalysis)
{
    SimFolders folders;
    const std::string last = "aircraftId = resumed-glider\nterrainId = demo\n";
    folders.root.write("user/situation/lastflight.stn", last);
    ShellCapture capture;
    // Both options are given: x.stn holds vt-trainer and lastflight.stn holds resumed-glider, so
    // the id read below shows that -resume wins over -stn.
    CommandLine line(folders, {"-stn=x.stn", "-resume"});
    VntApplication app;
    ASSERT_TRUE(app.init(line.argc(), line.argv()));
    EXPECT_EQ(app.aircraftId, "resumed-glider");
    EXPECT_TRUE(capture.boxes.empty()) << "no copy of lastflight.stn onto itself was tried";
    EXPECT_EQ(TempDir::read(folders.situation("lastflight.stn")), last);
    app.exitProcess();
    ASSERT_EQ(capture.launches.size(), 1u);
    EXPECT_EQ(capture.launches[0].program, Btk::programDir + "/vt_gui");
    // With an empty word passedOn leaves out the first argument altogether, so the launcher gets
    // just the two folder options and not an empty string in front of them.
    EXPECT_EQ(capture.launches[0].arguments, folders.passedOn(""));
}

TEST_F(Application, ScanStopsAtTheFirstWordWithoutDash)
{
    SimFolders folders;
    folders.root.write("user/situation/other.stn", "aircraftId = other\nterrainId = demo\n");
    // The two situation files differ in their aircraft id, so the id tells which one was read. The
    // -stn= behind the plain word is not reached, and the start falls back to default_stn, which
    // SimFolders sets to x.stn.
    folders.root.write("user/situation/x.stn", "aircraftId = default-glider\nterrainId = demo\n");
    ShellCapture capture;
    CommandLine line(folders, {"word", "-stn=other.stn"});
    VntApplication app;
    ASSERT_TRUE(app.init(line.argc(), line.argv()));
    EXPECT_EQ(app.aircraftId, "default-glider") << "the option default_stn names the situation";
}

TEST_F(Application, MovieOptionsAreAcceptedAndChangeNothing)
{
    SimFolders folders;
    folders.root.write("user/situation/other.stn", "aircraftId = other\nterrainId = demo\n");
    ShellCapture capture;
    // The -stn= comes last on purpose: if a movie option ended the scan or was refused, the
    // aircraft "other" would not be loaded.
    CommandLine line(folders, {"-movie_path=/tmp/movies", "-movie_fps=25", "-stn=other.stn"});
    VntApplication app;
    ASSERT_TRUE(app.init(line.argc(), line.argv()));
    EXPECT_EQ(app.aircraftId, "other");
}

TEST_F(Application, GuiNoneStartsNothingAtExit)
{
    // The word none and an empty value mean the same: exitProcess then starts no program and
    // writes the reason into the log.
    for (const char* gui : {"-gui=none", "-gui="}) {
        SimFolders folders;
        ShellCapture capture;
        CommandLine line(folders, {gui});
        VntApplication app;
        ASSERT_TRUE(app.init(line.argc(), line.argv()));
        app.exitProcess();
        EXPECT_TRUE(capture.launches.empty()) << gui;
        EXPECT_TRUE(has(logText(folders), "No GUI module selected, quitting")) << gui;
    }
}

TEST_F(Application, UnwritableLastFlightShowsItsBoxAndStarts)
{
    SimFolders folders;
    // A folder in the file's place makes writing fail for every user. Removed write permission
    // would not stop a test that runs as root.
    std::filesystem::create_directories(folders.situation("lastflight.stn")); // cannot be written
    ShellCapture capture;
    CommandLine line(folders, {"-stn=x.stn"});
    VntApplication app;
    // This failure is not fatal: the box is shown, yet init answers true and the flight can go on
    // without its copy of the situation.
    EXPECT_TRUE(app.init(line.argc(), line.argv()));
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].caption, "Initialization failed");
    EXPECT_EQ(capture.boxes[0].text, "Couldn't write current situation file, please check file permissions!");
    EXPECT_TRUE(has(logText(folders), "couldn't write current situation file!"));
}

TEST_F(Application, NmeaPortAtAnUnlistedRateIsSwitchedOffAndTheStartGoesOn)
{
    // A pseudo terminal stands in for the serial port, so the program opens a real terminal device
    // without hardware. The far end can be opened only after grantpt and unlockpt, and the master
    // stays open until both cases are done, because closing it would hang up the far end.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a pointer to a static buffer that a later call may overwrite, so the name is
    // copied into a string at once.
    const std::string far = ptsname(master);
    struct Case { int speed; bool open; };
    for (const Case& c : {Case{2400, false}, Case{19200, true}}) {
        SimFolders folders;
        // With use_nmea off, the special setting alone makes the start open the port. Its value
        // also shows the outcome: at 19200 it stays 5, while at 2400 the start sets it to 0 and
        // carries on without a box.
        folders.options("use_nmea = false\nuse_nmea_special = 5\nnmea_port = " + far +
                        "\nnmea_speed = " + std::to_string(c.speed) + "\n");
        ShellCapture capture;
        CommandLine line(folders, {"-stn=x.stn"});
        VntApplication app;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(app.init(line.argc(), line.argv())) << c.speed;
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.open) {
            EXPECT_TRUE(app.nmea.isOpen());
        }
        // Comparing with !c.open checks both directions: the message must be there for the refused
        // rate and must be missing for the accepted one.
        EXPECT_EQ(has(err, "Invalid baud rate \n"), !c.open) << err;
        EXPECT_EQ(has(logText(folders), "Couldn't open NMEA port (" + far + ") - disabling NMEA output"), !c.open);
        EXPECT_EQ(theOptions.use_nmea_special, c.open ? 5 : 0);
        EXPECT_TRUE(capture.boxes.empty());
    }
    close(master);
}

TEST_F(Application, SceneryNameBecomesASafeFolderBelowTheDataFolder)
{
    SimFolders folders;
    folders.root.write("user/situation/x.stn", "terrainId = ../../etc\n");
    ShellCapture capture;
    CommandLine line(folders, {});
    VntApplication app;
    ASSERT_TRUE(app.init(line.argc(), line.argv()));
    // Traced on ../../etc: the leading dot and both slashes become underscores and the other dots
    // stay, so nine characters give the nine of _._.._etc. With no slash left, the result names a
    // single folder below scenery.
    EXPECT_EQ(app.terrainId, "_._.._etc");
    EXPECT_EQ(app.sceneryFolder(), folders.data + "/scenery/_._.._etc");
}

TEST_F(Application, SceneryFolderPathFromTheLauncherIsTakenBelowASceneryRoot)
{
    SimFolders folders;
    const std::string own = folders.root.path() + "/mine/alps";
    std::filesystem::create_directories(folders.data + "/scenery/demo");
    std::filesystem::create_directories(own);
    struct Case
    {
        std::string terrainId, sceneryPath, folder, name;
    };
    // The three ways a full path can go. Below the data folder's scenery it is taken as it is, and
    // so is a path below the folder named by scenery_path. In the last case the folder own exists
    // on disk but lies below neither root, so the whole path is turned into one file name and
    // looked for under the data folder.
    const Case cases[] = {
        {folders.data + "/scenery/demo", "", folders.data + "/scenery/demo", "demo"},
        {own, folders.root.path() + "/mine", own, "alps"},
        {own, "", folders.data + "/scenery/" + Btk::safeFileName(own), Btk::safeFileName(own)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terrainId);
        // An options file changes just the values it names. Without this reset the scenery_path of
        // the second case would still be set in the third, whose file does not mention it, and the
        // path would be accepted.
        theOptions = VntOptions();
        folders.options(c.sceneryPath.empty() ? "" : "scenery_path = " + c.sceneryPath + "\n");
        folders.root.write("user/situation/x.stn", "terrainId = " + c.terrainId + "\n");
        ShellCapture capture;
        CommandLine line(folders, {});
        VntApplication app;
        ASSERT_TRUE(app.init(line.argc(), line.argv()));
        EXPECT_EQ(app.sceneryFolder(), c.folder);
        EXPECT_EQ(app.terrainId, c.name);
    }
}

// ---- init failures: each ends the program with code 1 after its box

struct InitFailure
{
    const char* what;
    // Damages a folder set that is valid when it arrives: SimFolders has already written its
    // working files, so each case has exactly one thing wrong.
    std::function<void(SimFolders&)> spoil;
    std::string box; // {hint} stands for the log file sentence
};

// These failures happen inside init, before the window is painted. That is why the exit code is 1
// and the record holds no steps: not even the flight module's own init has been asked for.
TEST_F(Application, StartFailuresShowTheirBoxAndExitWithOne)
{
    const InitFailure failures[] = {
        {"no options file", [](SimFolders& f) { std::filesystem::remove(f.user + "/options.dat"); },
         "Failed to read options file!"},
        {"no situation file", [](SimFolders& f) { std::filesystem::remove(f.situation("x.stn")); },
         "Couldn't read startup situation file!"},
        {"no scenery", [](SimFolders& f) { f.root.write("user/situation/x.stn", "aircraftId = vt-trainer\n"); },
         "No scenery in situation file!"},
        {"no keyboard.dat", [](SimFolders& f) { std::filesystem::remove(f.data + "/keyboard.dat"); },
         "Initialize keyboard failed, {hint}"},
        {"log file not writable", [](SimFolders& f) { std::filesystem::create_directories(f.user + "/vtsim.log"); },
         "Couldn't open log file for writing, please check file permissions!"},
    };
    for (const InitFailure& failure : failures) {
        SimFolders folders;
        failure.spoil(folders);
        ShellCapture capture;
        FlightRecord record;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runRecorded(folders, record, {"-stn=x.stn"}), 1) << failure.what;
        // The text is dropped, but the call is needed: it ends the capture, and googletest allows
        // one standard error capture at a time, so the next round could not begin its own.
        testing::internal::GetCapturedStderr();
        std::string box = failure.box;
        // Just the keyboard case carries the mark. The test for npos matters, because replace at
        // npos would throw; 6 is the length of {hint}.
        if (size_t at = box.find("{hint}"); at != std::string::npos)
            box.replace(at, 6, hint(folders));
        ASSERT_EQ(capture.boxes.size(), 1u) << failure.what;
        EXPECT_EQ(capture.boxes[0].caption, "Initialization failed") << failure.what;
        EXPECT_EQ(capture.boxes[0].text, box) << failure.what;
        EXPECT_TRUE(record.steps.empty()) << failure.what;
    }
}

TEST_F(Application, EmptyUserFolderFailsWithBoxAndStandardErrorLine)
{
    SimFolders folders;
    ShellCapture capture;
    CommandLine line(folders, {});
    // Must come after the CommandLine, whose constructor resolves the folders again from the
    // -userdir= word and would undo an earlier clearing.
    Btk::userDir.clear();
    VntApplication app;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.init(line.argc(), line.argv()));
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].text, "User data directory not set - check installation!");
    EXPECT_TRUE(has(err, "fatal error: User data directory not set - check installation!\n")) << err;
}

// ---- module initialisation on the first paint

struct StepFailure
{
    // The name RecordingFlightModule passes to recordStep, which answers false when it equals
    // failingStep. It need not match the wording of the box: the step winch is called "winch
    // launch" there, and uav "UAV flight".
    const char* step;
    // The later steps are taken only when the situation asks for them, so their cases must add a
    // line such as aerotow = true. The first four steps need none.
    const char* situation; // added to the situation file
    const char* logLine;
    const char* boxWhat;
};

// By now init has succeeded and the window has been painted, so the end differs from the earlier
// failures: the code is 0 and the launcher is started again. The flight module case stops in
// recordStep, so the real VntFlightModule::init is not run there.
TEST_F(Application, FailingStartStepShowsBoxStartsLauncherAndExitsWithZero)
{
    const StepFailure failures[] = {
        {"flight module", "", "Flight module init failed!", "flight module"},
        {"scenery", "", "Scenery init failed!", "scenery"},
        {"weather", "", "Weather init failed!", "weather"},
        {"aircraft", "", "Aircraft initialize failed!", "aircraft"},
        {"aerotow", "aerotow = true\n", "Aerotow initialize failed!", "aerotow"},
        {"winch", "winchlaunch = true\n", "Winch launch initialize failed!", "winch launch"},
        {"uav", "uav = true\n", "Error: couldn't initialize UAV flight!", "UAV flight"},
        {"multiplayer", "multiplayer = true\n", "Init multiplayer failed!", "multiplayer"},
    };
    for (const StepFailure& failure : failures) {
        SimFolders folders;
        folders.root.write("user/situation/x.stn", std::string("terrainId = demo\n") + failure.situation);
        ShellCapture capture;
        FlightRecord record;
        record.failingStep = failure.step;
        EXPECT_EQ(runRecorded(folders, record, {"-stn=x.stn"}), 0) << failure.step;
        ASSERT_EQ(capture.boxes.size(), 1u) << failure.step;
        EXPECT_EQ(capture.boxes[0].caption, "Initialization failed");
        EXPECT_EQ(capture.boxes[0].text, std::string("Initialize ") + failure.boxWhat + " failed, " + hint(folders));
        ASSERT_EQ(capture.launches.size(), 1u) << failure.step;
        EXPECT_EQ(capture.launches[0].arguments, folders.passedOn("")) << "no flight to analyse";
        // Steps are recorded before they answer, so the failing one is in the list itself and has
        // to be its last entry.
        EXPECT_EQ(record.steps.back(), failure.step) << "nothing runs after the failing step";
        EXPECT_FALSE(record.activated) << "no screen becomes current";
        const std::string log = logText(folders);
        EXPECT_TRUE(has(log, failure.logLine)) << failure.step;
        EXPECT_TRUE(has(log, "vtsim: exit process")) << failure.step;
        EXPECT_FALSE(has(log, "Enter flight mode")) << failure.step;
    }
}

class FailingMapUserInterface : public VntNullUserInterface
{
    class Map : public VntNullMapScreen
    {
    public:
        using VntNullMapScreen::VntNullMapScreen;
        // Answering false is the whole point of this class: the map screen is built normally and
        // then refuses its initialisation, while the rest of the user interface stays the null
        // one.
        bool init(GgTerrainGroup*) override { return false; }
    };

public:
    VntMapScreenInterface* createMapScreen(VntApplication* app) override { return new Map(app); }
};

TEST_F(Application, FailingMapScreenShowsItsBoxWithoutLogLine)
{
    FailingMapUserInterface ui;
    VntUserInterface::install(&ui);
    SimFolders folders;
    ShellCapture capture;
    FlightRecord record;
    EXPECT_EQ(runRecorded(folders, record), 0);
    // Taken out before the first ASSERT. A failing ASSERT leaves the function at once, and the
    // installed pointer would then outlive the local ui it points to.
    VntUserInterface::install(nullptr);
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].text, "Initialize map screen failed, " + hint(folders));
    EXPECT_EQ(capture.launches.size(), 1u);
    EXPECT_FALSE(record.activated);
}

// The computer's clock as the situation's clock modes see it, set by the test.
class ClockedApplication : public RecordingApplication
{
public:
    ClockedApplication(FlightRecord& record, long long now) : RecordingApplication(record), now_(now) {}

protected:
    // A fixed answer keeps the expected times independent of the day and hour at which the test
    // runs.
    long long nowUtcSeconds() const override { return now_; }

private:
    long long now_;
};

// The flight's clock and its offset from UTC as the start sets them from the situation's
// time word: a given time, the UTC clock shifted, and the given time with its own offset.
TEST_F(Application, TheTimeWordSetsTheFlightsClockAndItsOffsetFromUtc)
{
    const long long noon = 1750507200; // 2025-06-21 12:00:00 UTC
    struct Case
    {
        const char* situation;
        // Seconds since midnight on the flight's own clock. The word 093000 gives 9.5 * 3600 =
        // 34200, and noon UTC shifted by UTC+2 gives 14 * 3600 = 50400.
        double clockSeconds;
        // Local time minus UTC, so east is positive: UTC+2 gives 7200 and UTC-4 gives -14400. The
        // third case has two time lines, one for the offset and one for the time of day.
        int offsetSeconds;
    } cases[] = {{"time = 093000\n", 9.5 * 3600, 3600},      // the default start at 10.3 E
                 {"time = UTC+2\n", 14 * 3600, 7200},
                 {"time = UTC-4\ntime = 0800\n", 8 * 3600, -4 * 3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        SimFolders folders;
        folders.root.write("user/situation/x.stn",
                           std::string("aircraftId = vt-trainer\nterrainId = demo\ndate = 21062025\n") + c.situation);
        ShellCapture capture;
        FlightRecord record;
        double clock = -1;
        int offset = 0, day = 0;
        // The values are copied out during the frame, because the application and its flight
        // module belong to the run and are gone when runSimulator returns.
        record.onAppRender = [&](VntApplication& app, int) {
            clock = app.flightModule->simClock.total;
            offset = app.flightModule->utcOffsetSeconds;
            day = app.flightModule->flightContext.flightDay;
        };
        CommandLine line(folders, {});
        // Calls runSimulator itself instead of using runRecorded, since the factory has to make
        // the application with the fixed clock.
        EXPECT_EQ(runSimulator(line.argc(), line.argv(),
                               [&] { return std::make_unique<ClockedApplication>(record, noon); }),
                  0);
        EXPECT_NEAR(clock, c.clockSeconds, 1.0); // the flight starts paused
        EXPECT_EQ(offset, c.offsetSeconds);
        EXPECT_EQ(day, 21);
    }
}

// The AI pilots look for their airfields and outlanding fields among the scenery's own
// waypoints, which the flight screen hands them with its flight context.
TEST_F(Application, TheFlightContextCarriesTheSceneryWaypoints)
{
    SimFolders folders;
    // The file lies in scenery/demo because the default situation names the terrain demo. It is
    // written before the start, which loads the scenery's waypoints from there.
    folders.root.write("data/scenery/demo/waypoints.cup",
                       "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
                       "\"Home\",HOME,XX,4705.388N,01009.894E,520m,2,180,800m,122.500,\"\"\n"
                       "\"Meadow\",MEAD,XX,4710.000N,01010.000E,560m,3,,,,\"\"\n");
    ShellCapture capture;
    FlightRecord record;
    bool theList = false;
    size_t count = 0;
    std::string first;
    record.onAppRender = [&](VntApplication& app, int) {
        const std::vector<VntWaypoint>* handed = app.flightModule->flightContext.waypoints;
        // Compares addresses, not contents: the flight context must point at the application's
        // list, not at a copy of it. This works only while the application lives, so just the
        // answer, the count and a copied name leave the callback.
        theList = handed == &app.waypoints.waypoints();
        count = handed ? handed->size() : 0;
        first = count ? handed->front().name : "";
    };
    EXPECT_EQ(runRecorded(folders, record, {}), 0);
    EXPECT_TRUE(theList) << "the application's own list";
    EXPECT_EQ(count, 2u) << "the scenery's";
    EXPECT_EQ(first, "Home");
}

TEST_F(Application, WinchCableLengthZeroTakesTheOption)
{
    struct Case
    {
        // A length of 0 means "not given", so the 650 m of the options file apply; 1200 in the
        // situation overrides them. The record starts at -1, so a winch step that was skipped
        // cannot pass for either.
        const char* situation;
        double length;
    } cases[] = {{"winch_cable_length = 0\n", 650.0}, {"winch_cable_length = 1200\n", 1200.0}};
    for (const Case& c : cases) {
        SimFolders folders;
        folders.options("winch_cable_length = 650\n");
        folders.root.write("user/situation/x.stn", std::string("terrainId = demo\nwinchlaunch = true\n") + c.situation);
        ShellCapture capture;
        FlightRecord record;
        EXPECT_EQ(runRecorded(folders, record), 0);
        EXPECT_DOUBLE_EQ(record.cableLength, c.length) << c.situation;
        EXPECT_TRUE(record.activated);
        EXPECT_TRUE(capture.boxes.empty());
    }
}

// The tests draw with Mesa's software rasteriser: there an unchosen filter is turned off.
TEST_F(Application, SoftwareRendererTurnsAnUnchosenAnisotropicFilterOff)
{
    struct Case
    {
        // An empty string leaves the filter unchosen, and the renderer's own default of 1 applies
        // with a log line. A number in the file counts as a choice and is kept on the software
        // renderer too, without that line.
        const char* options;
        float level;
        bool logged;
    } cases[] = {{"", 1.0f, true}, {"anisotropic_filter = 4\n", 4.0f, false}, {"anisotropic_filter = 2\n", 2.0f, false}};
    for (const Case& c : cases) {
        SimFolders folders;
        folders.options(std::string("fsaa = 0\n") + c.options);
        ShellCapture capture;
        FlightRecord record;
        EXPECT_EQ(runRecorded(folders, record), 0) << c.options;
        EXPECT_EQ(GngGL::anisotropyLevel(), c.level) << c.options;
        EXPECT_EQ(has(logText(folders), "anisotropic filtering 1x (off)"), c.logged) << c.options;
    }
}

TEST_F(Application, ResumedFlightSkipsLaunchesButLogsThem)
{
    SimFolders folders;
    folders.root.write("user/situation/lastflight.stn", "terrainId = demo\naerotow = true\nwinchlaunch = true\n");
    ShellCapture capture;
    FlightRecord record;
    EXPECT_EQ(runRecorded(folders, record, {"-resume"}), 0);
    // The whole list is compared, order included. The aerotow and winch steps are missing although
    // the situation asks for both, yet their log lines appear below, so those lines are no sign
    // that a launch step was run.
    EXPECT_EQ(record.steps, (std::vector<std::string>{"flight module", "scenery", "weather", "aircraft"}));
    const std::string log = logText(folders);
    EXPECT_TRUE(has(log, "Aerotow initialized"));
    EXPECT_TRUE(has(log, "Winch launch initialized"));
    EXPECT_TRUE(has(log, "Enter flight mode"));
    ASSERT_EQ(capture.launches.size(), 1u);
    EXPECT_EQ(capture.launches[0].arguments, folders.passedOn("")); // no flight was recorded
}

// ---- quit signals

// A SIGTERM ends the flight as the quit key and y do. The launcher is started again unless
// the signal came from the launcher itself: here the test is its own "launcher" when the
// GUI program named is the test's executable.
TEST_F(Application, QuitSignalEndsTheFlightAndStartsTheLauncherUnlessItSentIt)
{
    const std::string self = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    struct Case
    {
        std::string gui;
        bool launched;
    } cases[] = {{"vt_gui", true}, {self, false}};
    for (const Case& c : cases) {
        SimFolders folders;
        ShellCapture capture;
        // A record made this way has exitAfterRenders at -1, which no frame count equals. The
        // signal is therefore the one thing that ends the run, and if it were not handled as a
        // quit the case would not come to its normal end.
        FlightRecord record = FlightRecord::endedAtFirstFrameBy([] { kill(getpid(), SIGTERM); });
        EXPECT_EQ(runRecorded(folders, record, {"-gui=" + c.gui}), 0) << c.gui;
        ASSERT_EQ(capture.launches.size(), c.launched ? 1u : 0u) << c.gui;
        if (c.launched) {
            EXPECT_EQ(capture.launches[0].program, Btk::programDir + "/vt_gui");
            EXPECT_EQ(capture.launches[0].arguments, folders.passedOn(""));
        }
        const std::string log = logText(folders);
        // The process in the log line is the sender, here the test itself. The program compares it
        // with the GUI named by -gui=, which is how the second case becomes a signal from the
        // launcher.
        EXPECT_TRUE(has(log, "vtsim: signal 15 from process " + std::to_string(getpid()))) << log;
        EXPECT_EQ(has(log, "(the launcher)"), !c.launched) << c.gui;
        EXPECT_TRUE(has(log, "vtsim: exit process"));
    }
}

// ---- the flight's own record

// The launcher analyses lastflight.igc only when this run has written it: a flight log that
// ran out of space and an IGC file that could not be written leave the older flight's file
// on disk, so the launcher gets no word to analyse it, and the pilot a box that says why.
TEST_F(Application, LauncherAnalysesOnlyAFlightThisRunSaved)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> words;
        bool diskFull;
        // The first argument the launcher should get: -a after a fresh flight, -r after a resumed
        // one, and none when there is nothing new to analyse.
        std::string launchWord;
    } cases[] = {
        {"saved", {}, false, "-a"},
        {"saved after a resume", {"-resume"}, false, "-r"},
        {"disk full", {}, true, ""},
    };
    for (const Case& c : cases) {
        SimFolders folders;
        folders.root.write("user/situation/lastflight.stn", "aircraftId = vt-trainer\nterrainId = demo\n");
        const std::string logFolder = folders.user + "/log";
        std::filesystem::create_directories(logFolder);
        if (c.diskFull) {
            std::filesystem::create_symlink("/dev/full", logFolder + "/flight.log"); // every write: ENOSPC
            std::filesystem::create_directory(logFolder + "/lastflight.igc");       // and no IGC file either
        }
        ShellCapture capture;
        FlightRecord record;
        record.onAppRender = [](VntApplication& app, int render) {
            if (render != 1)
                return;
            VntFlightModule* flight = app.flightModule;
            // The recorded aircraft step answers true without making an aircraft, so the case puts
            // one in by hand, both in the list and as the player. The context is updated after
            // that, since the flight log is opened and the record written with it.
            auto* player = new VntAircraft("vt-trainer");
            flight->aircraftList.push_back(player);
            flight->playerAircraft = player;
            flight->updateFlightContext();
            player->openFlightLog(false, &flight->flightContext);
            player->writeFlightRecord(&flight->flightContext);
        };
        EXPECT_EQ(runRecorded(folders, record, c.words), 0) << c.what;
        ASSERT_EQ(capture.launches.size(), 1u) << c.what;
        EXPECT_EQ(capture.launches[0].arguments, folders.passedOn(c.launchWord)) << c.what;
        if (c.diskFull) {
            ASSERT_EQ(capture.boxes.size(), 1u) << c.what;
            EXPECT_EQ(capture.boxes[0].caption, "Flight not saved");
            EXPECT_TRUE(has(capture.boxes[0].text, "No space left on device")) << capture.boxes[0].text;
            EXPECT_TRUE(has(logText(folders), "vtsim: The flight could not be saved: No space left on device"));
        } else {
            EXPECT_TRUE(capture.boxes.empty()) << c.what;
            EXPECT_TRUE(std::filesystem::is_regular_file(logFolder + "/lastflight.igc")) << c.what;
        }
    }
}

// ---- the quit prompt

// 'r' at the quit prompt: the new run truncates vtsim.log and writes its own lines while
// this one ends. This run writes nothing more into the file after it started the new one,
// so the new run's log is whole: no hole of NUL bytes where the old offset was.
TEST_F(Application, RestartLeavesTheLogToTheNewRun)
{
    SimFolders folders;
    ShellCapture capture;
    // Esc, then 'r' at the quit prompt.
    FlightRecord record = FlightRecord::endedAtFirstFrameBy([] {
        // The keys are queued with a zero timer so that they arrive after the paint has finished.
        // 27 is the quit key of the test's keyboard.dat, and 114 is the code of the letter r.
        QTimer::singleShot(0, [] {
            theApplication->flightModule->keyPress(0, 0, 27, "");
            theApplication->flightModule->keyPress(0, 0, 114, "");
        });
    });
    std::string logAtRestart;
    // The capture calls this from inside the program's own start call, so the log is read exactly
    // as a new run would find it, before this run does anything more.
    capture.onLaunch = [&](const Launch& launch) {
        if (launch.program != Btk::programDir + "/vtsim")
            return;
        logAtRestart = logText(folders);
        // Plays the part of the new run. The stream is a temporary, closed at the end of the
        // statement, so its line is on disk before the old run continues.
        std::ofstream(folders.user + "/vtsim.log", std::ios::trunc) << "new run\n";
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    ASSERT_FALSE(capture.launches.empty());
    EXPECT_TRUE(has(logAtRestart, "vtsim: restart process")) << "this run's last line is in before the new one starts";
    // An exact comparison: a single further byte written by the old run would make it fail.
    EXPECT_EQ(logText(folders), "new run\n");
}

struct PromptCase
{
    const char* what;
    // Character codes: 121 is y, 114 is r, 110 is n. 112 is p, which keyboard.dat binds to pause,
    // so that case shows that a key with a command of its own closes the prompt as well.
    int answer; // key code after the quit key
    bool connected;
    std::vector<std::string> launch; // program name and argument, or empty
    // True for y and r as well, where no prompt is left to look at: the callback sets it when the
    // program has ended instead of reading it from the flight screen.
    bool promptAfter;
};

TEST_F(Application, QuitPromptAnswersEndRestartOrCloseIt)
{
    const PromptCase cases[] = {
        {"y exits", 121, false, {"vt_gui", ""}, true}, // the recording screen flies no flight log
        {"r restarts", 114, false, {"vtsim", "-stn=VUVozivori.stn"}, true},
        {"r in multiplayer only closes", 114, true, {}, false},
        {"n closes", 110, false, {}, false},
        {"another command key closes", 112, false, {}, false},
    };
    for (const PromptCase& c : cases) {
        SimFolders folders;
        ShellCapture capture;
        FlightRecord record;
        // No frame count ends this run. Either the answer does, or the callback's own exitProcess
        // after the prompt has closed, so one launch is expected in both situations.
        record.exitAfterRenders = -1;
        bool promptShown = false, promptAfter = false;
        double pausedSeconds = -1;
        record.onRender = [&](int render) {
            if (render != 1)
                return;
            // Keys come between frames, not inside a paint.
            QTimer::singleShot(0, [&] {
                // This pointer is valid only as long as theApplication is set. An answer of y or r
                // destroys the flight screen inside keyPress, so the check after it must stay
                // ahead of any further use.
                VntFlightModule* flight = theApplication->flightModule;
                flight->connected = c.connected;
                flight->keyPress(0, 0, 27, "");
                promptShown = flight->quitPromptShown;
                QThread::msleep(50); // time that the prompt must not let count
                flight->keyPress(0, 0, c.answer, "");
                if (!theApplication) { // y and r end the program, and the flight screen with it
                    promptAfter = true;
                    return;
                }
                promptAfter = flight->quitPromptShown;
                pausedSeconds = flight->simClock.advance();
                theApplication->exitProcess();
            });
        };
        EXPECT_EQ(runRecorded(folders, record), 0) << c.what;
        EXPECT_TRUE(promptShown) << c.what;
        EXPECT_EQ(promptAfter, c.promptAfter) << c.what;
        if (!c.promptAfter) {
            // The limit lies below the 50 ms slept with the prompt open: if that time were
            // counted, the clock's next step would be at least 0.05 s.
            EXPECT_LT(pausedSeconds, 0.04) << c.what << ": the prompt's time is not simulated";
        }
        ASSERT_FALSE(capture.launches.empty()) << c.what;
        const Launch& first = capture.launches[0];
        if (c.launch.empty()) {
            EXPECT_EQ(first.arguments, folders.passedOn("")) << c.what << ": the test's own exit";
        } else {
            EXPECT_EQ(first.program, Btk::programDir + "/" + c.launch[0]) << c.what;
            EXPECT_EQ(first.arguments, folders.passedOn(c.launch[1])) << c.what;
        }
        EXPECT_EQ(capture.launches.size(), 1u) << c.what;
    }
}

// ---- paint

int multisampleCalls(const GngGLRecorder& recorder)
{
    return recorder.count("glEnable", GL_MULTISAMPLE) + recorder.count("glDisable", GL_MULTISAMPLE);
}

TEST_F(Application, WithoutFsaaPaintLeavesMultisampleAlone)
{
    SimFolders folders;
    folders.options("fsaa = 0\n");
    ShellCapture capture;
    FlightRecord record;
    record.exitAfterRenders = 4;
    GngGLRecorder recorder;
    // From the first frame on: module initialisation is done, paints are plain frames.
    record.onRender = [&recorder](int render) {
        if (render == 1)
            recorder.start();
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    recorder.stop();
    EXPECT_EQ(record.renders, 4);
    // Recording begins inside the first frame, so three whole frames follow, and at least one
    // clear in each gives more than two. This also shows that the recorder was running, without
    // which the zero below would mean nothing.
    EXPECT_GT(recorder.count("glClear"), 2);
    EXPECT_EQ(multisampleCalls(recorder), 0) << recorder.listing();
}

TEST_F(Application, WithFsaaEachFrameSwitchesMultisampleOnAndOff)
{
    SimFolders folders;
    folders.options("fsaa = 4\n");
    ShellCapture capture;
    FlightRecord record;
    record.exitAfterRenders = 4;
    GngGLRecorder recorder;
    int samples = 0;
    record.onRender = [&](int render) {
        if (render == 1) {
            // Asks the window what it really got, as a display may not grant the four samples
            // requested. It is read during the run, while the application still exists, and
            // decides below whether the case is skipped.
            samples = theApplication->format().samples();
            recorder.start();
        }
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    recorder.stop();
    if (samples == 0)
        GTEST_SKIP() << "no multisampled window on this display";
    // Recording starts inside the first frame: its switch-off and three whole frames.
    EXPECT_EQ(recorder.count("glEnable", GL_MULTISAMPLE), 3) << recorder.listing();
    EXPECT_EQ(recorder.count("glDisable", GL_MULTISAMPLE), 4);
}

// A remote QUIT ends the flight after the lines of its step, which still find the flight
// screen; a restart queued behind it is not run as well.
TEST_F(Application, RemoteQuitLeavesAfterTheStepsLinesAndOnlyOnce)
{
    SimFolders folders;
    ShellCapture capture;
    FlightRecord record;
    record.exitAfterRenders = -1;
    bool flightKept = false;
    record.onAppRender = [&](VntApplication& app, int render) {
        // With app as the timer's context object, Qt drops the call if the application is
        // destroyed first, so the references to it cannot be used too late.
        if (render == 2)
            QTimer::singleShot(0, &app, [&app, &flightKept] {
                app.flightModule->command("QUIT");
                // QUIT has to come back with the flight screen still there, since the leaving is
                // put off until the step's lines are done. The guard lets the case fail at its
                // check instead of calling a missing flight module.
                flightKept = app.flightModule != nullptr;
                if (flightKept) {
                    app.flightModule->command("HUD 1");
                    app.flightModule->command("RST");
                }
            });
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    EXPECT_TRUE(flightKept);
    EXPECT_EQ(capture.launches.size(), 1u) << "the launcher, and no second simulator";
}

// ---- event forwarding

class EventScreen : public VntScreen
{
public:
    using VntScreen::VntScreen;
    void activate() override {}
    void render() override {}
    bool mousePress(int x, int y, int button) override { return note("press", x, y, button); }
    bool mouseRelease(int x, int y, int button) override { return note("release", x, y, button); }
    bool mouseMove(int x, int y) override { return note("move", x, y, 0); }
    bool mouseDrag(int x, int y) override { return note("drag", x, y, 0); }
    bool wheel(int delta, int x, int y, int buttons) override { return note("wheel " + std::to_string(delta), x, y, buttons); }
    // Keeps the translated key code and drops position and text, so a key is noted with 0,0
    // wherever the cursor stood.
    bool keyPress(int, int, int code, const QString&) override { return note("key", 0, 0, code); }

    std::vector<std::string> events;

private:
    // Writes an event as "what x,y value", for example "press 10,20 4" at a pixel ratio of 1, so
    // the whole sequence can be compared as a list of strings in order.
    bool note(const std::string& what, int x, int y, int value)
    {
        events.push_back(what + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(value));
        return true;
    }
};

TEST_F(Application, EventsReachTheCurrentScreenWithButtonCodes)
{
    VntApplication app;
    EventScreen screen(&app);
    const double ratio = app.devicePixelRatio();
    // Qt gives positions in logical pixels, while screens get device pixels. The expected value is
    // cut to a whole number: at a ratio of 1.5, 11 becomes 16.
    auto device = [ratio](int v) { return std::to_string(int(v * ratio)); };

    QKeyEvent early(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&app, &early);
    EXPECT_TRUE(screen.events.empty()) << "no screen is current before module initialisation";

    currentScreen = &screen;
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 20), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent middleUp(QEvent::MouseButtonRelease, QPointF(11, 21), Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    // The two movement events differ in the buttons held: with the left one down the screen gets
    // mouseDrag, with none mouseMove.
    QMouseEvent drag(QEvent::MouseMove, QPointF(12, 22), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(13, 23), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The buttons are added up as codes, left 1 and right 4, which gives the 5 expected below. The
    // position has a fraction, and the screen is to get 14 and 24 scaled to device pixels.
    QWheelEvent wheel(QPointF(14.7, 24.2), QPointF(14.7, 24.2), QPoint(), QPoint(0, 120),
                      Qt::LeftButton | Qt::RightButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier, "");
    for (QEvent* event : std::initializer_list<QEvent*>{&right, &middleUp, &drag, &move, &wheel, &key})
        QCoreApplication::sendEvent(&app, event);
    // Cleared before the locals go: screen is destroyed ahead of app, and a pointer left behind
    // would name a dead screen for the rest of the process.
    currentScreen = nullptr;

    const std::vector<std::string> expected = {
        "press " + device(10) + "," + device(20) + " 4",
        "release " + device(11) + "," + device(21) + " 2",
        "drag " + device(12) + "," + device(22) + " 0",
        "move " + device(13) + "," + device(23) + " 0",
        "wheel 120 " + device(14) + "," + device(24) + " 5",
        "key 0,0 11001",
    };
    EXPECT_EQ(screen.events, expected);
}

TEST_F(Application, TheMapScreenShowsLabelsAndLeavingItRestoresTheLabelMode)
{
    const int saved = labelMode;
    VntApplication app;
    // Entering the map sets the mode to 1 whatever it was. Starting from 2, for example, it
    // becomes 1, is changed to 0 on the map, and must be 2 again on return, so the map's own
    // changes do not carry over.
    for (int mode : {0, 2, 1}) {
        labelMode = mode;
        app.switchToMapScreen();
        EXPECT_EQ(labelMode, 1) << mode;
        labelMode = 0; // cycled on the map
        app.switchToFlightModule();
        EXPECT_EQ(labelMode, mode);
    }
    labelMode = saved;
}

TEST_F(Application, ReleasingAButtonDoesNotRestartTheCursorIdleTime)
{
    VntApplication app;
    EventScreen screen(&app);
    currentScreen = &screen;
    app.mouseIdleTimer.start();
    QThread::msleep(30);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&app, &release);
    // At least 30 ms have passed, so a timer left alone reads 25 or more, while one restarted by
    // the release would read close to 0. The movement afterwards does restart it and must bring it
    // below the same limit.
    EXPECT_GE(app.mouseIdleTimer.elapsed(), 25.0);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&app, &move);
    EXPECT_LT(app.mouseIdleTimer.elapsed(), 25.0);
    currentScreen = nullptr;
}

TEST_F(Application, InstallsTheSimulatorContextForTheLowerLibraries)
{
    EXPECT_FALSE(BtkSimContext::current().hasApplication());
    {
        // The inner block ends the application before the last check, because its destruction has
        // to bring back the context without an application.
        SimFolders folders;
        ShellCapture capture;
        CommandLine line(folders, {});
        VntApplication app;
        ASSERT_TRUE(app.init(line.argc(), line.argv()));
        BtkSimContext& context = BtkSimContext::current();
        EXPECT_TRUE(context.hasApplication());
        // Compares addresses: the lower libraries must lock the very same object as the simulator,
        // as two separate locks would protect nothing from each other.
        EXPECT_EQ(&context.simulationLock(), &simulationLock());
        timeScale = 4.0;
        // 37815000 ms is 10:30:15 after midnight. The values set here differ from one another, so
        // an accessor that returned the wrong variable would be noticed.
        timeOfDayMs = 37815000;
        simulatedTime = 12.5;
        // The flight module exists as soon as init has returned, although its own initialisation
        // waits for the first paint, so its fields can be set here without a window being shown.
        app.flightModule->frameTime = 0.02;
        app.flightModule->connected = true;
        EXPECT_DOUBLE_EQ(context.timeScale(), 4.0);
        EXPECT_DOUBLE_EQ(context.simulationTimeMs(), 37815000.0);
        EXPECT_DOUBLE_EQ(context.physicsTime(), 12.5);
        EXPECT_DOUBLE_EQ(context.frameTime(), 0.02);
        EXPECT_TRUE(context.isMultiplayer());
        app.flightModule->connected = false;
        EXPECT_FALSE(context.isMultiplayer());
        timeScale = 1.0;
        timeOfDayMs = 0;
        simulatedTime = 0;
    }
    EXPECT_FALSE(BtkSimContext::current().hasApplication()) << "the null context is back";
}

TEST_F(Application, CleanupTwiceFindsTheScreensGone)
{
    SimFolders folders;
    ShellCapture capture;
    CommandLine line(folders, {});
    VntApplication app;
    ASSERT_TRUE(app.init(line.argc(), line.argv()));
    EXPECT_EQ(theApplication, &app);
    app.cleanup();
    EXPECT_EQ(app.flightModule, nullptr);
    EXPECT_EQ(app.mapScreen, nullptr);
    EXPECT_EQ(theApplication, nullptr);
    app.cleanup();
    const std::string log = logText(folders);
    // The first and the last match are at the same place only if the line is not in the log twice,
    // so the second cleanup has not gone through the flight module again.
    EXPECT_EQ(log.find("cleanup flight module done"), log.rfind("cleanup flight module done"));
}

} // namespace

// ---- what is on the screen: screenshots, web images, full screen

namespace {

// Points the documents folder at a temporary home for one test.
class TemporaryHome
{
public:
    // getenv answers null for an unset variable, and a std::string must not be built from null,
    // hence the two checks. An unset XDG_CONFIG_HOME is kept as an empty string, by which the
    // destructor knows to unset it again.
    TemporaryHome() : home_(getenv("HOME") ? getenv("HOME") : ""), config_(getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "")
    {
        setenv("HOME", dir.path().c_str(), 1);
        // HOME alone is not enough: on Linux, Qt looks for a user's own documents folder in the
        // configuration folder first. The empty one here makes it fall back to Documents below the
        // temporary home.
        setenv("XDG_CONFIG_HOME", dir.file(".config").c_str(), 1);
    }
    ~TemporaryHome()
    {
        // The destructor's body runs before the member dir is destroyed, so the environment is
        // back before the temporary home is removed.
        setenv("HOME", home_.c_str(), 1);
        if (config_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    TempDir dir;

private:
    std::string home_, config_;
};

} // namespace

TEST_F(Application, ScreenshotTakesTheFirstFreeNumberInTheDocumentsFolder)
{
    TemporaryHome home;
    const std::string shots = home.dir.path() + "/Documents/Ventora/screenshots/";
    SimFolders folders;
    ShellCapture capture;
    FlightRecord record;
    std::vector<std::string> written;
    record.onAppRender = [&](VntApplication& app, int render) {
        if (render != 1)
            return;
        ASSERT_EQ(VntApplication::screenshotFolder().toStdString() + "/", shots);
        EXPECT_TRUE(app.grabScreenshot()); // makes the folder
        // Together with the first grab's 000 this fills 000 to 004, so the next grab must take
        // 005. After 000 and 002 are removed, the third takes 000, the lowest gap, and not 006.
        for (int n = 1; n <= 4; ++n)
            home.dir.write("Documents/Ventora/screenshots/screenshot00" + std::to_string(n) + ".jpg", "x");
        EXPECT_TRUE(app.grabScreenshot());
        std::filesystem::remove(shots + "screenshot000.jpg");
        std::filesystem::remove(shots + "screenshot002.jpg");
        EXPECT_TRUE(app.grabScreenshot());
        for (const auto& entry : std::filesystem::directory_iterator(shots))
            if (entry.file_size() > 100)
                written.push_back(entry.path().filename().string());
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"screenshot000.jpg", "screenshot005.jpg"}));
    QImage image(QString::fromStdString(shots + "screenshot005.jpg"));
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);
    // Saves a copy in the build folder, since the temporary home and the picture in it disappear
    // with the test.
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/sim-screenshot.png"));
}

// A flight screen HUD that keeps the texts it shows.
struct TextHud : VntNullFlightHud
{
    void addMessage(const std::string& text, const float*, double, int) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

struct TextHudServices : VntFlightServices
{
    std::unique_ptr<VntFlightHud> createHud() override
    {
        auto made = std::make_unique<TextHud>();
        // The flight screen gets the ownership, and this plain pointer just looks on. It is valid
        // as long as the flight screen keeps its HUD, so the case reads the texts inside a frame
        // and not after the run.
        hud = made.get();
        return made;
    }
    TextHud* hud = nullptr;
};

// The screenshot key's message tells the truth: none when no file could be written.
TEST_F(Application, ScreenShotSavedOnlyWhenTheFileWasWritten)
{
    struct Case
    {
        bool documentsIsAFile;
        bool saved;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.documentsIsAFile);
        TemporaryHome home;
        if (c.documentsIsAFile)
            home.dir.write("Documents", "x"); // the screenshots folder cannot be made
        TextHudServices services;
        VntFlightServices::install(&services);
        SimFolders folders;
        ShellCapture capture;
        FlightRecord record;
        // Two frames are needed: the first callback sets the request, the second frame serves it,
        // and the second callback copies the HUD's texts.
        record.exitAfterRenders = 2;
        std::vector<std::string> texts;
        record.onAppRender = [&](VntApplication& app, int render) {
            if (render == 1)
                app.flightModule->screenshotRequested = true; // the key, taken by the next frame
            else if (services.hud)
                texts = services.hud->texts;
        };
        EXPECT_EQ(runRecorded(folders, record), 0);
        VntFlightServices::install(nullptr);
        const bool shown = std::find(texts.begin(), texts.end(), "Screen shot saved") != texts.end();
        EXPECT_EQ(shown, c.saved);
        EXPECT_EQ(std::filesystem::exists(home.dir.file("Documents/Ventora/screenshots/screenshot000.jpg")), c.saved);
    }
}

TEST_F(Application, ScreenshotNamesAfterTheTakenOnes)
{
    TempDir dir;
    struct Case { std::vector<int> present; const char* next; };
    // The lowest unused number is taken, not the one after the highest: with only 001 present the
    // answer is 000.
    const Case cases[] = {{{0, 1, 2, 3, 4}, "screenshot005.jpg"}, {{1}, "screenshot000.jpg"}, {{}, "screenshot000.jpg"}};
    for (const Case& c : cases) {
        TempDir folder;
        for (int n : c.present)
            folder.write(QString("screenshot%1.jpg").arg(n, 3, 10, QChar('0')).toStdString(), "x");
        EXPECT_EQ(VntScreenImages::freeScreenshotName(QString::fromStdString(folder.path())).toStdString(),
                  folder.file(c.next));
    }
    for (int n = 0; n < 1000; ++n)
        dir.write(QString("screenshot%1.jpg").arg(n, 3, 10, QChar('0')).toStdString(), "");
    // With 000 to 999 taken the number grows to four digits: three is the least width, not an
    // upper limit.
    EXPECT_EQ(VntScreenImages::freeScreenshotName(QString::fromStdString(dir.path())).toStdString(),
              dir.file("screenshot1000.jpg"));
    // a folder that cannot be made: nothing written, no message needed
    dir.write("file", "x");
    QImage image(8, 8, QImage::Format_RGB32);
    EXPECT_TRUE(VntScreenImages::saveScreenshot(image, QString::fromStdString(dir.file("file/shots"))).isEmpty());
}

TEST_F(Application, WebImageNamesFollowTheScreen)
{
    struct Case { const char* prefix; bool map, results; const char* path; };
    // A .jpg ending is cut in either case of letters before the screen's word and a lower-case
    // .jpg are added. Another ending stays part of the name, so view.png gives view.png3d.jpg, and
    // a bare folder gives just the word.
    const Case cases[] = {
        {"web/view.jpg", false, false, "web/view3d.jpg"},
        {"web/view.jpg", true, false, "web/viewmap.jpg"},
        {"web/view.jpg", false, true, "web/viewstandings.jpg"},
        {"web/view.JPG", false, false, "web/view3d.jpg"},
        {"web/", false, false, "web/3d.jpg"},
        {"web/view.png", false, false, "web/view.png3d.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VntScreenImages::webImagePath(c.prefix, c.map, c.results).toStdString(), c.path) << c.prefix;
}

TEST_F(Application, WebImageEveryIntervalWithoutLeavingItsLock)
{
    SimFolders folders;
    const std::string web = folders.root.path() + "/web/";
    std::filesystem::create_directories(web);
    folders.options("web_output = true\nweb_image_path = " + web + "view.jpg\nweb_output_interval = 5\n");
    ShellCapture capture;
    FlightRecord record;
    std::vector<int> imageFrames;
    bool lockSeen = false, mapWritten = false, standingsWritten = false;
    record.onAppRender = [&](VntApplication& app, int render) {
        if (render != 1)
            return;
        // The frame that is being drawn has already moved this time on. Set to 0, the count starts
        // clean: 250 steps of 0.02 s make the 5 s interval, so 1000 steps give images at 250, 500,
        // 750 and 1000.
        app.webOutputTime = 0;
        std::filesystem::remove(web + "view3d.jpg"); // the first frame's own image
        for (int frame = 1; frame <= 1000; ++frame) { // 20 s at 50 frames per second
            app.webOutput(0.02);
            if (std::filesystem::exists(web + "view3d.jpg")) {
                imageFrames.push_back(frame);
                // Removed at once, so that the next image shows up as a new file and not as the
                // old one still lying there.
                std::filesystem::remove(web + "view3d.jpg");
            }
            lockSeen = lockSeen || std::filesystem::exists(web + "view3d.jpg.lock");
        }
        // The loop has removed its own images. With the time already at the interval, a step of
        // zero length writes one more view3d.jpg, which is opened after the run to see that it is
        // a real picture.
        app.webOutputTime = 5;
        app.webOutput(0.0);
        // a screen switch makes the next frame's image due, named after the new screen
        ASSERT_NE(app.mapScreen, nullptr);
        app.switchToMapScreen();
        // One step of 0.02 s is far from the interval of 5 s, so the image can be due only because
        // of the screen switch. The switch back does the same for the standings image further
        // down.
        app.webOutput(0.02);
        mapWritten = std::filesystem::exists(web + "viewmap.jpg");
        app.switchToFlightModule();
        // a shown results window on the flight screen makes it the standings
        struct ResultsWindow : VntNullWidget
        {
            bool isResultsMenu() const override { return true; }
        };
        BtkRefPtr<VntFlightWidget> results(new ResultsWindow);
        results->setShown(true);
        app.flightModule->rootWidgets.push_back(results);
        app.webOutput(0.02);
        standingsWritten = std::filesystem::exists(web + "viewstandings.jpg");
        // Takes the window out again, so that the rest of the run goes on with the flight screen's
        // own widgets.
        app.flightModule->rootWidgets.remove(results);
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    EXPECT_EQ(imageFrames, (std::vector<int>{250, 500, 750, 1000}));
    EXPECT_FALSE(lockSeen);
    QImage image(QString::fromStdString(web + "view3d.jpg"));
    EXPECT_FALSE(image.isNull());
    EXPECT_FALSE(std::filesystem::exists(web + "view3d.jpg.lock"));
    EXPECT_TRUE(mapWritten);
    EXPECT_FALSE(std::filesystem::exists(web + "viewmap.jpg.lock"));
    EXPECT_TRUE(standingsWritten);
}

TEST_F(Application, FullScreenToggledTwiceGivesANormalWindow)
{
    SimFolders folders;
    ShellCapture capture;
    FlightRecord record;
    std::vector<bool> states;
    record.onAppRender = [&](VntApplication& app, int render) {
        if (render != 1)
            return;
        // One function toggles both ways. After each call the program's own flag and the real
        // window state are noted, since the two have to agree.
        ChangeScreenResolution(app);
        states.push_back(app.displayModeChanged);
        states.push_back(app.windowState() == Qt::WindowFullScreen);
        ChangeScreenResolution(app);
        states.push_back(app.displayModeChanged);
        states.push_back(app.windowState() == Qt::WindowFullScreen);
    };
    EXPECT_EQ(runRecorded(folders, record), 0);
    EXPECT_EQ(states, (std::vector<bool>{true, true, false, false}));
    // The size comes from screen_width and screen_height, which SimFolders writes into the options
    // file as 320 and 200.
    EXPECT_TRUE(has(logText(folders), "ChangeScreenResolution: 320 x 200, 32bpp, 0Hz"));
}
