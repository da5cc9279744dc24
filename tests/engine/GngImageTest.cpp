/*
 * Checks the engine's image class against byte counts, offsets and pixel values worked out by
 * hand. Most tests prepare an image through makeImage, put known bytes straight into the block
 * from getData, and then compare what the accessors report, or go the other way and compare the
 * bytes after setPixel. The table-driven tests create a fresh image for each row, so no row
 * depends on an earlier one. Later tests cover operations between two images: moving the block,
 * cutting, converting and filling one mip level.
 */
#include "engine/GngImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sets format, size and level count before allocate, because the size of the block follows from
// all four. The caller keeps ownership of the image; the returned pointer is just its address.
GngImage* makeImage(GngImage& image, int format, int width, int height, int levels = 1)
{
    image.setFormat(format);
    image.setWidth(width);
    image.setHeight(height);
    image.setMipLevels(levels);
    image.allocate();
    return &image;
}

bool samePixel(const GngPixel4i& p, const GngPixel4i& q)
{
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

// Renders a pixel for failure messages, so that a failed samePixel shows the channels and not
// merely "false".
std::string show(const GngPixel4i& p)
{
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

} // namespace

TEST(Image, NewImageIsEmptyUndefWithOneLevel)
{
    GngImage image;
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    EXPECT_EQ(image.getMipLevels(), 1);
    EXPECT_EQ(image.getFormat(), GngImage::UNDEF);
    EXPECT_EQ(image.getBytes(), 0u);
    // With no size and no format there is nothing to allocate, so the data pointer is null and
    // getPixel must report failure instead of reading through it.
    EXPECT_EQ(image.getData(), nullptr);
    GngPixel4i pixel;
    EXPECT_FALSE(image.getPixel(0, 0, pixel));
}

// Byte counts of whole mip chains. Each level halves both sides, with 1 as the lower limit, and
// the block formats round a level up to whole 4x4 blocks.
TEST(Image, MipChainByteCounts)
{
    struct Case
    {
        int format, width, height, levels;
        uint32_t bytes;
    };
    // The 256x256 DXT rows have nine levels of 4096, 1024, 256, 64, 16, 4, 1, 1 and 1 blocks, 5463
    // in total: 87408 bytes at 16 bytes a block and 43704 at 8. The RGBA_32 row is (16 + 4 + 1)
    // pixels of 4 bytes, which gives 84.
    const Case cases[] = {
        {GngImage::RGBA_DXT1, 8, 8, 4, 56},      // 32 + 8 + 8 + 8: small levels keep a whole block
        {GngImage::RGBA_DXT3, 2, 2, 1, 16},      // one block
        {GngImage::RGB_24, 4, 2, 3, 33},         // 24 + 6 + 3
        {GngImage::RGBA_DXT5, 256, 256, 9, 87408},
        {GngImage::RGBA_DXT1, 256, 256, 9, 43704},
        {GngImage::RGBA_32, 4, 4, 3, 84},
        {GngImage::MONO_8, 1, 1, 3, 3},          // a side of 0 counts as 1
        {GngImage::RGB_FLOAT_96, 2, 1, 2, 36},
    };
    for (const Case& c : cases) {
        // allocate is not called here: getBytes is expected to follow from the four settings
        // alone.
        GngImage image;
        image.setFormat(c.format);
        image.setWidth(c.width);
        image.setHeight(c.height);
        image.setMipLevels(c.levels);
        EXPECT_EQ(image.getBytes(), c.bytes) << "format " << c.format << " " << c.width << "x" << c.height;
        EXPECT_EQ(image.getPixelCount(), c.width * c.height);
    }
}

TEST(Image, LevelDataAndPixelAddressFollowTheChain)
{
    GngImage dxt;
    makeImage(dxt, GngImage::RGBA_DXT1, 8, 8, 4);
    EXPECT_EQ(dxt.levelData(0), dxt.getData());
    EXPECT_EQ(dxt.levelData(1) - dxt.getData(), 32);
    // Level 3 starts after 32 + 8 + 8 bytes, since the 4x4 and the 2x2 level each take one 8-byte
    // block.
    EXPECT_EQ(dxt.levelData(3) - dxt.getData(), 48);

    GngImage rgb;
    makeImage(rgb, GngImage::RGB_24, 4, 2, 3);
    EXPECT_EQ(rgb.levelData(1) - rgb.getData(), 24);
    EXPECT_EQ(rgb.levelData(2) - rgb.getData(), 30);
    // Row 1 of a 4-pixel-wide level, column 1: (1 * 4 + 1) * 3 = 15.
    EXPECT_EQ(rgb.pixelAddress(1, 1, 0) - rgb.getData(), 15);
    // Level 1 is 2x1 and starts at byte 24, so its second pixel lies 3 bytes further on.
    EXPECT_EQ(rgb.pixelAddress(1, 0, 1) - rgb.getData(), 27);
}

// Stores raw bytes and reads them back as four integer channels. The 16-bit formats are
// little-endian: {0x21, 0x08} is 0x0821, which splits 5-6-5 into 1, 1, 1 and widens to 8, 4, 8. In
// RGBA_16 the lowest bit is alpha, so 0xFFFE is white with alpha 0 and 0x0001 is black with alpha
// 255.
TEST(Image, PixelReadsFromStoredBytes)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
        GngPixel4i expected;
    };
    // The record starts with alpha 77 so that formats leaving alpha alone show it.
    const Case cases[] = {
        {GngImage::RGB_16, {0xFF, 0xFF}, {255, 255, 255, 77}},
        {GngImage::RGB_16, {0x21, 0x08}, {8, 4, 8, 77}},
        {GngImage::RGBA_16, {0xFE, 0xFF}, {255, 255, 255, 0}},
        {GngImage::RGBA_16, {0x01, 0x00}, {0, 0, 0, 255}},
        {GngImage::RGB_24, {1, 2, 3}, {1, 2, 3, 255}},
        {GngImage::RGBA_32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {GngImage::MONO_8, {200}, {200, 200, 200, 255}},
        {GngImage::MONO_8s, {0xFE}, {-2, -2, -2, 255}},
        {GngImage::MONO_16, {0xE8, 0x03}, {1000, 1000, 1000, 255}},
        {GngImage::MONO_16s, {0xFF, 0xFF}, {-1, -1, -1, 255}},
        {GngImage::MONO_32s, {0xFB, 0xFF, 0xFF, 0xFF}, {-5, -5, -5, 255}},
        {GngImage::MONOA_16, {9, 10}, {9, 9, 9, 10}},
    };
    for (const Case& c : cases) {
        GngImage image;
        makeImage(image, c.format, 1, 1);
        // Stops the test on a size mismatch, because the memcpy below would otherwise run past one
        // of the two buffers.
        ASSERT_EQ(image.getBytes(), c.bytes.size());
        std::memcpy(image.getData(), c.bytes.data(), c.bytes.size());
        GngPixel4i pixel{0, 0, 0, 77};
        EXPECT_TRUE(image.getPixel(0, 0, pixel));
        EXPECT_TRUE(samePixel(pixel, c.expected)) << "format " << c.format << " read " << show(pixel);
    }

    GngImage floats;
    makeImage(floats, GngImage::MONO_FLOAT_32, 1, 1);
    // The conversion to int cuts toward zero: -1.7 must read as -1, where rounding would give -2.
    const float value = -1.7f;
    std::memcpy(floats.getData(), &value, sizeof value);
    GngPixel4i pixel;
    floats.getPixel(0, 0, pixel);
    EXPECT_TRUE(samePixel(pixel, {-1, -1, -1, 255})) << show(pixel);
}

