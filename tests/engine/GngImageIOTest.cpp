/*
 * Checks how pictures travel between files and GngImage through two readers, one for DDS textures,
 * plain or gzipped, and one built on Qt for other names. GngImageIO::create() picks the reader
 * from the file name. Some tests build DDS bytes by hand, so that loading is not judged only by
 * what the writer produces, and others save and load again. Row 0 of a GngImage is the bottom row
 * while QImage counts from the top, so the Qt tests expect flipped rows. Tests that touch files
 * work in a temporary directory of their own.
 */
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"
#include "engine/GngImageIO.h"
#include "engine/GngQImageIO.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A DDS file header as 32 words of 4 bytes, the magic included, which makes 128 bytes. The
// constructor fills in a valid DXT header, and tests then spoil single words to make bad files.
// Word 5, the linear size, stays 0, so loading must work out the data size from format and
// dimensions.
struct DdsHeader
{
    uint32_t words[32] = {};
    DdsHeader(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipCount)
    {
        std::memcpy(&words[0], "DDS ", 4);
        words[1] = 124;
        // 0x80000 marks the linear size as present and 0x20000 the mip count. With a count of 0
        // the second flag stays off, as in a file without mip levels.
        words[2] = 0x1007 | 0x80000 | (mipCount ? 0x20000 : 0);
        words[3] = height;
        words[4] = width;
        words[7] = mipCount;
        words[19] = 32;
        words[20] = 0x4;
        std::memcpy(&words[21], fourCC, 4);
        words[27] = 0x1000;
    }
    // Writes each word low byte first, the byte order of DDS files.
    std::string bytes() const
    {
        std::string out(128, '\0');
        for (int i = 0; i < 32; ++i)
            for (int k = 0; k < 4; ++k)
                out[size_t(4 * i + k)] = char(words[i] >> (8 * k));
        return out;
    }
};

// Test data that shows misplaced bytes. i * 7 alone repeats every 256 bytes; the i / 251 term
// shifts each stretch, so data moved by 256 bytes no longer matches.
std::string pattern(size_t size)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = char((i * 7 + i / 251) & 0xFF);
    return out;
}

// Reads the header word at 4 * index, low byte first, by starting from the highest byte. The cast
// to uint8_t keeps bytes above 127 from being sign-extended. The file must hold at least 4 * index
// + 4 bytes.
uint32_t wordAt(const std::string& file, int index)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | uint8_t(file[size_t(4 * index + k)]);
    return v;
}

// Returns void because the ASSERT macros need it; a failure leaves this helper only and the
// calling test goes on. Empty contents pass too, since gzwrite() then returns 0, which equals the
// size.
void writeGzip(const std::string& path, const std::string& contents)
{
    gzFile out = gzopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, contents.data(), unsigned(contents.size())), int(contents.size()));
    // Closing writes out the remaining compressed data, so it must happen before the file is read.
    ASSERT_EQ(gzclose(out), Z_OK);
}

// Format, size and level count are set before allocate(), which needs them to size the data;
// getBytes() is asked only after that.
GngImage& makeDxt(GngImage& image, int format, int width, int height, int levels)
{
    image.setFormat(format);
    image.setWidth(width);
    image.setHeight(height);
    image.setMipLevels(levels);
    image.allocate();
    std::string bytes = pattern(image.getBytes());
    std::memcpy(image.getData(), bytes.data(), bytes.size());
    return image;
}

} // namespace

