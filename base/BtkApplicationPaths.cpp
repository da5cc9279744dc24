#include "base/BtkApplicationPaths.h"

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

void createUserDir(const QString& path)
{
    if (QFileInfo(path).exists())
        return;
    QDir dir;
    if (!dir.mkpath(path))
        return;
    for (const char* sub : {"IGC", "log", "aircraft", "scenery", "situation", "servers"})
        dir.mkpath(path + "/" + sub);
}

} // namespace

bool initApplicationPaths(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            break;
        if (strstr(arg, "-datadir=")) {
            Btk::dataDir = strchr(arg, '=') + 1;
        } else if (strstr(arg, "-userdir=")) {
            Btk::userDir = strchr(arg, '=') + 1;
        }
    }
    QString program = executableDir(argv);
    Btk::programDir = program.toStdString();
    if (Btk::dataDir.empty())
        Btk::dataDir = findDataDir(program);
    if (Btk::userDir.empty()) {
        QString user = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        createUserDir(user);
        Btk::userDir = user.toStdString();
    }
    return true;
}

std::string programPath(const std::string& name)
{
    return Btk::programDir + "/" + name;
}
