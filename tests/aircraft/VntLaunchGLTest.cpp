// The launch drawn under Xvfb: the demo towplane and glider with the tow rope taut and
// slack, and a winch launch with the cable, the winch and the parachute closed on the
// climbing glider and open on the falling cable end. Pictures saved in the build tree.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchVisual.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngNativeIO.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"
#include "engine/GngTransform.h"
#include "flight/VntAircraftConfig.h"
#include "navdata/VntOptions.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrainGroup.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const std::string dataDir = std::string(VT_BINARY_DIR) + "/data";
constexpr double metresPerDegree = 111120.0;
constexpr double latitude = 46.0, longitude = 8.0; // deg

BtkVec3f toFloat(const BtkVec3d& v) { return BtkVec3f(float(v.x), float(v.y), float(v.z)); }

class LaunchPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        savedData = Btk::dataDir;
        Btk::dataDir = dataDir;
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        origin = BtkVec3d(); // set per picture
    }
    void TearDown() override { Btk::dataDir = savedData; }

    // An aircraft state with the hooks of the demo aircraft's configuration, no files.
    static void pose(VntAircraft& a, double north, double height, double pitch, const BtkVec3d& towHook,
                     const BtkVec3d& winchHook)
    {
        a.config->towHookPosition = towHook;
        a.config->winchHookPosition = winchHook;
        a.setPosition(latitude + north / metresPerDegree, longitude, height);
        a.setAttitude(0.0, pitch, 0.0);
    }
    BtkRefPtr<GngTransform> placed(const std::string& path, const VntFrameMatrix& toEarth, const BtkVec3d& at)
    {
        GngNativeIO reader;
        BtkRefPtr<GngGroup> model = reader.read(&scene, dataDir + "/" + path, dataDir + "/textures", nullptr);
        EXPECT_NE(model, nullptr) << path;
        BtkRefPtr<GngTransform> holder = new GngTransform(&scene);
        if (model)
            holder->addChild(model.get());
        GngMatrix m;
        m.makeIdentity();
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                m[4 * c + r] = float(toEarth.m[r][c]);
        const BtkVec3d offset = at - origin;
        m[12] = float(offset.x);
        m[13] = float(offset.y);
        m[14] = float(offset.z);
        m.kind = GngKind::rotation | GngKind::translation;
        holder->matrix = m;
        return holder;
    }
    // The local frame at the origin: north, east and up unit vectors (earth-centred).
    void frame(BtkVec3d& north, BtkVec3d& east, BtkVec3d& up) const
    {
        up = origin * (1.0 / origin.length());
        north = BtkVec3d(0.0, 0.0, 1.0) - up * up.z;
        north = north * (1.0 / north.length());
        east = north.cross(up);
    }
    void look(const BtkVec3d& eye, const BtkVec3d& centre, const BtkVec3d& up, float fov)
    {
        camera = new GngCamera();
        camera->setViewport(0, 0, gl.width(), gl.height());
        camera->setPerspective(fov, float(gl.width()) / gl.height(), 0.5f, 20000.0f);
        camera->lookAt(toFloat(eye), toFloat(centre), toFloat(up));
        GngGLCalls::clearColor(0.55f, 0.7f, 0.9f, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera->apply();
        glEnable(GL_DEPTH_TEST);
        const GLfloat sun[4] = {0.3f, 0.6f, 1.0f, 0.0f};
        GngGLCalls::matrixMode(GL_MODELVIEW);
        GngGLCalls::pushMatrix();
        GngGLCalls::loadIdentity();
        GngGLCalls::lightfv(GL_LIGHT0, GL_POSITION, sun);
        GngGLCalls::popMatrix();
        glEnable(GL_LIGHT0);
        ++scene.frameNumber;
    }
    void render(GngNode* node)
    {
        GngRenderVisitor visitor(camera.get());
        node->accept(visitor);
        visitor.renderBins();
    }
    // A render node drawn as the render pass draws it: its state applied, the view loaded.
    void drawNode(GngRenderNode& node)
    {
        GngStateManager& manager = *scene.stateManager();
        manager.pushState();
        manager.apply(*node.state());
        glLineWidth(3.0f);
        GngGLCalls::matrixMode(GL_MODELVIEW);
        GngGLCalls::loadMatrixf(camera->view.data());
        node.draw(camera.get(), camera->view);
        manager.popState();
    }
    // Pixels of a colour (within a tolerance), and the lowest and highest row that has one
    // in a band of columns.
    int count(int r, int g, int b, int x0 = 0, int x1 = -1, int* lowest = nullptr)
    {
        glFinish();
        if (x1 < 0)
            x1 = gl.width();
        int n = 0, low = gl.height();
        for (int y = 0; y < gl.height(); ++y)
            for (int x = x0; x < x1; ++x) {
                const auto p = gl.pixel(x, y);
                if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 40) {
                    ++n;
                    low = std::min(low, y);
                }
            }
        if (lowest)
            *lowest = low;
        return n;
    }
    void save(const std::string& name) { gl.saveFrame(std::string(VT_BINARY_DIR) + "/" + name + ".png"); }

    GlTestContext gl{800, 400};
    GngScene scene;
    BtkRefPtr<GngCamera> camera;
    BtkVec3d origin;
    std::string savedData;
};

} // namespace

