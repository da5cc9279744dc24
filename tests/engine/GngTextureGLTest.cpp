// Textures on a real context (Mesa under Xvfb): uploads read back with glGetTexImage, lazy
// loading from files and reloading after the manager unloaded a texture.
#include "base/BtkLogger.h"
#include "engine/GngCubeMap.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageIO.h"
#include "engine/GngNoiseTexture2D.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexUnit.h"
#include "engine/GngTextureManager.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// gtest builds a new fixture for each test, so contexts and cached bindings do not carry over. The
// context is declared before the state manager and is therefore destroyed after it.
class TextureGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp returns at once and keeps gtest from running the test body, so
        // no test draws without a context.
        ASSERT_TRUE(context.valid());
        GngGL::initExtensions();
        state.makeCurrent();
    }
    // Runs before the members are destroyed, so the current-manager pointer does not outlast the
    // state manager it refers to.
    void TearDown() override { GngStateManager::makeCurrent(nullptr); }

    // Reads level 0 of the texture bound to the target on the active unit, so the caller must have
    // just filled or applied it. Width and height have to match that texture, because GL is not
    // told how large the buffer is. Four bytes per pixel also satisfy GL's default row alignment
    // of 4, so rows are tightly packed.
    std::vector<uint8_t> readBack(GLenum target, int width, int height)
    {
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        GngGLCalls::getTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    GlTestContext context;
    GngStateManager state;
};

// Format and size are set before allocate(), which needs them to reserve the buffer. The pixels
// must amount to width x height x 4 bytes, since the copy takes its length from the vector.
void rgbaImage(GngImage& image, int width, int height, const std::vector<uint8_t>& pixels)
{
    image.setFormat(GngImage::RGBA_32);
    image.setWidth(width);
    image.setHeight(height);
    image.allocate();
    std::memcpy(image.getData(), pixels.data(), pixels.size());
}

// Gives one pixel its own colour so that a test can tell which way up the picture was uploaded.
// QImage chooses the file format from the suffix of the name.
std::string writePicture(const TempDir& dir, const std::string& name, int side, QRgb colour, QRgb topLeft)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    picture.setPixel(0, 0, topLeft);
    const std::string path = dir.file(name);
    picture.save(QString::fromStdString(path));
    return path;
}

// An image source that counts its reads and gives a 4 x 4 picture of one grey.
class CountingSource : public GngImageIO
{
public:
    // The counter belongs to the test, which can so read it without access to the source. It has
    // to stay at the same address for as long as the source may load.
    CountingSource(const std::string& name, int* reads) : GngImageIO(name), reads_(reads) {}
    bool load(GngImage& image) override
    {
        ++*reads_;
        // 4 x 4 pixels of 4 bytes are the 64 bytes of value 128.
        rgbaImage(image, 4, 4, std::vector<uint8_t>(64, 128));
        return true;
    }
    bool save(const GngImage&) override { return false; }
    bool readHeader(GngImage&) override { return true; }
    bool open(int) override { return true; }
    bool close() override { return true; }

private:
    int* reads_;
};

// With identity matrices the corners at -1 and 1 span the whole viewport. The texture coordinate
// is set once and holds for all four vertices, so the quad samples a single point or cube
// direction. White leaves the texel colour unchanged under GL's default modulate mode.
void drawQuadWithTexCoord(float s, float t, float r)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord3f(s, t, r);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

} // namespace

TEST_F(TextureGLTest, ImageGivenDirectlyIsUploadedAndPinned)
{
    // The fourth pixel has four different values, so swapped channels or a lost alpha would show
    // in the comparison.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    GngImage image;
    rgbaImage(image, 2, 2, pixels);
    GngTextureManager manager;
    BtkRefPtr<GngTexture2D> texture = new GngTexture2D(&manager, 0);
    texture->setMinFilter(GL_NEAREST);
    texture->setImage(image, 0);
    // An image handed over directly has no source to load it from again, so the texture must be
    // kept out of the manager's cleanup.
    EXPECT_TRUE(texture->pinned);
    EXPECT_NE(texture->glName, 0u);
    EXPECT_EQ(texture->width, 2);
    // GL_NEAREST needs no mipmaps, so level 0 is all that counts: 2 x 2 x 4 = 16 bytes.
    EXPECT_EQ(manager.usedBytes, 16);
    EXPECT_EQ(readBack(GL_TEXTURE_2D, 2, 2), pixels);
}

