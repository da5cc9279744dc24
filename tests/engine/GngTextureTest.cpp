// The texture manager and the upload rules against a recorder that takes the GL calls
// without a context.
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "engine/GngImageTexture.h"
#include "engine/GngTexUnit.h"
#include "engine/GngTextureManager.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Starts recording before the test body runs, so the engine's GL calls end up in a list. The
// capabilities are global and some tests overwrite them, so they are saved here and put back in
// the destructor.
class TextureTest : public testing::Test
{
protected:
    TextureTest() : recorder(false), savedCaps(GngGL::caps()) { recorder.start(); }
    ~TextureTest() override { GngGL::caps() = savedCaps; }

    // A texture of the manager that holds bytes as if uploaded.
    BtkRefPtr<GngTexture2D> uploaded(GngTextureManager& manager, int32_t bytes)
    {
        // Fakes the result of an upload: reload is off so that no image is asked for, and a
        // nonzero name marks the texture as present in GL. The bytes have to be added to the
        // manager by hand, or cleanup() would see nothing to free.
        BtkRefPtr<GngTexture2D> texture = new GngTexture2D(&manager, 0);
        texture->reload = false;
        texture->glName = 100 + uint32_t(manager.textureCount());
        texture->bytes = bytes;
        manager.addUsedBytes(bytes);
        return texture;
    }

    GngGLRecorder recorder;
    GngGLCaps savedCaps;
};

// The number of levels must be set before allocate() so that the buffer covers the whole chain. It
// returns the image passed in, not a copy.
GngImage& filledImage(GngImage& image, int format, int width, int height, int levels = 1)
{
    image.setFormat(format);
    image.setWidth(width);
    image.setHeight(height);
    image.setMipLevels(levels);
    image.allocate();
    std::memset(image.getData(), 0x5A, image.getBytes());
    return image;
}

} // namespace

TEST_F(TextureTest, GetTextureSharesOneObjectPerExactPath)
{
    GngTextureManager manager;
    GngTexture2D* a = manager.getTexture("models/tex/wing.dds", 0);
    // The second argument plays no part in the lookup: a different value still finds the existing
    // object.
    EXPECT_EQ(manager.getTexture("models/tex/wing.dds", 3), a);
    // Paths are compared with case, so a capital letter gives a different texture.
    EXPECT_NE(manager.getTexture("models/tex/Wing.dds", 0), a);
    EXPECT_EQ(a->imagePath, "models/tex/wing.dds");
    ASSERT_NE(a->imageSource(), nullptr);
    EXPECT_EQ(a->imageSource()->getFileName(), "models/tex/wing.dds");
    EXPECT_TRUE(a->reload);
    EXPECT_EQ(a->glName, 0u); // nothing read or uploaded yet
    EXPECT_EQ(recorder.total(), 0);
}

TEST_F(TextureTest, CleanupUnloadsLeastRecentlyUsedFirst)
{
    struct Case
    {
        const char* what;
        int32_t each;
        bool touchOldest;
        int freed;
        std::vector<bool> keeps; // oldest first
    };
    // The trim starts above the budget of 1000 and stops at or below 1000 x 0.75 = 750. In the
    // first case 1200 falls to 900 and then 600, so two textures go. Touching texture 0 makes it
    // the newest, so textures 1 and 2 go instead. 996 bytes stay untouched although they exceed
    // 750, because the budget itself is not exceeded.
    const Case cases[] = {
        {"1200 of 1000", 300, false, 600, {false, false, true, true}},
        {"oldest touched", 300, true, 600, {true, false, false, true}},
        {"below budget", 249, false, 0, {true, true, true, true}}, // 996 bytes
    };
    for (const Case& c : cases) {
        GngTextureManager manager;
        manager.budget = 1000;
        manager.fraction = 0.75f;
        std::vector<BtkRefPtr<GngTexture2D>> textures;
        for (int i = 0; i < 4; ++i)
            textures.push_back(uploaded(manager, c.each));
        if (c.touchOldest)
            textures[0]->touch();
        EXPECT_EQ(manager.cleanup(), c.freed) << c.what;
        EXPECT_EQ(manager.usedBytes, 4 * c.each - c.freed) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(textures[size_t(i)]->bytes > 0, c.keeps[size_t(i)]) << c.what << " texture " << i;
    }
}

TEST_F(TextureTest, PinnedTexturesAreNeverUnloaded)
{
    GngTextureManager manager;
    manager.budget = 1000;
    manager.fraction = 0.75f;
    auto pinned = uploaded(manager, 800);
    pinned->pinned = true;
    auto loose = uploaded(manager, 400);
    testing::internal::CaptureStderr();
    // Of 1200 bytes only the loose 400 may go. The remaining 800 are within the budget of 1000 but
    // above the target of 750, which is why the warning appears.
    EXPECT_EQ(manager.cleanup(), 400);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[error]: warning: GngTextureManager: couldn't free sufficient texture memory!"),
              std::string::npos)
        << log;
    EXPECT_EQ(pinned->bytes, 800);
    EXPECT_NE(pinned->glName, 0u);
    EXPECT_EQ(loose->bytes, 0);
    EXPECT_EQ(loose->glName, 0u);
    // Pinning also holds for a direct call to unload(), not just for the manager's cleanup.
    EXPECT_FALSE(pinned->unload());
}

