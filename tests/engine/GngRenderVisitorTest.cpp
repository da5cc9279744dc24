// The render traversal against a recorder that takes the GL calls without a context:
// culling and its per-frame cache, deferral and bins, display lists, level of detail,
// sorted groups, lights and the shadow-map visitor.
#include "RenderFixtures.h"

#include "engine/GngDistSortedGroup.h"
#include "engine/GngGLCalls.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLightSource.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngShadowMapVisitor.h"
#include "engine/GngTextLabel.h"

#include <gtest/gtest.h>

using namespace RenderFixtures;

namespace {

class RenderVisitorTest : public testing::Test
{
protected:
    RenderVisitorTest() : recorder(false)
    {
        recorder.start();
        GngStateManager::makeCurrent(scene.stateManager());
        scene.frameNumber = 0;
    }

    ProbeNode* probe(GngGroup* parent, const std::string& name, float x, float y, float z, float radius = 0.5f)
    {
        BtkRefPtr<ProbeNode> node = new ProbeNode(&scene, name, &log, x, y, z, radius);
        parent->addChild(node.get());
        return node.get();
    }

    // One pass of the given visitor over the root, deferred items included.
    void walk(GngRenderVisitor& visitor)
    {
        scene.root->accept(visitor);
        visitor.renderBins();
        EXPECT_EQ(visitor.visibilityDepth(), 0u);
        EXPECT_EQ(visitor.matrixDepth(), 0u);
        EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
    }

    void walk(GngCamera* camera)
    {
        GngRenderVisitor visitor(camera);
        walk(visitor);
    }

    GngGLRecorder recorder;
    GngScene scene;
    std::vector<std::string> log;
    BtkRefPtr<GngCamera> camera = makeCamera(10);
};

TEST_F(RenderVisitorTest, TransparentNodesDrawnAfterOpaqueInTheOrderMet)
{
    probe(scene.root.get(), "glass1", 0, 0, 0)->transparent = true;
    probe(scene.root.get(), "wall1", 0, 0, 0);
    probe(scene.root.get(), "glass2", 0, 0, 1)->transparent = true;
    probe(scene.root.get(), "wall2", 0, 0, 1);
    walk(camera.get());
    EXPECT_EQ(log, (std::vector<std::string>{"wall1", "wall2", "glass1", "glass2"}));
}

TEST_F(RenderVisitorTest, DeferredItemDrawsWithTheStateItInherited)
{
    BtkRefPtr<GngGroup> foggy = new GngGroup(&scene);
    BtkRefPtr<GngState> fog = new GngState();
    fog->enable(GL_FOG);
    foggy->setState(fog.get());
    scene.root->addChild(foggy.get());
    probe(foggy.get(), "glass", 0, 0, 0)->transparent = true;
    GngRenderVisitor visitor(camera.get());
    scene.root->accept(visitor);
    EXPECT_EQ(recorder.count("glDisable", GL_FOG), 1); // the group's state undone after it
    recorder.clear();
    visitor.renderBins();
    EXPECT_EQ(log, std::vector<std::string>{"glass"});
    EXPECT_EQ(recorder.count("glEnable", GL_FOG), 1);
    EXPECT_EQ(recorder.count("glDisable", GL_FOG), 1);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);
}

// Exposes the recording of a deferred item.
class RecordingVisitor : public GngRenderVisitor
{
public:
    using GngRenderVisitor::GngRenderVisitor;
    using GngRenderVisitor::record;
};