// The reverse direction: one setPixel, then a comparison of all stored bytes. Channels are cut to
// their low byte, not clamped, so 300 is stored as 44. RGBA_16 sets its alpha bit from 128 upward,
// and {255, 0, 8, 255} packs to 0xF803, stored as 03 F8. The mono formats take their value from
// red.
TEST(Image, PixelWritesTakeLowBitsOfEachChannel)
{
    struct Case
    {
        int format;
        GngPixel4i pixel;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {GngImage::RGB_16, {255, 255, 255, 255}, {0xFF, 0xFF}},
        {GngImage::RGB_16, {8, 4, 8, 255}, {0x21, 0x08}},
        {GngImage::RGB_16, {256 + 8, 0, 0, 255}, {0x00, 0x08}}, // low byte of red only
        {GngImage::RGBA_16, {0, 0, 0, 127}, {0x00, 0x00}},
        {GngImage::RGBA_16, {0, 0, 0, 128}, {0x01, 0x00}},
        {GngImage::RGBA_16, {255, 0, 8, 255}, {0x03, 0xF8}},
        {GngImage::RGB_24, {1, 2, 300, 0}, {1, 2, 44}},
        {GngImage::RGBA_32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {GngImage::MONO_8s, {-2, 0, 0, 0}, {0xFE}},
        {GngImage::MONO_16, {1000, 0, 0, 0}, {0xE8, 0x03}},
        {GngImage::MONOA_16, {9, 1, 1, 10}, {9, 10}},
    };
    for (const Case& c : cases) {
        GngImage image;
        makeImage(image, c.format, 1, 1);
        EXPECT_TRUE(image.setPixel(0, 0, c.pixel));
        // Copies the whole block, so a write that touches too many or too few bytes of the pixel
        // shows up as well.
        std::vector<uint8_t> stored(image.getData(), image.getData() + image.getBytes());
        EXPECT_EQ(stored, c.expected) << "format " << c.format;
    }
}

TEST(Image, DxtPixelAccessIsRefusedWithMessage)
{
    GngImage image;
    makeImage(image, GngImage::RGBA_DXT3, 4, 4);
    GngPixel4i pixel{1, 2, 3, 4};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.getPixel(0, 0, pixel));
    EXPECT_FALSE(image.setPixel(0, 0, pixel));
    // One capture spans both calls, so the order of the two messages is checked along with their
    // text.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "getPixel not implemented for DXT3!\nsetPixel not implemented for DXT3!\n");
    // A refused read must leave the caller's pixel as it was.
    EXPECT_TRUE(samePixel(pixel, {1, 2, 3, 4}));
}

