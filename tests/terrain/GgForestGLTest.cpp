// The forest pass drawn for real (Mesa under Xvfb), read back.
#include "ForestFixture.h"
#include "base/BtkMath.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"
#include "TerrainGLSupport.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTreeTile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A horizontal square (x north, y east, z down) of half edge `half` m: seen from above
// whatever the tree's turn.
bool writeFlatTree(const std::string& path, float half)
{
    // The group is held by a reference of its own until the root takes it as a child.
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(nullptr);
    auto* positions = new GngVertexArray3f();
    auto* coords = new GngTexCoordArray2f();
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        positions->append(GngVec3d(c[0] * half, c[1] * half, 0));
        // Maps corners from -1..1 to texture coordinates 0..1, so the whole picture covers the
        // square once.
        coords->append(GngVec3d((c[0] + 1) / 2, (c[1] + 1) / 2, 0));
    }
    group->vertices = positions;
    group->texCoords[0] = coords;
    auto* render = new GngIndexRender(nullptr);
    auto* indices = new GngIndexArray16(GL_TRIANGLES, 0);
    // The two triangles, then the same two wound the other way, so that face culling cannot hide
    // the square from either side.
    for (int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
        indices->append(i);
    render->addIndexArray(indices);
    group->addChild(render);
    root->addChild(group.get());
    GngNativeIO io;
    return io.write(root.get(), path);
}

// Copies the static settings when it is constructed and puts them back when destroyed, also after
// a test that fails early.
struct OriginGuard
{
    BtkVec3d savedOrigin = Btk::renderOrigin;
    BtkVec3d savedEye = GgTerrain::eyePoint;
    std::string savedShaders = GgForestGen::shaderDir;
    ~OriginGuard()
    {
        Btk::renderOrigin = savedOrigin;
        GgTerrain::eyePoint = savedEye;
        GgForestGen::shaderDir = savedShaders;
    }
};

// Lays out a small forest in a temporary directory: one class with one tree type, whose model and
// billboard are both flat squares 8 m wide. A test first arranges which drawing path
// initFromDirectory will choose, then calls drawForest and compares the pixels and the recorded GL
// calls.
class ForestGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests need not check the
        // context again.
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        writeFlatTree(dir.file("flat.gng"), 4.0f);
        writeFlatTree(dir.file("flat_bb.gng"), 4.0f);
        forest_fixture::writeTexture(dir.file("trees.ppm"));
        dir.write("forest.cfg", "texture_file = trees.ppm\n"
                                "tree_type {\n  id = 0\n  model = flat.gng\n  bb_model = flat_bb.gng\n}\n"
                                "forest_class {\n  code = -1\n  tree_types = [ 0 ]\n  tree_prob = [ 2 ]\n}\n");
        // initFromDirectory loads the program from here, so a test that wants another directory
        // has to set it before that call.
        GgForestGen::shaderDir = std::string(VT_SOURCE_DIR) + "/data/shaders";
    }


    // Green pixels of the frame buffer (the tree texture is green on black).
    int greenPixels()
    {
        // Every second pixel each way is read, 32 x 32 = 1024 samples in this 64 x 64 view, so the
        // tests' bound of 30 is about 3 percent of them. A sample of (20, 90, 20) counts; a grey
        // (90, 90, 90) does not.
        int count = 0;
        for (int y = 0; y < gl.height(); y += 2)
            for (int x = 0; x < gl.width(); x += 2) {
                std::array<uint8_t, 4> p = gl.pixel(x, y);
                count += p[1] > 60 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
            }
        return count;
    }

    // Draws one hand-made tile, about 55 m square, from 120 m above its middle and returns the
    // green samples. The forest must have been initialised already.
    int drawForest(GgForestGen& forest)
    {
        BtkRefPtr<GngCamera> camera = terrain_gl::cameraAbove(0.00025, 0.00025, 120.0, gl.width(), gl.height());
        BtkRefPtr<GgTreeTile> tile = new GgTreeTile(&forest, nullptr, 0.0, 0.0, 0.0005, 0.0005);
        tile->polygons.emplace_back(1, BtkPolygonSet());
        // A single map cell covers the tile; classMap needs mapRows * mapCols entries, here one.
        tile->mapRows = tile->mapCols = 1;
        tile->classMap.reset(new uint8_t[1]{1});
        BtkRandom random(21);
        tile->generate(random);
        GngGLCalls::clearColor(0, 0, 0, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera->apply();
        // The tile is queued by hand, as no terrain is there to do it; draw has to leave the list
        // empty, or the tile would be drawn again in the next frame.
        forest.drawList.push_back(tile);
        // These counters are static, so they are cleared for the tests to see this drawing alone.
        GgForestGen::modelsDrawn = GgForestGen::billboardsDrawn = 0;
        forest.draw(camera.get(), camera->view);
        EXPECT_TRUE(forest.drawList.empty());
        // Each state pushed while drawing must have been popped again.
        EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
        return greenPixels();
    }

    // Declared first, so it saves the settings before SetUp changes them and restores them after
    // the other members are gone.
    OriginGuard guard;
    GlTestContext gl{64, 64};
    GngScene scene;
    TempDir dir;
};
} // namespace

