// The GL access layer on a real context (Mesa under Xvfb): capabilities, the state cache
// and arrays drawn through the layer, checked by reading pixels back.
#include "base/BtkLogger.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexArray.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Reads the file afresh on each call, so a caller can compare the log before and after a step.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Draws a quad of side 2 x half at depth z (facing +z) through the cache.
void drawQuad(GngStateManager& manager, float half, float z, size_t extraVertices = 0)
{
    // The arrays start empty and are held by reference for the length of this call.
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f(0);
    BtkRefPtr<GngNormalArray3f> normals = new GngNormalArray3f(0);
    BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_TRIANGLES, 0);
    const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& c : corners) {
        vertices->append({c[0], c[1], z});
        normals->append({0, 0, 1});
    }
    // Extra vertices raise the array size without changing the picture, which lets a caller choose
    // on which side of the buffer object limit the draw falls.
    for (size_t i = 0; i < extraVertices; ++i) { // padding that no index uses
        vertices->append({0, 0, z});
        normals->append({0, 0, 1});
    }
    // Two triangles, both counter-clockwise seen from +z, share the diagonal from corner 0 to
    // corner 2.
    for (int i : {0, 1, 2, 0, 2, 3})
        indices->append(i);
    manager.setVertexArray(vertices.get());
    manager.setNormalArray(normals.get());
    indices->draw();
    // Detach both arrays before the references above end, so the manager is not left pointing at
    // them.
    manager.setVertexArray(nullptr);
    manager.setNormalArray(nullptr);
}

// Maps the window to -1..1 in x and y and clears it to blue. A quad with half = 0.5 then covers
// the middle half of the window each way, and z = -5 lies between the near plane at 1 and the far
// plane at 10.
void setUpView(GlTestContext& gl)
{
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, gl.width(), gl.height());
    camera->setOrtho(-1, 1, -1, 1, 1, 10);
    camera->apply();
    GngGLCalls::clearColor(0, 0, 1, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Black ambient leaves the diffuse light as the only source of colour, so the red read back
// follows the light's brightness directly.
BtkRefPtr<GngState> litRedState()
{
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    state->setDiffuse(GngFaces::both, {1, 0, 0, 1});
    state->setAmbient(GngFaces::both, {0, 0, 0, 1});
    return state;
}

} // namespace

// Runs first: the capabilities are read once per process.
TEST(GngGLContext, InitExtensionsLogsTheCapabilityTableOnce)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.valid());
    TempDir dir;
    std::string logPath = dir.file("gl.log");
    ASSERT_TRUE(BtkLogger::instance().open(logPath.c_str(), LOG_DEBUG, false));
    // One sample per texel until a driver reports more (the settings page's lower bound).
    EXPECT_FALSE(GngGL::isInitialized());
    EXPECT_FLOAT_EQ(GngGL::maxAnisotropy(), 1.0f);
    EXPECT_TRUE(GngGL::initExtensions());
    // The log is read while the logger still has it open, so this relies on lines reaching the
    // file as they are logged.
    std::string log = readAll(logPath);
    std::cout << "Capabilities of the test context:\n" << log; // which GL the run got
    for (const char* line : {"GngGL::initExtensions()", "Found OpenGL Version ", "Max texture size: ",
                             "# texture units: ", "Extensions:", "GL_ARB_vertex_buffer_object........: true",
                             "GL_EXT_framebuffer_object..........: true", "Shader objects.....................: true",
                             "Cube maps..........................: true", "Texture Compression S3TC...........: true",
                             "WGL_ARB_pbuffer....................: false", "GngGL init done"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(GngGL::isInitialized());
    EXPECT_TRUE(GngGL::hasVertexBufferObject());
    EXPECT_TRUE(GngGL::hasFramebufferObject());
    EXPECT_TRUE(GngGL::hasShaderObjects());
    EXPECT_TRUE(GngGL::hasCubeMap());
    EXPECT_TRUE(GngGL::hasTextureCompressionS3TC());
    EXPECT_GE(GngGL::maxTextureUnits(), 2);
    EXPECT_GE(GngGL::maxTextureSize(), 1024);
    if (GngGL::hasAnisotropicFilter())
        EXPECT_GE(GngGL::maxAnisotropy(), 1.0f);
    else
        EXPECT_FLOAT_EQ(GngGL::maxAnisotropy(), 1.0f);
    EXPECT_GE(GngGL::versionMajor(), 1);
    EXPECT_TRUE(GngGL::isExtensionSupported("GL_ARB_multitexture"));
    // A mere prefix of a listed extension name must not match; a plain substring search would find
    // it in GL_ARB_multitexture.
    EXPECT_FALSE(GngGL::isExtensionSupported("GL_ARB_multi"));
    EXPECT_NE(GngGLProcs::get("glActiveTexture"), nullptr);
    EXPECT_NE(GngGLProcs::get("glBindBuffer"), nullptr);

    // Only the text added by the second call is examined. It has to be a single line naming the
    // function, which shows that the table was not gathered and written again.
    size_t before = log.size();
    EXPECT_TRUE(GngGL::initExtensions());
    std::string second = readAll(logPath).substr(before);
    EXPECT_NE(second.find("GngGL::initExtensions()"), std::string::npos);
    EXPECT_EQ(second.find("Extensions:"), std::string::npos) << second;
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1);
}

