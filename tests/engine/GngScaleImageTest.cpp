/*
 * Runs the image scaler on tiny images whose results can be worked out by hand, and compares the
 * output bytes. Several tests share a 4 x 4 grid in which each value tells its pixel's position,
 * so a wrong source row or column shows up as a wrong number. Box averaging, nearest sampling and
 * the kernel filters are pinned down separately, rounding and clamping included. The last tests
 * cover refusals, where a bad method or a compressed source must leave earlier settings or pixels
 * as they were.
 */
#include "engine/GngImage.h"
#include "engine/GngScaleImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Format and size are set before allocate so that the buffer exists at the right size when the
// values are copied. Nothing checks the length: values must hold no more than width * height
// pixels of the format. It also serves the packed 16-bit colour formats, with T as the whole word.
template <class T>
void makeMono(GngImage& image, int format, int width, int height, const std::vector<T>& values)
{
    image.setFormat(format);
    image.setWidth(width);
    image.setHeight(height);
    image.allocate();
    std::memcpy(image.getData(), values.data(), values.size() * sizeof(T));
}

std::vector<uint8_t> bytesOf(const GngImage& image)
{
    return std::vector<uint8_t>(image.getData(), image.getData() + image.getBytes());
}

// 4 x 4 MONO_8 whose pixel (x, y) is 10 * y + x.
void grid4(GngImage& image)
{
    std::vector<uint8_t> v;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            v.push_back(uint8_t(10 * y + x));
    makeMono(image, GngImage::MONO_8, 4, 4, v);
}

} // namespace

TEST(ScaleImage, SameSizeGivesAnUnchangedCopy)
{
    GngImage image;
    grid4(image);
    // Methods 0 to 7 are the valid range; 8 is refused in a later test. Equal sizes must bypass
    // the filtering of every method, yet still give the output its own buffer.
    for (int method = 0; method < 8; ++method) {
        GngImage out;
        ASSERT_TRUE(GngScaleImage(4, 4, method).apply(image, out));
        EXPECT_NE(out.getData(), image.getData());
        EXPECT_EQ(bytesOf(out), bytesOf(image)) << "method " << method;
    }
}

TEST(ScaleImage, BoxShrinkAveragesBothEndsIncluded)
{
    struct Case
    {
        int width, height;
        std::vector<uint8_t> expected;
    };
    // Halving averages rows and columns 0..2 for the first pixel, 2..3 for the last.
    const Case cases[] = {
        {2, 2, {11, 12, 26, 27}}, // (0+1+2+10+11+12+20+21+22)/9 = 11; (22+23+32+33)/4 = 27
        {4, 2, {10, 11, 12, 13, 25, 26, 27, 28}}, // width kept, yet columns x and x + 1
        {1, 1, {16}},
    };
    // Averages are truncated, not rounded. In the 4 x 2 case the first pixel is
    // (0+1+10+11+20+21)/6 = 10.5, stored as 10, while the last column has no right neighbour and
    // gives (3+13+23)/3 = 13. The 1 x 1 case averages all sixteen pixels to 16.5, stored as 16.
    for (const Case& c : cases) {
        GngImage image;
        grid4(image);
        GngImage out;
        ASSERT_TRUE(GngScaleImage(c.width, c.height, GngScaleImage::SCALE_BOX).apply(image, out));
        EXPECT_EQ(out.getWidth(), c.width);
        EXPECT_EQ(bytesOf(out), c.expected) << c.width << "x" << c.height;
    }
}