TEST_F(TextureTest, UnloadedTextureUploadsAgainWhereItIsStillBound)
{
    GngTextureManager manager;
    auto texture = uploaded(manager, 500);
    GngTexUnit record;
    record.texture = texture.get();
    // Changed parameters would by themselves ask for another apply. Clearing the flag leaves the
    // binding and the upload as the things that decide.
    texture->parametersChanged = false;
    EXPECT_FALSE(texture->needsApply(record));
    EXPECT_TRUE(texture->unload());
    EXPECT_TRUE(texture->needsApply(record));
}

// An image that does not load (a missing file of a model) is tried once, not on every
// frame that binds it again after another texture; a reload tries it again.
TEST_F(TextureTest, ImageThatFailsToLoadIsNotRetriedEveryApply)
{
    struct FailingImage : GngImageIO
    {
        FailingImage() : GngImageIO("missing.png") {}
        // The comma operator counts the attempt first and then returns false.
        bool load(GngImage&) override { return ++loads, false; }
        bool save(const GngImage&) override { return false; }
        bool readHeader(GngImage&) override { return false; }
        bool open(int) override { return false; }
        bool close() override { return true; }
        int loads = 0;
    };
    GngTextureManager manager;
    BtkRefPtr<FailingImage> image = new FailingImage;
    BtkRefPtr<GngTexture2D> missing = new GngTexture2D(&manager, 0);
    missing->setImageSource(image.get());
    auto other = uploaded(manager, 100);
    GngTexUnit unit;
    // In frame 0 the image is tried and fails. In later frames the unit holds the other texture,
    // so the missing one may be applied again, but that must not lead to another load.
    for (int frame = 0; frame < 5; ++frame) {
        if (missing->needsApply(unit))
            missing->apply(unit);
        other->apply(unit); // the unit goes to another texture between the draws
    }
    EXPECT_EQ(image->loads, 1);
    EXPECT_EQ(missing->glName, 0u);
    // Setting reload is the explicit request that lifts the block on a failed image, so the count
    // goes to 2.
    missing->reload = true;
    missing->apply(unit);
    EXPECT_EQ(image->loads, 2);
}

TEST_F(TextureTest, TexturesOutliveTheirManager)
{
    BtkRefPtr<GngTexture2D> kept;
    {
        GngTextureManager manager;
        kept = uploaded(manager, 10);
        manager.getTexture("x.png", 0);
    }
    // The manager clears the back pointer of a texture that others still hold. The unload() below
    // must then work without a manager to report its bytes to.
    EXPECT_EQ(kept->manager, nullptr);
    EXPECT_TRUE(kept->unload());
}

