/*
 * Holds an image with its mip levels in a single buffer, one level after another, and converts it
 * between pixel and DXT block formats. Width, height, level count and format determine the byte
 * count, which recalc() works out after each change; the buffer itself changes only through
 * allocate(), take() and the freeing calls. Pixel access and the conversions find their place in
 * the buffer through levelOffset() and pixelAddress(), whose rounding must agree with recalc().
 * Format changes build their result in a local image and hand it over with take(), so a failed one
 * leaves the destination as it was.
 */
#include "engine/GngImage.h"

#include "base/BtkMath.h"
#include "engine/GngDxt.h"
#include "engine/GngImageTransform.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {
bool isPowerOfTwo(int n) { return nearestPowerOfTwo(n) == n; }

// A format whose pixels can be read and written one by one.
bool hasPixelAccess(int format)
{
    return GngPixelFormats::info(format).getPixel != nullptr && !GngImage::isBlockFormat(format);
}

// Rounds down but stops at 1, so 5 goes to 2, 1, 1.
int halved(int size) { return size / 2 > 0 ? size / 2 : 1; }
} // namespace

GngImage::GngImage()
{
    GngPixelFormats::init();
}

GngImage::~GngImage()
{
    freeData();
}

void GngImage::freeData()
{
    delete[] data_;
    // Nulling the pointer makes a second call harmless and lets other methods see that there is no
    // data.
    data_ = nullptr;
}

bool GngImage::isBlockFormat(int format)
{
    return format == RGBA_DXT1 || format == RGBA_DXT3 || format == RGBA_DXT5;
}

int GngImage::blockBytes(int format)
{
    // One block covers 4 by 4 texels. A result of 0 marks a format without blocks, which
    // blockLevelsFit relies on.
    if (format == RGBA_DXT1)
        return 8;
    return isBlockFormat(format) ? 16 : 0;
}

int GngImage::bytesPerPixel(int format)
{
    // Whole bytes only: 4 bits give 0. Size and address calculations therefore work in bits.
    return GngPixelFormats::info(format).bits / 8;
}

void GngImage::recalc()
{
    // Counts level 0 only, whereas bytes_ covers all levels.
    pixelCount_ = static_cast<int32_t>(int64_t(width_) * height_);
    const bool block = isBlockFormat(format_);
    const uint64_t bits = static_cast<uint64_t>(formatInfo().bits);
    uint64_t w = static_cast<uint32_t>(width_), h = static_cast<uint32_t>(height_);
    uint64_t total = 0;
    for (int level = 0; level < mipLevels_; ++level) {
        // A block format stores at least one 4 by 4 block per level. At 4 bits a pixel, 8x8 with
        // four levels takes 32 + 8 + 8 + 8 = 56 bytes, the last two levels being counted as 4x4.
        if (block) {
            w = w < 4 ? 4 : w;
            h = h < 4 ? 4 : h;
        } else {
            w = w == 0 ? 1 : w;
            h = h == 0 ? 1 : h;
        }
        total += w * (h * bits / 8);
        w /= 2;
        h /= 2;
    }
    bytes_ = static_cast<uint32_t>(total);
}

uint8_t* GngImage::levelData(int level) const
{
    return data_ ? data_ + levelOffset(level) : nullptr;
}

// Adds up the pixels of the levels before the wanted one and turns them into bytes at the end. For
// 8x8 at 32 bits, level 2 starts at (64 + 16) * 32 / 8 = 320. Passing the level count itself gives
// the end of the chain.
uint64_t GngImage::levelOffset(int level) const
{
    const bool block = isBlockFormat(format_);
    const int minimum = block ? 4 : 1;
    uint64_t w = static_cast<uint32_t>(width_), h = static_cast<uint32_t>(height_);
    if (block) {
        w = w < 4 ? 4 : w;
        h = h < 4 ? 4 : h;
    }
    uint64_t sum = 0;
    for (int l = 0; l < level; ++l) {
        sum += w * h;
        w = w / 2 < uint64_t(minimum) ? minimum : w / 2;
        h = h / 2 < uint64_t(minimum) ? minimum : h / 2;
    }
    return sum * static_cast<uint64_t>(formatInfo().bits) / 8;
}

