// Frame-buffer textures and text textures on a real context (Mesa under Xvfb): what is
// drawn is read back from the texture's frame buffer.
#include "engine/GngFBOTexture2.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextTexture.h"
#include "engine/GngTextureManager.h"
#include "support/GlTestContext.h"

#include <GL/glext.h>
#include <QImage>
#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

namespace {

const std::string regFont = std::string(VT_BINARY_DIR) + "/data/fonts/reg.ttf";

// Pixels of the texture's resolved colour buffer that differ from the colour.
int pixelsUnlike(GngFBOTexture2& texture, QRgb colour)
{
    // A multisampled texture keeps its readable pixels in the resolve target. Without one, as
    // after a plain init(), the render target is read directly.
    QOpenGLFramebufferObject* source = texture.resolveTarget() ? texture.resolveTarget() : texture.renderTarget();
    QImage image = source->toImage();
    int count = 0;
    // Masking with 0xffffff drops the alpha byte, so two pixels that differ in alpha alone count
    // as equal. Each mismatch adds 1 through the bool.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) != (colour & 0xffffff);
    return count;
}

GLint boundFramebuffer()
{
    // If the query fails, -1 stays. A start value of 0 would look like the default frame buffer.
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

// Gives each test its own context and scene, with the scene's state manager current. The tests
// bind or paint a texture and then read its frame buffer back through pixelsUnlike().
class GngFBOTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test draws without a
        // context. TearDown() still runs.
        ASSERT_TRUE(gl.valid());
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
    }
    void TearDown() override
    {
        // The members are destroyed after TearDown(), so the current manager is unset while the
        // scene still exists, and cached fonts are dropped while the context is still there.
        GngStateManager::makeCurrent(nullptr);
        GngFont::clearCache();
    }
    // Clears the texture's frame buffer to a colour between bind and release.
    static void paint(GngFBOTexture2& texture, float r, float g, float b)
    {
        // A failed assertion leaves paint() alone, not the calling test, and the release is
        // skipped because nothing was bound.
        ASSERT_TRUE(texture.bind());
        glViewport(0, 0, texture.width, texture.height);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        texture.release();
    }

    // Members are built in order and destroyed in reverse, so the context exists before the scene
    // and outlives it.
    GlTestContext gl{64, 64};
    GngScene scene;
};

} // namespace

TEST_F(GngFBOTextureTest, TextTextureDrawsTheTextOnceAndReusesItsTexture)
{
    BtkRefPtr<GngFont> font = GngFont::getFont(regFont, 32, GngFont::Polygon);
    ASSERT_TRUE(font->loaded());
    BtkRefPtr<GngGroup> fuselage = new GngGroup(&scene);
    fuselage->setState(new GngState());
    BtkRefPtr<GngGroup> bare = new GngGroup(&scene); // no state: left alone
    GngNodeList nodes = {fuselage, bare};
    // Both values are taken before the call, so the checks below compare against what this context
    // and scene started with instead of fixed numbers.
    GLint windowBuffer = boundFramebuffer();
    size_t texturesBefore = scene.textureManager()->textureCount();

    // The null texture argument asks for a new texture. The text is red on white, so a pixel that
    // is not pure white was touched by a glyph.
    BtkRefPtr<GngFBOTexture2> texture = Vnt::applyTextTexture(&scene, nodes, nullptr, "D-1234", 128, 64,
                                                              GngVec4f(1, 0, 0, 1), GngVec4f(1, 1, 1, 1),
                                                              font.get(), 0);
    ASSERT_TRUE(texture);
    EXPECT_EQ(scene.textureManager()->textureCount(), texturesBefore + 1);
    EXPECT_EQ(fuselage->state()->units[0].texture.get(), texture.get());
    EXPECT_TRUE(fuselage->state()->units[0].enables.count(GL_TEXTURE_2D));
    EXPECT_EQ(bare->state(), nullptr);
    EXPECT_EQ(boundFramebuffer(), windowBuffer);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
    // The count includes blended edge pixels. The texture has 128 x 64 = 8192 pixels, so the upper
    // limit is 4096. A background that was not painted white would count nearly everywhere and
    // break it.
    int red = pixelsUnlike(*texture, qRgb(255, 255, 255));
    EXPECT_GT(red, 200) << "the text should cover part of the texture";
    EXPECT_LT(red, 128 * 64 / 2);

    QOpenGLFramebufferObject* frameBuffer = texture->renderTarget();
    // Passing the first texture back in must redraw into the same object and frame buffer. The
    // blue background shows that the second call really painted.
    BtkRefPtr<GngFBOTexture2> again = Vnt::applyTextTexture(&scene, nodes, texture.get(), "D-1234", 128, 64,
                                                            GngVec4f(1, 0, 0, 1), GngVec4f(0, 0, 1, 1),
                                                            font.get(), 0);
    EXPECT_EQ(again.get(), texture.get());
    EXPECT_EQ(texture->renderTarget(), frameBuffer);
    EXPECT_EQ(scene.textureManager()->textureCount(), texturesBefore + 1);
    // A pixel touched by red text differs from pure white and from pure blue alike, so the same
    // glyphs give the same count. White left over from the first call would raise it.
    EXPECT_EQ(pixelsUnlike(*texture, qRgb(0, 0, 255)), red); // the same text on a new background
}

