#include "engine/GngQImageIO.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "engine/GngImage.h"

#include <QString>

bool GngQImageIO::load(GngImage& image)
{
    // Qt would open a FIFO or read a device behind the name: a regular file only.
    if (!Btk::isRegularFile(fileName_) || !picture_.load(QString::fromStdString(fileName_))) {
        logError() << "GngQImageIO::load failed: " << fileName_;
        return false;
    }
    const int width = picture_.width(), height = picture_.height();
    image.setWidth(width);
    image.setHeight(height);
    image.setFormat(GngImage::RGBA_32);
    if (!image.allocate())
        return false;
    const bool straight = picture_.format() == QImage::Format_ARGB32;
    QImage line;
    for (int y = 0; y < height; ++y) {
        // Converted a row at a time, on this thread: Qt hands the conversion of a larger
        // picture to its thread pool, whose hand-overs the thread sanitizer cannot see.
        if (!straight)
            line = picture_.copy(0, y, width, 1).convertToFormat(QImage::Format_ARGB32);
        const auto* row = reinterpret_cast<const QRgb*>(straight ? picture_.constScanLine(y) : line.constScanLine(0));
        // Picture rows run top down, image rows bottom up.
        uint8_t* out = image.pixelAddress(0, height - 1 - y);
        for (int x = 0; x < width; ++x, out += 4) {
            const QRgb argb = row[x];
            out[0] = static_cast<uint8_t>(argb >> 16);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb);
            out[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return true;
}

bool GngQImageIO::save(const GngImage& image)
{
    QImage picture;
    if (!image.toQImage(picture))
        return false;
    return picture.save(QString::fromStdString(fileName_), nullptr, -1);
}
