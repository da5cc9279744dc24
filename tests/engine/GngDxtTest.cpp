/*
 * Checks the DXT block coder on single blocks first and then on whole images. The block tests
 * build bytes by hand or encode a BlockInput, and compare the decoded texels, endpoints and index
 * bits with worked values. The image tests cover mip levels, sizes smaller than a block, refused
 * input and conversion between formats. The last test compares the image routines byte for byte
 * with plain pixel-by-pixel loops kept here as the reference, over repeatable random data.
 */
#include "engine/GngDxt.h"
#include "engine/GngImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Block = std::vector<uint8_t>;

// Builds the 8-byte colour part: two 5-6-5 endpoints and then 32 index bits, each low byte first.
// 0xF800 (red) becomes the bytes 00 F8.
Block colorBlock(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8),
            uint8_t(indices), uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Texel n has its two index bits at position 2n, counted from the lowest. In the word 0xE4, binary
// 11 10 01 00, texels 0 to 3 therefore have indices 0, 1, 2 and 3.
uint32_t colorIndex(const uint8_t* colors, int texel)
{
    uint32_t indices = uint32_t(colors[4]) | (uint32_t(colors[5]) << 8) | (uint32_t(colors[6]) << 16) |
                       (uint32_t(colors[7]) << 24);
    return (indices >> (2 * texel)) & 3;
}

