// The demo glider loaded whole, models included, in a real GL context: its registration
// textures wait for a shown model, its shadow shows only near the ground, and a picture
// of it is saved in the build tree.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "flight/FlightTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

} // namespace

TEST(AircraftVisualGL, DemoGliderTexturesWaitForItsModelAndItsShadowShowsBelow80Metres)
{
    GlTestContext gl(480, 320);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    TempDir user;
    const std::string savedData = Btk::dataDir, savedUser = Btk::userDir;
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    Btk::userDir = user.path();

    FlatTerrain ground(0.0);
    VntFlightContext flight;
    flight.scene = &scene;
    flight.terrain = &ground;
    VntAircraft glider("vt-trainer");
    ASSERT_TRUE(glider.initialize(&scene, Btk::dataDir + "/aircraft/vt-trainer", "aircraft.cfg", &flight));
    ASSERT_NE(glider.exteriorVisual, nullptr);
    ASSERT_NE(glider.interiorVisual, nullptr);
    ASSERT_NE(glider.exteriorVisual->shadow, nullptr);
    ASSERT_NE(glider.exteriorVisual->geoNode, nullptr);
    EXPECT_NEAR(glider.interiorVisual->canopyRefPoint[0], 1.2f, 1e-6f);

    glider.exteriorVisual->root->hidden = true; // the cockpit view hides it
    glider.updateVisual(0.02, &flight);
    EXPECT_TRUE(glider.texturesPending);
    glider.exteriorVisual->root->hidden = false;
    glider.updateVisual(0.02, &flight);
    EXPECT_FALSE(glider.texturesPending);

    struct Case
    {
        double height; // m above the terrain
        bool active;
        bool shadow;
    };
    for (const Case& c : {Case{50.0, true, true}, Case{100.0, true, false}, Case{50.0, false, false}}) {
        glider.setPosition(46.0, 8.0, c.height);
        glider.getTerrainElevation(&ground);
        glider.setActive(c.active);
        glider.updateVisual(0.02, &flight);
        EXPECT_EQ(glider.exteriorVisual->shadow->active, c.shadow) << c.height << " m";
    }

    // Three-quarter view from ahead, left and above, in the model's body axes (z down).
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, gl.width(), gl.height());
    camera->setPerspective(45.0f, float(gl.width()) / gl.height(), 0.5f, 200.0f);
    camera->lookAt(BtkVec3f(11.0f, -13.0f, -7.0f), BtkVec3f(-1.5f, 0.0f, -0.3f), BtkVec3f(0, 0, -1));
    GngGLCalls::clearColor(0.55f, 0.7f, 0.9f, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->apply();
    glEnable(GL_DEPTH_TEST);
    const GLfloat sunFromEye[4] = {0.3f, 0.6f, 1.0f, 0.0f};
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::lightfv(GL_LIGHT0, GL_POSITION, sunFromEye);
    GngGLCalls::popMatrix();
    glEnable(GL_LIGHT0);
    scene.frameNumber = 1;
    GngRenderVisitor visitor(camera.get());
    glider.exteriorVisual->root->accept(visitor);
    visitor.renderBins();
    gl.saveFrame(std::string(VT_BINARY_DIR) + "/demo_glider.png");
    const std::array<uint8_t, 4> centre = gl.pixel(gl.width() / 2, gl.height() / 2);
    EXPECT_FALSE(centre[0] == 140 && centre[1] == 178 && centre[2] == 229) << "nothing drawn at the centre";
    glDisable(GL_LIGHT0);

    Btk::dataDir = savedData;
    Btk::userDir = savedUser;
}