TEST_F(TextureGLTest, ManagedTextureLoadsOnFirstApplyAndAgainAfterCleanup)
{
    TempDir dir;
    const std::string path = writePicture(dir, "wing.png", 4, qRgba(0, 0, 255, 255), qRgba(255, 0, 0, 255));
    GngTextureManager manager;
    GngTexture2D* texture = manager.getTexture(path, 0);
    texture->setMinFilter(GL_LINEAR);
    GngTexUnit unit;
    // getTexture() has merely registered the path; reading the file and uploading it happen here.
    texture->apply(unit);
    ASSERT_NE(texture->glName, 0u);
    EXPECT_EQ(manager.usedBytes, 4 * 4 * 4);
    // Four pixels of 4 bytes make a row of 16 bytes, so the last row starts at byte 48.
    std::vector<uint8_t> rgba = readBack(GL_TEXTURE_2D, 4, 4);
    // The picture's top row is the texture's last row.
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 48, rgba.begin() + 52), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 255}));

    // The 64 bytes in use exceed the budget of 32, and the trim aims for 32 x 0.5 = 16, which can
    // be met here only by unloading the texture.
    manager.budget = 32;
    manager.fraction = 0.5f;
    EXPECT_EQ(manager.cleanup(), 64);
    EXPECT_EQ(texture->glName, 0u);
    EXPECT_EQ(manager.usedBytes, 0);
    // The unit still records this texture, so needsApply() must also notice that its upload is
    // gone. Comparing pointers alone would leave it unloaded.
    ASSERT_TRUE(texture->needsApply(unit));
    texture->apply(unit);
    EXPECT_NE(texture->glName, 0u);
    EXPECT_EQ(manager.usedBytes, 64);
}

TEST_F(TextureGLTest, MissingFileBindsNoTexture)
{
    TempDir dir;
    GngTextureManager manager;
    GngTexture2D* texture = manager.getTexture(dir.file("none.png"), 0);
    GngTexUnit unit;
    testing::internal::CaptureStderr();
    texture->apply(unit);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(texture->glName, 0u);
    EXPECT_EQ(manager.usedBytes, 0);
    // The unit records the texture although nothing could be uploaded, so the cache knows what was
    // last asked for there.
    EXPECT_EQ(unit.texture.get(), texture);
}

TEST_F(TextureGLTest, DxtImageIsDecodedByTheDriverAsByTheCodec)
{
    if (!GngGL::hasTextureCompressionS3TC())
        GTEST_SKIP() << "no S3TC in this GL";
    std::vector<uint8_t> pixels;
    // The left two columns are red and the right two blue. A DXT1 block stores two end colours
    // with 5, 6 and 5 bits, which hold pure red and pure blue exactly, so the result can be
    // compared without a tolerance.
    for (int i = 0; i < 16; ++i) {
        const bool red = (i % 4) < 2;
        pixels.insert(pixels.end(), {uint8_t(red ? 255 : 0), 0, uint8_t(red ? 0 : 255), 255});
    }
    GngImage image, dxt;
    rgbaImage(image, 4, 4, pixels);
    ASSERT_TRUE(image.compressDxt(dxt, GngImage::RGBA_DXT1));
    BtkRefPtr<GngTexture2D> texture = new GngTexture2D(nullptr, 0);
    texture->setMinFilter(GL_NEAREST);
    texture->setImage(dxt, 0);
    // A 4 x 4 image is a single DXT1 block of 8 bytes.
    EXPECT_EQ(texture->bytes, 8);
    EXPECT_EQ(readBack(GL_TEXTURE_2D, 4, 4), pixels);
}