TEST(ImageIO, CreatePicksTheReaderFromTheNameInAnyCase)
{
    struct Case
    {
        const char* name;
        bool dds;
    };
    // The .dds ending counts in any case, with or without .gz after it. A .gz ending alone, .dds
    // in the middle, a name without a dot and the empty name all go to the Qt reader, so a reader
    // is returned for each of them.
    const Case cases[] = {
        {"tex.dds", true},     {"TEX.DDS", true},      {"a/b.Dds.Gz", true}, {"t.dds.gz", true},
        {"t.png", false},      {"t.gz", false},        {"t.dds.bak", false}, {"t.tar.gz", false},
        {"dds", false},        {"", false},
    };
    for (const Case& c : cases) {
        BtkRefPtr<GngImageIO> reader = GngImageIO::create(c.name);
        ASSERT_TRUE(reader.valid());
        EXPECT_EQ(dynamic_cast<GngImageDdsIO*>(reader.get()) != nullptr, c.dds) << c.name;
        EXPECT_EQ(dynamic_cast<GngQImageIO*>(reader.get()) != nullptr, !c.dds) << c.name;
        EXPECT_EQ(reader->getFileName(), c.name);
    }
}

TEST(ImageIO, GzipIsChosenOnlyByAnExactLowerCaseSuffix)
{
    TempDir dir;
    GngImage image;
    makeDxt(image, GngImage::RGBA_DXT1, 4, 4, 1);
    struct Case
    {
        const char* name;
        bool gzip;
    };
    // Choosing the reader ignores case but choosing compression does not: b.DDS.GZ is handled as
    // DDS yet written uncompressed. Each file must still load back under its own name.
    for (const Case& c : {Case{"a.dds.gz", true}, Case{"b.DDS.GZ", false}, Case{"c.dds.Gz", false}}) {
        GngImageDdsIO writer(dir.file(c.name));
        ASSERT_TRUE(writer.save(image)) << c.name;
        EXPECT_EQ(writer.isGzip(), c.gzip) << c.name;
        std::string file = TempDir::read(dir.file(c.name));
        // 1f 8b are the two bytes that open every gzip file.
        EXPECT_EQ(file.compare(0, 2, "\x1f\x8b") == 0, c.gzip) << c.name;
        GngImage back;
        ASSERT_TRUE(GngImageIO::loadImage(back, dir.file(c.name))) << c.name;
        // A 4 x 4 DXT1 image is one block of 8 bytes.
        EXPECT_EQ(std::memcmp(back.getData(), image.getData(), 8), 0);
    }
}

TEST(ImageIO, DdsMipChainLoadsWithItsByteSize)
{
    struct Case
    {
        const char* fourCC;
        int format;
        uint32_t mipCount;
        int levels;
        uint32_t bytes;
    };
    // DXT5 stores 16 bytes per 4 x 4 block, so 256 x 256 takes 64 * 64 * 16 = 65536 bytes. The
    // nine levels add up to 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 16 + 16 = 87408, as the
    // smallest ones still take a whole block. DXT1 needs half of that, and a mip count of 0 means
    // one level.
    const Case cases[] = {
        {"DXT5", GngImage::RGBA_DXT5, 9, 9, 87408},
        {"DXT1", GngImage::RGBA_DXT1, 9, 9, 87408 / 2},
        {"DXT3", GngImage::RGBA_DXT3, 0, 1, 65536},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string data = pattern(c.bytes);
        std::string path = dir.write("t.dds", DdsHeader(c.fourCC, 256, 256, c.mipCount).bytes() + data);
        GngImage image;
        ASSERT_TRUE(GngImageIO::loadImage(image, path)) << c.fourCC;
        EXPECT_EQ(image.getFormat(), c.format);
        EXPECT_EQ(image.getWidth(), 256);
        EXPECT_EQ(image.getHeight(), 256);
        EXPECT_EQ(image.getMipLevels(), c.levels);
        ASSERT_EQ(image.getBytes(), c.bytes);
        EXPECT_EQ(std::memcmp(image.getData(), data.data(), c.bytes), 0) << c.fourCC;
    }
}