// Tells whether the blocks needed to cover each level fit before the next level starts, or before
// bytes_ for the last one. A 12x12 image with two levels, 16-byte blocks and 8 bits a pixel fails:
// level 1 is 6x6 and needs 2 * 2 * 16 = 64 bytes, but only 36 are counted for it.
bool GngImage::blockLevelsFit() const
{
    const int blockSize = blockBytes(format_);
    if (blockSize == 0)
        return false;
    for (int level = 0; level < mipLevels_; ++level) {
        uint64_t blocks = uint64_t((levelWidth(level) + 3) / 4) * uint64_t((levelHeight(level) + 3) / 4);
        uint64_t next = level + 1 < mipLevels_ ? levelOffset(level + 1) : bytes_;
        if (levelOffset(level) + blocks * uint64_t(blockSize) > next)
            return false;
    }
    return true;
}

int GngImage::levelWidth(int level) const
{
    // This is the visible width, which goes down to 1 even for block formats; the stored row
    // length in pixelAddress stops at 4 for them.
    int w = width_;
    for (int l = 0; l < level; ++l)
        w = halved(w);
    return w > 0 ? w : 1;
}

int GngImage::levelHeight(int level) const
{
    int h = height_;
    for (int l = 0; l < level; ++l)
        h = halved(h);
    return h > 0 ? h : 1;
}

uint8_t* GngImage::pixelAddress(int x, int y, int level) const
{
    // Row length of the level as recalc counts it: block formats at least 4 wide.
    uint64_t w = static_cast<uint32_t>(width_);
    const uint64_t minimum = isBlockFormat(format_) ? 4 : 1;
    w = w < minimum ? minimum : w;
    for (int l = 0; l < level; ++l)
        w = w / 2 < minimum ? minimum : w / 2;
    // Multiplying by the bits before dividing lets pixels smaller than a byte resolve to the byte
    // that holds them. Neither the coordinates nor data_ are checked here, so callers must do that
    // first.
    uint64_t index = uint64_t(y) * w + uint64_t(x);
    return levelData(level) + index * static_cast<uint64_t>(formatInfo().bits) / 8;
}