// A deferred item keeps every field of the cache's state, the reflection set-up too.
TEST_F(RenderVisitorTest, DeferredItemRecordsTheWholeState)
{
    GngStateManager* manager = scene.stateManager();
    GngState& current = const_cast<GngState&>(manager->state());
    current.enable(GL_LIGHTING);
    current.reflectionPercentage = 35;
    current.reflectionUnit = 1;
    current.getTexUnit(1).enable(GL_TEXTURE_CUBE_MAP);
    current.activeUnit = 1;
    BtkRefPtr<ProbeNode> canopy = new ProbeNode(&scene, "canopy", &log, 0, 0, 0, 0.5f);
    RecordingVisitor visitor(camera.get());
    std::vector<GngRenderItem> recorded;
    visitor.record(*canopy, recorded);
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_TRUE(recorded[0].state);
    const GngState& kept = *recorded[0].state;
    EXPECT_EQ(kept.enables, current.enables);
    EXPECT_EQ(kept.units.size(), 2u);
    EXPECT_EQ(kept.activeUnit, 1);
    EXPECT_EQ(kept.reflectionPercentage, 35);
    EXPECT_EQ(kept.reflectionUnit, 1);
}

// Items recorded under one state share one snapshot of it; a group's state gives its
// items another, and the first snapshot keeps what it held.
TEST_F(RenderVisitorTest, DeferredItemsShareTheSnapshotOfTheirState)
{
    probe(scene.root.get(), "glass1", 0, 0, 0)->transparent = true;
    probe(scene.root.get(), "glass2", 0, 0, 1)->transparent = true;
    BtkRefPtr<GngGroup> foggy = new GngGroup(&scene);
    BtkRefPtr<GngState> fog = new GngState();
    fog->enable(GL_FOG);
    foggy->setState(fog.get());
    scene.root->addChild(foggy.get());
    probe(foggy.get(), "glass3", 0, 0, 0)->transparent = true;
    GngRenderVisitor visitor(camera.get());
    scene.root->accept(visitor);
    ASSERT_EQ(visitor.deferred.size(), 3u);
    const GngRenderItem* items = visitor.deferred.data();
    EXPECT_EQ(items[0].state.get(), items[1].state.get());
    EXPECT_NE(items[2].state.get(), items[0].state.get());
    EXPECT_EQ(items[0].state->enables.count(GL_FOG), 0u);
    EXPECT_EQ(items[2].state->enables.count(GL_FOG), 1u);
    recorder.clear();
    visitor.renderBins();
    EXPECT_EQ(log, (std::vector<std::string>{"glass1", "glass2", "glass3"}));
    EXPECT_EQ(recorder.count("glEnable", GL_FOG), 1);
}

TEST_F(RenderVisitorTest, RenderBinsTwiceDrawsTheItemsOnce)
{
    probe(scene.root.get(), "glass", 0, 0, 0)->transparent = true;
    GngRenderVisitor visitor(camera.get());
    scene.root->accept(visitor);
    visitor.renderBins();
    visitor.renderBins();
    EXPECT_EQ(log, std::vector<std::string>{"glass"});
}

TEST_F(RenderVisitorTest, BinMaskQueuesIntoBinsDrawnBeforeDeferred)
{
    probe(scene.root.get(), "glass", 0, 0, 0)->transparent = true;
    probe(scene.root.get(), "binned", 0, 0, 0)->binMask = 0x2;
    {
        // Without bins the binned node is drawn neither now nor later.
        GngRenderVisitor visitor(camera.get());
        walk(visitor);
        EXPECT_EQ(log, std::vector<std::string>{"glass"});
    }
    log.clear();
    GngRenderVisitor visitor(camera.get());
    visitor.bins.resize(2);
    walk(visitor);
    EXPECT_EQ(log, (std::vector<std::string>{"binned", "glass"}));
    EXPECT_TRUE(visitor.bins[1].empty());
}

