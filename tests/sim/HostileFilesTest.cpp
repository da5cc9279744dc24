// Every reader of files from outside against what a shared aircraft, scenery or situation
// may carry in place of a file: a link to /dev/zero, a FIFO, a 100 MB line, and a link to a
// good file outside the folder. Each read runs in a child process of its own, so that a
// reader that blocks or runs away is seen (and ended) rather than hanging the suite, and
// its time and peak memory are its own.
#include "aircraft/IGCLib.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/setup/TaskFile.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntWaypointList.h"
#include "server/ServerHarness.h"
#include "simui/WidgetTestSupport.h"
#include "simui/widgets/VntTextWidget.h"
#include "support/TempDir.h"
#include "weather/VntThermalMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class Hostile { DevZero, Fifo, LongLine, LinkOut };
const char* nameOf(Hostile h)
{
    switch (h) {
    case Hostile::DevZero: return "link to /dev/zero";
    case Hostile::Fifo: return "FIFO";
    case Hostile::LongLine: return "100 MB line";
    case Hostile::LinkOut: return "link out of the folder";
    }
    return "";
}

// One reader: where it looks in its folder, what a good file holds, and the read itself,
// true when it took the file's content.
struct Reader
{
    const char* name;
    std::string file; // below the reader's folder
    std::string good; // a file the reader takes
    bool confined;    // a link out of the folder is refused
    std::function<bool(const std::string& folder)> read;
    bool keepsCutLine = false; // takes a line's first part rather than giving up the file
};

struct Outcome
{
    bool finished = false; // within the deadline
    bool took = false;
    double seconds = 0;
    long growthKb = 0; // of the peak resident size
};

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The read in a child process; a child that does not answer within the deadline is ended.
Outcome readInChild(const std::function<bool()>& read)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    fflush(stdout); // or the child prints it again
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const long before = peakKb();
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome;
        outcome.took = read();
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.growthKb = peakKb() - before;
        outcome.finished = true;
        (void)!::write(pipeFds[1], &outcome, sizeof outcome);
        _exit(0);
    }
    close(pipeFds[1]);
    Outcome outcome;
    pollfd answer{pipeFds[0], POLLIN, 0};
    if (poll(&answer, 1, 10000) != 1 || ::read(pipeFds[0], &outcome, sizeof outcome) != ssize_t(sizeof outcome)) {
        kill(pid, SIGKILL);
        outcome = Outcome();
    }
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);
    return outcome;
}

void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Puts the hostile thing where the reader looks.
void plant(Hostile hostile, const std::string& path, const std::string& good, const std::string& outside)
{
    fs::create_directories(fs::path(path).parent_path());
    fs::remove(path);
    switch (hostile) {
    case Hostile::DevZero:
        fs::create_symlink("/dev/zero", path);
        break;
    case Hostile::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        break;
    case Hostile::LongLine: {
        writeFile(path, "x = ");
        ASSERT_EQ(truncate(path.c_str(), 100 << 20), 0); // sparse: no line end, no disk
        break;
    }
    case Hostile::LinkOut:
        fs::create_directories(fs::path(outside).parent_path());
        writeFile(outside, good);
        fs::create_symlink(outside, path);
        break;
    }
}

std::string igcFile()
{
    return "AXXX000 Ventora\r\nHFDTE150625\r\nB1200004700000N00800000EA0050000500\r\n"
           "B1200044700100N00800000EA0051000510\r\n";
}

std::string thermalMap()
{
    VntThermalMap map;
    map.swLatitude = 47;
    map.swLongitude = 8;
    map.neLatitude = 48;
    map.neLongitude = 9;
    map.columns = map.rows = 2;
    map.data = {0, 255, 128, 64};
    TempDir dir;
    const std::string path = dir.file("terrain.thm");
    EXPECT_TRUE(map.write(path));
    return TempDir::read(path);
}

std::string tasksFile()
{
    VntTaskPoint a, b;
    a.name = "Start";
    a.lat = 47;
    a.lon = 8;
    b.name = "Finish";
    b.lat = 47.2;
    b.lon = 8.3;
    return TaskFile::text({BtkRefPtr<Task>(new Task({a, b}, 1))});
}