TEST(Image, DoubleAccessorsKeepWideValues)
{
    // The format objects work on a bare byte buffer without an image. Twelve bytes hold one pixel
    // of RGB_FLOAT_96, the widest format used here.
    uint8_t bytes[12] = {};
    GngPixel4d in;
    GngPixel4d out;
    const auto& mono32 = GngPixelFormats::info(GngImage::MONO_32);
    // 2^32 - 1 does not fit a signed 32-bit int, so this value survives only if the double path
    // does not pass through one.
    in.r = 4294967295.0;
    EXPECT_TRUE(mono32.setPixel4d(bytes, in));
    EXPECT_TRUE(mono32.getPixel4d(bytes, out));
    EXPECT_EQ(out.r, 4294967295.0);
    EXPECT_EQ(out.a, 255.0);

    const auto& floats = GngPixelFormats::info(GngImage::RGB_FLOAT_96);
    in = {0.25, -3.5, 1e6, 0.0};
    floats.setPixel4d(bytes, in);
    floats.getPixel4d(bytes, out);
    // 0.25, -3.5 and 1e6 have exact float representations, which is why exact comparison works
    // after storage in 32 bits.
    EXPECT_EQ(out.r, 0.25);
    EXPECT_EQ(out.g, -3.5);
    EXPECT_EQ(out.b, 1e6);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GngPixelFormats::info(GngImage::RGBA_16).getPixel4d(bytes, out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "getPixel not implemented for RGB16_4d!\n");
}

TEST(Image, TakeMovesTheBlockAndEmptiesTheSource)
{
    GngImage source;
    makeImage(source, GngImage::RGB_24, 4, 2, 3);
    // The address is kept so that the test can tell a moved block from a copied one.
    uint8_t* block = source.getData();
    GngImage target;
    // The target starts with a block of its own, of another size and format, so take has something
    // to replace.
    makeImage(target, GngImage::MONO_8, 8, 8);
    target.take(source);
    EXPECT_EQ(target.getData(), block);
    EXPECT_EQ(target.getBytes(), 33u);
    EXPECT_EQ(target.getFormat(), GngImage::RGB_24);
    EXPECT_EQ(target.getMipLevels(), 3);
    EXPECT_EQ(source.getData(), nullptr);
    // take leaves the source with 0 levels, while clear, further down, returns an image to 1 level
    // like a new one.
    EXPECT_EQ(source.getMipLevels(), 0);
    EXPECT_EQ(source.getWidth(), 0);
    EXPECT_EQ(source.getBytes(), 0u);
    EXPECT_EQ(source.getFormat(), GngImage::UNDEF);

    target.clear();
    EXPECT_EQ(target.getData(), nullptr);
    EXPECT_EQ(target.getMipLevels(), 1);
    EXPECT_EQ(target.getFormat(), GngImage::UNDEF);
}

TEST(Image, SubImageUpToTheEdgeSucceedsAndPastItFails)
{
    GngImage image;
    makeImage(image, GngImage::MONO_8, 4, 3);
    for (int i = 0; i < 12; ++i)
        image.getData()[i] = static_cast<uint8_t>(i);

    GngImage cut;
    // The pixels hold their own index, so the cut at column 2, row 1 must contain 6, 7 from row 1
    // and 10, 11 from row 2. It touches the right and bottom edges exactly.
    ASSERT_TRUE(image.subImage(2, 1, 2, 2, cut));
    EXPECT_EQ(cut.getWidth(), 2);
    EXPECT_EQ(cut.getHeight(), 2);
    EXPECT_EQ(cut.getFormat(), GngImage::MONO_8);
    std::vector<uint8_t> pixels(cut.getData(), cut.getData() + 4);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{6, 7, 10, 11}));

    // The three refusals: columns 2 + 3 = 5 exceed the width of 4, rows 2 + 2 = 4 exceed the
    // height of 3, and a negative start.
    EXPECT_FALSE(image.subImage(2, 1, 3, 2, cut));
    EXPECT_FALSE(image.subImage(0, 2, 1, 2, cut));
    EXPECT_FALSE(image.subImage(-1, 0, 1, 1, cut));
    EXPECT_EQ(cut.getWidth(), 2); // untouched by the failures
}