TEST(ImageIO, BadDdsFilesAreRefusedWithAMessage)
{
    struct Case
    {
        const char* what;
        std::string contents;
        const char* message;
    };
    // Starts from a good 16 x 16 DXT1 header with five levels and applies one change, so each case
    // is refused for a single reason.
    auto header = [](auto change) {
        DdsHeader h("DXT1", 16, 16, 5);
        change(h);
        return h.bytes();
    };
    // The sizes of the five levels 16, 8, 4, 2 and 1 at 8 bytes per block, 184 bytes in all.
    // Cutting the data to 100 bytes ends it inside the first level.
    const std::string chain = pattern(128 + 32 + 8 + 8 + 8);
    const Case cases[] = {
        {"DXT2", header([](DdsHeader& h) { std::memcpy(&h.words[21], "DXT2", 4); }) + chain,
         "unsupported pixel format\n"},
        {"no linear-size flag", header([](DdsHeader& h) { h.words[2] = 0x1007; }) + chain,
         "Non-DXT formats not supported yet!\n"},
        {"pixel data cut short", header([](DdsHeader&) {}) + chain.substr(0, 100), "pixel data cut short"},
        {"header cut short", header([](DdsHeader&) {}).substr(0, 60), "header cut short"},
        {"empty file", "", "header cut short"},
        {"wrong magic", header([](DdsHeader& h) { std::memcpy(&h.words[0], "PNG ", 4); }) + chain,
         "not a DDS file"},
        {"zero width", header([](DdsHeader& h) { h.words[4] = 0; }) + chain, "size 0 x 16 refused"},
        {"huge height", header([](DdsHeader& h) { h.words[3] = 0x80000000u; }) + chain, "refused"},
        {"more levels than the chain", header([](DdsHeader& h) { h.words[7] = 6; }) + chain,
         "6 mip levels"},
        {"mip count -1", header([](DdsHeader& h) { h.words[7] = 0xFFFFFFFFu; }) + chain, "mip levels"},
        {"not whole blocks", header([](DdsHeader& h) { h.words[4] = 12; }) + chain, "whole DXT blocks"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Each bad file is tried both plain and gzipped and must give the same message.
        for (const char* name : {"bad.dds", "bad.dds.gz"}) {
            std::string path = dir.file(name);
            // "bad.dds" has 7 characters, so only the longer .gz name is written compressed.
            if (std::string(name).size() > 7)
                writeGzip(path, c.contents);
            else
                dir.write(name, c.contents);
            GngImage image;
            // Each capture is ended by GetCapturedStderr() before the next round starts one,
            // because only one may be active at a time.
            testing::internal::CaptureStderr();
            EXPECT_FALSE(GngImageIO::loadImage(image, path)) << c.what << " " << name;
            std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_NE(errors.find(c.message), std::string::npos) << c.what << " " << name << ": " << errors;
        }
    }
}

TEST(ImageIO, MissingDdsFileFails)
{
    TempDir dir;
    GngImage image;
    EXPECT_FALSE(GngImageIO::loadImage(image, dir.file("none.dds")));
    // A failed open must not allocate anything in the image.
    EXPECT_EQ(image.getData(), nullptr);
}

TEST(ImageIO, NewReaderWritesTheDdsHeaderFields)
{
    TempDir dir;
    GngImage image;
    makeDxt(image, GngImage::RGBA_DXT1, 4, 4, 1);
    GngImageDdsIO writer(dir.file("one.dds"));
    ASSERT_TRUE(writer.save(image));
    std::string file = TempDir::read(dir.file("one.dds"));
    // 128 header bytes plus one DXT1 block of 8.
    ASSERT_EQ(file.size(), 136u);
    EXPECT_EQ(file.substr(0, 4), "DDS ");
    EXPECT_EQ(wordAt(file, 1), 124u);
    EXPECT_EQ(wordAt(file, 2), 0x80000u);
    EXPECT_EQ(wordAt(file, 3), 4u);
    EXPECT_EQ(wordAt(file, 4), 4u);
    EXPECT_EQ(wordAt(file, 5), 8u);
    EXPECT_EQ(wordAt(file, 7), 0u);
    EXPECT_EQ(wordAt(file, 19), 32u);
    EXPECT_EQ(wordAt(file, 20), 0x4u);
    // Byte 84 is word 21, where the format code is stored.
    EXPECT_EQ(file.substr(84, 4), "DXT1");
    EXPECT_EQ(wordAt(file, 27), 0x1000u);
    EXPECT_EQ(std::memcmp(file.data() + 128, image.getData(), 8), 0);

    GngImage chain;
    makeDxt(chain, GngImage::RGBA_DXT5, 8, 8, 4);
    // The same writer saves a second, different image over the first file, so no header value of
    // the first save may linger.
    ASSERT_TRUE(writer.save(chain));
    file = TempDir::read(dir.file("one.dds"));
    EXPECT_EQ(file.size(), 128u + chain.getBytes());
    EXPECT_EQ(wordAt(file, 7), 4u);
    EXPECT_EQ(wordAt(file, 27), 0x401008u);
    // The linear size covers the top level only: 8 x 8 in DXT5 is 4 blocks of 16 bytes = 64,
    // although the whole chain takes 112.
    EXPECT_EQ(wordAt(file, 5), 64u);
}

TEST(ImageIO, SavingANonDxtImageAsDdsWritesNothing)
{
    TempDir dir;
    GngImage image;
    image.setFormat(GngImage::RGBA_32);
    image.setWidth(4);
    image.setHeight(4);
    image.allocate();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GngImageIO::create(dir.file("x.dds"))->save(image));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unsupported format for DDS output\n");
    // A refused save must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.dds")));
}