TEST_F(LaunchPicture, TowRopeTautAndSagging)
{
    struct Case
    {
        const char* name;
        double towplaneAhead; // m of the towplane's reference point ahead of the glider's
    };
    int middleRow[2] = {0, 0}, endRow[2] = {0, 0};
    int index = 0;
    for (const Case& c : {Case{"aerotow_rope_taut", 48.5}, Case{"aerotow_rope_slack", 42.0}}) {
        VntAircraft glider("vt-trainer"), towplane("vt-tug");
        pose(glider, 0.0, 600.0, 0.0, BtkVec3d(2.9, 0.0, 0.55), BtkVec3d(0.1, 0.0, 0.72));
        pose(towplane, c.towplaneAhead, 600.0, 0.0, BtkVec3d(-5.0, 0.0, 0.42), BtkVec3d());
        origin = glider.earthPosition;
        BtkVec3d north, east, up;
        frame(north, east, up);
        BtkRefPtr<GngGroup> world = new GngGroup(&scene);
        world->addChild(placed("aircraft/vt-trainer/vt-trainer.gng", glider.bodyToEarth, glider.earthPosition).get());
        world->addChild(placed("aircraft/vt-tug/vt-tug.gng", towplane.bodyToEarth, towplane.earthPosition).get());
        VntTowRope rope(&scene);
        rope.length = 40.0;
        rope.setSegments(10);
        rope.updateShape(&glider, &towplane, origin);
        EXPECT_EQ(rope.pointCount, index == 0 ? 2 : 11) << c.name;
        // From the left side, level with the rope, the whole tow in view.
        const BtkVec3d centre = north * (c.towplaneAhead * 0.5);
        look(centre - east * 55.0 + up * 1.0, centre, up, 45.0f);
        render(world.get());
        drawNode(rope);
        // The rope's colour at its middle columns, and near the glider's hook.
        const int w = gl.width();
        EXPECT_GT(count(128, 128, 255), 150) << c.name;
        count(128, 128, 255, w / 2 - 5, w / 2 + 5, &middleRow[index]);
        count(128, 128, 255, w / 2 - 120, w / 2 - 110, &endRow[index]);
        save(c.name);
        ++index;
    }
    // The sagging rope's middle hangs well below the taut one's (rows count from the bottom).
    EXPECT_LT(middleRow[1], middleRow[0] - 15);
    EXPECT_LT(middleRow[1], endRow[1]);
}