std::string show(const GngPixel4i& p)
{
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// A block of one colour and alpha with all sixteen texels inside the image. Tests then alter
// single texels, so whatever differs in the result comes from those.
GngDxt::BlockInput solidInput(uint16_t color, uint8_t alpha)
{
    GngDxt::BlockInput input;
    for (int i = 0; i < 16; ++i) {
        input.color[i] = color;
        input.alpha[i] = alpha;
        input.inside[i] = true;
    }
    return input;
}

// An RGBA_32 image of the given size filled by a function of (x, y).
template <class F>
void fillRgba(GngImage& image, int width, int height, int levels, F pixelAt)
{
    // Format, size and level count have to be set before allocate(), which sizes the storage from
    // them; pixelAddress() is used only after that.
    image.setFormat(GngImage::RGBA_32);
    image.setWidth(width);
    image.setHeight(height);
    image.setMipLevels(levels);
    image.allocate();
    for (int level = 0; level < levels; ++level)
        for (int y = 0; y < image.levelHeight(level); ++y)
            for (int x = 0; x < image.levelWidth(level); ++x) {
                GngPixel4i p = pixelAt(x, y, level);
                uint8_t* out = image.pixelAddress(x, y, level);
                out[0] = uint8_t(p.r), out[1] = uint8_t(p.g), out[2] = uint8_t(p.b), out[3] = uint8_t(p.a);
            }
}

// For RGBA_32 images only, as it takes four consecutive bytes for the channels.
GngPixel4i rgbaAt(const GngImage& image, int x, int y, int level)
{
    const uint8_t* p = image.pixelAddress(x, y, level);
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(Dxt, DecodesFixedBlocks)
{
    struct Case
    {
        const char* what;
        int format;
        Block block;
        int texel;
        GngPixel4i expected;
    };
    Block dxt3 = {0x21, 0, 0, 0, 0, 0, 0, 0xF0};
    // Both endpoints are red and the indices are 0, so every texel is opaque red by colour and the
    // alpha part alone decides the expected alpha. In the DXT3 bytes above, the low nibble is the
    // earlier texel and a nibble n gives 17n: 0x21 yields 17 and 34, and the final 0xF0 yields 255
    // for texel 15.
    Block red = colorBlock(0xF800, 0xF800, 0);
    dxt3.insert(dxt3.end(), red.begin(), red.end());
    // DXT5: a0 255 > a1 0 (eight alphas), texel 0 index 2, texel 1 index 7.
    Block dxt5eight = {255, 0, 0x3A, 0, 0, 0, 0, 0};
    // 0x3A is 00 111 010 in binary, so the lowest three bits give index 2 and the next three index
    // 7. Index 2 is 6 x 255 / 7, rounded to 219, and index 7 is 255 / 7, rounded to 36.
    dxt5eight.insert(dxt5eight.end(), red.begin(), red.end());
    // DXT5: a0 0 <= a1 255 (six alphas and fixed 0, 255), texel 0 index 2, texel 1 index 7.
    Block dxt5six = {0, 255, 0x3A, 0, 0, 0, 0, 0};
    // The same index byte with the endpoints the other way round selects the six-alpha table:
    // index 2 is now (4 x 0 + 255) / 5 = 51 and index 7 the fixed 255.
    dxt5six.insert(dxt5six.end(), red.begin(), red.end());
    // DXT5: a0 40 < a1 200, texels 0, 1, 2 at indices 6, 7 and 3: the fixed 0 and 255, and
    // (3 a0 + 2 a1) / 5 = 104.
    Block dxt5fixed = {40, 200, 0xFE, 0, 0, 0, 0, 0};
    // An index can straddle two bytes. 0xFE holds 6 and 7 in its low six bits, and its top two
    // bits with the lowest bit of the next byte make 011, index 3 for texel 2.
    dxt5fixed.insert(dxt5fixed.end(), red.begin(), red.end());
    // For DXT1 the order of the endpoints picks the table. 0xF800 > 0x001F gives four colours,
    // with index 2 at 2 x 255 / 3 = 170 red. With the two swapped, index 2 is the mean, 255 / 2
    // cut to 127, and index 3 has alpha 0 but keeps the one-third, two-thirds blend (170, 0, 85)
    // as its colour.
    const Case cases[] = {
        {"DXT5 six alphas index 6 is transparent", GngImage::RGBA_DXT5, dxt5fixed, 0, {255, 0, 0, 0}},
        {"DXT5 six alphas index 7 is opaque", GngImage::RGBA_DXT5, dxt5fixed, 1, {255, 0, 0, 255}},
        {"DXT5 six alphas index 3", GngImage::RGBA_DXT5, dxt5fixed, 2, {255, 0, 0, 104}},
        {"white, index 3, three-colour mode", GngImage::RGBA_DXT1, colorBlock(0xFFFF, 0xFFFF, 0xFFFFFFFF), 7,
         {255, 255, 255, 0}},
        {"four-colour c0", GngImage::RGBA_DXT1, colorBlock(0xF800, 0x001F, 0xE4), 0, {255, 0, 0, 255}},
        {"four-colour c1", GngImage::RGBA_DXT1, colorBlock(0xF800, 0x001F, 0xE4), 1, {0, 0, 255, 255}},
        {"four-colour 2/3", GngImage::RGBA_DXT1, colorBlock(0xF800, 0x001F, 0xE4), 2, {170, 0, 85, 255}},
        {"four-colour 1/3", GngImage::RGBA_DXT1, colorBlock(0xF800, 0x001F, 0xE4), 3, {85, 0, 170, 255}},
        {"three-colour mean", GngImage::RGBA_DXT1, colorBlock(0x001F, 0xF800, 0xE4), 2, {127, 0, 127, 255}},
        {"three-colour entry 3 keeps colour", GngImage::RGBA_DXT1, colorBlock(0x001F, 0xF800, 0xE4), 3,
         {170, 0, 85, 0}},
        {"DXT3 low nibble", GngImage::RGBA_DXT3, dxt3, 0, {255, 0, 0, 17}},
        {"DXT3 high nibble", GngImage::RGBA_DXT3, dxt3, 1, {255, 0, 0, 34}},
        {"DXT3 texel 15", GngImage::RGBA_DXT3, dxt3, 15, {255, 0, 0, 255}},
        {"DXT5 eight alphas index 2", GngImage::RGBA_DXT5, dxt5eight, 0, {255, 0, 0, 219}},
        {"DXT5 eight alphas index 7", GngImage::RGBA_DXT5, dxt5eight, 1, {255, 0, 0, 36}},
        {"DXT5 six alphas index 2", GngImage::RGBA_DXT5, dxt5six, 0, {255, 0, 0, 51}},
        {"DXT5 six alphas index 7", GngImage::RGBA_DXT5, dxt5six, 1, {255, 0, 0, 255}},
        {"DXT5 index 0", GngImage::RGBA_DXT5, dxt5six, 2, {255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        GngPixel4i texels[16];
        GngDxt::decodeBlock(c.format, c.block.data(), texels);
        const GngPixel4i& t = texels[c.texel];
        EXPECT_TRUE(t.r == c.expected.r && t.g == c.expected.g && t.b == c.expected.b && t.a == c.expected.a)
            << c.what << ": " << show(t);
    }
}

TEST(Dxt, AllWhiteIndexThreeBlockDecodesToTransparentWhite)
{
    // Equal endpoints count as three-colour mode, so index 3 is transparent. The colour must stay
    // white: black here would show as dark edges once the texture is filtered.
    Block block = colorBlock(0xFFFF, 0xFFFF, 0xFFFFFFFF);
    GngPixel4i texels[16];
    GngDxt::decodeBlock(GngImage::RGBA_DXT1, block.data(), texels);
    for (const GngPixel4i& t : texels)
        EXPECT_EQ(show(t), "(255,255,255,0)");
}

TEST(Dxt1, TransparentTexelSelectsThreeColourModeAndIndexThree)
{
    GngDxt::BlockInput input = solidInput(0x07E0, 255); // green
    input.color[5] = 0x001F;                            // one blue texel
    // One texel with alpha 0 is enough to force three-colour mode for the whole block, since only
    // there does DXT1 have a transparent index.
    input.alpha[9] = 0;
    uint8_t block[8];
    GngDxt::encodeBlock(GngImage::RGBA_DXT1, input, block);
    // Three-colour mode is signalled by the first endpoint not being larger, so blue 0x001F goes
    // before green 0x07E0. The blue texel then has index 0 and the green ones index 1.
    EXPECT_LE(word(block), word(block + 2));
    EXPECT_EQ(word(block), 0x001F);
    EXPECT_EQ(word(block + 2), 0x07E0);
    EXPECT_EQ(colorIndex(block, 9), 3u);
    EXPECT_EQ(colorIndex(block, 5), 0u);
    EXPECT_EQ(colorIndex(block, 0), 1u);
}

TEST(Dxt1, OpaqueBlockPutsTheLargerEndpointFirst)
{
    GngDxt::BlockInput input = solidInput(0x001F, 255);
    input.color[3] = 0xF800;
    uint8_t block[8];
    GngDxt::encodeBlock(GngImage::RGBA_DXT1, input, block);
    // With no transparent texel the larger value goes first, which selects four-colour mode. The
    // lone red texel 3 is index 0 and the blue rest index 1.
    EXPECT_EQ(word(block), 0xF800);
    EXPECT_EQ(word(block + 2), 0x001F);
    EXPECT_EQ(colorIndex(block, 3), 0u);
    EXPECT_EQ(colorIndex(block, 0), 1u);
}

TEST(Dxt3, EndpointsKeepSearchOrderAndAlphaNibblesPack)
{
    GngDxt::BlockInput input = solidInput(0x0010, 0xFF);
    input.color[2] = 0x001F;  // the farthest pair: texel 2 ...
    input.color[11] = 0xF800; // ... and texel 11
    input.alpha[0] = 0x12;
    input.alpha[1] = 0xF0;
    uint8_t block[16];
    GngDxt::encodeBlock(GngImage::RGBA_DXT3, input, block);
    // Alphas are reduced to their high four bits here: 0x12 gives 1 in the low nibble for texel 0,
    // and 0xF0 gives F in the high nibble for texel 1.
    EXPECT_EQ(block[0], 0xF1);
    EXPECT_EQ(block[1], 0xFF);
    // DXT3 colour blocks have a single mode, so the endpoints need no sorting and stay in the
    // order in which the search found them.
    EXPECT_EQ(word(block + 8), 0x001F); // e0 from texel 2, though smaller
    EXPECT_EQ(word(block + 10), 0xF800);
}

TEST(Dxt5, AllOpaqueBlockUsesIndexZero)
{
    GngDxt::BlockInput input = solidInput(0x1234, 255);
    uint8_t block[16];
    GngDxt::encodeBlock(GngImage::RGBA_DXT5, input, block);
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 255);
    // With both alpha endpoints at 255, index 0 already gives 255, so the six index bytes stay
    // zero.
    for (int k = 2; k < 8; ++k)
        EXPECT_EQ(block[k], 0) << "alpha index byte " << k;
}

TEST(Dxt5, AlphaEndpointsAreMaxAndMinWithNearestIndices)
{
    // All other texels keep alpha 0, which becomes the minimum endpoint.
    GngDxt::BlockInput input = solidInput(0, 0);
    input.alpha[0] = 200;
    input.alpha[1] = 100;
    input.alpha[2] = 180;
    uint8_t block[16];
    GngDxt::encodeBlock(GngImage::RGBA_DXT5, input, block);
    // 200 > 0 also selects the eight-alpha table: 200, 0 and six steps between them, the first
    // being 6 x 200 / 7 = 171. For 180 that is 9 away, against 20 for the endpoint 200.
    EXPECT_EQ(block[0], 200);
    EXPECT_EQ(block[1], 0);
    GngPixel4i texels[16];
    GngDxt::decodeBlock(GngImage::RGBA_DXT5, block, texels);
    EXPECT_EQ(texels[0].a, 200);
    EXPECT_EQ(texels[2].a, 171); // of the eight entries between 200 and 0, 171 is nearest to 180
    EXPECT_EQ(texels[5].a, 0);
}

TEST(DxtImage, CompressRefusesSizesThatAreNotPowersOfTwo)
{
    GngImage image;
    // The height 8 is a power of two and the width 6 is not: one bad side is enough for a refusal.
    fillRgba(image, 6, 8, 1, [](int, int, int) { return GngPixel4i{1, 2, 3, 4}; });
    GngImage out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.compressDxt(out, GngImage::RGBA_DXT1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DXT Compress: Image size must be power of 2!\n");
    // The target is not touched before the size check, so it still has no format.
    EXPECT_EQ(out.getFormat(), GngImage::UNDEF);
}

TEST(DxtImage, TwoByTwoImageFillsTexelsZeroOneFourFive)
{
    const GngPixel4i colors[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}};
    GngImage image;
    fillRgba(image, 2, 2, 1, [&](int x, int y, int) { return colors[2 * y + x]; });
    GngImage dxt;
    ASSERT_TRUE(image.compressDxt(dxt, GngImage::RGBA_DXT1));
    ASSERT_EQ(dxt.getBytes(), 8u);
    // Pixel (x, y) is texel 4y + x of its block, so the second row of a two-pixel-wide image
    // starts at texel 4 and not at 2.
    const int texel[4] = {0, 1, 4, 5};
    GngPixel4i texels[16];
    GngDxt::decodeBlock(GngImage::RGBA_DXT1, dxt.getData(), texels);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(show(texels[texel[i]]), show(colors[i])) << "pixel " << i;
    // Texels beyond the image edge get index 0. They must not count as transparent either, which
    // would switch the block to three-colour mode.
    for (int t : {2, 3, 6, 7, 8, 15})
        EXPECT_EQ(colorIndex(dxt.getData(), t), 0u) << "outside texel " << t;
}

TEST(DxtImage, TwoColourBlocksRoundTripExactly)
{
    // Colours exact in 5-6-5 and alphas exact in every format's alpha coding.
    auto pixelAt = [](int x, int y, int level) {
        // Columns alternate between black and white, and the pattern flips from block to block and
        // from level to level. A block or level put in the wrong place therefore shows up as a
        // wrong colour. The one-pixel level has a single colour.
        bool dark = ((x / 4 + y / 4 + x % 2 + level) % 2) != 0;
        return dark ? GngPixel4i{0, 0, 0, 255} : GngPixel4i{255, 255, 255, 255};
    };
    for (int format : {GngImage::RGBA_DXT1, GngImage::RGBA_DXT3, GngImage::RGBA_DXT5}) {
        GngImage image;
        // Five levels take 16 x 8 through 8 x 4, 4 x 2 and 2 x 1 to 1 x 1, so the last three are
        // smaller than a block.
        fillRgba(image, 16, 8, 5, pixelAt);
        GngImage dxt;
        ASSERT_TRUE(image.convert(format, dxt));
        EXPECT_EQ(dxt.getFormat(), format);
        GngImage back;
        ASSERT_TRUE(dxt.convert(GngImage::RGBA_32, back));
        for (int level = 0; level < 5; ++level)
            for (int y = 0; y < image.levelHeight(level); ++y)
                for (int x = 0; x < image.levelWidth(level); ++x)
                    ASSERT_EQ(show(rgbaAt(back, x, y, level)), show(rgbaAt(image, x, y, level)))
                        << "format " << format << " level " << level << " at " << x << "," << y;
    }
}

TEST(DxtImage, DecodeFillsEachLevelAtItsOwnPlace)
{
    // One colour per level, so a pixel tells which level it was decoded from.
    const uint16_t levelColor[3] = {0xF800, 0x07E0, 0x001F};
    for (int format : {GngImage::RGBA_DXT3, GngImage::RGBA_DXT5}) {
        GngImage dxt;
        dxt.setFormat(format);
        dxt.setWidth(8);
        dxt.setHeight(8);
        dxt.setMipLevels(3);
        dxt.allocate();
        // 8 x 8 has four blocks, and 4 x 4 and 2 x 2 have one each: 6 x 16 = 96 bytes. A level
        // smaller than a block still takes a whole one.
        ASSERT_EQ(dxt.getBytes(), 96u);
        for (int level = 0; level < 3; ++level) {
            int blocks = level == 0 ? 4 : 1;
            for (int b = 0; b < blocks; ++b) {
                uint8_t* block = dxt.levelData(level) + 16 * b;
                // The eight alpha bytes come before the colours and are made opaque per format.
                // DXT3 needs every nibble at F; DXT5 needs both endpoints at 255, with the index
                // bits left at zero by this line.
                std::memset(block, 0, 8);
                if (format == GngImage::RGBA_DXT3)
                    std::memset(block, 0xFF, 8);
                else
                    block[0] = block[1] = 255;
                Block colors = colorBlock(levelColor[level], levelColor[level], 0);
                std::memcpy(block + 8, colors.data(), 8);
            }
        }
        GngImage rgba;
        ASSERT_TRUE(dxt.decompressDxt(rgba, GngImage::RGBA_32));
        // The last pixel of each level is read, as it depends on both the start of the level and
        // its row length.
        EXPECT_EQ(show(rgbaAt(rgba, 7, 7, 0)), "(255,0,0,255)");
        EXPECT_EQ(show(rgbaAt(rgba, 3, 3, 1)), "(0,255,0,255)");
        EXPECT_EQ(show(rgbaAt(rgba, 1, 1, 2)), "(0,0,255,255)");
    }
}

TEST(DxtImage, DecodeRefusesWhatIsNotDxtOrDoesNotFitItsBlocks)
{
    GngImage rgba;
    fillRgba(rgba, 4, 4, 1, [](int, int, int) { return GngPixel4i{}; });
    GngImage out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rgba.decompressDxt(out, GngImage::RGBA_32));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "decompress: unsupported DXTC compression format!\n");

    // 6 x 6 counts 36 bytes but needs four 8-byte blocks: decoding would overrun.
    GngImage odd;
    odd.setFormat(GngImage::RGBA_DXT1);
    odd.setWidth(6);
    odd.setHeight(6);
    odd.allocate();
    // Four blocks of 8 bytes are 32. The allocation has to be smaller than that, or the refusal
    // below would not be about the block count.
    ASSERT_LT(odd.getBytes(), 32u);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(odd.decompressDxt(out, GngImage::RGBA_32));
    // The text is dropped, but the capture must still be ended: googletest allows only one at a
    // time.
    testing::internal::GetCapturedStderr();
}

TEST(DxtImage, ConvertBetweenBlockFormatsGoesThroughRgba)
{
    GngImage image;
    // Left half red, right half blue. Both colours are exact in 5-6-5 and sit at the endpoints, so
    // two lossy conversions in a row still return them unchanged.
    fillRgba(image, 4, 4, 1, [](int x, int, int) {
        return x < 2 ? GngPixel4i{255, 0, 0, 255} : GngPixel4i{0, 0, 255, 255};
    });
    GngImage dxt1, dxt5, back;
    ASSERT_TRUE(image.convert(GngImage::RGBA_DXT1, dxt1));
    ASSERT_TRUE(dxt1.convert(GngImage::RGBA_DXT5, dxt5));
    EXPECT_EQ(dxt5.getFormat(), GngImage::RGBA_DXT5);
    // One block of 16 bytes, where the DXT1 form of the same image has 8.
    EXPECT_EQ(dxt5.getBytes(), 16u);
    ASSERT_TRUE(dxt5.convert(GngImage::RGBA_32, back));
    EXPECT_EQ(show(rgbaAt(back, 0, 0, 0)), "(255,0,0,255)");
    EXPECT_EQ(show(rgbaAt(back, 3, 3, 0)), "(0,0,255,255)");
}

namespace {

// The pixel-by-pixel forms the image's row walks replace: each texel's address found
// through the target's setter, each source pixel read through its getter.
void decodeTexelByTexel(const GngImage& dxt, GngImage& out, int format)
{
    // The sizes and level count come from the source image and only the pixel format is replaced;
    // that has to happen before allocate(). ASSERT_TRUE returns from the function it is in, which
    // is why this helper returns void.
    out.copyFormat(dxt);
    out.setFormat(format);
    ASSERT_TRUE(out.allocate());
    // Gives bits that a setter may leave alone a known value, because the result is compared as
    // raw bytes.
    std::memset(out.getData(), 0, out.getBytes());
    const auto set = out.formatInfo().setPixel;
    const int blockSize = dxt.getFormat() == GngImage::RGBA_DXT1 ? 8 : 16;
    for (int level = 0; level < dxt.getMipLevels(); ++level) {
        const int w = dxt.levelWidth(level), h = dxt.levelHeight(level);
        // The block pointer starts afresh at each level and then just advances, as blocks are
        // stored row after row. The counts round up, so a level 1 pixel high still has (1 + 3) / 4
        // = 1 row of blocks.
        const uint8_t* block = dxt.levelData(level);
        for (int by = 0; by < (h + 3) / 4; ++by)
            for (int bx = 0; bx < (w + 3) / 4; ++bx, block += blockSize) {
                GngPixel4i texels[16];
                GngDxt::decodeBlock(dxt.getFormat(), block, texels);
                for (int i = 0; i < 16; ++i) {
                    const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
                    // A decoded block always has sixteen texels, but a 2 x 1 level owns just
                    // texels 0 and 1. Writing the others would run into the next row or level.
                    if (x < w && y < h)
                        set(out.pixelAddress(x, y, level), texels[i]);
                }
            }
    }
}

// The reference encoder: gathers each block's sixteen texels one at a time and leaves the choice
// of endpoints and indices to encodeBlock, so only the gathering differs from what is being
// tested.
void encodePixelByPixel(const GngImage& source, GngImage& out, int format)
{
    out.copyFormat(source);
    out.setFormat(format);
    ASSERT_TRUE(out.allocate());
    const int blockSize = format == GngImage::RGBA_DXT1 ? 8 : 16;
    const auto get = source.formatInfo().getPixel;
    // Colours are reduced to 5-6-5 by the RGB_16 setter, so this loop rounds as the pixel formats
    // do and has no rounding rule of its own.
    const auto quantise = GngPixelFormats::info(GngImage::RGB_16).setPixel;
    for (int level = 0; level < source.getMipLevels(); ++level) {
        const int w = source.levelWidth(level), h = source.levelHeight(level);
        uint8_t* block = out.levelData(level);
        for (int by = 0; by < (h + 3) / 4; ++by)
            for (int bx = 0; bx < (w + 3) / 4; ++bx, block += blockSize) {
                // Must be new for every block: texels outside the level are skipped below and keep
                // the initial values, where a reused input would still hold those of the block
                // before.
                GngDxt::BlockInput input;
                for (int i = 0; i < 16; ++i) {
                    const int x = 4 * bx + i % 4, y = 4 * by + i / 4;
                    if (x >= w || y >= h)
                        continue;
                    GngPixel4i pixel;
                    get(source.pixelAddress(x, y, level), pixel);
                    uint8_t word[2];
                    quantise(word, pixel);
                    input.inside[i] = true;
                    // The setter writes two bytes, low byte first, which are joined into the
                    // 16-bit value that the block coder compares.
                    input.color[i] = static_cast<uint16_t>(word[0] | (word[1] << 8));
                    // Alpha is passed on with its full 8 bits; reducing it is left to the encoder
                    // for the chosen format.
                    input.alpha[i] = static_cast<uint8_t>(pixel.a);
                }
                GngDxt::encodeBlock(format, input, block);
            }
    }
}

} // namespace

TEST(DxtImage, RowWalksDecodeAndEncodeAsThePixelByPixelForms)
{
    struct Size
    {
        int width, height, levels;
    };
    // Whole blocks, levels narrower than a block down to 1 x 1, and one wide strip.
    const Size sizes[] = {{64, 64, 7}, {16, 4, 5}, {4, 32, 6}, {1, 1, 1}, {256, 8, 1}};
    const int dxtFormats[] = {GngImage::RGBA_DXT1, GngImage::RGBA_DXT3, GngImage::RGBA_DXT5};
    const int plainFormats[] = {GngImage::RGBA_32, GngImage::RGB_24, GngImage::RGBA_16, GngImage::MONO_8};
    // A fixed seed repeats the same bytes in every run, so a failure can be reproduced. The
    // multiplication wraps in 32 bits by design, and the lowest 8 bits are dropped because they
    // repeat after short periods in a generator of this kind.
    uint32_t seed = 99;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const Size& size : sizes)
        for (int dxtFormat : dxtFormats) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", format " +
                         std::to_string(dxtFormat));
            // Random blocks: both colour orders (DXT1's three-colour mode) and both alpha modes.
            GngImage dxt;
            dxt.setFormat(dxtFormat);
            dxt.setWidth(size.width);
            dxt.setHeight(size.height);
            dxt.setMipLevels(size.levels);
            ASSERT_TRUE(dxt.allocate());
            // Fills all levels at once, including the texels of edge blocks that lie outside a
            // small level, which decoding has to ignore.
            for (uint64_t i = 0; i < dxt.getBytes(); ++i)
                dxt.getData()[i] = uint8_t(next());
            for (int target : plainFormats) {
                SCOPED_TRACE("decoded to " + std::to_string(target));
                GngImage expected, got;
                decodeTexelByTexel(dxt, expected, target);
                ASSERT_TRUE(dxt.decompressDxt(got, target));
                // Checked with ASSERT so that memcmp is not reached with buffers of different
                // sizes.
                ASSERT_EQ(got.getBytes(), expected.getBytes());
                EXPECT_EQ(std::memcmp(got.getData(), expected.getData(), got.getBytes()), 0);
            }
            // Encoding from RGBA, RGB and a packed format with alpha.
            for (int sourceFormat : {GngImage::RGBA_32, GngImage::RGB_24, GngImage::RGBA_16}) {
                SCOPED_TRACE("encoded from " + std::to_string(sourceFormat));
                GngImage source;
                source.setFormat(sourceFormat);
                source.setWidth(size.width);
                source.setHeight(size.height);
                source.setMipLevels(size.levels);
                ASSERT_TRUE(source.allocate());
                // The generator runs on from the previous use, so each source has new content. In
                // formats with alpha the random values give DXT1 both opaque and transparent
                // texels to deal with.
                for (uint64_t i = 0; i < source.getBytes(); ++i)
                    source.getData()[i] = uint8_t(next());
                GngImage expected, got;
                encodePixelByPixel(source, expected, dxtFormat);
                ASSERT_TRUE(source.compressDxt(got, dxtFormat));
                ASSERT_EQ(got.getBytes(), expected.getBytes());
                EXPECT_EQ(std::memcmp(got.getData(), expected.getData(), got.getBytes()), 0);
            }
        }
}