TEST(ScaleImage, NearestTakesTruncatedSourcePixelsAndReportsRatios)
{
    GngImage image;
    grid4(image);
    GngImage out;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(GngScaleImage(2, 2, GngScaleImage::SCALE_NEAREST).apply(image, out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "inv_sx = 2\ninv_sy = 2\n");
    EXPECT_EQ(bytesOf(out), (std::vector<uint8_t>{0, 2, 20, 22}));
}

TEST(ScaleImage, BoxAskedToEnlargeWorksAsNearest)
{
    GngImage image;
    grid4(image);
    GngImage out;
    testing::internal::CaptureStderr();
    // Growing in one direction is enough to leave box averaging, even though the height shrinks.
    // Column x reads source column x * 0.5 truncated, so each is doubled, and the two rows come
    // from source rows 0 and 2.
    ASSERT_TRUE(GngScaleImage(8, 2, GngScaleImage::SCALE_BOX).apply(image, out));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "inv_sx = 0.5\ninv_sy = 2\n");
    EXPECT_EQ(bytesOf(out), (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 3, 3, 20, 20, 21, 21, 22, 22, 23, 23}));
}

TEST(ScaleImage, BoxAveragesPackedWordsFieldByField)
{
    struct Case
    {
        int format;
        std::vector<uint16_t> source; // 2 x 1
        uint16_t expected;
    };
    const Case cases[] = {
        {GngImage::RGB_16, {0xF800, 0x0000}, 0x7800},  // red 31 and 0 average to 15
        {GngImage::RGB_16, {0x07E0, 0x0020}, 0x0400},  // green (63 + 1) / 2 = 32
        {GngImage::RGBA_16, {0x0001, 0x0001}, 0x0001}, // alpha survives when every pixel has it
        {GngImage::RGBA_16, {0x0001, 0x0000}, 0x0000},
        {GngImage::RGBA_16, {0x003E, 0x0002}, 0x0020}, // blue (31 + 1) / 2 = 16
    };
    for (const Case& c : cases) {
        GngImage image;
        makeMono(image, c.format, 2, 1, c.source);
        GngImage out;
        ASSERT_TRUE(GngScaleImage(1, 1, GngScaleImage::SCALE_BOX).apply(image, out));
        // Puts the word together low byte first, which matches the layout makeMono copied in on a
        // little-endian machine.
        uint16_t word = uint16_t(out.getData()[0] | (out.getData()[1] << 8));
        EXPECT_EQ(word, c.expected) << std::hex << c.source[0] << " " << c.source[1];
    }
}

TEST(ScaleImage, BoxOfWideFormatsGoesThroughAccessors)
{
    GngImage image;
    // The sum 10001 / 4 = 2500.25 is stored as 2500. A result above 255 shows that box averaging
    // keeps the full 16-bit range, unlike the kernel filters tested below.
    makeMono<uint16_t>(image, GngImage::MONO_16, 2, 2, {1000, 2000, 3000, 4001});
    GngImage out;
    ASSERT_TRUE(GngScaleImage(1, 1, GngScaleImage::SCALE_BOX).apply(image, out));
    uint16_t value;
    std::memcpy(&value, out.getData(), 2);
    EXPECT_EQ(value, 2500);
}

TEST(ScaleImage, KernelsAtZeroAndAtTheirSupport)
{
    struct Case
    {
        int method;
        double atZero;
        double support;
    };
    const Case cases[] = {
        {GngScaleImage::SCALE_HERMITE, 1.0, 1.0},         {GngScaleImage::SCALE_TRIANGLE, 1.0, 1.0},
        {GngScaleImage::SCALE_BELL, 0.75, 1.5},           {GngScaleImage::SCALE_BSPLINE, 2.0 / 3.0, 2.0},
        {GngScaleImage::SCALE_LANCZOS3, 1.0, 3.0},        {GngScaleImage::SCALE_MITCHELL, 8.0 / 9.0, 2.0},
    };
    for (const Case& c : cases) {
        GngScaleImage scale(1, 1, c.method);
        ASSERT_NE(scale.getFilter(), nullptr);
        EXPECT_EQ(scale.getSupport(), c.support);
        // The tolerance is needed because kernels built on sines or fractions don't hit these
        // values exactly in floating point. Half a unit past the support, the result must be
        // exactly zero.
        EXPECT_NEAR(scale.getFilter()(0.0), c.atZero, 1e-12) << "method " << c.method;
        EXPECT_NEAR(scale.getFilter()(c.support), 0.0, 1e-12) << "method " << c.method;
        EXPECT_NEAR(scale.getFilter()(-c.support), 0.0, 1e-12) << "method " << c.method;
        EXPECT_EQ(scale.getFilter()(c.support + 0.5), 0.0) << "method " << c.method;
    }
    EXPECT_EQ(GngScaleImage(1, 1, GngScaleImage::SCALE_BOX).getFilter(), nullptr);
}