TEST_F(TextureGLTest, CubeMapCountsEveryFaceEachTimeItLoads)
{
    TempDir dir;
    GngTextureManager manager;
    BtkRefPtr<GngCubeMap> cube = new GngCubeMap(&manager, GngImage::RGBA_32);
    cube->setMinFilter(GL_LINEAR);
    cube->setMagFilter(GL_LINEAR);
    // The red value is face x 40, so a face that lands in the wrong place can be told apart.
    for (int face = 0; face < GngCubeMap::faceCount; ++face) {
        std::string name = "face" + std::to_string(face) + ".png";
        cube->setImage(GngImageIO::create(writePicture(dir, name, 2, qRgba(face * 40, 0, 0, 255), qRgba(0, 0, 0, 255))),
                       face);
    }
    GngTexUnit unit;
    BtkLogger::instance().open(dir.file("trace.log").c_str(), LOG_DEBUG, false);
    cube->apply(unit);
    // The logger is switched away from the file before the file is read and before the temporary
    // directory goes away.
    BtkLogger::instance().open(nullptr, LOG_INFO, false);
    const std::string log = TempDir::read(dir.file("trace.log"));
    EXPECT_NE(log.find("load texture: " + dir.file("face5.png")), std::string::npos) << log;
    // Each face is 2 x 2 x 4 = 16 bytes, and the total must cover all six and not just the last
    // one loaded.
    EXPECT_EQ(cube->bytes, 6 * 16);
    EXPECT_EQ(manager.usedBytes, 6 * 16);
    EXPECT_TRUE(cube->unload());
    EXPECT_EQ(manager.usedBytes, 0);
    testing::internal::CaptureStderr();
    cube->apply(unit);
    testing::internal::GetCapturedStderr();
    // The second load must end at 96 bytes again: unload() has to give back all six faces and the
    // reload has to count them from zero.
    EXPECT_EQ(manager.usedBytes, 6 * 16);
    std::vector<uint8_t> face3 = readBack(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, 2, 2);
    // Face 3 is filled with 3 x 40 = 120. The black pixel at the picture's top left is not the
    // first one read back, because loading puts the top row last.
    EXPECT_EQ(face3[0], 120);
}

TEST_F(TextureGLTest, NoiseFillsOneChannelAndUploads)
{
    BtkRefPtr<GngNoiseTexture2D> noiseTexture = new GngNoiseTexture2D(nullptr, 64, GngImage::RGBA_32);
    GngNoiseTexture2D& noise = *noiseTexture;
    // Cleared first so that whatever is found afterwards comes from addNoise().
    std::memset(noise.image().getData(), 0, noise.image().getBytes());
    noise.addNoise(1, 4, 0.5, 0);
    const uint8_t* data = noise.image().getData();
    int varied = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        // An amplitude of 0.5 limits the channel to half of 255, rounded down to 127.
        ASSERT_LE(data[4 * i], 127) << "pixel " << i;
        EXPECT_EQ(data[4 * i + 1], 0);
        // Counts pixels that differ from the first one, which catches noise that is constant.
        varied += data[4 * i] != data[0];
    }
    EXPECT_GT(varied, 100);
    noise.setMinFilter(GL_LINEAR);
    GngTexUnit unit;
    testing::internal::CaptureStderr();
    noise.apply(unit);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("img: 64 x 64, 16384 bytes"), std::string::npos) << log;
    EXPECT_EQ(noise.bytes, 16384);
    EXPECT_FALSE(noise.dirty);
}