// Binned boxes in a row under one inherited state and one node state cost what the walk's
// own leaves cost: after the first, each loads its modelview and draws; a box with arrays of
// its own binds its vertices too. Nothing is pushed, popped or switched off per box.
TEST_F(RenderVisitorTest, BinnedItemsUnderOneStateSendOnlyTheirMatrixArraysAndDraw)
{
    struct Case
    {
        bool sharedArrays;
        int callsPerLaterBox;
    } cases[] = {{true, 2}, {false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharedArrays ? "shared arrays" : "arrays of its own");
        GngScene boxes;
        boxes.frameNumber = 0;
        GngStateManager::makeCurrent(boxes.stateManager());
        BtkRefPtr<GngVertexArrayGroup> first =
            makeQuad(&boxes, 0.5f, 0.0f, GngVec4f(0.7f, 0.7f, 0.7f, 1.0f), false);
        for (int i = 0; i < 4; ++i) {
            BtkRefPtr<GngVertexArrayGroup> box =
                i == 0 ? first : makeQuad(&boxes, 0.5f, 0.0f, GngVec4f(0.7f, 0.7f, 0.7f, 1.0f), false);
            if (c.sharedArrays)
                box->vertices = first->vertices;
            renderOf(box.get())->setState(renderOf(first.get())->state());
            renderOf(box.get())->binMask = 1;
            BtkRefPtr<GngTransform> place = new GngTransform(&boxes);
            place->matrix.makeTranslation(float(i), 0, 0);
            place->addChild(box.get());
            boxes.root->addChild(place.get());
        }
        GngRenderVisitor visitor(camera.get());
        visitor.bins.resize(1);
        boxes.root->accept(visitor);
        ASSERT_EQ(visitor.bins[0].size(), 4u);
        recorder.clear();
        visitor.renderBins();
        const std::vector<GngGLCall>& calls = recorder.calls();
        std::vector<size_t> draws;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name == "glDrawElements")
                draws.push_back(i);
        ASSERT_EQ(draws.size(), 4u);
        for (size_t k = 1; k < draws.size(); ++k) {
            std::string between;
            for (size_t i = draws[k - 1] + 1; i <= draws[k]; ++i)
                between += calls[i].name + " ";
            EXPECT_EQ(int(draws[k] - draws[k - 1]), c.callsPerLaterBox) << between;
            EXPECT_EQ(calls[draws[k - 1] + 1].name, "glLoadMatrixf") << between;
        }
        EXPECT_EQ(boxes.stateManager()->stackDepth(), 0u);
        GngStateManager::makeCurrent(scene.stateManager());
    }
}

TEST_F(RenderVisitorTest, SecondPassOfAFrameReusesVerdictsNewFrameRetests)
{
    // Seen from +z the probe is in view; from far off to the side it is not.
    ProbeNode* node = probe(scene.root.get(), "box", 0, 0, 0);
    probe(scene.root.get(), "aside", 520, 0, 10); // keeps the root in view of both
    BtkRefPtr<GngCamera> aside = makeCamera(10);
    aside->lookAt(500, 0, 10, 501, 0, 10, 0, 1, 0);

    walk(aside.get());
    EXPECT_EQ(log, std::vector<std::string>{"aside"});
    EXPECT_EQ(node->cullFrame, 0);
    EXPECT_EQ(node->cullResult, 0);

    log.clear();
    walk(camera.get()); // same frame: the cached verdicts hold for this camera too
    EXPECT_EQ(log, std::vector<std::string>{"aside"});

    log.clear();
    GngRenderVisitor fresh(camera.get());
    fresh.useCullCache = false;
    walk(fresh);
    EXPECT_EQ(log, std::vector<std::string>{"box"});
    EXPECT_NE(node->cullResult, 0);

    log.clear();
    walk(aside.get()); // the uncached pass rewrote the cache
    EXPECT_EQ(log, std::vector<std::string>{"box"});

    log.clear();
    scene.frameNumber = 1;
    walk(aside.get());
    EXPECT_EQ(log, std::vector<std::string>{"aside"});
    EXPECT_EQ(node->cullFrame, 1);
}