bool GngImage::getPixel(int x, int y, GngPixel4i& pixel) const
{
    const GngPixelFormatInfo& info = formatInfo();
    // Works on level 0 only. On a false return the pixel is left untouched, as the getter is not
    // called.
    if (!info.getPixel || !data_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    return info.getPixel(pixelAddress(x, y, 0), pixel);
}

bool GngImage::setPixel(int x, int y, const GngPixel4i& pixel)
{
    const GngPixelFormatInfo& info = formatInfo();
    if (!info.setPixel || !data_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return false;
    return info.setPixel(pixelAddress(x, y, 0), pixel);
}

void GngImage::setWidth(int width)
{
    // As with the other setters, only the description and bytes_ change. The buffer keeps its old
    // size and content until allocate() is called, so pixels must not be accessed in between.
    width_ = width;
    recalc();
}

void GngImage::setHeight(int height)
{
    height_ = height;
    recalc();
}

void GngImage::setMipLevels(int levels)
{
    mipLevels_ = levels;
    recalc();
}

void GngImage::setFormat(int format)
{
    format_ = format;
    recalc();
}

bool GngImage::allocate()
{
    // The old pixels are gone even if the allocation then fails, and the new buffer is not
    // initialised.
    freeData();
    // Zero bytes count as success with data_ left null, so success alone does not prove there is a
    // buffer.
    if (bytes_ == 0)
        return true;
    data_ = new (std::nothrow) uint8_t[bytes_];
    if (!data_) {
        fprintf(stderr, "GngImage: cannot allocate %u bytes\n", bytes_);
        return false;
    }
    return true;
}

void GngImage::clear()
{
    freeData();
    width_ = height_ = 0;
    mipLevels_ = 1;
    format_ = UNDEF;
    recalc();
}

// Copies the description, not the pixels; data_ still has to be matched to it by allocate() or
// take().
void GngImage::copyFormat(const GngImage& source)
{
    setWidth(source.width_);
    setHeight(source.height_);
    setFormat(source.format_);
    setMipLevels(source.mipLevels_);
}

void GngImage::take(GngImage& source)
{
    // Without this test the image would free its own buffer and then adopt the dangling pointer.
    if (&source == this)
        return;
    freeData();
    copyFormat(source);
    data_ = source.data_;
    recalc();
    // Ownership has moved, so the source must forget the buffer or its destructor would free it a
    // second time. With zero levels its byte count becomes 0.
    source.data_ = nullptr;
    source.width_ = source.height_ = source.mipLevels_ = 0;
    source.format_ = UNDEF;
    source.recalc();
}

bool GngImage::apply(GngImageTransform& transform)
{
    return transform.applyInPlace(*this);
}

bool GngImage::setLevelData(const GngImage& source, int level)
{
    if (level < 0 || level >= mipLevels_ || !data_)
        return false;
    // Only byte counts are compared, not format or size, and the bytes are copied as they stand.
    // The source must already be in this image's format.
    if (levelOffset(level) + source.bytes_ > bytes_)
        return false;
    uint8_t* start = levelData(level);
    if (source.bytes_ > 0 && source.data_)
        std::memcpy(start, source.data_, source.bytes_);
    return true;
}

bool GngImage::subImage(int x, int y, int width, int height, GngImage& destination) const
{
    // The sums are made in 64 bits, so a large x plus width cannot overflow and slip past the
    // test.
    if (x < 0 || y < 0 || width < 0 || height < 0 || int64_t(x) + width > width_ ||
        int64_t(y) + height > height_ || !formatInfo().getPixel || !data_)
        return false;
    GngImage cut;
    cut.copyFormat(*this);
    cut.setWidth(width);
    cut.setHeight(height);
    if (!cut.allocate())
        return false;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            GngPixel4i pixel;
            getPixel(x + j, y + i, pixel);
            cut.setPixel(j, i, pixel);
        }
    }
    // The old content of the destination is released only now, after the last read, so it may be
    // this same image.
    destination.take(cut);
    return true;
}

bool GngImage::convert(int format, GngImage& destination) const
{
    if (format == format_) {
        // Copying onto itself must stop here, since allocate() would free the pixels about to be
        // copied.
        if (&destination == this)
            return true;
        destination.copyFormat(*this);
        if (!destination.allocate())
            return false;
        if (data_ && bytes_ > 0)
            std::memcpy(destination.data_, data_, bytes_);
        return true;
    }
    GngImage result;
    // There is no direct way between two block formats, so the image passes through RGBA_32.
    if (isBlockFormat(format_) && isBlockFormat(format)) {
        GngImage rgba;
        if (!decompressDxt(rgba, RGBA_32) || !rgba.compressDxt(result, format))
            return false;
    } else if (isBlockFormat(format_)) {
        if (!decompressDxt(result, format))
            return false;
    } else if (isBlockFormat(format)) {
        if (!compressDxt(result, format))
            return false;
    } else {
        if (!hasPixelAccess(format_) || !hasPixelAccess(format) || !data_)
            return false;
        result.copyFormat(*this);
        result.setFormat(format);
        if (!result.allocate())
            return false;
        // Every level, not only level 0: the levels of both formats lie pixel after pixel.
        const uint64_t sourceBits = static_cast<uint64_t>(formatInfo().bits);
        const uint64_t targetBits = static_cast<uint64_t>(result.formatInfo().bits);
        // Counts the pixels of all levels from the byte size: 8x8 with two levels at 32 bits has
        // 320 bytes, hence 80 pixels, 64 + 16. One loop then covers the whole chain without level
        // sizes.
        const uint64_t pixels = uint64_t(bytes_) * 8 / sourceBits;
        const auto get = formatInfo().getPixel;
        const auto set = result.formatInfo().setPixel;
        for (uint64_t i = 0; i < pixels; ++i) {
            GngPixel4i pixel;
            get(data_ + i * sourceBits / 8, pixel);
            set(result.data_ + i * targetBits / 8, pixel);
        }
    }
    destination.take(result);
    return true;
}

