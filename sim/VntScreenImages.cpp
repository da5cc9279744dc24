/*
 * Names, saves and times the JPEG images of the window, and switches its full screen state. The
 * helpers in VntScreenImages work on any image and path; the VntApplication methods feed them the
 * grabbed frame buffer. A screenshot goes to a new numbered file, while webOutput sums up frame
 * times and, once an interval is full, overwrites the one file that webImagePath picks for the
 * current screen.
 */
#include "sim/VntScreenImages.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntMapScreenInterface.h"
#include "navdata/VntOptions.h"
#include "sim/VntSimGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>

namespace VntScreenImages {

QString freeScreenshotName(const QString& folder)
{
    for (int n = 0; n <= 999999; ++n) {
        // Three is a minimum width: 7 gives screenshot007.jpg and 1000 gives screenshot1000.jpg.
        const QString name = QString("%1/screenshot%2.jpg").arg(folder).arg(n, 3, 10, QChar('0'));
        if (!QFileInfo::exists(name))
            return name;
    }
    return {};
}

QString saveScreenshot(const QImage& image, const QString& folder)
{
    if (!Btk::makeFolder(folder.toStdString()))
        return {};
    const QString name = freeScreenshotName(folder);
    if (name.isEmpty()) {
        logError() << "grabScreenshot(): Couldn't get free filename, remove some old screenshots!";
        return {};
    }
    return image.save(name, "JPG", 95) ? name : QString();
}

QString webImagePath(const QString& prefix, bool mapScreen, bool resultsShown)
{
    QString path = prefix;
    // The ending is dropped first so that the suffix lands before it and not after.
    if (path.endsWith(".jpg") || path.endsWith(".JPG"))
        path.chop(4);
    return path + (mapScreen ? "map.jpg" : resultsShown ? "standings.jpg" : "3d.jpg");
}

bool writeWebImage(const QImage& image, const QString& path, int quality)
{
    logDebug() << "web output: " << path.toStdString();
    if (!Btk::makeFolder(QFileInfo(path).absolutePath().toStdString()))
        return false;
    const QString lockName = path + ".lock";
    {
        QFile lock(lockName);
        lock.open(QIODevice::WriteOnly); // a reader that finds no lock simply reads early
    }
    const bool saved = image.save(path, "JPG", quality);
    // The lock goes even when the save failed, since a leftover one would keep readers waiting.
    if (QFileInfo::exists(lockName) && !QFile::remove(lockName))
        logError() << "VntApplication::webOutput: Failed to delete lock file " << lockName.toStdString();
    return saved;
}

} // namespace VntScreenImages

void ChangeScreenResolution(VntApplication& window)
{
    // The flag alone decides the direction, so each call undoes the one before.
    if (window.displayModeChanged) {
        window.displayModeChanged = false;
        logDebug() << "Restore screen resolution";
        window.showNormal();
        return;
    }
    window.displayModeChanged = true;
    window.showFullScreen();
    logInfo() << "ChangeScreenResolution: " << theOptions.screen_width << " x " << theOptions.screen_height << ", "
              << theOptions.screen_depth << "bpp" << ", " << theOptions.screen_refresh << "Hz";
    // Only a size the screen already has counts as a changed mode.
    const QScreen* screen = window.screen();
    if (screen && screen->size() == QSize(theOptions.screen_width, theOptions.screen_height))
        window.resize(theOptions.screen_width, theOptions.screen_height);
}

QString VntApplication::screenshotFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Ventora/screenshots";
}

bool VntApplication::grabScreenshot()
{
    // An empty name stands for failure at any stage: folder, free number or save.
    return !VntScreenImages::saveScreenshot(grabFramebuffer(), screenshotFolder()).isEmpty();
}

bool VntApplication::resultsShown() const
{
    return flightModule && flightModule->isResultsMenuShown();
}

void VntApplication::webOutput(double realSeconds)
{
    // While the output is off no time is summed, so switching it on resumes the old count.
    if (!theOptions.web_output)
        return;
    webOutputTime += realSeconds;
    // frame times summed in binary fall just short of an interval they meet exactly
    if (webOutputTime < theOptions.web_output_interval - 1e-9)
        return;
    // Starting again from zero drops the overshoot: after a 25 s frame with a 10 s interval one
    // image is written, not two.
    webOutputTime = 0;
    // The null test comes first because two null pointers would compare equal and pass for the map
    // screen.
    const bool map = currentScreen && currentScreen == static_cast<VntScreen*>(mapScreen);
    const QString path = VntScreenImages::webImagePath(QString::fromStdString(theOptions.web_image_path), map,
                                                       !map && resultsShown());
    VntScreenImages::writeWebImage(grabFramebuffer(), path, theOptions.screenshot_quality);
}