TEST(ImageIO, GzipDdsRoundTripsEveryLevel)
{
    TempDir dir;
    GngImage image;
    // The level count follows the longer side: 64, 32, 16, 8, 4, 2, 1 makes 7, while the short
    // side stays at 1 once it gets there.
    makeDxt(image, GngImage::RGBA_DXT5, 64, 32, 7);
    ASSERT_TRUE(GngImageIO::create(dir.file("t.dds.gz"))->save(image));
    std::string file = TempDir::read(dir.file("t.dds.gz"));
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.substr(0, 2), "\x1f\x8b");

    GngImage back;
    ASSERT_TRUE(GngImageIO::loadImage(back, dir.file("t.dds.gz")));
    EXPECT_EQ(back.getFormat(), GngImage::RGBA_DXT5);
    EXPECT_EQ(back.getWidth(), 64);
    EXPECT_EQ(back.getHeight(), 32);
    EXPECT_EQ(back.getMipLevels(), 7);
    // Fatal on purpose: memcmp() below reads image.getBytes() bytes from both images, so the sizes
    // have to agree first.
    ASSERT_EQ(back.getBytes(), image.getBytes());
    EXPECT_EQ(std::memcmp(back.getData(), image.getData(), image.getBytes()), 0);
}

TEST(ImageIO, QtPictureLandsBottomRowFirst)
{
    TempDir dir;
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 255, 255));
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255)); // top left
    picture.setPixel(1, 1, qRgba(0, 255, 0, 128)); // bottom right
    const std::string path = dir.file("red.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));

    GngImage image;
    ASSERT_TRUE(GngImageIO::loadImage(image, path));
    EXPECT_EQ(image.getFormat(), GngImage::RGBA_32);
    ASSERT_EQ(image.getWidth(), 2);
    struct Case
    {
        int x, y;
        GngPixel4i expected;
    };
    // With 2 rows, picture row y lands in image row 1 - y: the red top left pixel moves to (0, 1),
    // the green bottom right one to (1, 0), and (0, 0) shows the blue fill.
    for (const Case& c : {Case{0, 1, {255, 0, 0, 255}}, Case{1, 0, {0, 255, 0, 128}}, Case{0, 0, {0, 0, 255, 255}}}) {
        GngPixel4i p;
        ASSERT_TRUE(image.getPixel(c.x, c.y, p));
        EXPECT_TRUE(p.r == c.expected.r && p.g == c.expected.g && p.b == c.expected.b && p.a == c.expected.a)
            << c.x << "," << c.y << ": " << p.r << " " << p.g << " " << p.b << " " << p.a;
    }
}

