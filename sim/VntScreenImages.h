// Images of what the window shows: numbered screenshots in the user's documents and the
// periodic web image, written between creating and deleting its ".lock" file so a reader
// never takes a half-written image.
#pragma once

#include <QString>

class QImage;

namespace VntScreenImages {

// The first free "screenshotNNN.jpg" in the folder (at least three digits), or an empty
// text when every number up to 999999 is taken.
QString freeScreenshotName(const QString& folder);
// Makes the folder if needed and saves the image under the first free name at quality 95;
// the name written, or empty when nothing was.
QString saveScreenshot(const QImage& image, const QString& folder);

// The image path for a prefix ("web/view.jpg" or "web/view" give "web/view3d.jpg"): the map
// screen's, the standings' while a results window is shown, else the 3D view's.
QString webImagePath(const QString& prefix, bool mapScreen, bool resultsShown);
// Writes the image with its lock file around the write; false when the save failed.
bool writeWebImage(const QImage& image, const QString& path, int quality);

} // namespace VntScreenImages

class VntApplication;

// Switches the window into full screen on its Qt screen and back. The display's mode is
// never changed: a requested size other than the screen's leaves the window full screen
// at the screen's own size.
void ChangeScreenResolution(VntApplication& window);
