// Object shadows drawn for real (Mesa under Xvfb): the silhouette map through a frame-buffer
// texture or through a copy of the window's corner, projected onto white ground.
#include "ForestFixture.h"
#include "base/BtkMath.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"
#include "TerrainGLSupport.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Copies the global settings when it is constructed and writes them back in its destructor, so a
// test that changes them restores them even when a failed ASSERT returns early.
struct SettingsGuard
{
    BtkVec3d savedOrigin = Btk::renderOrigin;
    BtkVec3d savedEye = GgTerrain::eyePoint;
    bool savedFbo = GgTerrain::useFbo;
    ~SettingsGuard()
    {
        Btk::renderOrigin = savedOrigin;
        GgTerrain::eyePoint = savedEye;
        GgTerrain::useFbo = savedFbo;
    }
};

// Asks OpenGL itself for the binding, so the tests can compare the value before and after a render
// instead of assuming that the window's frame buffer is 0.
GLint boundFramebuffer()
{
    GLint binding = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

class ShadowGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no OpenGL call is made without
        // a context.
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
    }


    // A 6 m box 10 m above the ground point.
    BtkRefPtr<GgGeoGfxNode> boxModel(double lat, double lon)
    {
        BtkRefPtr<GgGeoGfxNode> model = new GgGeoGfxNode(&scene, 2);
        model->latitude = lat;
        model->longitude = lon;
        model->altitude = 10.0;
        auto* group = new GngVertexArrayGroup(&scene);
        auto* vertices = new GngVertexArray3f();
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Vertex 5 (binary
        // 101) is (3, -3, 3). With the node at 10 m the box reaches from 7 m to 13 m.
        for (int i = 0; i < 8; ++i)
            vertices->append(GngVec3d((i & 1) ? 3 : -3, (i & 2) ? 3 : -3, (i & 4) ? 3 : -3));
        group->vertices = vertices;
        auto* render = new GngIndexRender(&scene);
        auto* indices = new GngIndexArray16(GL_TRIANGLES, 0);
        // Two triangles for each of the six faces, 36 indices in all. The first six numbers use
        // vertices 0 to 3, which lack bit 2 and so form the face at z = -3.
        for (int i : {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4,
                      1, 3, 7, 1, 7, 5})
            indices->append(i);
        render->addIndexArray(indices);
        group->addChild(render);
        model->addChild(group);
        return model;
    }

    // A white square of 80 m at the model's ground point, drawn a second time with the
    // shadow state blended over it, as the tiles do.
    void drawShadowedGround(GgShadowObject& shadow, GngCamera& camera)
    {
        GngGLCalls::clearColor(0, 0, 0, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera.apply();
        GngStateManager* manager = scene.stateManager();
        GngMatrix toEarth = shadow.model->localFrame;
        toEarth.invertAffine();
        // Turns metres north and east into earth axes with the first two columns of the inverted
        // local frame. The translation is left out, so the corners are offsets around the origin
        // of the drawing coordinates.
        auto groundCorner = [&](float n, float e) {
            BtkVec3f v(toEarth.at(0, 0) * n + toEarth.at(0, 1) * e, toEarth.at(1, 0) * n + toEarth.at(1, 1) * e,
                       toEarth.at(2, 0) * n + toEarth.at(2, 1) * e);
            glVertex3f(v.x, v.y, v.z);
        };
        auto drawGround = [&] {
            glBegin(GL_QUADS);
            groundCorner(-40, -40);
            groundCorner(40, -40);
            groundCorner(40, 40);
            groundCorner(-40, 40);
            glEnd();
        };
        manager->pushState();
        manager->disable(GL_LIGHTING);
        // Both squares lie in the same plane, so a depth comparison could reject the second one.
        manager->disable(GL_DEPTH_TEST);
        manager->disable(GL_TEXTURE_2D);
        manager->setColor(GngVec4f(1, 1, 1, 1));
        drawGround();
        manager->enable(GL_BLEND);
        manager->applyAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        // Applied only after the plain white pass. Any darkening in the picture therefore comes
        // from the blended second pass.
        shadow.applyState();
        drawGround();
        manager->popState();
    }

    // Members are built in this order and destroyed in reverse. The guard saves before anything
    // else exists and restores last, and the context outlives the scene that is used with it.
    SettingsGuard guard;
    GlTestContext gl{64, 64};
    GngScene scene;
};
} // namespace