// A TIFF with alpha reads back premultiplied; large enough that Qt would convert it on its
// thread pool, it still lands with straight alpha.
TEST(ImageIO, PremultipliedPictureLandsWithStraightAlpha)
{
    TempDir dir;
    QImage picture(256, 256, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 40, 128));
    picture.setPixel(0, 0, qRgba(255, 255, 255, 0)); // top left, clear
    const std::string path = dir.file("sprite.tif");
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    // Makes sure the premise holds. If Qt gave back straight alpha here, the load below would not
    // exercise the conversion at all.
    ASSERT_EQ(QImage(QString::fromStdString(path)).format(), QImage::Format_ARGB32_Premultiplied);

    GngImage image;
    ASSERT_TRUE(GngImageIO::loadImage(image, path));
    ASSERT_EQ(image.getFormat(), GngImage::RGBA_32);
    struct Case
    {
        int x, y;
        GngPixel4i expected;
    };
    // Red 200 at alpha 128 is stored as 200 * 128 / 255 = 100 and comes back as 100 * 255 / 128 =
    // 199, hence the tolerance of one. A pixel with alpha 0 loses its colour when premultiplied,
    // so white turns into zeros; it sits at picture row 0, which is image row 255.
    for (const Case& c : {Case{10, 10, {200, 100, 40, 128}}, Case{0, 255, {0, 0, 0, 0}}}) {
        GngPixel4i p;
        ASSERT_TRUE(image.getPixel(c.x, c.y, p));
        // unpremultiplying 8-bit values is exact to one step
        EXPECT_TRUE(std::abs(p.r - c.expected.r) <= 1 && std::abs(p.g - c.expected.g) <= 1 &&
                    std::abs(p.b - c.expected.b) <= 1 && p.a == c.expected.a)
            << c.x << "," << c.y << ": " << p.r << " " << p.g << " " << p.b << " " << p.a;
    }
}

TEST(ImageIO, QtSaveFlipsBackAndDxtIsDecodedFirst)
{
    TempDir dir;
    GngImage dxt;
    dxt.setFormat(GngImage::RGBA_DXT1);
    dxt.setWidth(4);
    dxt.setHeight(4);
    dxt.allocate();
    // c0 red > c1 blue; texel 0 (image row 0) red, all others blue.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x54, 0x55, 0x55, 0x55};
    std::memcpy(dxt.getData(), block, 8);
    const std::string path = dir.file("out.png");
    ASSERT_TRUE(GngImageIO::create(path)->save(dxt));

    QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    // Image row 0 is the bottom one, so the red texel has to appear in the last of the picture's
    // four rows.
    EXPECT_EQ(picture.pixel(0, 3), qRgba(255, 0, 0, 255));
    EXPECT_EQ(picture.pixel(0, 0), qRgba(0, 0, 255, 255));

    GngImage packed;
    packed.setFormat(GngImage::RGB_16);
    packed.setWidth(1);
    packed.setHeight(1);
    packed.allocate();
    packed.setPixel(0, 0, {255, 0, 0, 255});
    QImage q;
    // The 16-bit format maps straight to a 16-bit QImage, and full red comes through the reduced
    // depth unchanged.
    ASSERT_TRUE(packed.toQImage(q));
    EXPECT_EQ(q.format(), QImage::Format_RGB16);
    EXPECT_EQ(q.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(ImageIO, UnreadablePictureLogsAnErrorAndLeavesTheImage)
{
    TempDir dir;
    std::string path = dir.write("broken.png", "not a picture");
    GngImage image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GngImageIO::loadImage(image, path));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("GngQImageIO::load failed: " + path), std::string::npos) << errors;
    // UNDEF is the format of a fresh image, so a failed load must not have set any format.
    EXPECT_EQ(image.getFormat(), GngImage::UNDEF);
}

TEST(ImageIO, PartialReadingIsNotSupported)
{
    GngImage image;
    testing::internal::CaptureStderr();
    // No such file exists or is needed, because the call is refused before any reading. The
    // message names the base class, as the DDS reader brings no version of its own.
    EXPECT_FALSE(GngImageIO::create("x.dds")->loadSubImage(image, 0, 0, 1, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GngImageIO::loadSubImage() not implemented!\n");
}