TEST_F(LaunchPicture, WinchCableWithTheParachuteClosedThenOpen)
{
    VntAircraft glider("vt-trainer");
    pose(glider, 0.0, 120.0, 30.0 * M_PI / 180.0, BtkVec3d(2.9, 0.0, 0.55), BtkVec3d(0.1, 0.0, 0.72));
    glider.winchHook = nullptr;
    VntWinch winch(&scene);
    winch.setPosition(latitude + 300.0 / metresPerDegree, longitude, 0.0);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(winch.initialize(400.0, &glider));
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_NE(winch.parachuteOpen, nullptr) << messages;
    ASSERT_NE(winch.parachuteClosed, nullptr) << messages;
    winch.cableLength = (VntWinch::winchHookPoint(glider) - winch.position).length() + 6.0; // a little slack

    origin = glider.earthPosition;
    BtkVec3d north, east, up;
    frame(north, east, up);
    // The winch model in the local frame at its place, facing the glider: x north, y
    // east, z down.
    VntFrameMatrix local;
    const BtkVec3d down = up * -1.0;
    for (int r = 0; r < 3; ++r) {
        local.m[r][0] = r == 0 ? north.x : r == 1 ? north.y : north.z;
        local.m[r][1] = r == 0 ? east.x : r == 1 ? east.y : east.z;
        local.m[r][2] = r == 0 ? down.x : r == 1 ? down.y : down.z;
    }
    BtkRefPtr<GngGroup> world = new GngGroup(&scene);
    const BtkVec3d ground = winch.position;
    world->addChild(placed("models/vt-winch.gng", local, ground).get());
    // As the flight screen places it: the cable leaves at the model's cable guide.
    const VntOptions options;
    const BtkVec3d guide(options.winch_cable_pos[0], options.winch_cable_pos[1], options.winch_cable_pos[2]);
    winch.setEcefPosition(ground + transformVector(local, guide));
    testing::internal::CaptureStderr();
    winch.initialize(400.0, &glider);
    testing::internal::GetCapturedStderr();
    winch.cableLength = (VntWinch::winchHookPoint(glider) - winch.position).length() + 6.0;
    world->addChild(placed("aircraft/vt-trainer/vt-trainer.gng", glider.bodyToEarth, glider.earthPosition).get());

    winch.updateCableShape(origin);
    EXPECT_EQ(winch.pointCount, 11);
    const BtkVec3d middle = (winch.position + glider.earthPosition) * 0.5 - origin;
    look(middle - east * 420.0 + up * 10.0, middle, up, 45.0f);
    render(world.get());
    drawNode(winch);
    EXPECT_GT(count(178, 178, 178), 100); // the cable's grey
    save("winch_cable_launch");

    // Close to the glider: the closed parachute on the cable below its hook.
    const BtkVec3d chute = (winch.cableEnd + glider.earthPosition) * 0.5 - origin;
    look(chute - east * 22.0, chute, up, 45.0f);
    render(world.get());
    drawNode(winch);
    EXPECT_GT(count(178, 178, 178), 20);
    save("winch_parachute_closed_on_the_cable");

    // The winch on the ground with the cable leaving it.
    const BtkVec3d base = ground - origin;
    look(base - east * 14.0 - north * 6.0 + up * 4.0, base + up * 1.0, up, 50.0f);
    render(world.get());
    drawNode(winch);
    EXPECT_GT(count(178, 178, 178), 20);
    save("winch_on_the_ground");

    // Released: the cable end 60 m down and falling, its parachute open.
    winch.released = true;
    winch.cableEnd = winch.cableEnd - up * 60.0 + north * 20.0;
    const BtkVec3d e = winch.cableEnd - winch.position;
    for (int i = 0; i < 3; ++i)
        winch.cableDirection[i] = float((i == 0 ? -e.x : i == 1 ? -e.y : -e.z) / e.length());
    winch.updateCableShape(origin);
    const BtkVec3d end = winch.cableEnd - origin;
    look(end - east * 16.0 + up * 3.0 - north * 6.0, end + north * 3.0, up, 50.0f);
    render(world.get());
    drawNode(winch);
    const double covered = count(178, 178, 178);
    save("winch_parachute_open_falling");
    EXPECT_GT(covered, 20.0);
}

TEST_F(LaunchPicture, WinchVisualLoadsItsModelAndCablePositionAndCastsAStaticShadow)
{
    VntOptions options;
    options.winch_cable_pos[0] = 2.5;
    VntFlightContext flight;
    flight.options = &options;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    flight.terrainGroup = group.get();
    struct Case
    {
        const char* model;
        bool shadows, loads;
    };
    for (const Case& c : {Case{"vt-winch.gng", true, true}, Case{"vt-winch.gng", false, true},
                          Case{"no-such-winch.gng", true, false}}) {
        options.terrain_shadows = c.shadows;
        const size_t shadowsBefore = group->shadowObjects.size();
        BtkRefPtr<VntWinchVisual> visual = new VntWinchVisual(&scene);
        EXPECT_EQ(visual->orientationMode, GgGeoGfxNode::LocalFrameMode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(visual->initialize(c.model, &flight), c.loads) << c.model;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors.find("couldn't load winch visual model!\n") != std::string::npos, !c.loads) << errors;
        EXPECT_EQ(visual->children().size(), c.loads ? size_t(1) : size_t(0));
        EXPECT_EQ(visual->cablePosition[0], c.loads ? 2.5 : 0.0);
        EXPECT_EQ(group->shadowObjects.size(), shadowsBefore + (c.loads && c.shadows ? size_t(1) : size_t(0)));
        if (c.loads && c.shadows) {
            EXPECT_TRUE(group->shadowObjects.back()->renderOnce);
        }
    }
}