TEST_F(RenderVisitorTest, HiddenNodeSkipsSubtreeAndLeavesCache)
{
    BtkRefPtr<GngGroup> group = new GngGroup(&scene);
    scene.root->addChild(group.get());
    ProbeNode* inner = probe(group.get(), "inner", 0, 0, 0);
    group->hidden = true;
    walk(camera.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(group->cullFrame, -1);
    EXPECT_EQ(inner->cullFrame, -1);
}

TEST_F(RenderVisitorTest, WhollyInsideParentHandsOneToChildren)
{
    // The child lies outside the view, but its transform promises it need not be tested.
    BtkRefPtr<GngTransform> holder = new GngTransform(&scene);
    scene.root->addChild(holder.get());
    probe(holder.get(), "inView", 0, 0, 0);
    ProbeNode* outside = probe(holder.get(), "outside", 400, 0, 0);
    holder->skipChildCulling = true;
    walk(camera.get());
    EXPECT_EQ(log, (std::vector<std::string>{"inView", "outside"}));
    EXPECT_EQ(outside->cullResult, 1);

    log.clear();
    holder->skipChildCulling = false;
    scene.frameNumber = 1;
    walk(camera.get());
    EXPECT_EQ(log, std::vector<std::string>{"inView"});
    EXPECT_EQ(outside->cullResult, 0);
}

TEST_F(RenderVisitorTest, TransformCarriesChildrenAndRestoresModelview)
{
    GngMatrix shift;
    shift.makeTranslation(0, 0, -3);
    BtkRefPtr<GngTransform> holder = new GngTransform(&scene, shift);
    scene.root->addChild(holder.get());
    ProbeNode* node = probe(holder.get(), "moved", 0, 0, 0);
    GngRenderVisitor visitor(camera.get());
    walk(visitor);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FLOAT_EQ(node->lastModelview[14], -13.0f); // eye at +10, node at -3
    EXPECT_FLOAT_EQ(visitor.modelview()[14], -10.0f);
}

TEST_F(RenderVisitorTest, LodGroupSmallerThanAPixelDrawsNothing)
{
    BtkRefPtr<GngLODGroup> lod = new GngLODGroup(&scene);
    scene.root->addChild(lod.get());
    BtkRefPtr<ProbeNode> tiny = new ProbeNode(&scene, "tiny", &log, 0, 0, 0, 0.001f);
    lod->addChild(tiny.get());
    walk(camera.get());
    EXPECT_TRUE(log.empty());

    tiny->fixed.radius = 1;
    tiny->dirtyBound();
    scene.frameNumber = 1;
    walk(camera.get());
    EXPECT_EQ(log, std::vector<std::string>{"tiny"});
}

TEST_F(RenderVisitorTest, TextLabelBeyondItsMaximumDistanceIsNotDrawn)
{
    struct Case
    {
        double maxDistance;
        size_t recorded;
    };
    for (Case c : {Case{1e300, 1}, Case{10.5, 1}, Case{9.5, 0}}) {
        BtkRefPtr<GngTextLabel> label = new GngTextLabel(&scene, "LS8", nullptr);
        label->maxDistance = c.maxDistance;
        label->transparent = true; // recorded rather than drawn, so the test needs no font
        scene.root->addChild(label.get());
        GngRenderVisitor visitor(camera.get());
        scene.root->accept(visitor);
        EXPECT_EQ(visitor.deferred.size(), c.recorded) << c.maxDistance;
        scene.root->removeChild(label.get());
    }
}

TEST_F(RenderVisitorTest, NodeStatePushedAndPopped)
{
    ProbeNode* node = probe(scene.root.get(), "foggy", 0, 0, 0);
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_FOG);
    node->setState(state.get());
    walk(camera.get());
    EXPECT_EQ(recorder.count("glEnable", GL_FOG), 1);
    EXPECT_EQ(recorder.count("glDisable", GL_FOG), 1);
}

TEST_F(RenderVisitorTest, SortedGroupWalksChildrenBackToFront)
{
    BtkRefPtr<GngDistSortedGroup> sorted = new GngDistSortedGroup(&scene);
    scene.root->addChild(sorted.get());
    // Eye at z = 0 looking down -z: distances 1, 3 and 2.
    for (auto [name, z] : {std::pair<const char*, float>{"1", -1}, {"3", -3}, {"2", -2}})
        probe(sorted.get(), name, 0, 0, z, 0.1f);
    BtkRefPtr<GngCamera> front = makeCamera(0);
    walk(front.get());
    EXPECT_EQ(log, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(sorted->child(0)->parents().size(), 1u);

    // From z = -4 looking up +z the order turns round.
    log.clear();
    BtkRefPtr<GngCamera> back = makeCamera(-4, false);
    scene.frameNumber = 1;
    walk(back.get());
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sorted->sortRecords().size(), 2u);
}

