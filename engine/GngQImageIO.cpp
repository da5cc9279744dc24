#include "engine/GngQImageIO.h"

#include "base/BtkLogger.h"
#include "engine/GngImage.h"

#include <QString>

bool GngQImageIO::load(GngImage& image)
{
    if (!picture_.load(QString::fromStdString(fileName_))) {
        logError() << "GngQImageIO::load failed: " << fileName_;
        return false;
    }
    picture_ = picture_.convertToFormat(QImage::Format_ARGB32);
    const int width = picture_.width(), height = picture_.height();
    image.setWidth(width);
    image.setHeight(height);
    image.setFormat(GngImage::RGBA_32);
    if (!image.allocate())
        return false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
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