bool GngImage::decompressDxt(GngImage& destination, int format) const
{
    if (!isBlockFormat(format_)) {
        fputs("decompress: unsupported DXTC compression format!\n", stderr);
        return false;
    }
    if (!hasPixelAccess(format)) {
        fputs("decompress: target format has no pixel access!\n", stderr);
        return false;
    }
    // Checked before any decoding, because the block loop below walks by block count and would
    // otherwise read past the buffer.
    if (!data_ || !blockLevelsFit()) {
        fputs("decompress: DXT blocks do not fit the image data!\n", stderr);
        return false;
    }
    const int blockSize = blockBytes(format_);
    GngImage result;
    result.copyFormat(*this);
    result.setFormat(format);
    if (!result.allocate())
        return false;
    const auto set = result.formatInfo().setPixel;
    const int bits = result.formatInfo().bits;
    // RGBA bytes are copied four texels a row; other whole-byte formats go through their
    // pixel setter along the row.
    const bool rgba = format == RGBA_32;
    const size_t pixelBytes = size_t(bits / 8);
    for (int level = 0; level < mipLevels_; ++level) {
        const int w = levelWidth(level), h = levelHeight(level);
        // Rounds up, so a width of 6 gives 2 blocks, the second with only 2 columns in use.
        const int blocksX = (w + 3) / 4, blocksY = (h + 3) / 4;
        const uint8_t* block = levelData(level);
        uint8_t* base = result.pixelAddress(0, 0, level);
        // The row stride is taken as the distance between two row addresses, so it follows
        // pixelAddress's own rounding.
        const size_t rowBytes = size_t(result.pixelAddress(0, 1, level) - base);
        for (int by = 0; by < blocksY; ++by) {
            const int rows = std::min(4, h - 4 * by);
            // The block pointer advances in the loop header so that the continue below moves on to
            // the next block as well.
            for (int bx = 0; bx < blocksX; ++bx, block += blockSize) {
                const int columns = std::min(4, w - 4 * bx);
                if (bits % 8 != 0) { // no whole bytes per pixel: the setter finds each address
                    GngPixel4i texels[16];
                    GngDxt::decodeBlock(format_, block, texels);
                    for (int y = 0; y < rows; ++y)
                        for (int x = 0; x < columns; ++x)
                            set(result.pixelAddress(4 * bx + x, 4 * by + y, level), texels[4 * y + x]);
                    continue;
                }
                uint8_t* row = base + size_t(4 * by) * rowBytes + size_t(4 * bx) * pixelBytes;
                if (rgba) {
                    // Sixteen texels of 4 bytes, 16 bytes to a row; rows and columns beyond the
                    // edge of the level are dropped.
                    uint8_t texels[64];
                    GngDxt::decodeBlockRgba(format_, block, texels);
                    for (int y = 0; y < rows; ++y, row += rowBytes)
                        std::memcpy(row, texels + 16 * y, size_t(columns) * 4);
                } else {
                    GngPixel4i texels[16];
                    GngDxt::decodeBlock(format_, block, texels);
                    for (int y = 0; y < rows; ++y, row += rowBytes)
                        for (int x = 0; x < columns; ++x)
                            set(row + size_t(x) * pixelBytes, texels[4 * y + x]);
                }
            }
        }
    }
    destination.take(result);
    return true;
}