TEST_F(RenderVisitorTest, SortedGroupWithOneChildKeepsItAndMakesARecord)
{
    BtkRefPtr<GngDistSortedGroup> sorted = new GngDistSortedGroup(&scene);
    probe(sorted.get(), "only", 0, 0, 0);
    sorted->sortChildren(camera.get(), camera->view);
    EXPECT_EQ(sorted->childCount(), 1u);
    EXPECT_EQ(sorted->sortRecords().count(camera.get()), 1u);
}

TEST_F(RenderVisitorTest, LightsPlacedEvenOutsideTheViewAndKeepTheirNumbers)
{
    struct Case
    {
        GngVec4f position;
        bool eyeCoordinates;
        GngVec4f expected; // the light's GL position after the walk (eye at z = +10)
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, false, {0, 0, 1, 0}},        // direction: the eye's translation does not apply
        {{0, 0, 2, 0.5f}, false, {0, 0, -8, 1}},    // positional
        {{900, 0, 0, 1}, false, {900, 0, -10, 1}},  // far outside the view: still placed
        {{1, 2, 3, 1}, true, {1, 2, 3, 1}},         // already in eye coordinates
    };
    std::vector<BtkRefPtr<GngLightSource>> lights;
    for (const Case& c : cases) {
        BtkRefPtr<GngLightSource> light = new GngLightSource(&scene, nullptr);
        light->position = c.position;
        light->eyeCoordinates = c.eyeCoordinates;
        scene.root->addChild(light.get());
        lights.push_back(light);
    }
    walk(camera.get());
    for (size_t i = 0; i < lights.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(lights[i]->light->position[k], cases[i].expected[k], 1e-4) << "light " << i;
    for (size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(recorder.count("glEnable", GL_LIGHT0 + int(i)), 1) << recorder.listing();

    // Walking again re-applies every light (each was placed, so changed), under its number.
    recorder.clear();
    scene.frameNumber = 1;
    walk(camera.get());
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT0 + 4), 0);
    EXPECT_EQ(recorder.count("glLightfv", GL_LIGHT1), 4);
}

TEST_F(RenderVisitorTest, ShadowVisitorDrawsEverythingFlatAtOnce)
{
    ProbeNode* glass = probe(scene.root.get(), "glass", 0, 0, 0);
    glass->transparent = true;
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_FOG);
    glass->setState(state.get());

    // A state a render pass may have left behind; the flat state takes it all away.
    GngState busy;
    for (uint32_t mode : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND})
        busy.enable(mode);
    busy.setTextureModeOn(GL_TEXTURE_2D, 0);
    busy.setColor({1, 0, 0, 1});
    scene.stateManager()->apply(busy);
    recorder.clear();
    GngShadowMapVisitor shadow(camera.get());
    shadow.applyState();
    EXPECT_EQ(recorder.count("glDisable", GL_LIGHTING), 1);
    EXPECT_EQ(recorder.count("glDisable", GL_DEPTH_TEST), 1);
    EXPECT_EQ(recorder.count("glDisable", GL_BLEND), 1);
    EXPECT_EQ(recorder.count("glDisable", GL_TEXTURE_2D), 1);
    EXPECT_EQ(recorder.count("glColor4fv", 1000), 1);
    scene.root->accept(shadow);
    EXPECT_EQ(log, std::vector<std::string>{"glass"});
    EXPECT_TRUE(shadow.deferred.empty());
    EXPECT_EQ(recorder.count("glEnable", GL_FOG), 0); // node states are ignored
    EXPECT_EQ(glass->cullFrame, -1);                  // and the frame's cache untouched
}

