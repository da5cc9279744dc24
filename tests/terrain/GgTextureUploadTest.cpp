/*
 * Uploads generated pictures through the reader in a real GL context and checks which mipmap
 * levels reach GL and how many bytes the texture is charged with. The recorder notes the calls
 * while they still go to GL, so texture names and GL errors are real. The mipmap switch is static;
 * the tests that change it turn it off again at the end. Reading picture files is tested apart
 * from uploading.
 */
#include "support/GlTestContext.h"
#include "TerrainGLSupport.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgTexture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using terrain_gl::gl;

// The sizes follow from format, dimensions and levels, so recalc runs after these are set and
// before memory is allocated. A failed allocation is reported with EXPECT, since ASSERT cannot be
// used in a function that returns a value.
BtkRefPtr<GngImage> makeImage(int format, int size, int levels)
{
    BtkRefPtr<GngImage> image = new GngImage();
    image->setFormat(format);
    image->setWidth(size);
    image->setHeight(size);
    image->setMipLevels(levels);
    image->recalc();
    EXPECT_TRUE(image->allocate());
    std::memset(image->getData(), 0x40, image->getBytes());
    return image;
}


} // namespace

TEST(TileTextureUpload, CompressedLevelsFollowTheMipmapSwitch)
{
    ASSERT_TRUE(gl().context->valid());
    // Nine levels are the full chain: 256 halves eight times to reach 1.
    BtkRefPtr<GngImage> image = makeImage(GngImage::RGBA_DXT1, 256, 9);
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    struct Case
    {
        bool mipmaps;
        int levels;
    };
    // The image carries nine levels in both cases; with the switch off only the largest is
    // uploaded.
    for (const Case& c : {Case{true, 9}, Case{false, 1}}) {
        SCOPED_TRACE(c.mipmaps);
        GgTexture::useMipmaps = c.mipmaps;
        // Uploading needs no tile, so the texture is made without one.
        BtkRefPtr<GgTexture> texture = new GgTexture(nullptr);
        GngGLRecorder recorder;
        recorder.start();
        reader->uploadTexture(texture.get(), image.get());
        recorder.stop();
        ASSERT_EQ(recorder.count("glCompressedTexImage2D"), c.levels) << recorder.listing();
        std::vector<GngGLCall> uploads;
        for (const GngGLCall& call : recorder.calls())
            if (call.name == "glCompressedTexImage2D")
                uploads.push_back(call);
        // 256 / 4 = 64 blocks along each side, 64 x 64 x 8 = 32768 bytes.
        EXPECT_EQ(uploads.front().args[3], 64 * 64 * 8); // 256 x 256 in 8-byte blocks
        if (c.levels == 9) {
            EXPECT_EQ(uploads.back().args[0], 8); // level
            EXPECT_EQ(uploads.back().args[1], 1); // 1 x 1
            // A compressed level cannot be smaller than one block, so the single texel still takes
            // 8 bytes.
            EXPECT_EQ(uploads.back().args[3], 8); // one block
        }
        EXPECT_EQ(texture->state(), GgTexture::Loaded);
        EXPECT_NE(texture->glName, 0u);
        EXPECT_EQ(int(GngGLCalls::getError()), GL_NO_ERROR);
    }
    GgTexture::useMipmaps = false;
}

TEST(TileTextureUpload, GeneratedMipmapsCountAThirdMore)
{
    ASSERT_TRUE(gl().context->valid());
    if (!GngGL::hasGenerateMipmap())
        GTEST_SKIP() << "no mipmap generation in this GL";
    // 5 x 5 texels of 4 bytes each.
    BtkRefPtr<GngImage> image = makeImage(GngImage::RGBA_32, 5, 1); // 100 bytes
    ASSERT_EQ(image->getBytes(), 100u);
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    struct Case
    {
        bool mipmaps;
        int bytes;
    };
    // Each mipmap level has about a quarter of the bytes of the one before, and the sum tends to
    // 4/3: 100 x 4 / 3 = 133, rounded down. Without mipmaps it is the image alone.
    for (const Case& c : {Case{true, 133}, Case{false, 100}}) {
        GgTexture::useMipmaps = c.mipmaps;
        BtkRefPtr<GgTexture> texture = new GgTexture(nullptr);
        reader->uploadTexture(texture.get(), image.get());
        EXPECT_EQ(texture->bytes, c.bytes);
    }
    GgTexture::useMipmaps = false;
}

TEST(TileTextureUpload, ImageFromAFileIsReadAndAMissingOneGivesNone)
{
    TempDir dir;
    BtkRefPtr<GngImage> image = makeImage(GngImage::RGBA_DXT1, 16, 1);
    std::string path = dir.file("tile.dds");
    BtkRefPtr<GngImageDdsIO> writer = new GngImageDdsIO(path);
    ASSERT_TRUE(writer->save(*image));
    BtkRefPtr<GgDataReader> reader = new GgDataReader();
    BtkRefPtr<GngImage> read = reader->loadImage(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getWidth(), 16);
    EXPECT_EQ(read->getFormat(), GngImage::RGBA_DXT1);
    EXPECT_FALSE(reader->loadImage(dir.file("none.dds")));
    // The file starts with the right four signature bytes, but only six bytes follow where a DDS
    // header needs 124, so reading must fail after the signature has matched.
    dir.write("broken.dds", "DDS broken");
    EXPECT_FALSE(reader->loadImage(dir.file("broken.dds")));
}
