// Prints the folders the Ventora programs use and checks that they are usable: the data
// folder (found upward from the program or given with -datadir=) and the user folder.
#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"

#include <QCoreApplication>

#include <cstdio>
#include <sys/stat.h>

// An empty path, a failed stat and a path that is not a directory all give false. Because stat
// follows symbolic links, a link to a folder counts as a folder.
static bool isDir(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Ventora");
    QCoreApplication::setApplicationName("Ventora Simulator");
    initApplicationPaths(argc, argv);

    printf("Ventora toolkit check: the simulator, launcher and server are not built yet.\n");
    printf("This program resolves and checks the folders they will use.\n\n");
    printf("program folder: %s\n", Btk::programDir.c_str());
    printf("data folder:    %s%s\n", Btk::dataDir.c_str(), isDir(Btk::dataDir) ? "" : "  (missing)");
    printf("user folder:    %s%s\n", Btk::userDir.c_str(), isDir(Btk::userDir) ? "" : "  (missing)");

    std::string logPath = Btk::userDir + "/vt_info.log";
    // A log that cannot be opened only leaves out this line of output; the run goes on and the
    // exit code stays unaffected.
    if (BtkLogger::instance().open(logPath.c_str(), LOG_DEBUG, false))
        printf("log file:       %s\n", logPath.c_str());
    logInfo() << "data folder " << Btk::dataDir << ", user folder " << Btk::userDir;

    std::vector<std::string> names;
    int count = Btk::listDirectory(Btk::dataDir, "", names);
    // A negative count prints as 0; otherwise two are taken off, so a count of 7 prints 5.
    printf("\n%d entries in the data folder\n", count < 0 ? 0 : count - 2);
    // Scripts can test the exit code: 0 needs both folders to exist at this point, and a missing
    // one gives 1, whatever the log or the listing did.
    return isDir(Btk::dataDir) && isDir(Btk::userDir) ? 0 : 1;
}