TEST_F(RenderVisitorTest, ShadowVisitorShowsTheLodChildOfMetricZero)
{
    BtkRefPtr<GngLODGroup> lod = new GngLODGroup(&scene);
    scene.root->addChild(lod.get());
    BtkRefPtr<ProbeNode> fine = new ProbeNode(&scene, "fine", &log, 0, 0, 0, 1);
    BtkRefPtr<ProbeNode> coarse = new ProbeNode(&scene, "coarse", &log, 0, 0, 0, 1);
    lod->addChild(fine.get());
    lod->addChild(coarse.get());
    lod->setMinimum(coarse.get(), 0.01);
    // At 10 m a pixel covers about 0.18 m: the render pass draws the coarse child.
    walk(camera.get());
    EXPECT_EQ(log, std::vector<std::string>{"coarse"});

    log.clear();
    GngShadowMapVisitor shadow(camera.get());
    scene.root->accept(shadow);
    EXPECT_EQ(log, std::vector<std::string>{"fine"});
}

TEST_F(RenderVisitorTest, ShadowVisitorTestsWithTheUnscaledRadiusAndIgnoresCache)
{
    // A sphere of radius 1 scaled by 100 at x = 60 reaches into the view only when scaled.
    GngMatrix grow;
    grow.m[0] = grow.m[5] = grow.m[10] = 100;
    grow.m[12] = 60;
    grow.kind = GngKind::uniformScale | GngKind::translation;
    BtkRefPtr<GngTransform> big = new GngTransform(&scene, grow);
    scene.root->addChild(big.get());
    ProbeNode* node = probe(big.get(), "big", 0, 0, 0, 1);
    walk(camera.get());
    EXPECT_EQ(log, std::vector<std::string>{"big"});

    log.clear();
    node->cullResult = 0; // pretend a render pass of this frame culled it
    GngShadowMapVisitor shadow(camera.get());
    scene.root->accept(shadow);
    EXPECT_TRUE(log.empty()); // unscaled radius 1 at x = 60: outside; cache not read
    EXPECT_EQ(node->cullResult, 0);
}

TEST_F(RenderVisitorTest, SceneFirstRenderRunsWithFrameZero)
{
    GngScene fresh;
    BtkRefPtr<ProbeNode> node = new ProbeNode(&fresh, "first", &log);
    fresh.root->addChild(node.get());
    EXPECT_EQ(fresh.frameNumber, -1);
    fresh.render(camera.get());
    EXPECT_EQ(node->frameSeen, 0);
    EXPECT_EQ(GngStateManager::current(), fresh.stateManager());
    fresh.render(camera.get());
    EXPECT_EQ(node->frameSeen, 1);
    EXPECT_EQ(fresh.displayListFrame, 0); // nothing trimmed
}

TEST_F(RenderVisitorTest, SceneTextureTrimThatFreesBytesMakesDisplayListsStale)
{
    GngScene holder;
    GngTextureManager& textures = *holder.textureManager();
    GngTexture2D* texture = textures.getTexture("stale.png", 0);
    texture->bytes = 1000;
    textures.addUsedBytes(1000);
    holder.render(camera.get());
    holder.render(camera.get());
    EXPECT_EQ(holder.displayListFrame, 0); // nothing trimmed yet

    textures.budget = 500;
    holder.render(camera.get());
    EXPECT_EQ(holder.frameNumber, 2);
    EXPECT_EQ(holder.displayListFrame, 2);
    EXPECT_EQ(textures.usedBytes, 0);
    GngStateManager::makeCurrent(scene.stateManager());
}

TEST_F(RenderVisitorTest, SceneClearEmptiesRootAndStopsRendering)
{
    GngScene holder;
    BtkRefPtr<ProbeNode> node = new ProbeNode(&holder, "gone", &log);
    holder.root->addChild(node.get());
    EXPECT_EQ(holder.root->name(), "Root");
    holder.clear();
    EXPECT_TRUE(node->parents().empty());
    EXPECT_EQ(holder.stateManager(), nullptr);
    holder.render(camera.get());
    EXPECT_TRUE(log.empty());
    GngStateManager::makeCurrent(scene.stateManager());
}

} // namespace