TEST(ScaleImage, FilteredChannelsAreClampedToAByte)
{
    GngImage image;
    makeMono<uint16_t>(image, GngImage::MONO_16, 2, 2, {1000, 1000, 1000, 1000});
    GngImage out;
    // Rows stay as they are, so every pixel is the clamped horizontal sum.
    ASSERT_TRUE(GngScaleImage(4, 2, GngScaleImage::SCALE_TRIANGLE).apply(image, out));
    for (int i = 0; i < 8; ++i) {
        uint16_t value;
        std::memcpy(&value, out.getData() + 2 * i, 2);
        EXPECT_EQ(value, 255) << "pixel " << i;
    }
}

TEST(ScaleImage, TriangleEnlargementKeepsAConstantImage)
{
    GngImage image;
    // A flat image stays flat only if the weights used for each output pixel add up to one,
    // including at the borders, where part of the kernel falls outside the image.
    makeMono<uint8_t>(image, GngImage::MONO_8, 4, 4, std::vector<uint8_t>(16, 100));
    GngImage out;
    ASSERT_TRUE(GngScaleImage(8, 8, GngScaleImage::SCALE_TRIANGLE).apply(image, out));
    EXPECT_EQ(bytesOf(out), std::vector<uint8_t>(64, 100));
}

TEST(ScaleImage, WideKernelOnATinyImageStaysInside)
{
    // Lanczos on a 2-pixel side reaches six pixels out: taps are kept inside the image.
    GngImage image;
    makeMono<uint8_t>(image, GngImage::MONO_8, 2, 2, {50, 50, 50, 50});
    // Relies on the kernel methods being numbered without gaps from Hermite to Mitchell. Halving
    // stretches the Lanczos support of 3 to 6 source pixels.
    for (int method = GngScaleImage::SCALE_HERMITE; method <= GngScaleImage::SCALE_MITCHELL; ++method) {
        GngImage out;
        ASSERT_TRUE(GngScaleImage(1, 1, method).apply(image, out)) << method;
        EXPECT_EQ(out.getBytes(), 1u);
    }
}

TEST(ScaleImage, InvalidMethodIsReportedAndApplyFails)
{
    testing::internal::CaptureStderr();
    GngScaleImage scale(2, 2, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GngScaleImage: invalid method requested!\n");
    EXPECT_EQ(scale.getMethod(), 8);
    GngImage image;
    grid4(image);
    GngImage out;
    EXPECT_FALSE(scale.apply(image, out));

    // A valid method is set first so that there is a known support, 1.5, for the refused -1 to
    // leave alone.
    scale.setMethod(GngScaleImage::SCALE_BELL);
    testing::internal::CaptureStderr();
    scale.setMethod(-1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(scale.getSupport(), 1.5); // kept from before
}

TEST(ScaleImage, ApplyInPlaceReplacesOnSuccessAndKeepsOnFailure)
{
    GngImage image;
    grid4(image);
    GngScaleImage half(2, 2, GngScaleImage::SCALE_BOX);
    ASSERT_TRUE(image.apply(half));
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(bytesOf(image), (std::vector<uint8_t>{11, 12, 26, 27}));

    GngImage dxt;
    dxt.setFormat(GngImage::RGBA_DXT1);
    dxt.setWidth(8);
    dxt.setHeight(8);
    dxt.allocate();
    uint8_t* block = dxt.getData();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dxt.apply(half));
    testing::internal::GetCapturedStderr();
    // The same pointer means that the failed call neither freed nor replaced the original buffer.
    EXPECT_EQ(dxt.getData(), block);
    EXPECT_EQ(dxt.getWidth(), 8);
}
