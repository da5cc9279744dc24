/*
 * Moves a DDS picture between disk and a GngImage, through stdio for plain files and zlib for
 * names ending in ".gz". load() opens the file, lets readHeader() and parseHeader() turn the 128
 * header bytes into size, format and mip levels, then allocates the block and reads the pixel
 * bytes into it. save() goes the other way, filling header_ from the image before it opens the
 * file. readBytes() and writeBytes() use whichever of the two handles open() has set, so they fail
 * without a successful open(). header_ is shared by loading and saving.
 */
#include "engine/GngImageDdsIO.h"

#include "base/BtkFileUtils.h"
#include "engine/GngImage.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace {

// The first character lands in the lowest byte, as in the file's little-endian words: "DXT1" gives
// 0x31545844. The uint8_t casts keep a negative char from spreading its sign over the other bytes,
// and constexpr lets the results serve as case labels.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
constexpr uint32_t ddsMagic = fourCC('D', 'D', 'S', ' ');
constexpr uint32_t flagLinearSize = 0x80000;
constexpr uint32_t pixelFlagFourCC = 0x4;
constexpr uint32_t pixelFlagAlpha = 0x1;
constexpr uint32_t capsTexture = 0x1000;
constexpr uint32_t capsMipChain = 0x401008; // complex, texture, mip map

// zlib moves at most INT_MAX bytes per call.
constexpr uint64_t chunkBytes = 1u << 30;

bool endsWith(const std::string& text, const std::string& tail)
{
    // The length test must come first: for a text shorter than the tail the subtraction would wrap
    // around and compare() would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

int fullChainLength(uint32_t width, uint32_t height)
{
    // Counts level 0 plus one level per halving of the longer side: 16 x 4 runs 16, 8, 4, 2, 1 and
    // gives 5.
    int levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++levels;
    return levels;
}

} // namespace

GngImageDdsIO::GngImageDdsIO(const std::string& fileName) : GngImageIO(fileName)
{
    header_[MAGIC] = ddsMagic;
    header_[HEADER_SIZE] = 124;
    header_[PIXEL_FORMAT_SIZE] = 32;
}

GngImageDdsIO::~GngImageDdsIO()
{
    close();
}

bool GngImageDdsIO::open(int mode)
{
    // Mode 0 reads and 1 writes. Any other mode is refused before close(), so a file that is
    // already open stays open.
    if (mode != 0 && mode != 1)
        return false;
    close();
    gzip_ = endsWith(fileName_, ".gz");
    const char* how = mode == 0 ? "rb" : "wb";
    if (mode == 0) {
        // Reads only a regular file: a FIFO or a device behind the name never ends.
        int fd = Btk::openRegularFile(fileName_);
        if (fd >= 0 && gzip_)
            gzFile_ = gzdopen(fd, how);
        else if (fd >= 0)
            file_ = fdopen(fd, how);
        // fdopen and gzdopen take over the descriptor only when they succeed; after a failure it
        // would leak unless closed here. The :: is needed because the member close() hides the
        // system call.
        if (fd >= 0 && !gzFile_ && !file_)
            ::close(fd);
    } else if (gzip_) {
        gzFile_ = gzopen(fileName_.c_str(), how);
    } else {
        file_ = fopen(fileName_.c_str(), how);
    }
    return gzFile_ != nullptr || file_ != nullptr;
}

bool GngImageDdsIO::close()
{
    // Stays false when nothing was open. After writing, the result matters: buffered bytes may
    // reach the disk only during gzclose or fclose, so a full disk can show up here first.
    bool closed = false;
    if (gzFile_) {
        closed = gzclose(gzFile_) == Z_OK;
        gzFile_ = nullptr;
    }
    if (file_) {
        closed = fclose(file_) == 0;
        file_ = nullptr;
    }
    return closed;
}

