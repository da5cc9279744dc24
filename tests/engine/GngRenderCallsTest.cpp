// The GL calls the render traversal sends per drawn box in the steady state of a large
// scene (the benchmark's 10,000 boxes, half behind the eye), watched by a recorder that
// does not forward: boxes that share their arrays bind nothing again, the modelview is
// loaded once per drawn box, client arrays and buffers are switched only on change, and
// a box's state is undone only where the next box needs another.
#include "engine/GngBufferObject.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexRender.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngVertexArrayGroup.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct CubeArrays
{
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f();
    BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_TRIANGLES, 0);
    CubeArrays()
    {
        for (int i = 0; i < 8; ++i)
            vertices->append({(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0});
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
                indices->append(k);
    }
};

BtkRefPtr<GngState> boxState()
{
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    state->setColor({0.7f, 0.7f, 0.7f, 1});
    return state;
}

void buildBoxes(GngScene& scene, int count, bool sharedGeometry, bool sharedState)
{
    std::mt19937 random(30757);
    std::uniform_real_distribution<float> depth(20, 2000), spread(-0.6f, 0.6f);
    BtkRefPtr<GngState> state = boxState();
    CubeArrays shared;
    for (int i = 0; i < count; ++i) {
        const float d = depth(random);
        GngMatrix place;
        place.makeTranslation(spread(random) * d, spread(random) * d, (i % 2) ? d : -d);
        BtkRefPtr<GngTransform> transform = new GngTransform(&scene, place);
        const CubeArrays arrays = sharedGeometry ? shared : CubeArrays();
        BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(&scene);
        group->vertices = arrays.vertices.get();
        BtkRefPtr<GngIndexRender> render = new GngIndexRender(&scene);
        render->addIndexArray(arrays.indices.get());
        render->setState(sharedState ? state.get() : boxState().get());
        group->addChild(render.get());
        transform->addChild(group.get());
        scene.root->addChild(transform.get());
    }
}

struct Case
{
    const char* name;
    bool sharedGeometry, sharedState, buffers;
    int callsPerBox; // at most, besides a few per frame (camera, end of frame)
};

class RenderCallsTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        savedCaps_ = GngGL::caps();
        savedUse_ = GngArraySettings::useBufferObjects;
        std::copy(std::begin(GngArraySettings::bufferThreshold), std::end(GngArraySettings::bufferThreshold),
                  savedThreshold_);
        if (GetParam().buffers) {
            GngGL::caps().vertexBufferObject = true;
            GngArraySettings::useBufferObjects = true;
            for (int32_t& threshold : GngArraySettings::bufferThreshold)
                threshold = 4;
        }
    }
    void TearDown() override
    {
        GngGL::caps() = savedCaps_;
        GngArraySettings::useBufferObjects = savedUse_;
        std::copy(std::begin(savedThreshold_), std::end(savedThreshold_), GngArraySettings::bufferThreshold);
    }

    GngGLCaps savedCaps_;
    bool savedUse_ = false;
    int32_t savedThreshold_[5] = {};
};

TEST_P(RenderCallsTest, SteadyFrameSendsFewCallsPerDrawnBox)
{
    const Case& c = GetParam();
    GngGLRecorder recorder(false);
    recorder.start();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    constexpr int boxes = 10000;
    buildBoxes(scene, boxes, c.sharedGeometry, c.sharedState);
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setPerspective(90, 1, 1, 5000);
    camera->setViewport(0, 0, 1024, 1024);
    camera->lookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
    for (int frame = 0; frame < 3; ++frame) {
        recorder.clear();
        scene.render(camera.get());
    }
    const int draws = recorder.count("glDrawElements");
    // Every box in front of the eye is inside the view, every one behind it outside.
    EXPECT_EQ(draws, boxes / 2);
    EXPECT_LE(recorder.total(), c.callsPerBox * draws + 24) << recorder.total() << " calls for " << draws << " draws";
    // The matrix is loaded once per box (and for the camera, and to restore it at the end).
    EXPECT_LE(recorder.count("glLoadMatrixf"), draws + 3);
    EXPECT_EQ(recorder.count("glPushMatrix") + recorder.count("glPopMatrix"), 0);
    // The vertex array stays on from the first box to the end of the frame, where it is
    // switched off as the walk found it; no buffer is unbound between draws.
    EXPECT_LE(recorder.count("glEnableClientState") + recorder.count("glDisableClientState"), 2)
        << recorder.listing().substr(0, 2000);
    EXPECT_EQ(recorder.count("glClientActiveTexture"), 0);
    EXPECT_LE(recorder.count("glBindBuffer", GL_ARRAY_BUFFER), c.sharedGeometry ? 2 : draws + 1);
    EXPECT_LE(recorder.count("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER), c.sharedGeometry ? 2 : draws + 1);
    // Shared arrays are bound once for the whole frame.
    EXPECT_EQ(recorder.count("glVertexPointer"), c.sharedGeometry ? 1 : draws);
    // A box's level is popped lazily: the next box with the same state sends nothing, one
    // with a state of its own only its colour (an attribute object of its own); what is
    // left is undone once at the end of the frame.
    EXPECT_LE(recorder.count("glColor4fv"), c.sharedState ? 2 : draws + 1);
    EXPECT_LE(recorder.count("glEnable") + recorder.count("glDisable"), 4);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Boxes, RenderCallsTest,
                         testing::Values(Case{"SharedGeometrySharedState", true, true, false, 2},
                                         Case{"OwnGeometrySharedState", false, true, false, 3},
                                         Case{"SharedGeometryOwnState", true, false, false, 3},
                                         Case{"OwnGeometryOwnState", false, false, false, 4},
                                         Case{"OwnGeometryInBuffersSharedState", false, true, true, 5},
                                         Case{"SharedGeometryInBuffersOwnState", true, false, true, 3}),
                         [](const testing::TestParamInfo<Case>& testCase) { return std::string(testCase.param.name); });

} // namespace
