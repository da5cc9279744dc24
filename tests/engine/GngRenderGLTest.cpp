// The render traversal, picking and the shadow visitor in a real GL context (Mesa under
// Xvfb): pixels read back from a small frame-buffer object, calls watched by a recorder.
#include "RenderFixtures.h"

#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngLODGroup.h"
#include "engine/GngPickVisitor.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngShadowMapVisitor.h"

#include "support/GlTestContext.h"

#include <gtest/gtest.h>

using namespace RenderFixtures;

namespace {

class RenderGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        GngGLCalls::clearColor(0, 0, 0, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The quad under a transform that moves it to depth z.
    GngVertexArrayGroup* addQuad(GngGroup* parent, float z, const GngVec4f& colour, bool blended, int triangles)
    {
        BtkRefPtr<GngVertexArrayGroup> quad = makeQuad(&scene, 1, z, colour, blended, triangles);
        parent->addChild(quad.get());
        return quad.get();
    }

    // The index counts of the glDrawElements calls, in order.
    static std::vector<int64_t> drawCounts(const GngGLRecorder& recorder)
    {
        std::vector<int64_t> counts;
        for (const GngGLCall& call : recorder.calls())
            if (call.name == "glDrawElements")
                counts.push_back(call.args[1]);
        return counts;
    }

    static int channel(const std::array<uint8_t, 4>& rgba, int i) { return rgba[size_t(i)]; }

    GlTestContext gl;
    GngScene scene;
    BtkRefPtr<GngCamera> camera = makeCamera(10);
    std::vector<std::string> log;
};

TEST_F(RenderGLTest, BlendedQuadsDrawnAfterOpaqueOnesAndOverThem)
{
    // Traversal order: blended green in front, opaque red, then a blended and an opaque
    // quad hidden behind the red one. Index counts tell the four apart.
    addQuad(scene.root.get(), 1, {0, 1, 0, 0.5f}, true, 1);
    addQuad(scene.root.get(), 0, {1, 0, 0, 1}, false, 2);
    addQuad(scene.root.get(), -5, {0, 0, 1, 0.5f}, true, 3);
    addQuad(scene.root.get(), -5, {1, 1, 1, 1}, false, 4);

    GngGLRecorder recorder(true);
    recorder.start();
    scene.render(camera.get());
    recorder.stop();
    EXPECT_EQ(drawCounts(recorder), (std::vector<int64_t>{12, 24, 6, 18})) << recorder.listing();

    // Green blended over red; had the green quad been drawn first the red one would have
    // failed the depth test and left green over black.
    const std::array<uint8_t, 4> centre = gl.pixel(32, 32);
    EXPECT_NEAR(channel(centre, 0), 128, 8);
    EXPECT_NEAR(channel(centre, 1), 128, 8);
    EXPECT_LT(channel(centre, 2), 8);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}

TEST_F(RenderGLTest, PickReturnsTheNearerNodeFirstAndSkipsTheLodGroupInItsPath)
{
    BtkRefPtr<GngTransform> place = new GngTransform(&scene);
    BtkRefPtr<GngLODGroup> lod = new GngLODGroup(&scene);
    BtkRefPtr<GngGroup> model = new GngGroup(&scene);
    scene.root->addChild(place.get());
    place->addChild(lod.get());
    lod->addChild(model.get());
    GngVertexArrayGroup* far = addQuad(model.get(), -1, {1, 0, 0, 1}, false, 1);
    GngVertexArrayGroup* near = addQuad(model.get(), 1, {0, 1, 0, 1}, false, 1);
    addQuad(scene.root.get(), 0, {0, 0, 1, 1}, false, 1)->hidden = true;

    camera->apply();
    std::vector<GngPickHit> hits = GngPickVisitor::pick(camera.get(), scene.stateManager(), scene.root.get(), 32, 32);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].node.get(), renderOf(near));
    EXPECT_EQ(hits[1].node.get(), renderOf(far));
    EXPECT_LT(hits[0].depth, hits[1].depth);
    const GngNodeList& path = hits[0].path;
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0].get(), scene.root.get());
    EXPECT_EQ(path[1].get(), place.get());
    EXPECT_EQ(path[2].get(), model.get());
    EXPECT_EQ(path[3].get(), near);

    // Off the quads nothing is hit.
    EXPECT_TRUE(GngPickVisitor::pick(camera.get(), scene.stateManager(), scene.root.get(), 2, 2).empty());
}

TEST_F(RenderGLTest, DisplayListCompiledOnceAndAgainWhenStale)
{
    BtkRefPtr<GngGroup> group = new GngGroup(&scene);
    group->useDisplayList = true;
    scene.root->addChild(group.get());
    BtkRefPtr<ProbeNode> solid = new ProbeNode(&scene, "solid", &log);
    // Outside the view, but children of a list are not culled.
    BtkRefPtr<ProbeNode> glass = new ProbeNode(&scene, "glass", &log, 400, 0, 0);
    glass->transparent = true;
    group->addChild(solid.get());
    group->addChild(glass.get());

    GngGLRecorder recorder(true);
    recorder.start();
    scene.render(camera.get());
    EXPECT_EQ(recorder.count("glNewList"), 1);
    EXPECT_EQ(recorder.count("glCallList"), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"solid", "glass"}));
    EXPECT_EQ(group->displayListFrame, 0);

    log.clear();
    scene.render(camera.get());
    EXPECT_EQ(recorder.count("glNewList"), 1);
    EXPECT_EQ(recorder.count("glCallList"), 2);
    EXPECT_TRUE(log.empty()); // drawn from the list; the transparent one only when compiling

    scene.displayListFrame = 2;
    scene.render(camera.get());
    EXPECT_EQ(recorder.count("glNewList"), 2);
    EXPECT_EQ(recorder.count("glDeleteLists"), 1);
    EXPECT_EQ(group->displayListFrame, 2);
}

TEST_F(RenderGLTest, ShadowVisitorDrawsFlatWhite)
{
    addQuad(scene.root.get(), 0, {1, 0, 0, 0.5f}, true, 1);
    camera->apply();
    GngShadowMapVisitor shadow(camera.get());
    shadow.applyState();
    scene.root->accept(shadow);
    const std::array<uint8_t, 4> centre = gl.pixel(32, 32);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(channel(centre, i), 255) << i;
    EXPECT_EQ(channel(gl.pixel(1, 1), 0), 0);
}

} // namespace