bool GngImageDdsIO::readBytes(void* buffer, uint64_t size)
{
    auto* out = static_cast<uint8_t*>(buffer);
    if (size == 0)
        return file_ || gzFile_;
    if (file_)
        return fread(out, 1, size, file_) == size;
    if (!gzFile_)
        return false;
    while (size > 0) {
        unsigned chunk = static_cast<unsigned>(std::min(size, chunkBytes));
        int got = gzread(gzFile_, out, chunk);
        // gzread returns fewer bytes at the end of the data and -1 on an error; both differ from
        // chunk, which lies between 1 and 2^30 and so fits an int.
        if (got != static_cast<int>(chunk))
            return false;
        out += chunk;
        size -= chunk;
    }
    return true;
}

bool GngImageDdsIO::writeBytes(const void* buffer, uint64_t size)
{
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (size == 0)
        return file_ || gzFile_;
    if (file_)
        return fwrite(in, 1, size, file_) == size;
    if (!gzFile_)
        return false;
    // A block of 2.5 GiB goes out as 1 GiB, 1 GiB and 0.5 GiB; the first short write ends the loop
    // with false.
    while (size > 0) {
        unsigned chunk = static_cast<unsigned>(std::min(size, chunkBytes));
        if (gzwrite(gzFile_, in, chunk) != static_cast<int>(chunk))
            return false;
        in += chunk;
        size -= chunk;
    }
    return true;
}