TEST_F(TextureTest, SizesBecomePowersOfTwoWithinTheLimit)
{
    // The capabilities are forced so that the expected sizes do not depend on the machine that
    // runs the test.
    GngGL::caps().textureNonPowerOfTwo = false;
    GngGL::caps().maxTextureSize = 2048;
    GngGL::caps().generateMipmap = true;
    struct Case
    {
        int width, height, uploadedWidth, uploadedHeight;
    };
    // Each side goes to the nearest power of two: 300 to 256, 200 to 256, 100 to 128. 384 lies
    // midway between 256 and 512 and goes up. 5000 would become 4096 and is then held to the limit
    // of 2048.
    const Case cases[] = {{300, 200, 256, 256}, {384, 100, 512, 128}, {5000, 16, 2048, 16}, {64, 32, 64, 32}};
    for (const Case& c : cases) {
        GngImage image;
        filledImage(image, GngImage::RGBA_32, c.width, c.height);
        GngTextureManager manager;
        GngTexture2D texture(&manager, 0);
        texture.setMinFilter(GL_LINEAR);
        recorder.clear();
        testing::internal::CaptureStderr(); // enlarging reports its ratios
        GngImageTexture(&texture, GL_TEXTURE_2D, image, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(texture.width, c.uploadedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture.height, c.uploadedHeight) << c.width << "x" << c.height;
        ASSERT_EQ(recorder.count("glTexImage2D"), 1);
        // Relies on the upload being the last call recorded. The recorder's argument list leaves
        // out some GL parameters, so width and height are at 2 and 3.
        const GngGLCall& call = recorder.calls().back();
        EXPECT_EQ(call.args[2], c.uploadedWidth);
        EXPECT_EQ(call.args[3], c.uploadedHeight);
        EXPECT_EQ(texture.bytes, 4 * c.uploadedWidth * c.uploadedHeight);
        EXPECT_EQ(manager.usedBytes, texture.bytes);
    }
}

TEST_F(TextureTest, DxtImagesUploadTheirCompressedLevels)
{
    struct Case
    {
        int format;
        int lastLevelBytes;
        int levelZeroBytes;
    };
    // 256 x 256 pixels are 64 x 64 = 4096 blocks, of 8 bytes for DXT1 and 16 for DXT5, which gives
    // 32768 and 65536. The 1 x 1 level still takes one whole block.
    for (const Case& c : {Case{GngImage::RGBA_DXT1, 8, 32768}, Case{GngImage::RGBA_DXT5, 16, 65536}}) {
        GngImage image;
        filledImage(image, c.format, 256, 256, 9);
        GngTextureManager manager;
        GngTexture2D texture(&manager, GngImage::RGB_24); // the upload format is not used
        recorder.clear();
        GngImageTexture(&texture, GL_TEXTURE_2D, image, GngImage::RGB_24);
        ASSERT_EQ(recorder.count("glCompressedTexImage2D"), 9) << recorder.listing();
        EXPECT_EQ(recorder.count("glTexImage2D"), 0);
        std::vector<const GngGLCall*> levels;
        for (const GngGLCall& call : recorder.calls())
            if (call.name == "glCompressedTexImage2D")
                levels.push_back(&call);
        // For this call the recorded arguments are level, width, height and data size.
        EXPECT_EQ(levels[0]->args[3], c.levelZeroBytes);
        EXPECT_EQ(levels[8]->args[0], 8);
        EXPECT_EQ(levels[8]->args[1], 1);
        EXPECT_EQ(levels[8]->args[2], 1);
        EXPECT_EQ(levels[8]->args[3], c.lastLevelBytes);
        EXPECT_EQ(texture.bytes, int32_t(image.getBytes()));
        EXPECT_EQ(manager.usedBytes, int32_t(image.getBytes()));
    }
}

TEST_F(TextureTest, UnsupportedUploadFormatIsRefused)
{
    GngImage image;
    filledImage(image, GngImage::MONO_16, 4, 4);
    GngTexture2D texture(nullptr, 0);
    testing::internal::CaptureStderr();
    // A return value of 0 reports the refusal, which has to come before any upload is issued.
    EXPECT_EQ(GngImageTexture(&texture, GL_TEXTURE_2D, image, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "invalid texture format requested!\n");
    EXPECT_EQ(recorder.count("glTexImage2D"), 0);
}

TEST_F(TextureTest, ClampWrapBecomesClampToEdgeForGood)
{
    GngTexture2D texture(nullptr, 0);
    texture.setWrapS(GL_CLAMP);
    texture.setWrapR(GL_CLAMP);
    texture.applyParameters();
    // The replacement is written back to the field, so the texture itself no longer holds
    // GL_CLAMP. The R mode keeps its value because a 2D texture does not send it.
    EXPECT_EQ(texture.wrapS, uint32_t(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(texture.wrapR, uint32_t(GL_CLAMP));
    EXPECT_FALSE(texture.parametersChanged);
    EXPECT_EQ(recorder.count("glTexParameteri"), 4); // S, T, mag, min: no R for 2D
}

TEST_F(TextureTest, MipChainsUploadLevelByLevelUnlessResized)
{
    GngGL::caps().textureNonPowerOfTwo = false;
    GngGL::caps().maxTextureSize = 2048;
    GngGL::caps().generateMipmap = true;
    struct Case
    {
        int width, height, levels;
        int levelUploads;
        int generateMipmap;
    };
    // Only a chain that already fits can be uploaded as it is. A width of 60 becomes 64, after
    // which the stored smaller levels no longer match level 0.
    const Case cases[] = {
        {64, 32, 3, 3, 0},  // the image's own levels
        {60, 32, 3, 1, 1},  // resized: only level 0 is resampled, GL makes the rest
        {64, 32, 1, 1, 1},  // one level: GL makes the rest
    };
    for (const Case& c : cases) {
        GngImage image;
        filledImage(image, GngImage::RGBA_32, c.width, c.height, c.levels);
        // The filter stays at its default, which uses mipmaps, so a chain is needed in all three
        // cases.
        GngTexture2D texture(nullptr, 0);
        recorder.clear();
        testing::internal::CaptureStderr();
        GngImageTexture(&texture, GL_TEXTURE_2D, image, 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(recorder.count("glTexImage2D"), c.levelUploads) << c.width << " " << c.levels;
        // Adds 1 for each parameter call that names GL_GENERATE_MIPMAP, which shows whether the
        // rest of the chain was left to GL.
        int generate = 0;
        for (const GngGLCall& call : recorder.calls())
            generate += call.name == "glTexParameteri" && call.args[1] == GL_GENERATE_MIPMAP;
        EXPECT_EQ(generate, c.generateMipmap) << c.width << " " << c.levels;
    }
}
