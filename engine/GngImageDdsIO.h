// Reader and writer of DDS files with DXT1, DXT3 or DXT5 pixel data, plain or, for names
// ending in ".gz", gzip-compressed through zlib. The blocks are read into the image as
// stored (all mip levels, largest first) and stay compressed for the texture upload.
//
// The 128-byte header, 32 little-endian words:
//   "DDS " | 124 | flags (0x80000: linear size) | height | width | linear size | depth |
//   mip-map count | 11 reserved | 32 | pixel-format flags (0x4 FourCC, 0x1 alpha) |
//   FourCC "DXT1"/"DXT3"/"DXT5" | RGB bit count | 4 masks | caps | caps2..4, reserved
#pragma once

#include "engine/GngImageIO.h"

#include <cstdint>
#include <cstdio>

struct gzFile_s;

class GngImageDdsIO : public GngImageIO
{
public:
    // Word indices of the header fields.
    enum HeaderWord {
        MAGIC = 0,
        HEADER_SIZE = 1,
        FLAGS = 2,
        HEIGHT = 3,
        WIDTH = 4,
        LINEAR_SIZE = 5,
        DEPTH = 6,
        MIPMAP_COUNT = 7,
        PIXEL_FORMAT_SIZE = 19,
        PIXEL_FORMAT_FLAGS = 20,
        FOURCC = 21,
        RGB_BIT_COUNT = 22,
        CAPS = 27,
        HEADER_WORDS = 32,
    };
    static constexpr int headerBytes = 128;
    // Largest side (pixels) accepted from a file.
    static constexpr uint32_t maxSide = 16384;

    explicit GngImageDdsIO(const std::string& fileName);
    ~GngImageDdsIO() override;

    bool load(GngImage& image) override;
    bool save(const GngImage& image) override;
    bool readHeader(GngImage& image) override;
    bool open(int mode) override;
    bool close() override;

    // Checks a header and sets the image's size, format and mip levels from it; false with
    // a message naming the file when the header is not one this reader can use.
    bool parseHeader(const uint8_t* bytes, GngImage& image);

    uint32_t headerWord(int index) const { return header_[index]; }
    bool isGzip() const { return gzip_; }

private:
    bool readBytes(void* buffer, uint64_t size);
    bool writeBytes(const void* buffer, uint64_t size);
    // Bytes left to read in a plain file; -1 when unknown (gzip).
    int64_t remainingBytes();

    bool gzip_ = false;
    uint32_t header_[HEADER_WORDS] = {};
    FILE* file_ = nullptr;
    gzFile_s* gzFile_ = nullptr;
};