TEST_F(ShadowGLTest, ModelOverFlatGroundCastsADarkPatchThroughEitherTexture)
{
    struct Case
    {
        const char* name;
        bool useFbo;
        bool windowKept; // the window's corner still holds what it held before the map
    };
    const Case cases[] = {{"copy of the window's corner", false, false}, {"frame-buffer texture", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves on instead of skipping, so the result of the window copy case still counts where
        // frame-buffer objects are absent.
        if (c.useFbo && !GngGL::hasFramebufferObject())
            continue;
        // Must be set before the shadow object is made, because usesFbo is checked right after
        // construction.
        GgTerrain::useFbo = c.useFbo;
        BtkRefPtr<GngCamera> camera = terrain_gl::cameraAbove(0.0, 0.0, 120.0, gl.width(), gl.height());
        BtkRefPtr<GgGeoGfxNode> model = boxModel(0.0, 0.0);
        BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(model.get(), 32); // half the window
        ASSERT_EQ(shadow->usesFbo, c.useFbo);
        // The light runs along the vertical, so the shadow falls straight below the box, at the
        // centre of the picture. The up vector is horizontal and thus never parallel to the light.
        const float light[3] = {0, 0, -1};
        const float north[3] = {1, 0, 0};
        shadow->setLightDirection(light);
        shadow->setUpVector(north);

        // Blue marks the window's old content. It shows later whether making the map has painted
        // over the corner.
        GngGLCalls::clearColor(0, 0, 1, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT);
        // Switched on here so that the check after the map can notice if the silhouette pass
        // leaves it off.
        scene.stateManager()->enable(GL_DEPTH_TEST);
        GLint window = boundFramebuffer();
        camera->apply();
        // Kept for comparison: after the map is rendered, OpenGL must hold the camera's matrices
        // again.
        GngMatrix projection = camera->projection();
        shadow->updateProjection();
        shadow->updateTexGen();
        shadow->renderShadowMap();
        ASSERT_TRUE(shadow->rendered);
        EXPECT_EQ(boundFramebuffer(), window) << "drawing goes back to the window's frame buffer";
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], gl.width()) << "the frame's viewport is back";
        GLfloat modelview[16], projectionNow[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        glGetFloatv(GL_PROJECTION_MATRIX, projectionNow);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(modelview[i], camera->view.m[i], 1e-3) << "modelview " << i;
            EXPECT_NEAR(projectionNow[i], projection.m[i], 1e-3) << "projection " << i;
        }
        EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the silhouette's flat state does not leak";
        // Pixel (16, 16) is the middle of the 32 x 32 corner that the copy path draws into. Pure
        // blue there means that the window was left alone.
        std::array<uint8_t, 4> corner = gl.pixel(16, 16);
        EXPECT_EQ(corner[2] == 255 && corner[0] == 0, c.windowKept);

        drawShadowedGround(*shadow, *camera);
        std::array<uint8_t, 4> centre = gl.pixel(32, 32);
        // Twelve pixels from the centre: outside the box's shadow but still on the white square,
        // since the black background would fail the check as well.
        std::array<uint8_t, 4> edge = gl.pixel(32, 44);
        // White covered by black at opacity a leaves 255 * (1 - a). Half opacity gives about 128,
        // and the limits 80 and 170 admit opacities from about 0.33 to 0.69.
        EXPECT_LT(centre[0], 170) << "under the box";
        EXPECT_GT(centre[0], 80) << "half-transparent, not black";
        EXPECT_GT(edge[0], 240) << "open ground stays white";
    }
}

// A failed render must leave rendered false, the window's frame buffer bound and the state stack
// empty, so the frame can go on without this shadow.
TEST_F(ShadowGLTest, FrameBufferThatCannotBeMadeRendersNoMap)
{
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame-buffer objects";
    GgTerrain::useFbo = true;
    BtkRefPtr<GngCamera> camera = terrain_gl::cameraAbove(0.0, 0.0, 120.0, gl.width(), gl.height());
    BtkRefPtr<GgGeoGfxNode> model = boxModel(0.0, 0.0);
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(model.get(), 0); // no frame buffer of size 0
    ASSERT_TRUE(shadow->usesFbo);
    const float light[3] = {0, 0, -1};
    const float north[3] = {1, 0, 0};
    shadow->setLightDirection(light);
    shadow->setUpVector(north);
    GLint window = boundFramebuffer();
    BtkLogCapture capture;
    // The second attempt shows that a failure is neither remembered as success nor reported just
    // once. The search from first + 1 can match only a later message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        shadow->updateProjection();
        shadow->renderShadowMap();
    }
    EXPECT_FALSE(shadow->rendered);
    std::string log = capture.text();
    size_t first = log.find("Initialize shadow FBO failed!");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("Initialize shadow FBO failed!", first + 1), std::string::npos) << "said on each attempt";
    EXPECT_EQ(boundFramebuffer(), window);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}
