// Index renders and vertex-array groups (bounds, overlays, records) and the lens flare,
// against a recorder that takes the GL calls without a context.
#include "RenderFixtures.h"

#include "engine/GngGLCalls.h"
#include "engine/GngLensFlare.h"
#include "engine/GngObjectIO.h"
#include "engine/GngRenderItem.h"
#include "engine/GngRenderVisitor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace RenderFixtures;

namespace {

// Gives each test its own scene, camera and recorder. Recording starts in the constructor body,
// after the members are built, so calls made while setting them up are not counted. The scene's
// state manager is made current because drawing and the bound computations go through it.
class DrawableTest : public testing::Test
{
protected:
    DrawableTest() : recorder(false)
    {
        recorder.start();
        GngStateManager::makeCurrent(scene.stateManager());
        scene.frameNumber = 0;
    }

    // Returns pointers into the recorder's own list, in call order. Use them before the recorder
    // is cleared or records more, since either may invalidate them.
    std::vector<const GngGLCall*> callsNamed(const std::string& name) const
    {
        std::vector<const GngGLCall*> found;
        for (const GngGLCall& call : recorder.calls())
            if (call.name == name)
                found.push_back(&call);
        return found;
    }

    GngGLRecorder recorder;
    GngScene scene;
    BtkRefPtr<GngCamera> camera = makeCamera(10);
};

TEST_F(DrawableTest, IndexRenderBoundCoversOnlyTheIndexedVertices)
{
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, -2, {1, 0, 0, 1}, false);
    // If unused vertices counted, this one would push the radius into the hundreds.
    group->vertices->append({500, 500, 500}); // never indexed
    GngIndexRender* render = renderOf(group.get());
    const GngBoundingSphere& sphere = group->getBound();
    // Asking the group for its bound has also brought the child's bound up to date.
    EXPECT_FALSE(render->boundDirty);
    EXPECT_NEAR(render->bound.centre[2], -2, 1e-6);
    // The corners lie 1 away from the centre in x and in y, so the radius is the square root of 1
    // + 1.
    EXPECT_NEAR(render->bound.radius, std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(sphere.radius, std::sqrt(2.0), 1e-6);
}

TEST_F(DrawableTest, IndexRenderWithoutVertexArrayKeepsBoundStale)
{
    BtkRefPtr<GngIndexRender> render = new GngIndexRender(&scene);
    testing::internal::CaptureStderr();
    // The render takes its vertices from the array bound in the state manager, and no group has
    // bound one here. It reports the failure and stays dirty, so a later call can try again.
    render->computeBound();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("GngIndexRender: error: couldn't calculate bsphere!"), std::string::npos);
    EXPECT_TRUE(render->boundDirty);
}

TEST_F(DrawableTest, ArrayGroupBoundLeavesTheBoundVertexArray)
{
    GngStateManager& manager = *scene.stateManager();
    BtkRefPtr<GngVertexArray3f> outer = new GngVertexArray3f(3);
    // Bound beforehand to stand for an array that is in use further out. Computing a group's bound
    // binds the group's own vertices for its children, and must put this one back.
    manager.setVertexArray(outer.get());
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, false);
    group->computeBound();
    EXPECT_EQ(manager.boundArrays().vertices.get(), outer.get());

    // Without vertices of its own the children report and the outer array still returns.
    BtkRefPtr<GngVertexArrayGroup> bare = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, false);
    bare->vertices = nullptr;
    testing::internal::CaptureStderr();
    bare->computeBound();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't calculate bsphere"), std::string::npos);
    EXPECT_EQ(manager.boundArrays().vertices.get(), outer.get());
}

TEST_F(DrawableTest, WireframeDrawsTwiceAsGreenLinesWithoutLightingOrDepth)
{
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, false);
    scene.root->addChild(group.get());
    scene.root->setWireframe(true);
    GngRenderVisitor visitor(camera.get());
    scene.root->accept(visitor);
    // One filled drawing and one with lines, for a render with a single index array.
    EXPECT_EQ(recorder.count("glDrawElements"), 2);
    auto modes = callsNamed("glPolygonMode");
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0]->args[1], GL_LINE);
    // Between the filled and the line drawing: depth test off and the green colour.
    const std::vector<GngGLCall>& calls = recorder.calls();
    // These flags check order as well as presence: depthOff and green count only once a filled
    // drawing was seen, and the loop ends at glPolygonMode. A disable before the fill, or after
    // the switch to lines, would not do.
    bool filled = false, depthOff = false, green = false;
    for (const GngGLCall& c : calls) {
        if (c.name == "glPolygonMode")
            break;
        filled |= c.name == "glDrawElements";
        depthOff |= filled && c.name == "glDisable" && c.args[0] == GL_DEPTH_TEST;
        // The recorder keeps float arguments in thousandths, so 0, 1000, 0 is the colour (0, 1,
        // 0).
        green |= filled && c.name == "glColor4fv" && c.args[0] == 0 && c.args[1] == 1000 && c.args[2] == 0;
    }
    EXPECT_TRUE(depthOff && green) << recorder.listing();
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}