TEST_F(TextureGLTest, FrameBufferCopyFillsAPinnedTexture)
{
    GngGLCalls::clearColor(0.0f, 1.0f, 0.0f, 1.0f);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT);
    GngTextureManager manager;
    BtkRefPtr<GngTexture2D> texture = new GngTexture2D(&manager, 0);
    texture->copyFromFrameBuffer(0, 0, 8, 8, 0);
    // The copied pixels exist nowhere else and cannot be loaded again, so the texture has to be
    // pinned.
    EXPECT_TRUE(texture->pinned);
    EXPECT_EQ(texture->bytes, 8 * 8 * 4);
    EXPECT_EQ(manager.usedBytes, 256);
    std::vector<uint8_t> rgba = readBack(GL_TEXTURE_2D, 8, 8);
    EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(TextureGLTest, DdsFileUploadsEveryCompressedLevel)
{
    if (!GngGL::hasTextureCompressionS3TC())
        GTEST_SKIP() << "no S3TC in this GL";
    TempDir dir;
    GngImage image, dxt;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 256 * 256; ++i)
        pixels.insert(pixels.end(), {0, 255, 0, 255});
    rgbaImage(image, 256, 256, pixels);
    // 256 halves to 1 in eight steps, which makes nine levels. The second allocate() reserves the
    // whole chain, and the loop below then fills all levels, including level 0.
    image.setMipLevels(9);
    image.allocate();
    for (int level = 0; level < 9; ++level)
        for (int y = 0; y < image.levelHeight(level); ++y)
            for (int x = 0; x < image.levelWidth(level); ++x)
                std::memcpy(image.pixelAddress(x, y, level), pixels.data(), 4);
    ASSERT_TRUE(image.compressDxt(dxt, GngImage::RGBA_DXT1));
    const std::string path = dir.file("green.dds.gz");
    ASSERT_TRUE(GngImageIO::create(path)->save(dxt));

    GngTextureManager manager;
    GngTexture2D* texture = manager.getTexture(path, 0);
    GngTexUnit unit;
    // Constructed with true, the recorder counts calls and still lets them reach GL, which the
    // read-back below depends on.
    GngGLRecorder recorder(true);
    recorder.start();
    texture->apply(unit);
    recorder.stop();
    EXPECT_EQ(recorder.count("glCompressedTexImage2D"), 9);
    // Sum of the DXT1 levels: 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8 = 43704. The 2 x 2
    // and 1 x 1 levels still take a full block.
    EXPECT_EQ(texture->bytes, 43704);
    EXPECT_EQ(manager.usedBytes, 43704);
    std::vector<uint8_t> last(4);
    // Level 8 is a single pixel, so 4 bytes are enough. readBack() is of no use here because it
    // reads level 0.
    GngGLCalls::getTexImage(GL_TEXTURE_2D, 8, GL_RGBA, GL_UNSIGNED_BYTE, last.data());
    EXPECT_EQ(last, (std::vector<uint8_t>{0, 255, 0, 255}));
}

// With the default mipmap filter each face gets its own chain; asking the cube target for
// generated mipmaps per face is a GL error that leaves the map incomplete and white.
TEST_F(TextureGLTest, CubeMapWithTheDefaultFilterSamplesItsFaceColours)
{
    TempDir dir;
    const QRgb colours[6] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                             qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};
    // Ordered as GL orders cube faces (+X, -X, +Y, -Y, +Z, -Z), so index i points at the centre of
    // face i.
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    BtkRefPtr<GngCubeMap> cube = new GngCubeMap(nullptr, 0);
    // The test is about this mipmap filter, so it would lose its point if the default changed.
    ASSERT_EQ(cube->minFilter, uint32_t(GL_NEAREST_MIPMAP_LINEAR));
    for (int face = 0; face < 6; ++face)
        cube->setImage(GngImageIO::create(writePicture(dir, "face" + std::to_string(face) + ".png", 8,
                                                       colours[face], colours[face])), face);
    // glGetError reports one recorded error per call, so older ones are drained first and the
    // check after apply() concerns apply() alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GngTexUnit unit;
    testing::internal::CaptureStderr();
    cube->apply(unit);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glEnable(GL_TEXTURE_CUBE_MAP);
    for (int face = 0; face < 6; ++face) {
        drawQuadWithTexCoord(directions[face][0], directions[face][1], directions[face][2]);
        auto rgba = context.pixel(context.width() / 2, context.height() / 2);
        EXPECT_EQ(rgba[0], qRed(colours[face])) << face;
        EXPECT_EQ(rgba[1], qGreen(colours[face])) << face;
        EXPECT_EQ(rgba[2], qBlue(colours[face])) << face;
    }
    glDisable(GL_TEXTURE_CUBE_MAP);
}