class HostileFiles : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        savedData = Btk::dataDir;
        savedUser = Btk::userDir;
        BtkLogger::instance().open(root.file("test.log").c_str(), LOG_DEBUG, false);
    }
    void TearDown() override
    {
        Btk::dataDir = savedData;
        Btk::userDir = savedUser;
        BtkLogger::instance().open("/dev/stderr", LOG_INFO, true);
        WidgetTest::TearDown();
    }

    std::vector<Reader> readers()
    {
        const std::string glider = std::string(VT_BINARY_DIR) + "/data/aircraft/vt-trainer"; // with its models
        auto aircraftReads = [this, glider](const std::string& folder) {
            // The rest of the demo glider beside the file under test.
            for (const auto& entry : fs::directory_iterator(glider))
                if (!fs::exists(fs::symlink_status(folder + "/" + entry.path().filename().string())))
                    fs::copy(entry.path(), folder + "/" + entry.path().filename().string(), fs::copy_options::recursive);
            Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
            Btk::userDir = root.file("user");
            VntAircraft aircraft("vt-trainer");
            return aircraft.initialize(nullptr, folder, "aircraft.cfg", &flight) && aircraft.massModel != nullptr;
        };
        const std::string demoConfig = TempDir::read(glider + "/aircraft.cfg");
        const std::string demoMass = TempDir::read(glider + "/mass.dat");
        return {
            {"options", "options.dat", "default_stn = marker.stn\n", false,
             [](const std::string& f) {
                 VntOptions options;
                 return options.read(f + "/options.dat") && options.default_stn == "marker.stn";
             }},
            {"situation", "x.stn", "aircraftId = marker\n", false,
             [](const std::string& f) {
                 VntSituation situation;
                 return situation.read(f + "/x.stn") && situation.aircraftId == "marker";
             }},
            // An include names a file below the including file's, the data or the user folder.
            {"situation include", "common.stn", "aircraftId = marker\n", true,
             [](const std::string& f) {
                 writeFile(f + "/shared.stn", "include = common.stn\n");
                 VntSituation situation;
                 return situation.read(f + "/shared.stn") && situation.aircraftId == "marker";
             }},
            {"aircraft.cfg", "aircraft.cfg", demoConfig, true, aircraftReads},
            {"mass.dat", "mass.dat", demoMass, true, aircraftReads},
            {"waypoints.cup", "waypoints.cup", "\"Marker\",M,XX,4700.000N,00800.000E,500m,1,,,,\n", false,
             [](const std::string& f) { return VntWaypointList().readCup(f + "/waypoints.cup") > 0; }},
            {"waypoints.dat", "waypoints.dat", "1,47:00:00N,008:00:00E,500M,T,Marker\n", false,
             [](const std::string& f) { return VntWaypointList().readDat(f + "/waypoints.dat") > 0; }},
            {"airspace", "airspace/marker.txt", "AC D\nAN Marker\nDP 47:00:00N 008:00:00E\n", false,
             [](const std::string& f) {
                 BtkRefPtr<VntAirspace> airspace = new VntAirspace;
                 airspace->loadScenery(f);
                 return !airspace->items().empty();
             }},
            {"IGC", "flight.igc", igcFile(), false,
             [](const std::string& f) {
                 IGCLib igc;
                 return igc.readFile(f + "/flight.igc") && !igc.fixes.empty();
             }},
            {"thermal map", "terrain.thm", thermalMap(), false,
             [](const std::string& f) {
                 VntThermalMap map;
                 return map.read(f + "/terrain.thm") && !map.empty();
             }},
            {"help text", "help.txt", "Keys\nF1 help\n", false,
             [](const std::string& f) {
                 BtkRefPtr<VntTextWidget> widget = new VntTextWidget(nullptr, 0, 0, 300, 200, 0);
                 return widget->loadFile(f + "/help.txt") && !widget->lines.empty();
             }},
            {"message of the day", "servers/motd.txt", "Welcome to the ridge\n", true,
             [](const std::string& f) {
                 ServerHarness server("mp_server_message_file = motd.txt\n");
                 fs::rename(f + "/servers/motd.txt", server.dir.file("servers/motd.txt")); // a FIFO too
                 return server.start() && !server.server->motd.empty();
             },
             true},
            {"tasks file", "tasks.dat", tasksFile(), false,
             [](const std::string& f) {
                 std::vector<BtkRefPtr<Task>> tasks;
                 return TaskFile::read(f + "/tasks.dat", tasks) && !tasks.empty();
             }},
        };
    }

    TempDir root;
    VntFlightContext flight;
    std::string savedData, savedUser;
};

} // namespace

TEST_F(HostileFiles, EveryReaderRefusesWhatIsNotItsFileInBoundedTimeAndMemory)
{
    int folderNumber = 0;
    for (const Reader& reader : readers()) {
        // The good file itself is read: the table below is not passed by a reader that reads nothing.
        const std::string goodFolder = root.file("good" + std::to_string(folderNumber++));
        writeFile(goodFolder + "/" + reader.file, reader.good);
        const Outcome good = readInChild([&] { return reader.read(goodFolder); });
        ASSERT_TRUE(good.finished) << reader.name;
        EXPECT_TRUE(good.took) << reader.name << ": the good file";

        for (Hostile hostile : {Hostile::DevZero, Hostile::Fifo, Hostile::LongLine, Hostile::LinkOut}) {
            const std::string folder = root.file("case" + std::to_string(folderNumber++));
            plant(hostile, folder + "/" + reader.file, reader.good,
                  root.file("outside" + std::to_string(folderNumber) + "/" + fs::path(reader.file).filename().string()));
            const Outcome outcome = readInChild([&] { return reader.read(folder); });
            const std::string what = std::string(reader.name) + ", " + nameOf(hostile);
            EXPECT_TRUE(outcome.finished) << what << ": no answer within 10 s";
            if (!outcome.finished)
                continue;
            EXPECT_LT(outcome.seconds, 1.0) << what;
            EXPECT_LT(outcome.growthKb, 50 * 1024) << what;
            // A link may lead anywhere the user could put the file, unless the folder confines.
            const bool takes = (hostile == Hostile::LinkOut && !reader.confined) ||
                               (hostile == Hostile::LongLine && reader.keepsCutLine);
            EXPECT_EQ(outcome.took, takes) << what;
            std::printf("%-20s %-24s %s in %.3f s, +%ld kB\n", reader.name, nameOf(hostile),
                        outcome.took ? "read" : "refused", outcome.seconds, outcome.growthKb);
        }
    }
}
