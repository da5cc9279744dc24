// The engine's in-memory picture: a pixel format, a size, a chain of mip levels and one
// owned block of pixel bytes (level 0 first, each smaller level directly behind). Rows run
// from y = 0 upward; pictures read through Qt have their bottom row in row 0.
#pragma once

#include "base/BtkObject.h"
#include "engine/GngImageFormat.h"

#include <cstdint>

class GngImageTransform;
class QImage;

class GngImage : public BtkObject
{
public:
    // Pixel formats; the values are stored in model files and never change.
    enum Format : int32_t {
        UNDEF = 0,
        RGB_16 = 1,    // 5-6-5 little-endian word
        RGB_24 = 2,    // bytes r, g, b
        RGBA_32 = 3,   // bytes r, g, b, a
        RGBA_16 = 4,   // 5-5-5-1 word, alpha in bit 0
        MONO_8 = 5,
        MONO_8s = 6,
        MONO_16 = 7,
        MONO_16s = 8,
        MONO_32 = 9,
        MONO_32s = 10,
        RGBA_DXT1 = 11, // S3TC blocks, 8 bytes per 4 x 4 pixels
        RGBA_DXT3 = 12, // 16 bytes per block
        RGBA_DXT5 = 13, // 16 bytes per block
        MONOA_16 = 14,  // bytes luminance, alpha
        MONO_FLOAT_32 = 15,
        RGB_FLOAT_96 = 16,
    };

    GngImage();
    ~GngImage() override;
    GngImage(const GngImage&) = delete;
    GngImage& operator=(const GngImage&) = delete;

    // Runs the transform in place (GngImageTransform::applyInPlace).
    virtual bool apply(GngImageTransform& transform);
    // Copies the width x height pixels at (x, y) into the destination; false when the
    // rectangle leaves the image.
    virtual bool subImage(int x, int y, int width, int height, GngImage& destination) const;
    // Recomputes pixel count and byte size from width, height, mip levels and format.
    virtual void recalc();
    // First byte of a mip level; level 0 is the data pointer.
    virtual uint8_t* levelData(int level) const;
    // Frees the data and returns to the state of a new image.
    virtual void clear();
    // Takes size, format and mip levels of the source; the data stays as it is.
    virtual void copyFormat(const GngImage& source);
    // Takes over the source's pixel block without copying; the source is left empty.
    virtual void take(GngImage& source);

    // Frees the data and allocates an uninitialised block of getBytes() bytes; false (and
    // no data) when the block cannot be had.
    bool allocate();
    uint8_t* pixelAddress(int x, int y, int level = 0) const;
    bool getPixel(int x, int y, GngPixel4i& pixel) const;
    bool setPixel(int x, int y, const GngPixel4i& pixel);
    // Copies the source's bytes to the start of a level; false when there is no such level.
    bool setLevelData(const GngImage& source, int level);
    // Converts into the destination in another format (the DXT codec for block formats).
    // The destination may be this image.
    bool convert(int format, GngImage& destination) const;
    bool toQImage(QImage& qimage) const;
    bool compressDxt(GngImage& destination, int format) const;
    bool decompressDxt(GngImage& destination, int format) const;

    // Byte offset of a level from the start of the data.
    uint64_t levelOffset(int level) const;
    // For a block format: true when every level's 4 x 4 blocks fit between its start and
    // the next level's (sizes that are not whole blocks overlap levels or overrun the data).
    bool blockLevelsFit() const;

    static int bytesPerPixel(int format);
    static bool isBlockFormat(int format);
    // Bytes of one 4 x 4 block of a DXT format, else 0.
    static int blockBytes(int format);

    uint32_t getBytes() const { return bytes_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getMipLevels() const { return mipLevels_; }
    int getPixelCount() const { return pixelCount_; }
    int getFormat() const { return format_; }
    uint8_t* getData() const { return data_; }
    const GngPixelFormatInfo& formatInfo() const { return GngPixelFormats::info(format_); }

    void setWidth(int width);
    void setHeight(int height);
    void setMipLevels(int levels);
    void setFormat(int format);
    // Width and height of a mip level (each at least 1).
    int levelWidth(int level) const;
    int levelHeight(int level) const;

private:
    void freeData();

    uint32_t bytes_ = 0;    // pixel data of all mip levels
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t mipLevels_ = 1;
    int32_t pixelCount_ = 0; // width x height of level 0
    uint8_t* data_ = nullptr;
    int32_t format_ = UNDEF;
};