TEST(GngGLContext, LitMaterialledQuadReadsBackItsColour)
{
    // Declared before the manager and the light so that the context is destroyed after them.
    GlTestContext gl;
    ASSERT_TRUE(gl.valid());
    GngGL::initExtensions();
    GngStateManager manager;
    GngStateManager::makeCurrent(&manager);
    setUpView(gl);
    BtkRefPtr<GngLight> light = new GngLight(); // along +z, white
    manager.applyLight(light.get());
    BtkRefPtr<GngState> state = litRedState();
    manager.apply(*state);
    drawQuad(manager, 0.5f, -5);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::array<uint8_t, 4> centre = gl.pixel(gl.width() / 2, gl.height() / 2);
    EXPECT_GE(centre[0], 250);
    EXPECT_LE(centre[1], 5);
    EXPECT_LE(centre[2], 5);
    // Pixel (1, 1) lies close to (-1, -1) in view units, well outside the quad's edge at -0.5.
    std::array<uint8_t, 4> corner = gl.pixel(1, 1);
    EXPECT_EQ(corner[2], 255); // background outside the quad
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));

    // A dimmer light, marked changed, is sent again under the same number.
    light->diffuse = GngVec4f(0.5f, 0.5f, 0.5f, 1);
    // The diffuse field is assigned directly, so the flag has to be set by hand to have the light
    // sent again.
    light->changed = true;
    manager.applyLight(light.get());
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawQuad(manager, 0.5f, -5);
    centre = gl.pixel(gl.width() / 2, gl.height() / 2);
    // Red is 0.5 * 255 = 127.5; the tolerance of 3 leaves room for rounding in the driver.
    EXPECT_NEAR(centre[0], 128, 3);
    // The manager is a local object, so it must stop being the current one before it goes out of
    // scope.
    GngStateManager::makeCurrent(nullptr);
}

TEST(GngGLContext, CacheKeepsGLAndItsRecordInStep)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.valid());
    GngGL::initExtensions();
    GngStateManager manager;
    BtkRefPtr<GngState> state = litRedState();
    state->enable(GL_BLEND);
    state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    GngGLRecorder recorder;
    recorder.start();
    manager.pushState();
    manager.apply(*state);
    GLint source = 0;
    // Asks GL itself and not the manager's record, so a cache that noted the change without
    // sending it would fail here.
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    // Forget the calls of the first apply, so that the count below belongs to the repeated one
    // alone. Applying the same state twice must send nothing.
    recorder.clear();
    manager.apply(*state);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    manager.popState();
    glGetIntegerv(GL_BLEND_SRC, &source);
    // GL_ONE is GL's initial source factor, so the pop has to send the old value back and not just
    // drop its record.
    EXPECT_EQ(source, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GngGLContext, LargeArraysDrawFromBufferObjectsUploadedOnce)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.valid());
    GngGL::initExtensions();
    // This setting is shared by the whole process, so it is switched off again at the end of the
    // test.
    GngArraySettings::useBufferObjects = true;
    GngStateManager manager;
    setUpView(gl);
    BtkRefPtr<GngLight> light = new GngLight();
    manager.applyLight(light.get());
    manager.apply(*litRedState());

    struct Case { size_t extra; int buffers; };
    // The quad's own 4 vertices are added to the extra ones: 4 + 496 = 500 still draws from client
    // memory, 4 + 497 = 501 takes one buffer for vertices and one for normals. The 6 indices stay
    // below the limit in both cases.
    const Case cases[] = {{496, 0}, {497, 2}}; // 500 and 501 vertices (and normals)
    for (const Case& c : cases) {
        // A new recorder for each case starts its counts at zero.
        GngGLRecorder recorder;
        recorder.start();
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawQuad(manager, 0.5f, -5, c.extra);
        EXPECT_EQ(recorder.count("glGenBuffers"), c.buffers) << c.extra;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::array<uint8_t, 4> centre = gl.pixel(gl.width() / 2, gl.height() / 2);
        EXPECT_GE(centre[0], 250) << c.extra;
    }

    // 1000 vertices are above the limit, so the first bind uploads them and the second must reuse
    // the buffer.
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f(1000);
    GngGLRecorder recorder;
    recorder.start();
    vertices->bind();
    vertices->bind();
    EXPECT_EQ(recorder.count("glBufferData"), 1);
    GngArraySettings::useBufferObjects = false;
}