TEST_F(GngFBOTextureTest, TextTextureRefusesATextureOfAnotherClass)
{
    BtkRefPtr<GngGroup> node = new GngGroup(&scene);
    node->setState(new GngState());
    // The manager hands out a plain GngTexture2D, which has no frame buffer to draw the text into.
    GngTexture2D* image = scene.textureManager()->getTexture("some.png", 0);
    testing::internal::CaptureStderr();
    BtkRefPtr<GngFBOTexture2> texture = Vnt::applyTextTexture(&scene, {node}, image, "X", 32, 32,
                                                              GngVec4f(0, 0, 0, 1), GngVec4f(1, 1, 1, 1),
                                                              nullptr, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(texture);
    EXPECT_NE(err.find("Vnt::applyTextTexture(X): Given texture is not an FBO texture!"), std::string::npos);
    // The node has a state that could take a texture, so empty units show that the refusal left it
    // untouched.
    EXPECT_TRUE(node->state()->units.empty());
}

TEST_F(GngFBOTextureTest, MultisampledTargetResolvesIntoItsTexture)
{
    BtkRefPtr<GngFBOTexture2> texture = new GngFBOTexture2(scene.textureManager(), 32, 16, GL_TEXTURE_2D);
    EXPECT_TRUE(texture->pinned);
    EXPECT_EQ(texture->glName, 0u);
    // Four samples are requested, but the driver may choose another number, so the check below
    // asks just for more than none.
    ASSERT_TRUE(texture->initFBO(4));
    ASSERT_TRUE(texture->resolveTarget());
    EXPECT_GT(texture->renderTarget()->format().samples(), 0);
    // A multisampled frame buffer has no texture that can be sampled directly, so glName must name
    // the resolved one.
    EXPECT_EQ(texture->glName, texture->resolveTarget()->texture());
    paint(*texture, 0, 1, 0);
    // The clear went to the multisampled buffer and the pixels are read from the resolve target.
    // They match only if release() copied them across.
    EXPECT_EQ(pixelsUnlike(*texture, qRgb(0, 255, 0)), 0);

    BtkRefPtr<GngFBOTexture2> plain = new GngFBOTexture2(scene.textureManager(), 32, 16, GL_TEXTURE_2D);
    ASSERT_TRUE(plain->init());
    EXPECT_FALSE(plain->resolveTarget());
    EXPECT_EQ(plain->glName, plain->renderTarget()->texture());
}

// Each case sets the filter before init() and then counts the mipmap calls made while painting.
TEST_F(GngFBOTextureTest, ReleaseRegeneratesMipmapsOnlyForTheTrilinearFilter)
{
    struct Case { uint32_t minFilter; int mipmaps; };
    const Case cases[] = {{GL_LINEAR_MIPMAP_LINEAR, 1}, {GL_LINEAR, 0}, {GL_NEAREST, 0}};
    for (const Case& c : cases) {
        BtkRefPtr<GngFBOTexture2> texture = new GngFBOTexture2(scene.textureManager(), 16, 16, GL_TEXTURE_2D);
        texture->setMinFilter(c.minFilter);
        ASSERT_TRUE(texture->init());
        // The argument true lets the recorded calls through to GL. Recording starts after init(),
        // so calls made during the set-up are not counted.
        GngGLRecorder recorder(true);
        recorder.start();
        paint(*texture, 1, 1, 0);
        recorder.stop();
        EXPECT_EQ(recorder.count("glGenerateMipmap"), c.mipmaps) << std::hex << c.minFilter;
    }
}

// On a rasteriser that runs on the CPU the rendering is waited for at the release, so
// that sampling the texture later does not wait for the frame drawn so far; a GPU is left
// to run on.
TEST_F(GngFBOTextureTest, ReleaseWaitsForTheRenderingOnlyOnASoftwareRenderer)
{
    // The capability is shared by the whole process, so the detected value is kept and put back
    // for later tests.
    const bool detected = GngGL::isSoftwareRenderer();
    for (bool software : {true, false}) {
        // Overriding the capability runs both branches on whatever renderer the test machine has.
        GngGL::caps().softwareRenderer = software;
        BtkRefPtr<GngFBOTexture2> texture = new GngFBOTexture2(scene.textureManager(), 16, 16, GL_TEXTURE_2D);
        ASSERT_TRUE(texture->init());
        GngGLRecorder recorder(true);
        recorder.start();
        paint(*texture, 0, 1, 0);
        recorder.stop();
        EXPECT_EQ(recorder.count("glFinish"), software ? 1 : 0) << software;
        // The wait must not change the result: the pixels are right with and without glFinish.
        EXPECT_EQ(pixelsUnlike(*texture, qRgb(0, 255, 0)), 0);
    }
    GngGL::caps().softwareRenderer = detected;
}

TEST_F(GngFBOTextureTest, InnerReleaseRestoresTheOuterFrameBuffer)
{
    BtkRefPtr<GngFBOTexture2> outer = new GngFBOTexture2(scene.textureManager(), 16, 16, GL_TEXTURE_2D);
    BtkRefPtr<GngFBOTexture2> inner = new GngFBOTexture2(scene.textureManager(), 8, 8, GL_TEXTURE_2D);
    ASSERT_TRUE(outer->init() && inner->init());
    GLint window = boundFramebuffer();
    ASSERT_TRUE(outer->bind());
    GLint outerBuffer = boundFramebuffer();
    // The two buffers must have different names, or the comparison after the inner release would
    // prove nothing.
    EXPECT_NE(outerBuffer, window);
    ASSERT_TRUE(inner->bind());
    // Bind and release nest like a stack: the inner release goes back to the outer buffer, not to
    // the window's, and the outer release then goes back to the window's.
    inner->release();
    EXPECT_EQ(boundFramebuffer(), outerBuffer);
    outer->release();
    EXPECT_EQ(boundFramebuffer(), window);
}

// A plain TEST without the fixture, so no GlTestContext is created here and init() finds no
// current context.
TEST(GngFBOTexture2, InitWithoutAContextFails)
{
    // Nothing may reach GL here: the recorder holds every call back.
    GngGLRecorder recorder(false);
    recorder.start();
    BtkRefPtr<GngFBOTexture2> texture = new GngFBOTexture2(nullptr, 16, 16, GL_TEXTURE_2D);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(texture->init());
    std::string err = testing::internal::GetCapturedStderr();
    recorder.stop();
    EXPECT_NE(err.find("initFBO failed: No current OpenGL context"), std::string::npos) << err;
    // A failed init() leaves the texture as constructed, without a GL name or a frame buffer.
    EXPECT_EQ(texture->glName, 0u);
    EXPECT_EQ(texture->renderTarget(), nullptr);
}