int64_t GngImageDdsIO::remainingBytes()
{
    if (!file_)
        return -1;
    // Measures by seeking to the end and back. The position must be restored because the pixel
    // data is read from here next.
    long here = ftell(file_);
    if (here < 0 || fseek(file_, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(file_);
    if (fseek(file_, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

bool GngImageDdsIO::parseHeader(const uint8_t* bytes, GngImage& image)
{
    for (int i = 0; i < HEADER_WORDS; ++i) {
        // Putting each word together from bytes makes the result independent of the machine's byte
        // order and of the buffer's alignment.
        const uint8_t* p = bytes + 4 * i;
        header_[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    const char* name = fileName_.c_str();
    if (header_[MAGIC] != ddsMagic) {
        fprintf(stderr, "%s: not a DDS file\n", name);
        return false;
    }
    const uint32_t width = header_[WIDTH], height = header_[HEIGHT];
    // This bound also makes the casts to int further down lossless.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide) {
        fprintf(stderr, "%s: DDS size %u x %u refused\n", name, width, height);
        return false;
    }
    const uint32_t mipCount = header_[MIPMAP_COUNT];
    // Compared as unsigned, so a huge count cannot turn negative and slip through. A 256 x 256
    // picture may have up to 9 levels.
    if (mipCount > uint32_t(fullChainLength(width, height))) {
        fprintf(stderr, "%s: %u mip levels for a DDS of %u x %u refused\n", name, mipCount, width, height);
        return false;
    }
    image.setWidth(static_cast<int>(width));
    image.setHeight(static_cast<int>(height));

    const uint32_t pixelFlags = header_[PIXEL_FORMAT_FLAGS];
    if (pixelFlags & pixelFlagFourCC) {
        switch (header_[FOURCC]) {
        case fourCC('D', 'X', 'T', '1'):
            image.setFormat(GngImage::RGBA_DXT1);
            break;
        case fourCC('D', 'X', 'T', '3'):
            image.setFormat(GngImage::RGBA_DXT3);
            break;
        case fourCC('D', 'X', 'T', '5'):
            image.setFormat(GngImage::RGBA_DXT5);
            break;
        default:
            fputs("unsupported pixel format\n", stderr);
            return false;
        }
    } else {
        const bool sixteen = header_[RGB_BIT_COUNT] == 16;
        if (pixelFlags & pixelFlagAlpha)
            image.setFormat(sixteen ? GngImage::RGBA_16 : GngImage::RGBA_32);
        else
            image.setFormat(sixteen ? GngImage::RGB_16 : GngImage::RGB_24);
    }
    if (mipCount != 0)
        image.setMipLevels(static_cast<int>(mipCount));
    // Has to come after the setters above, since the answer depends on size, format and mip levels
    // together.
    if (GngImage::isBlockFormat(image.getFormat()) && !image.blockLevelsFit()) {
        fprintf(stderr, "%s: DDS size %u x %u is not made of whole DXT blocks\n", name, width, height);
        return false;
    }
    return true;
}

bool GngImageDdsIO::readHeader(GngImage& image)
{
    uint8_t bytes[headerBytes];
    if (!readBytes(bytes, sizeof bytes)) {
        fprintf(stderr, "%s: DDS header cut short\n", fileName_.c_str());
        return false;
    }
    return parseHeader(bytes, image);
}

bool GngImageDdsIO::load(GngImage& image)
{
    if (!open(0))
        return false;
    if (!readHeader(image)) {
        close();
        return false;
    }
    if (!(header_[FLAGS] & flagLinearSize)) {
        fputs("Non-DXT formats not supported yet!\n", stderr);
        close();
        return false;
    }
    // A plain file shorter than its header claims is refused before the block is made.
    const int64_t left = remainingBytes();
    // For gzip input left is -1 and this test is skipped; a shortage then shows only when
    // readBytes() fails after the allocation.
    if (left >= 0 && uint64_t(left) < image.getBytes()) {
        fprintf(stderr, "%s: DDS pixel data cut short (%lld of %u bytes)\n", fileName_.c_str(),
                static_cast<long long>(left), image.getBytes());
        close();
        return false;
    }
    if (!image.allocate()) {
        close();
        return false;
    }
    bool complete = readBytes(image.getData(), image.getBytes());
    if (!complete)
        fprintf(stderr, "%s: DDS pixel data cut short\n", fileName_.c_str());
    bool closed = close();
    // A failed close fails the load too. The image keeps its allocated block even when false is
    // returned.
    return complete && closed;
}

bool GngImageDdsIO::save(const GngImage& image)
{
    header_[WIDTH] = static_cast<uint32_t>(image.getWidth());
    header_[HEIGHT] = static_cast<uint32_t>(image.getHeight());
    // Format and data are checked before open(1), because opening for writing empties an existing
    // file.
    switch (image.getFormat()) {
    case GngImage::RGBA_DXT1:
        header_[FOURCC] = fourCC('D', 'X', 'T', '1');
        break;
    case GngImage::RGBA_DXT3:
        header_[FOURCC] = fourCC('D', 'X', 'T', '3');
        break;
    case GngImage::RGBA_DXT5:
        header_[FOURCC] = fourCC('D', 'X', 'T', '5');
        break;
    default:
        fputs("Unsupported format for DDS output\n", stderr);
        return false;
    }
    if (image.getBytes() > 0 && !image.getData())
        return false;
    header_[FLAGS] |= flagLinearSize;
    header_[PIXEL_FORMAT_FLAGS] |= pixelFlagFourCC;
    // Bytes of level 0 alone: DXT1 at 256 x 256 gives 4 * 256 * 256 / 8 = 32768. The product is
    // formed in 64 bits, as the bit count can pass 32 bits before the division.
    header_[LINEAR_SIZE] = static_cast<uint32_t>(uint64_t(image.formatInfo().bits) * uint32_t(image.getHeight()) *
                                                 uint32_t(image.getWidth()) / 8);
    header_[CAPS] = capsTexture;
    if (image.getMipLevels() > 1) {
        header_[MIPMAP_COUNT] = static_cast<uint32_t>(image.getMipLevels());
        header_[CAPS] = capsMipChain;
    }
    if (!open(1))
        return false;
    uint8_t bytes[headerBytes];
    // Mirrors parseHeader(), lowest byte first: 124 becomes 7C 00 00 00.
    for (int i = 0; i < HEADER_WORDS; ++i)
        for (int k = 0; k < 4; ++k)
            bytes[4 * i + k] = static_cast<uint8_t>(header_[i] >> (8 * k));
    bool complete = writeBytes(bytes, sizeof bytes) && writeBytes(image.getData(), image.getBytes());
    bool closed = close();
    return complete && closed;
}
