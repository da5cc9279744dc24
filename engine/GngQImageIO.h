// Reader and writer of every picture format Qt handles (PNG, JPEG, TIFF, BMP, ...). A loaded
// picture becomes an RGBA_32 image whose row 0 is the picture's bottom row.
#pragma once

#include "engine/GngImageIO.h"

#include <QImage>

class GngQImageIO : public GngImageIO
{
public:
    explicit GngQImageIO(const std::string& fileName) : GngImageIO(fileName) {}

    bool load(GngImage& image) override;
    // Qt picks the encoder from the file suffix.
    bool save(const GngImage& image) override;
    bool readHeader(GngImage&) override { return false; }
    bool open(int) override { return false; }
    bool close() override { return false; }

private:
    QImage picture_; // the last picture read
};