TEST_F(TextureGLTest, UncompressedImageAskedForAsDxtGoesUpUncompressed)
{
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
    GngImage image;
    rgbaImage(image, 2, 2, pixels);
    GngTextureManager manager;
    BtkRefPtr<GngTexture2D> texture = new GngTexture2D(&manager, GngImage::RGBA_DXT1);
    texture->setMinFilter(GL_NEAREST);
    while (glGetError() != GL_NO_ERROR) {
    }
    texture->setImage(image, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // 16 bytes is 2 x 2 x 4. A DXT1 upload would have counted one block of 8 bytes.
    EXPECT_EQ(texture->bytes, 16);
    EXPECT_EQ(manager.usedBytes, 16);
    EXPECT_EQ(readBack(GL_TEXTURE_2D, 2, 2), pixels);
}

// setImage and copyFromFrameBuffer bind a new texture on the unit behind the cache's
// back: the texture the cache had recorded there must be bound again when next asked.
TEST_F(TextureGLTest, FillingATextureOnAUnitMakesTheCacheBindTheRecordedOneAgain)
{
    GngImage red, blue;
    rgbaImage(red, 1, 1, {255, 0, 0, 255});
    rgbaImage(blue, 1, 1, {0, 0, 255, 255});
    using Fill = void (*)(GngTexture2D&, const GngImage&);
    // Both ways of filling share one signature so that the same steps can run for each; the frame
    // buffer copy has no use for the image.
    const Fill fills[] = {
        [](GngTexture2D& t, const GngImage& image) { t.setImage(image, 0); },
        [](GngTexture2D& t, const GngImage&) { t.copyFromFrameBuffer(0, 0, 4, 4, 0); },
    };
    for (Fill fill : fills) {
        GngTextureManager manager;
        BtkRefPtr<GngTexture2D> first = new GngTexture2D(&manager, 0);
        first->setMinFilter(GL_NEAREST);
        first->setImage(red, 0);
        GngState drawFirst;
        drawFirst.setTextureModeOn(GL_TEXTURE_2D, 0);
        drawFirst.setTexture(first.get(), 0);
        state.apply(drawFirst);
        BtkRefPtr<GngTexture2D> second = new GngTexture2D(&manager, 0);
        second->setMinFilter(GL_NEAREST);
        fill(*second, blue);
        // The state is the same as before, so a cache that missed the rebinding would see no
        // difference and skip the bind, leaving the second texture active.
        state.apply(drawFirst);
        GLint bound = 0;
        // Asks GL itself, since the cache's own record is what is being tested.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), first->glName);
        // The state manager outlives the textures of this iteration, so its records are cleared
        // before they go and the next way of filling starts afresh.
        state.resetTextureUnits();
    }
}

// Texture pressure: one texture stays bound on unit 0 and is drawn every frame, while each
// frame draws a new one on unit 1. The budget holds three; the trim must unload the
// textures not drawn for longest, never the one in use, so every file is read once.
TEST_F(TextureGLTest, TexturesDrawnEveryFrameSurviveTheBudgetAndAreReadOnce)
{
    constexpr int frames = 24;
    GngTextureManager manager;
    // One 4 x 4 picture of 4 bytes per pixel takes 64 bytes, and the linear filter adds no
    // mipmaps.
    manager.budget = 3 * 64;
    // The extra last entry belongs to the texture that stays bound. The vector is not resized
    // later, so the pointers given to the sources stay valid.
    std::vector<int> reads(frames + 1, 0);
    auto makeTexture = [&](int index) {
        BtkRefPtr<GngTexture2D> texture = new GngTexture2D(&manager, 0);
        texture->setMinFilter(GL_LINEAR);
        texture->setImageSource(new CountingSource("t" + std::to_string(index) + ".png", &reads[size_t(index)]));
        return texture;
    };
    BtkRefPtr<GngTexture2D> kept = makeTexture(frames);
    GngState keptState;
    keptState.setTextureModeOn(GL_TEXTURE_2D, 0);
    keptState.setTexture(kept.get(), 0);
    // Holding the textures here keeps them alive, so memory can shrink only by unloading and not
    // by destruction.
    std::vector<BtkRefPtr<GngTexture2D>> passing;
    for (int frame = 0; frame < frames; ++frame) {
        passing.push_back(makeTexture(frame));
        GngState passingState;
        passingState.setTextureModeOn(GL_TEXTURE_2D, 1);
        passingState.setTexture(passing.back().get(), 1);
        // Nothing changes on unit 0 after the first frame, yet the texture must still count as
        // used. Otherwise it would soon be the oldest, be unloaded by the trim and be read a
        // second time.
        state.apply(keptState);
        state.apply(passingState);
        manager.cleanup();
        EXPECT_LE(manager.usedBytes, manager.budget) << frame;
    }
    // A passing texture is drawn in a single frame, so one read is expected of it anyway. The last
    // entry is the telling one: it stays at 1 only if the kept texture was not unloaded and loaded
    // again.
    EXPECT_EQ(reads, std::vector<int>(frames + 1, 1));
    EXPECT_NE(kept->glName, 0u);
    state.resetTextureUnits();
}