TEST_F(DrawableTest, NormalsDrawnAsLinesOfTheirLength)
{
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, false);
    BtkRefPtr<GngNormalArray3f> normals = new GngNormalArray3f();
    for (int i = 0; i < 4; ++i)
        normals->append({0, 0, 1});
    group->normals = normals.get();
    GngIndexRender* render = renderOf(group.get());
    render->showNormals = true;
    render->normalLength = 2.5;
    scene.root->addChild(group.get());
    GngRenderVisitor visitor(camera.get());
    scene.root->accept(visitor);
    auto ends = callsNamed("glVertex3d");
    // Normals are drawn per index and not per vertex: the quad has four vertices but six indices,
    // so the two shared corners are drawn twice.
    ASSERT_EQ(ends.size(), 12u); // six indices, two ends each
    EXPECT_EQ(ends[1]->args[0], -1000);
    // Entry 1 is the tip of the first normal. It starts at z 0 and runs 2.5 along (0, 0, 1), which
    // is 2500 in thousandths.
    EXPECT_EQ(ends[1]->args[2], 2500);
}

// The bytes of one object record, and a reader over them for the scene.
std::vector<uint8_t> recordOf(GngObject* object)
{
    GngObjectIO out;
    out.writeObject(object);
    return out.bytes();
}

// Reads a record made by recordOf into an existing node. The reference in front of the body has to
// be consumed first, and its type must match the node, or the body would be read as the wrong
// layout. Any failing step makes the result false.
template <class Node>
bool readRecord(GngScene& scene, const std::vector<uint8_t>& bytes, Node& into)
{
    GngObjectIO in(bytes);
    // The scene and texture manager must be in place before read(), which may need them to rebuild
    // the node's state.
    in.scene = &scene;
    in.textureManager = scene.textureManager();
    GngObjectRef ref;
    return in.readRef(ref) && ref.type == into.type() && into.read(in);
}

TEST_F(DrawableTest, IndexRenderRecordTurnsBlendingIntoTransparency)
{
    struct Case
    {
        bool blend;
        bool expected;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, c.blend, 2);
        GngIndexRender* written = renderOf(group.get());
        // Cleared so that a true result after reading cannot have been copied from the written
        // object.
        written->transparent = false; // decided by the state alone when read
        BtkRefPtr<GngIndexRender> back = new GngIndexRender(&scene);
        ASSERT_TRUE(readRecord(scene, recordOf(written), *back));
        EXPECT_EQ(back->transparent, c.expected);
        ASSERT_EQ(back->indexArrays.size(), 1u);
        EXPECT_EQ(back->indexArrays[0]->size(), 12u);
        EXPECT_EQ(back->indexArrays[0]->mode, uint32_t(GL_TRIANGLES));
    }
}

TEST_F(DrawableTest, ArrayGroupRecordKeepsANullFirstTexCoordEntry)
{
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, false);
    // Without the child the record holds just the group and its arrays.
    group->removeChild(group->child(0));
    BtkRefPtr<GngTexCoordArray2f> coords = new GngTexCoordArray2f(4);
    // The position in this list matters: the empty first slot must come back as a null entry, so
    // that the real coordinates stay second and do not move up.
    group->texCoords = {nullptr, coords.get()};
    BtkRefPtr<GngVertexArrayGroup> back = new GngVertexArrayGroup(&scene);
    ASSERT_TRUE(readRecord(scene, recordOf(group.get()), *back));
    ASSERT_TRUE(back->vertices);
    EXPECT_EQ(back->vertices->size(), 4u);
    ASSERT_EQ(back->texCoords.size(), 2u);
    EXPECT_FALSE(back->texCoords[0]);
    ASSERT_TRUE(back->texCoords[1]);
    EXPECT_EQ(back->texCoords[1]->size(), 4u);
}

TEST_F(DrawableTest, TruncatedRecordsAreRefused)
{
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, true);
    // Held by its own reference, because removing it from the group drops the group's reference
    // and the cases below still need it.
    BtkRefPtr<GngIndexRender> render = renderOf(group.get());
    group->removeChild(render.get());
    group->texCoords = {new GngTexCoordArray2f(4)};
    struct Case
    {
        GngNode* written;
        BtkRefPtr<GngNode> (*make)(GngScene*);
    };
    // Each entry pairs a written node with a function that makes an empty one of the same class,
    // so every cut record is read into a fresh object and not into one partly filled by the
    // previous attempt.
    const Case cases[] = {
        {group.get(), [](GngScene* s) -> BtkRefPtr<GngNode> { return new GngVertexArrayGroup(s); }},
        {render.get(), [](GngScene* s) -> BtkRefPtr<GngNode> { return new GngIndexRender(s); }},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> whole = recordOf(c.written);
        // Tries each cut from 8 bytes up to one byte short of the whole. No proper prefix may pass
        // as a complete record, wherever the cut falls.
        for (size_t keep = 8; keep < whole.size(); ++keep) {
            std::vector<uint8_t> part(whole.begin(), whole.begin() + long(keep));
            BtkRefPtr<GngNode> back = c.make(&scene);
            EXPECT_FALSE(readRecord(scene, part, *back)) << c.written->name() << " kept " << keep;
        }
    }
}