bool GngImage::compressDxt(GngImage& destination, int format) const
{
    // Tested first, so a wrong size is reported before a wrong format.
    if (!isPowerOfTwo(width_) || !isPowerOfTwo(height_)) {
        fputs("DXT Compress: Image size must be power of 2!\n", stderr);
        return false;
    }
    if (!isBlockFormat(format) || !hasPixelAccess(format_) || !data_) {
        fputs("DXT Compress: unsupported source or target format!\n", stderr);
        return false;
    }
    GngImage result;
    result.copyFormat(*this);
    result.setFormat(format);
    if (!result.allocate())
        return false;
    const int blockSize = blockBytes(format);
    const auto get = formatInfo().getPixel;
    // The RGB_16 setter serves as the reduction to 5-6-5 for formats without the direct byte path,
    // so both paths give the encoder the same kind of word.
    const auto quantise = GngPixelFormats::info(RGB_16).setPixel;
    for (int level = 0; level < mipLevels_; ++level) {
        const int w = levelWidth(level), h = levelHeight(level);
        std::vector<uint16_t> colors(size_t(w) * h);
        std::vector<uint8_t> alphas(size_t(w) * h);
        const int sourceBits = formatInfo().bits;
        const bool bytes = format_ == RGBA_32 || format_ == RGB_24;
        for (int y = 0; y < h; ++y) {
            uint16_t* colorRow = &colors[size_t(y) * w];
            uint8_t* alphaRow = &alphas[size_t(y) * w];
            if (bytes) {
                // The 5-6-5 word the RGB_16 setter makes, read straight from the bytes.
                const size_t step = format_ == RGBA_32 ? 4 : 3;
                const uint8_t* p = pixelAddress(0, y, level);
                for (int x = 0; x < w; ++x, p += step) {
                    // Red takes the top 5 bits, green 6 and blue 5: (255, 128, 8) gives 31 * 2048
                    // + 32 * 32 + 1 = 64513.
                    colorRow[x] = static_cast<uint16_t>((p[0] / 8) * 2048 + (p[1] / 4) * 32 + p[2] / 8);
                    // RGB_24 has no alpha byte, so its pixels count as opaque.
                    alphaRow[x] = step == 4 ? p[3] : 255;
                }
                continue;
            }
            const uint8_t* row = pixelAddress(0, y, level);
            for (int x = 0; x < w; ++x) {
                GngPixel4i pixel;
                get(sourceBits % 8 == 0 ? row + size_t(x) * size_t(sourceBits / 8) : pixelAddress(x, y, level), pixel);
                uint8_t word[2];
                quantise(word, pixel);
                // The setter writes the low byte first; joining the bytes by hand keeps the word
                // independent of the machine's byte order.
                colorRow[x] = static_cast<uint16_t>(word[0] | (word[1] << 8));
                alphaRow[x] = static_cast<uint8_t>(pixel.a);
            }
        }
        const int blocksX = (w + 3) / 4, blocksY = (h + 3) / 4;
        uint8_t* out = result.levelData(level);
        for (int by = 0; by < blocksY; ++by) {
            for (int bx = 0; bx < blocksX; ++bx, out += blockSize) {
                GngDxt::BlockInput input;
                for (int i = 0; i < 16; ++i) {
                    int x = 4 * bx + i % 4, y = 4 * by + i / 4;
                    // Levels smaller than a block leave some texels unset. For a 2x2 level only i
                    // = 0, 1, 4 and 5 are marked inside.
                    if (x >= w || y >= h)
                        continue;
                    input.inside[i] = true;
                    input.color[i] = colors[size_t(y) * w + x];
                    input.alpha[i] = alphas[size_t(y) * w + x];
                }
                GngDxt::encodeBlock(format, input, out);
            }
        }
    }
    destination.take(result);
    return true;
}

bool GngImage::toQImage(QImage& qimage) const
{
    // Block formats are unpacked first and go through this method once more as RGBA_32.
    if (isBlockFormat(format_)) {
        GngImage rgba;
        return decompressDxt(rgba, RGBA_32) && rgba.toQImage(qimage);
    }
    if (!hasPixelAccess(format_) || !data_)
        return false;
    QImage::Format qformat = QImage::Format_ARGB32;
    if (format_ == RGB_16)
        qformat = QImage::Format_RGB16;
    else if (format_ == RGB_24)
        qformat = QImage::Format_RGB32;
    qimage = QImage(width_, height_, qformat);
    // QImage is null when either side is 0 or its memory cannot be had, so an empty image returns
    // false.
    if (qimage.isNull())
        return false;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            GngPixel4i p;
            getPixel(x, y, p);
            uint32_t argb = (uint32_t(p.a) << 24) + (uint32_t(p.r) << 16) + (uint32_t(p.g) << 8) +
                            uint32_t(p.b);
            // Rows are turned upside down: with height 4, row 0 lands in row 3. Only level 0 is
            // copied, and QImage reduces the 32-bit colour itself when its format is RGB16.
            qimage.setPixel(x, height_ - 1 - y, argb);
        }
    }
    return true;
}
