#include "launcher/app/LauncherGlobals.h"

#include <QDir>
#include <QFileInfo>

int displayUnits = 0;
VntOptions launcherOptions;

namespace LauncherVersion {
const char* const text = "V1.20.5";
}

QString ensureDirectory(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    return QDir::root().mkpath(path) ? path : QString();
}
