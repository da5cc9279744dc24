// Program-wide values of the launcher that every page reads: the unit system shown, the
// version text, the folder helper used where the launcher writes files and the picture
// reader of the aircraft and scenery folders.
#pragma once

#include "navdata/VntOptions.h"

#include <QImage>
#include <QString>

// Unit system the set-up pages show: 0 metric, 1 imperial. Set by MainWindow::init and
// changed only when the settings dialog changes the units.
extern int displayUnits;

// The launcher's one options record: read at start-up, edited by the settings pages; the
// set-up pages read it.
extern VntOptions launcherOptions;

namespace LauncherVersion {
constexpr int major = 1;
constexpr int minor = 20;
constexpr int patch = 5;
// "V1.20.5": the start-up log, the version button and the About box.
extern const char* const text;
} // namespace LauncherVersion

// The path when a folder of that name exists; else the folder is created with its parents
// and the path returned, or "" when that fails (a file in its way too). Callers never build
// a path on the "".
QString ensureDirectory(const QString& path);

// A picture from a data folder (an aircraft's or a scenery's icon): null unless the path
// names a regular file, so that a FIFO or a device behind it cannot block the launcher.
QImage readPicture(const QString& path);
