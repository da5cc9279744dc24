// Writes the seeds of the launcher's file harnesses with the launcher's own writers: a
// tasks file of a few tasks (names with the characters the file escapes) and logbooks.
#include "base/BtkApplicationPaths.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/setup/TaskFile.h"

#include <QApplication>

#include "fuzz/FuzzCorpusMaker.h"

namespace {

// Derives the zone's size from its type: zones 0, 1 and 2 get a radius of 500, 1000 and 1500, and
// only zone 1 gets the narrow angle of 45.
VntTaskPoint point(const std::string& name, double lat, double lon, int zone)
{
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    p.oz = zone;
    p.radius = 500 + zone * 500;
    p.angle2 = zone == 1 ? 45 : 180;
    return p;
}

bool writeSeeds(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/tasks");
    std::filesystem::create_directories(folder + "/logbook");
    std::vector<BtkRefPtr<Task>> tasks = {
        new Task({point("Demo Field", 47.09, 10.16, 0), point("Ridge North", 47.2, 10.3, 1),
                  point("Valley End", 47.0, 10.4, 0), point("Demo Field", 47.09, 10.16, 2)}, 1),
        new Task({point("A} #1 100%", 47.1, 10.2, 0), point(" lat 5\t", 47.15, 10.25, 1)}, 2),
    };
    bool ok = TaskFile::write(folder + "/tasks/two-tasks.dat", tasks);
    // The call stands before "&& ok", so the second file is written even if the first failed,
    // while the failure is still remembered.
    ok = TaskFile::write(folder + "/tasks/one-task.dat", {tasks[0]}) && ok;

    int qtArgc = 1;
    char name[] = "make_launcher_corpus";
    char* qtArgv[] = {name, nullptr};
    // Qt keeps references to qtArgc and qtArgv, so these locals must outlive the application;
    // being declared first, they do.
    QApplication application(qtArgc, qtArgv);
    // Set before the logbook is created and saved, so that it goes to the seed folder.
    Btk::userDir = folder + "/logbook";
    LogBook book;
    book.setPilotName(" Jo Bloggs ");
    book.addEntry("07.12.26", "VT Trainer", "D-VTTR", "Demo Field local", "1:02", "0:05", "-", "-",
                  "VT20261207_0001.igc");
    // These fields carry a semicolon, backslashes, an equals sign and a line break, which a
    // line-based text file has to keep apart from its own syntax.
    book.addEntry("08.12.26", "Duo; Mk 2", "C:\\gliders", "name = x\r\n", "0:45", "0:00", "112.5 km", "80.0 km/h",
                  "VT20261208_0001.igc");
    return book.save() && ok;
}

} // namespace

int main(int argc, char** argv)
{
    return runCorpusMaker(argc, argv, writeSeeds);
}
