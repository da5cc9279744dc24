#include "base/BtkApplicationPaths.h"

#include "base/BtkFileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <unistd.h>

namespace Btk {
std::string programDir;
std::string dataDir;
std::string userDir;
} // namespace Btk

namespace {

QString executableDir(char** argv)
{
    QString path;
    if (QCoreApplication::instance()) {
        path = QCoreApplication::applicationDirPath();
    } else {
        char buffer[4096];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0) {
            buffer[n] = 0;
            path = QFileInfo(QString::fromLocal8Bit(buffer)).absolutePath();
        } else if (argv && argv[0]) {
            path = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
        }
    }
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

std::string findDataDir(const QString& programDirectory)
{
    QDir level(programDirectory);
    while (level.cdUp()) {
        for (const char* candidate : {"/VentoraLegacy/Ventora2/data", "/data"}) {
            QString path = QDir::cleanPath(level.absolutePath() + candidate);
            if (QFileInfo(path).isDir())
                return path.toStdString();
        }
    }
    return std::string();
}

// The sub-folders are made whenever one is missing, not only with a new user folder:
// something else (a web view's cache, a test) may have made the folder first, and a missing
// log folder would lose the next flight.
void createUserDir(const std::string& path, bool createFolder)
{
    if (!createFolder && !QFileInfo(QString::fromStdString(path)).isDir())
        return; // a folder given on the command line is used as it is
    if (!Btk::makeFolder(path))
        return;
    for (const char* sub : {"IGC", "log", "aircraft", "scenery", "situation", "servers"})
        Btk::makeFolder(path + "/" + sub);
}

// The "-datadir=" and "-userdir=" words as they were given.
std::vector<std::string>& givenPathWords()
{
    static std::vector<std::string> words;
    return words;
}

} // namespace

bool initApplicationPaths(int argc, char** argv)
{
    std::string givenData, givenUser;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            break;
        if (strstr(arg, "-datadir=")) {
            givenData = strchr(arg, '=') + 1;
            Btk::dataDir = givenData;
        } else if (strstr(arg, "-userdir=")) {
            givenUser = strchr(arg, '=') + 1;
            Btk::userDir = givenUser;
        }
    }
    givenPathWords().clear();
    if (!givenData.empty())
        givenPathWords().push_back("-datadir=" + givenData);
    if (!givenUser.empty())
        givenPathWords().push_back("-userdir=" + givenUser);
    QString program = executableDir(argv);
    Btk::programDir = program.toStdString();
    if (Btk::dataDir.empty())
        Btk::dataDir = findDataDir(program);
    const bool userGiven = !Btk::userDir.empty();
    if (!userGiven)
        Btk::userDir =
            QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).toStdString();
    createUserDir(Btk::userDir, !userGiven);
    return true;
}

std::string programPath(const std::string& name)
{
    return Btk::programDir + "/" + name;
}

std::vector<std::string> pathArguments()
{
    return givenPathWords();
}
