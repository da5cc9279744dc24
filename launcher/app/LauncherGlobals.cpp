/*
 * Defines the launcher's shared settings and version text, and two helpers that check what a path
 * names before using it.
 */
#include "launcher/app/LauncherGlobals.h"

#include "base/BtkFileUtils.h"

#include <QDir>
#include <QFileInfo>

int displayUnits = 0;
VntOptions launcherOptions;

namespace LauncherVersion {
const char* const text = "V1.20.5";
}

QString ensureDirectory(const QString& path)
{
    if (QFileInfo(path).isDir()) // a file of that name is no folder
        return path;
    // Callers must test for the empty result.
    return Btk::makeFolder(path.toStdString()) ? path : QString();
}

QImage readPicture(const QString& path)
{
    return Btk::isRegularFile(path.toStdString()) ? QImage(path) : QImage();
}
