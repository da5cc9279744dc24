// The pass before the world is drawn, on a row of demo clouds under Mesa: at most ten
// impostors a frame, all of them in the frame after a view change, only clouds in view,
// and verdicts cached per node and frame.
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngTransform.h"
#include "sim/VntPreRenderVisitor.h"
#include "weather/VntCloud.h"
#include "weather/VntCloudGroup.h"

// Qt last, as in the other GL tests.
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double degPerMetre = 180.0 / M_PI / 6378000.0;

class PreRender : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        savedDataDir = Btk::dataDir;
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        group = new VntCloudGroup(&scene);
        group->sunDirection = BtkVec3f(0.4f, 0.3f, -0.85f).normalized();
        group->settings.useFog = false;
        group->settings.impostorDistance = 500.0;
        ASSERT_TRUE(group->init(BtkVec3d(6378000.0, 0, 0)));
        scene.root->addChild(group.get());
        // Fifteen clouds 6 to 13 km east of the origin, 1500 m up, spread north and south.
        for (int i = 0; i < 15; ++i)
            clouds.push_back(addCloud((6000.0 + 500.0 * i) * degPerMetre, (i % 5 - 2) * 600.0 * degPerMetre, 1500.0));
        behind = addCloud(-8000.0 * degPerMetre, 0.0, 1500.0);
        look(0.0);
    }
    void TearDown() override
    {
        Btk::dataDir = savedDataDir;
        GngStateManager::makeCurrent(nullptr);
    }
    VntCloud* addCloud(double longitude, double latitude, double altitude)
    {
        BtkRefPtr<GngTransform> transform = new GngTransform(&scene);
        VntCloud* cloud = group->addCloud(clouds.size() % 4, latitude, longitude, altitude, transform.get());
        EXPECT_NE(cloud, nullptr);
        return cloud;
    }
    // From `north` m north of the origin towards the east, turned `degrees` towards the north.
    void look(double degrees, float north = 0.0f)
    {
        const double a = degrees * M_PI / 180.0;
        camera->setViewport(0, 0, 128, 128);
        camera->setPerspective(60.0f, 1.0f, 1.0f, 40000.0f);
        camera->lookAt(BtkVec3f(0, 0, north), BtkVec3f(0, float(100 * std::cos(a)), north + float(100 * std::sin(a))),
                       BtkVec3f(1, 0, 0));
    }
    static GngTransform* holder(VntCloud* cloud) { return static_cast<GngTransform*>(cloud->parents()[0]); }
    // One pre-render pass of a new frame; the impostors it updated.
    int pass(int limit)
    {
        ++scene.frameNumber;
        VntPreRenderVisitor visitor(camera.get());
        visitor.cloudLimit = limit;
        scene.root->accept(visitor);
        return visitor.cloudCount;
    }

    GlTestContext gl{128, 128};
    GngScene scene;
    BtkRefPtr<GngCamera> camera = new GngCamera();
    BtkRefPtr<VntCloudGroup> group;
    std::vector<VntCloud*> clouds;
    VntCloud* behind = nullptr;
    std::string savedDataDir;
};

} // namespace

TEST_F(PreRender, TenImpostorsAFrameAndAllAfterAViewChange)
{
    EXPECT_EQ(pass(-1), 15) << "every cloud in view, none behind the eye";
    EXPECT_TRUE(behind->impostors().empty());
    EXPECT_EQ(pass(10), 0) << "nothing to do from the same eye";
    // 5 km further north every cloud is seen from a new side.
    look(-30.0, 5000.0f);
    EXPECT_EQ(pass(10), 10);
    EXPECT_EQ(pass(10), 5) << "the rest in the next frame";
    look(0.0);
    EXPECT_EQ(pass(-1), 15) << "a view change lifts the limit";
}

TEST_F(PreRender, VerdictsHoldForTheirFrameAndInsidePassesDown)
{
    GngTransform& ahead = *holder(clouds[0]);
    GngTransform& back = *holder(behind);
    pass(0);
    EXPECT_EQ(ahead.cullFrame, scene.frameNumber);
    EXPECT_NE(ahead.cullResult, 0);
    EXPECT_EQ(back.cullFrame, scene.frameNumber);
    EXPECT_EQ(back.cullResult, 0);
    // The same frame keeps its verdicts even after the view turned away...
    look(180.0);
    VntPreRenderVisitor turned(camera.get());
    EXPECT_NE(turned.isVisible(ahead, camera.get()), 0);
    // ...the next frame tests again.
    ++scene.frameNumber;
    EXPECT_EQ(turned.isVisible(ahead, camera.get()), 0);
    look(0.0);
    ahead.hidden = true;
    ++scene.frameNumber;
    EXPECT_EQ(turned.isVisible(ahead, camera.get()), 0) << "hidden";
    ahead.hidden = false;

    // A transform whose children need no test hands "inside" down: the cloud behind the
    // eye is prepared with the one ahead.
    BtkRefPtr<GngTransform> both = new GngTransform(&scene);
    both->addChild(&ahead);
    both->addChild(&back);
    both->skipChildCulling = true;
    ++scene.frameNumber;
    VntPreRenderVisitor visitor(camera.get());
    both->accept(visitor);
    EXPECT_EQ(back.cullFrame, scene.frameNumber);
    EXPECT_EQ(back.cullResult, 1);
    EXPECT_EQ(behind->cullResult, 1);
}
