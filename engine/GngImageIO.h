// Reader and writer of one named image file. create() picks the implementation from the
// name: DDS files (also gzip-compressed, ".dds.gz") keep their DXT blocks; every other
// picture is read through Qt into RGBA_32 with the picture's bottom row in row 0.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

#include <string>

class GngImage;

class GngImageIO : public BtkObject
{
public:
    explicit GngImageIO(const std::string& fileName) : fileName_(fileName) {}

    // A DDS reader for names ending in ".dds" or ".dds.gz" (any case), else a Qt reader.
    // Opens nothing.
    static BtkRefPtr<GngImageIO> create(const std::string& fileName);
    // Loads the file into the image through the reader create() picks.
    static bool loadImage(GngImage& image, const std::string& fileName);

    // Partial reading is not supported by any reader.
    virtual bool loadSubImage(GngImage& image, int x, int y, int width, int height);
    // Reads the whole file into the image (format, size, mip levels, data).
    virtual bool load(GngImage& image) = 0;
    virtual bool save(const GngImage& image) = 0;
    virtual bool readHeader(GngImage& image) = 0;
    // Mode 0 reads, mode 1 writes.
    virtual bool open(int mode) = 0;
    virtual bool close() = 0;

    const std::string& getFileName() const { return fileName_; }

protected:
    std::string fileName_;
};