TEST_F(ForestGLTest, ForestDrawsWithTheInstancingProgram)
{
    if (!GngGL::hasVertexProgram())
        GTEST_SKIP() << "no GL_ARB_vertex_program";
    GgForestGen forest(nullptr);
    BtkLogCapture capture;
    ASSERT_TRUE(forest.initFromDirectory(&scene, dir.path()));
    ASSERT_TRUE(forest.useVertexProgram) << capture.text();
    ASSERT_NE(forest.program, nullptr);
    // With true the calls are recorded and still reach GL, as the pixels read back show.
    GngGLRecorder recorder(true);
    recorder.start();
    int green = drawForest(forest);
    recorder.stop();
    EXPECT_GT(green, 30) << "trees cover much of the view";
    // The two counts tell the paths apart: the program gets its tree data through texture
    // coordinates, the fallback multiplies a matrix onto the modelview stack.
    EXPECT_GT(recorder.count("glMultiTexCoord4fv"), 0);
    EXPECT_EQ(recorder.count("glMultMatrixf"), 0);
    EXPECT_GT(GgForestGen::modelsDrawn, 0);
    EXPECT_EQ(GgForestGen::billboardsDrawn, 0) << "all within the impostor distance";
}

TEST_F(ForestGLTest, ForestDrawsThroughTheModelviewStackWithoutTheProgram)
{
    // The capability is hidden only while the forest initialises, since the forest keeps its
    // choice in useVertexProgram. It is put back before the ASSERT, which could otherwise leave
    // the test with it still off for later tests.
    GngGL::caps().vertexProgram = false;
    GgForestGen forest(nullptr);
    bool ready = forest.initFromDirectory(&scene, dir.path());
    GngGL::caps().vertexProgram = GngGL::isExtensionSupported("GL_ARB_vertex_program");
    ASSERT_TRUE(ready);
    EXPECT_FALSE(forest.useVertexProgram);
    EXPECT_EQ(forest.program, nullptr);
    GngGLRecorder recorder(true);
    recorder.start();
    int green = drawForest(forest);
    recorder.stop();
    EXPECT_GT(green, 30);
    EXPECT_EQ(recorder.count("glMultiTexCoord4fv"), 0);
    EXPECT_GT(recorder.count("glMultMatrixf"), 0);
}

TEST_F(ForestGLTest, RejectedProgramFallsBackToTheModelviewPath)
{
    if (!GngGL::hasVertexProgram())
        GTEST_SKIP() << "no GL_ARB_vertex_program";
    TempDir shaders;
    // The header is valid and the body is not, so the file loads but the program is rejected when
    // GL parses it.
    shaders.write("vertexProgramInstancing.vp", "!!ARBvp1.0\nthis is no program;\nEND\n");
    GgForestGen::shaderDir = shaders.path();
    GgForestGen forest(nullptr);
    BtkLogCapture capture;
    // A rejected program is logged, yet initialisation still succeeds.
    ASSERT_TRUE(forest.initFromDirectory(&scene, dir.path()));
    EXPECT_TRUE(capture.contains("ARBProgram: error at ")) << capture.text();
    EXPECT_TRUE(capture.contains("trees are drawn without it"));
    EXPECT_FALSE(forest.useVertexProgram);
    EXPECT_GT(drawForest(forest), 30) << "the fallback still draws the trees";
}

TEST_F(ForestGLTest, UnreadableProgramFallsBackToo)
{
    if (!GngGL::hasVertexProgram())
        GTEST_SKIP() << "no GL_ARB_vertex_program";
    // Nothing can be read from here, so loading fails before GL sees a program, with a different
    // message from a rejected one.
    GgForestGen::shaderDir = dir.path() + "/nowhere";
    GgForestGen forest(nullptr);
    BtkLogCapture capture;
    ASSERT_TRUE(forest.initFromDirectory(&scene, dir.path()));
    EXPECT_TRUE(capture.contains("ARBProgram: failed to load program: "));
    EXPECT_FALSE(forest.useVertexProgram);
}