TEST(Image, ConvertGoesThroughPixelAccessors)
{
    GngImage image;
    makeImage(image, GngImage::RGBA_32, 2, 1);
    const uint8_t rgba[] = {255, 128, 8, 7, 16, 32, 64, 200};
    std::memcpy(image.getData(), rgba, sizeof rgba);

    GngImage packed;
    // Going through 5-6-5, green 128 becomes 32 and returns as 128 + 2 = 130, and blue 64 becomes
    // 8 and returns as 64 + 2 = 66. The other channels come back unchanged.
    ASSERT_TRUE(image.convert(GngImage::RGB_16, packed));
    EXPECT_EQ(packed.getFormat(), GngImage::RGB_16);
    EXPECT_EQ(packed.getBytes(), 4u);
    GngImage rgb;
    ASSERT_TRUE(packed.convert(GngImage::RGB_24, rgb));
    std::vector<uint8_t> out(rgb.getData(), rgb.getData() + rgb.getBytes());
    // 5-6-5 keeps the top bits and widens them again.
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 130, 8, 16, 32, 66}));

    GngImage copy;
    ASSERT_TRUE(image.convert(GngImage::RGBA_32, copy));
    // Converting to the same format must still give the result a block of its own.
    EXPECT_NE(copy.getData(), image.getData());
    EXPECT_EQ(std::memcmp(copy.getData(), rgba, sizeof rgba), 0);

    // Converting an image into itself with a new format is allowed.
    ASSERT_TRUE(image.convert(GngImage::MONO_8, image));
    EXPECT_EQ(image.getFormat(), GngImage::MONO_8);
    // The second pixel's red was 16; conversion to mono keeps red and drops the other channels.
    EXPECT_EQ(image.getData()[1], 16);
}

TEST(Image, ConvertFillsEveryMipLevel)
{
    GngImage image;
    makeImage(image, GngImage::MONO_8, 4, 4, 3);
    std::memset(image.getData(), 90, image.getBytes());
    GngImage rgba;
    ASSERT_TRUE(image.convert(GngImage::RGBA_32, rgba));
    // Level 2 is the single-pixel end of the chain. A conversion that handled level 0 alone would
    // leave it unfilled. Mono has no alpha, so the result reads 255 there.
    const uint8_t* last = rgba.levelData(2);
    EXPECT_EQ(last[0], 90);
    EXPECT_EQ(last[3], 255);
}

TEST(Image, SetLevelDataNeedsAnExistingLevelThatHoldsTheSource)
{
    GngImage image;
    makeImage(image, GngImage::MONO_8, 4, 4, 2);
    GngImage level;
    makeImage(level, GngImage::MONO_8, 2, 2);
    std::memset(level.getData(), 5, 4);
    EXPECT_TRUE(image.setLevelData(level, 1));
    // Level 1 is 2x2, so index 3 is its last byte and shows that the full source was copied.
    EXPECT_EQ(image.levelData(1)[3], 5);
    EXPECT_FALSE(image.setLevelData(level, 2));
    GngImage big;
    makeImage(big, GngImage::MONO_8, 4, 4);
    // The 4x4 source has 16 bytes and level 1 has room for 4.
    EXPECT_FALSE(image.setLevelData(big, 1));
}

TEST(Image, BytesPerPixelOfBlockFormats)
{
    // DXT1 uses 8 bytes for 16 pixels, half a byte each, which becomes 0 as an integer. A result
    // of 0 therefore does not distinguish DXT1 from UNDEF, and block format sizes cannot be
    // computed from this value.
    EXPECT_EQ(GngImage::bytesPerPixel(GngImage::RGBA_DXT1), 0);
    EXPECT_EQ(GngImage::bytesPerPixel(GngImage::RGBA_DXT5), 1);
    EXPECT_EQ(GngImage::bytesPerPixel(GngImage::RGB_FLOAT_96), 12);
    EXPECT_EQ(GngImage::bytesPerPixel(GngImage::UNDEF), 0);
}