TEST_F(DrawableTest, IndexBeyondTheVerticesIsLeftOutOfTheBound)
{
    BtkRefPtr<GngVertexArrayGroup> group = makeQuad(&scene, 1, 0, {1, 0, 0, 1}, false);
    // Index 4000 points past the four vertices. It is skipped, and the radius stays what the four
    // corners give.
    renderOf(group.get())->indexArrays[0]->append(4000);
    group->computeBound();
    EXPECT_NEAR(group->bound.radius, std::sqrt(2.0), 1e-6);
}

// Adds a flare with two elements to the scene fixture. The base class is built first, so the scene
// already exists when the flare member is initialised through makeFlare().
class LensFlareTest : public DrawableTest
{
protected:
    // Draws the flare with its light at eye-space (x, y, z) (the camera looks down -z).
    void drawAt(float x, float y, float z)
    {
        GngMatrix identity;
        flare->lightPosition[0] = x;
        flare->lightPosition[1] = y;
        flare->lightPosition[2] = z;
        // Leaves just the calls of this one draw in the recorder, so counts and corner positions
        // start from zero.
        recorder.clear();
        flare->draw(camera.get(), identity);
    }

    BtkRefPtr<GngLensFlare> flare = makeFlare();

    // The second element has half the values of the first and a negative position along the line,
    // which the off-centre test uses to see it land on the other side of the centre.
    BtkRefPtr<GngLensFlare> makeFlare()
    {
        BtkRefPtr<GngLensFlare> made = new GngLensFlare(&scene);
        made->addElement(nullptr, 1.0f, 1.0f, 1.0f);
        made->addElement(nullptr, 0.5f, -0.5f, 0.5f);
        return made;
    }
};

TEST_F(LensFlareTest, FadeIsFullWithinOnePointTwoAndGoneAtOnePointSeven)
{
    struct Case
    {
        float x, y, fade;
    };
    // The fade falls in a line over the 0.5 between 1.2 and 1.7: at 1.45 it is (1.7 - 1.45) / 0.5
    // = 0.5. It is held at 1 inside, but not at 0 outside: at distance 2 it is -0.3 / 0.5 = -0.6,
    // so callers have to treat negative values as invisible.
    for (Case c : {Case{0, 0, 1}, Case{1.2f, 0, 1}, Case{1.45f, 0, 0.5f}, Case{0, 1.7f, 0}, Case{2, 0, -0.6f}})
        EXPECT_NEAR(GngLensFlare::fade(c.x, c.y), c.fade, 1e-5) << c.x << ", " << c.y;
}

TEST_F(LensFlareTest, NothingDrawnForALightBehindTheEye)
{
    drawAt(0, 0, 5);
    EXPECT_EQ(recorder.count("glBegin"), 0);
}

TEST_F(LensFlareTest, LightAtTheCentreStacksElementsAtFullStrength)
{
    drawAt(0, 0, -10);
    ASSERT_EQ(recorder.count("glBegin", GL_QUADS), 2);
    auto corners = callsNamed("glVertex2f");
    // Four corners for each of the two quads, so the second element starts at entry 4.
    ASSERT_EQ(corners.size(), 8u);
    EXPECT_EQ(corners[0]->args[0], -200); // half height 1 x 0.2, aspect 1
    // Half the size of the first element: 0.5 x 0.2 = 0.1, recorded as -100.
    EXPECT_EQ(corners[4]->args[0], -100);
    auto colours = callsNamed("glColor4fv");
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0]->args[0], 1000);
    EXPECT_EQ(colours[1]->args[3], 500); // element intensity 0.5
}

TEST_F(LensFlareTest, LightOffCentreFadesAndMirrorsNegativeElements)
{
    // 1.45 from the centre in normalised coordinates: x / (-z tan 30 degrees) = 1.45.
    const float x = 1.45f * 10 * std::tan(float(M_PI) / 6);
    drawAt(x, 0, -10);
    auto colours = callsNamed("glColor4fv");
    ASSERT_EQ(colours.size(), 2u);
    // The fade at 1.45 is 0.5, or 500 in thousandths. The tolerance of 2 takes up float rounding
    // in the projected position.
    EXPECT_NEAR(double(colours[0]->args[0]), 500, 2);
    auto corners = callsNamed("glVertex2f");
    ASSERT_EQ(corners.size(), 8u);
    // With the half width of 0.2 seen in the centred case, the left corner lies near 1.45 - 0.2 =
    // 1.25, still beyond 1000.
    EXPECT_GT(corners[0]->args[0], 1000);        // first element at the light
    EXPECT_LT(corners[5]->args[0], 0);           // the negative one on the other side
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}

TEST_F(LensFlareTest, FlareIsNeverCulled)
{
    const GngBoundingSphere& sphere = flare->getBound();
    // The radius is the largest finite float, so a frustum test cannot find the flare outside.
    EXPECT_FLOAT_EQ(sphere.radius, 3.4028235e38f);
    EXPECT_TRUE(flare->state()->enables.count(GL_BLEND));
}

} // namespace
