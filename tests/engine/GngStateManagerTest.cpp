// The GL state cache against a recorder that takes the calls without a GL context.
#include "engine/GngGL.h"
#include "engine/GngColorArray.h"
#include "engine/GngGLCalls.h"
#include "engine/GngNormalArray.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextureManager.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

// Fixture for the tests that need one recorder and one fresh manager. The recorder is declared
// first, so it is built before the manager and destroyed after it, and start() runs in the
// constructor body, when the manager already exists. Counts therefore begin at zero calls from the
// test itself.
class StateManagerTest : public testing::Test
{
protected:
    StateManagerTest() : recorder(false) { recorder.start(); }

    int enablesAndDisables() const { return recorder.count("glEnable") + recorder.count("glDisable"); }

    GngGLRecorder recorder;
    GngStateManager manager;
};

// Builds a state that touches modes, material, texture and environment together, so that one apply
// exercises several parts of the cache. SameStateTwiceIssuesNothingTheSecondTime counts its calls
// exactly: adding a mode or an attribute here changes the numbers expected there.
BtkRefPtr<GngState> terrainLikeState(GngTextureManager& textures)
{
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    // Blending has not been on in a fresh manager, so this entry costs no GL call and is not among
    // the three glEnable calls counted for this state.
    state->disable(GL_BLEND);
    state->setDiffuse(GngFaces::both, {0.8f, 0.8f, 0.8f, 1});
    state->setAmbient(GngFaces::both, {0.3f, 0.3f, 0.3f, 1});
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    state->setTexture(textures.getTexture("tiles/a.dds", 0), 0);
    state->getTexUnit(0).environment = new GngTextureEnv(GL_MODULATE);
    return state;
}

} // namespace

TEST_F(StateManagerTest, UnchangedStateWithTwoUnitsSelectsNoUnit)
{
    GngTextureManager textures;
    GngState state;
    state.setTextureModeOn(GL_TEXTURE_2D, 0);
    state.setTexture(textures.getTexture("a.png", 0), 0);
    state.setTextureModeOn(GL_TEXTURE_2D, 1);
    state.setTexture(textures.getTexture("b.png", 0), 1);
    manager.apply(state);
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE1), 1);
    // The manager starts out taking unit 0 as selected, so unit 0 is set up without a selection.
    // The one call for it is the return from unit 1 to the state's own activeUnit, which is 0 by
    // default.
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE0), 1);
    recorder.clear();
    manager.apply(state);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    // A generator is sent on every apply of its unit, which is selected for it.
    BtkRefPtr<GngTextureGen> sphere = new GngTextureGen();
    sphere->mode = GL_SPHERE_MAP;
    state.getTexUnit(1).generation = sphere;
    manager.apply(state);
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE1), 1);
    // Sphere mapping generates the S and T coordinates only, one glTexGeni each, hence two.
    EXPECT_EQ(recorder.count("glTexGeni"), 2);
}

TEST_F(StateManagerTest, SameStateTwiceIssuesNothingTheSecondTime)
{
    GngTextureManager textures;
    BtkRefPtr<GngState> state = terrainLikeState(textures);
    manager.apply(*state);
    EXPECT_EQ(recorder.count("glEnable"), 3); // lighting, depth test, 2D texturing
    EXPECT_EQ(recorder.count("glMaterialfv"), 2);
    EXPECT_EQ(recorder.count("glBindTexture"), 1);
    EXPECT_EQ(recorder.count("glTexEnvi"), 1);
    recorder.clear();
    // The state names the same attribute, texture and environment objects as before, so each
    // comparison in the cache finds them in place and nothing is sent.
    manager.apply(*state);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
}

TEST_F(StateManagerTest, DisablingAModeNeverSeenOnIssuesNothing)
{
    GngState state;
    state.disable(GL_LIGHTING);
    manager.apply(state);
    EXPECT_EQ(recorder.total(), 0);
    // Direct calls go through the same cache as apply: of each pair only the first changes the
    // mode and reaches GL.
    manager.enable(GL_FOG);
    manager.enable(GL_FOG);
    manager.disable(GL_FOG);
    manager.disable(GL_FOG);
    EXPECT_EQ(recorder.count("glEnable", GL_FOG), 1);
    EXPECT_EQ(recorder.count("glDisable", GL_FOG), 1);
}

TEST_F(StateManagerTest, AttributesAreKnownByIdentity)
{
    // Two separate attribute objects with equal values. The cache compares the objects and not
    // their colours, so red, alsoRed and red again make three calls although GL holds the same
    // colour throughout.
    BtkRefPtr<GngState> red = new GngState(), alsoRed = new GngState();
    red->setColor({1, 0, 0, 1});
    alsoRed->setColor({1, 0, 0, 1});
    manager.apply(*red);
    manager.apply(*alsoRed);
    manager.apply(*red);
    EXPECT_EQ(recorder.count("glColor4fv"), 3);
    recorder.clear();
    // The edit keeps the object the cache already knows, so GL goes on holding the old red. Code
    // that wants a new colour to reach GL has to give the state another attribute object.
    static_cast<GngColorAttribute*>(red->attribute(GngTypeId::ColorAttribute))->colour = GngVec4f(0, 1, 0, 1);
    manager.apply(*red);
    EXPECT_EQ(recorder.count("glColor4fv"), 0); // changed in place: not applied again
}

// Deferred render items share one snapshot of the state in effect: a new one is made
// after a change, and one handed out never changes.
TEST_F(StateManagerTest, SnapshotIsSharedUntilTheStateChanges)
{
    GngTextureManager textures;
    BtkRefPtr<GngState> lit = new GngState();
    lit->enable(GL_LIGHTING);
    lit->setColor({0.5f, 0.5f, 0.5f, 1});
    struct Case
    {
        const char* what;
        std::function<void(GngStateManager&)> step;
        bool changes;
    };
    // The rows run in order on one manager and build on each other: the pop in the sixth row needs
    // the push of the fourth and undoes the fog switched on in the fifth. Moving or removing a row
    // changes what later rows start from.
    const Case cases[] = {
        {"the same state again", [&](GngStateManager& m) { m.apply(*lit); }, false},
        {"a mode already on", [](GngStateManager& m) { m.enable(GL_LIGHTING); }, false},
        {"a mode never seen on switched off", [](GngStateManager& m) { m.disable(GL_FOG); }, false},
        {"a push", [](GngStateManager& m) { m.pushState(); }, false},
        {"a mode switched on", [](GngStateManager& m) { m.enable(GL_FOG); }, true},
        {"a pop that undoes it", [](GngStateManager& m) { m.popState(); }, true},
        {"the own colour changed in place", [](GngStateManager& m) { m.setColor({1, 0, 0, 1}); }, true},
        {"another unit selected", [](GngStateManager& m) { m.selectUnit(1); }, true},
        {"a texture mode on a unit", [](GngStateManager& m) { m.enableTexMode(GL_TEXTURE_2D, 1); }, true},
        {"a texture applied", [&](GngStateManager& m) { m.applyTexture(textures.getTexture("a.png", 0), 0); }, true},
    };
    manager.apply(*lit);
    for (const Case& c : cases) {
        // Holding the earlier snapshot through the step keeps its memory in use, so a new snapshot
        // cannot turn up at the same address and pass for the shared one in the pointer comparison
        // below.
        BtkRefPtr<const GngState> before = manager.snapshot();
        // A copy taken before the step, to compare with the snapshot afterwards. Were the manager
        // to write into a snapshot it had handed out, the enables or attributes would differ from
        // this copy.
        const GngState kept = *before;
        c.step(manager);
        BtkRefPtr<const GngState> after = manager.snapshot();
        EXPECT_EQ(after.get() != before.get(), c.changes) << c.what;
        EXPECT_EQ(before->enables, kept.enables) << c.what;
        EXPECT_EQ(before->attributes, kept.attributes) << c.what;
        EXPECT_EQ(after->enables, manager.state().enables) << c.what;
        EXPECT_EQ(after->activeUnit, manager.state().activeUnit) << c.what;
        EXPECT_EQ(after->units.size(), manager.state().units.size()) << c.what;
    }
}

// What the recorded calls leave in GL for the capabilities and attributes the walks
// below use.
struct GLModel
{
    std::map<int64_t, bool> caps;
    // These are GL's initial values, since a walk can draw before any state has set a colour or
    // blend function. The recorder keeps floats as whole thousandths, so 1000 is 1.0 and the grey
    // used below arrives as 500.
    std::vector<int64_t> colour{1000, 1000, 1000, 1000}, blend{GL_ONE, GL_ZERO};
    int64_t depthMask = 1;

    // Replays the calls in the order they were made, the later one winning, and keeps the result
    // between batches. Calls of other names are passed over, so a walk that uses another kind of
    // attribute needs a branch here before a difference in it could show.
    void take(const std::vector<GngGLCall>& calls)
    {
        for (const GngGLCall& call : calls) {
            if (call.name == "glEnable" || call.name == "glDisable")
                caps[call.args[0]] = call.name == "glEnable";
            else if (call.name == "glColor4fv")
                colour.assign(call.args, call.args + 4);
            else if (call.name == "glBlendFunc")
                blend.assign(call.args, call.args + 2);
            else if (call.name == "glDepthMask")
                depthMask = call.args[0];
        }
    }
    // Lists only the capabilities that are on, so one switched off reads the same as one not
    // touched, which lets two call sequences of different length compare equal. Two colour
    // components are enough here: the default gives 1000,1000, grey 500,500 and red 1000,0.
    std::string describe() const
    {
        std::string text;
        for (const auto& cap : caps)
            if (cap.second)
                text += std::to_string(cap.first) + " ";
        text += "colour " + std::to_string(colour[0]) + "," + std::to_string(colour[1]);
        text += " blend " + std::to_string(blend[0]) + "," + std::to_string(blend[1]);
        return text + " depth " + std::to_string(depthMask);
    }
};

// Random walks of pushes, applies, pops and draws: popped lazily, GL holds at every draw
// and at the end exactly what it holds when every pop is undone at once, with fewer calls.
TEST(GngStateManagerLazyPop, GLAtEveryDrawIsThatOfExactPops)
{
    std::vector<BtkRefPtr<GngState>> pool;
    // The attributes are made once and shared by several pool states. As the cache goes by
    // identity, a walk moving between two states with the same object sends nothing for it;
    // separate equal objects would be sent each time.
    BtkRefPtr<GngColorAttribute> grey = new GngColorAttribute({0.5f, 0.5f, 0.5f, 1});
    BtkRefPtr<GngColorAttribute> red = new GngColorAttribute({1, 0, 0, 1});
    BtkRefPtr<GngBlendFunc> alpha = new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BtkRefPtr<GngDepthMask> noDepth = new GngDepthMask(0);
    for (int k = 0; k < 12; ++k) {
        BtkRefPtr<GngState> state = new GngState();
        const uint32_t modes[] = {GL_LIGHTING, GL_FOG, GL_BLEND, GL_DEPTH_TEST};
        for (int m = 0; m < 4; ++m) {
            // Spreads on, off and not mentioned over the pool without chance. For k = 0 the
            // choices are 0, 2, 1, 0: lighting is left open, fog is switched off, blending on, and
            // depth test left open. A mode left open keeps whatever was in effect before the
            // apply.
            const int choice = (k * 7 + m * 5) % 3;
            if (choice == 1)
                state->enable(modes[m]);
            else if (choice == 2)
                state->disable(modes[m]);
        }
        if (k % 3 == 0)
            state->setAttribute(k % 2 ? grey.get() : red.get());
        if (k % 4 == 1)
            state->setAttribute(alpha.get());
        if (k % 5 == 2)
            state->setAttribute(noDepth.get());
        pool.push_back(state);
    }
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::vector<std::string> atDraws[2];
        int calls[2] = {0, 0};
        // Pass 0 pops exactly and gives the reference, pass 1 pops lazily. Each pass gets its own
        // recorder, manager and model, so nothing carries over from one to the other.
        for (int lazy = 0; lazy < 2; ++lazy) {
            GngGLRecorder recorder(false);
            recorder.start();
            GngStateManager manager;
            GLModel gl;
            // Both passes start from the same seed and draw numbers at the same steps, so they
            // take the same walk. The standard fixes the output of mt19937, and plain remainders
            // are used on it, so a failing seed can be repeated with any library.
            std::mt19937 random(seed);
            int depth = 0;
            for (int step = 0; step < 400; ++step) {
                // 0 pushes and applies, 1 pops, 2 applies, 3 draws. A push at depth 4 or a pop at
                // depth 0 fails its condition and falls through to the draw branch, so the depth
                // stays between 0 and 4.
                const int what = int(random() % 4);
                if (what == 0 && depth < 4) {
                    manager.pushState();
                    manager.apply(*pool[random() % pool.size()]);
                    ++depth;
                } else if (what == 1 && depth > 0) {
                    lazy ? manager.popStateLazily() : manager.popState();
                    --depth;
                } else if (what == 2) {
                    manager.apply(*pool[random() % pool.size()]);
                } else {
                    // A draw needs GL to match the manager's state, so pops still pending are sent
                    // first. The exact pass makes the same call, with nothing pending, to keep the
                    // two passes alike.
                    manager.flushPops();
                    gl.take(recorder.calls());
                    calls[lazy] += recorder.total();
                    // The calls have been replayed and counted by now; left in the recorder they
                    // would be taken and counted again at the next draw.
                    recorder.clear();
                    atDraws[lazy].push_back(gl.describe());
                }
            }
            // Pops the levels the walk left open, so that the last entry compares GL with the
            // stack empty as well.
            while (depth-- > 0)
                lazy ? manager.popStateLazily() : manager.popState();
            manager.flushPops();
            gl.take(recorder.calls());
            calls[lazy] += recorder.total();
            atDraws[lazy].push_back(gl.describe());
        }
        // Entry by entry comparison: one description for each draw and one for the end. Equal
        // lists also mean that both passes drew equally often.
        EXPECT_EQ(atDraws[1], atDraws[0]) << "seed " << seed;
        // Equal GL alone would also hold if lazy pops were sent at once, so the saving is asked
        // for separately: strictly fewer calls in total for each seed.
        EXPECT_LT(calls[1], calls[0]) << "seed " << seed;
    }
}

TEST_F(StateManagerTest, LazyPopLeavesGLForTheNextLevelWithTheSameState)
{
    BtkRefPtr<GngState> box = new GngState();
    box->enable(GL_LIGHTING);
    box->setColor({0.7f, 0.7f, 0.7f, 1});
    manager.pushState();
    manager.apply(*box);
    manager.popStateLazily();
    recorder.clear();
    // The new level starts while the previous pop is still pending. GL still has lighting on and
    // the colour of box, so applying the same objects finds nothing to send.
    manager.pushState();
    manager.apply(*box);
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    manager.popStateLazily();
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    // Undone when asked: lighting off, the default colour back.
    manager.flushPops();
    // The flush compares what GL holds with the state after the pops. Lighting is on in GL but not
    // in that state, and the colour goes from 700 back to the default, whose first component is
    // recorded as 1000.
    EXPECT_EQ(recorder.count("glDisable", GL_LIGHTING), 1);
    EXPECT_EQ(recorder.count("glColor4fv", 1000), 1);
    // The mode's entry is gone from the state, not merely set to off: the level below the push had
    // not mentioned lighting.
    EXPECT_EQ(manager.state().enables.count(GL_LIGHTING), 0u);
    recorder.clear();
    manager.flushPops();
    EXPECT_EQ(recorder.total(), 0);
}

// What a lazy pop leaves is sent before anything that GL could see through: a light
// switching itself on, another unit selected, an exact pop or another manager made
// current. A level that changed texture units is popped exactly at once.
TEST_F(StateManagerTest, LazyPopIsUndoneBeforeGLCouldSeeIt)
{
    GngTextureManager textures;
    BtkRefPtr<GngLight> light = new GngLight();
    // Turns on the same GL_LIGHT1 that the first case then sets through setLight. Were the pending
    // glDisable sent after that, it would switch off the light just set, hence glDisable before
    // glEnable in the expected order.
    BtkRefPtr<GngState> lightOne = new GngState();
    lightOne->enable(GL_LIGHT1);
    BtkRefPtr<GngState> unitOne = new GngState();
    unitOne->setTextureModeOn(GL_TEXTURE_2D, 1);
    struct Case
    {
        const char* what;
        std::function<void()> step;
        std::vector<std::string> callsInOrder;
    };
    GngStateManager other;
    const Case cases[] = {
        {"a light", [&] { manager.setLight(1, light.get()); }, {"glDisable", "glEnable"}},
        {"a unit selected", [&] { manager.selectUnit(2); }, {"glDisable", "glActiveTexture"}},
        {"an exact pop", [&] { manager.pushState(); manager.popState(); }, {"glDisable"}},
        {"another manager", [&] { GngStateManager::makeCurrent(&other); }, {"glDisable"}},
    };
    for (const Case& c : cases) {
        // Brings each round back to the same start: the second case leaves unit 2 selected, and
        // the last leaves the other manager current.
        manager.selectUnit(0);
        GngStateManager::makeCurrent(&manager);
        manager.pushState();
        manager.apply(*lightOne);
        manager.popStateLazily();
        recorder.clear();
        c.step();
        std::vector<std::string> names;
        // Setting a light also sends its parameters and saves, resets and restores a matrix. Those
        // calls are left out so that the comparison is only about the order of the pending
        // glDisable and the call that forced it.
        for (const GngGLCall& call : recorder.calls())
            if (call.name != "glMatrixMode" && call.name != "glPushMatrix" && call.name != "glPopMatrix" &&
                call.name != "glLoadIdentity" && call.name != "glLightfv")
                names.push_back(call.name);
        EXPECT_EQ(names, c.callsInOrder) << c.what << "\n" << recorder.listing();
        // The names alone do not say which capability was disabled; this ties the call to the mode
        // left by the lazy pop.
        EXPECT_EQ(recorder.count("glDisable", GL_LIGHT1), 1) << c.what;
    }
    GngStateManager::makeCurrent(&manager);
    manager.selectUnit(0);
    manager.pushState();
    manager.apply(*unitOne);
    recorder.clear();
    // No flushPops follows: the level switched on texturing on unit 1, so its glDisable must
    // already be recorded when this call returns.
    manager.popStateLazily();
    EXPECT_EQ(recorder.count("glDisable", GL_TEXTURE_2D), 1) << recorder.listing();
    EXPECT_TRUE(manager.state().units.empty());
}

TEST_F(StateManagerTest, PushBlendPopRestoresTheDefaultBlendFunction)
{
    manager.pushState();
    GngState blended;
    blended.enable(GL_BLEND);
    blended.setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    manager.apply(blended);
    recorder.clear();
    manager.popState();
    EXPECT_EQ(recorder.count("glDisable", GL_BLEND), 1);
    // No blend function was set before the push, but GL has no unset value to go back to. The pop
    // has to send GL's default, GL_ONE and GL_ZERO, or the function of the popped level would stay
    // in effect.
    ASSERT_EQ(recorder.count("glBlendFunc"), 1);
    for (const GngGLCall& call : recorder.calls()) {
        if (call.name == "glBlendFunc") {
            EXPECT_EQ(call.args[0], GL_ONE);
            EXPECT_EQ(call.args[1], GL_ZERO);
        }
    }
    // After the pop the manager's state holds an attribute with the default values, not an empty
    // place, so its record agrees with what was just sent to GL.
    auto* held = static_cast<GngBlendFunc*>(manager.state().attribute(GngTypeId::BlendFunc));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->source, uint32_t(GL_ONE));
    EXPECT_EQ(manager.stackDepth(), 0u);
}

TEST_F(StateManagerTest, PushTextureUnitOnePopDisablesItAndForgetsTheUnits)
{
    GngTextureManager textures;
    manager.pushState();
    GngState state;
    state.setTextureModeOn(GL_TEXTURE_2D, 1);
    state.setTexture(textures.getTexture("x.png", 0), 1);
    manager.apply(state);
    // Units are kept by index, so mentioning unit 1 also makes a record for unit 0, which asks for
    // nothing.
    EXPECT_EQ(manager.state().units.size(), 2u);
    recorder.clear();
    manager.popState();
    EXPECT_EQ(recorder.count("glDisable", GL_TEXTURE_2D), 1);
    // The apply ended on unit 0, so the pop has to select unit 1 again before glDisable, which
    // acts on the selected unit only.
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE1), 1);
    EXPECT_TRUE(manager.state().units.empty());
    EXPECT_EQ(recorder.calls().back().name, "glActiveTexture"); // back to unit 0
}

TEST_F(StateManagerTest, UnitIsSelectedOnlyWhereItDiffers)
{
    GngState two, zero;
    two.setTextureModeOn(GL_TEXTURE_2D, 2);
    // Asks for unit 2 to stay selected after the apply. With the default of 0 there would be a
    // second glActiveTexture to go back.
    two.activeUnit = 2;
    manager.apply(two);
    // units 0 and 1 ask for nothing and are not selected; unit 2 is, once
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE0), 0);
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE1), 0);
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE2), 1);
    recorder.clear();
    manager.enableTexMode(GL_TEXTURE_2D, 2); // already selected and on: nothing
    EXPECT_EQ(recorder.total(), 0);
    manager.apply(zero);
    // An empty state switches nothing off: texturing on unit 2 stays on, and only the selected
    // unit differs from what zero asks for.
    ASSERT_EQ(recorder.total(), 1);
    EXPECT_EQ(recorder.calls()[0].name, "glActiveTexture");
    EXPECT_EQ(recorder.calls()[0].args[0], GL_TEXTURE0);
}

TEST_F(StateManagerTest, ResetTextureUnitsSwitchesOffAndForgets)
{
    GngState state;
    state.setTextureModeOn(GL_TEXTURE_2D, 0);
    state.getTexUnit(0).environment = new GngTextureEnv(GL_DECAL);
    manager.apply(state);
    recorder.clear();
    manager.resetTextureUnits();
    EXPECT_EQ(recorder.count("glDisable", GL_TEXTURE_2D), 1);
    EXPECT_EQ(recorder.count("glTexEnvi"), 1); // back to modulate
    // Sent although this test bound no texture coordinate array: the reset does not depend on the
    // cache knowing of one.
    EXPECT_EQ(recorder.count("glDisableClientState", GL_TEXTURE_COORD_ARRAY), 1);
    EXPECT_TRUE(manager.state().units.empty());
    recorder.clear();
    manager.apply(state); // the cache knows nothing now: everything is sent again
    EXPECT_EQ(recorder.count("glEnable", GL_TEXTURE_2D), 1);
}

TEST_F(StateManagerTest, ClientArraysAreKnownByData)
{
    BtkRefPtr<GngVertexArray3f> a = new GngVertexArray3f(3), b = new GngVertexArray3f(3);
    manager.setVertexArray(a.get());
    EXPECT_EQ(recorder.count("glEnableClientState", GL_VERTEX_ARRAY), 1);
    EXPECT_EQ(recorder.count("glVertexPointer"), 1);
    recorder.clear();
    manager.setVertexArray(a.get());
    EXPECT_EQ(recorder.total(), 0);
    manager.setVertexArray(b.get());
    // The vertex array client state is already on, so exchanging one array for another needs only
    // the new pointer.
    EXPECT_EQ(recorder.count("glVertexPointer"), 1);
    EXPECT_EQ(recorder.count("glEnableClientState"), 0);
    recorder.clear();
    manager.setVertexArray(nullptr);
    manager.setVertexArray(nullptr);
    // Taking the array away is not cached: each null call sends its glDisableClientState, so two
    // calls make two.
    EXPECT_EQ(recorder.count("glDisableClientState", GL_VERTEX_ARRAY), 2);
}

// Array snapshots are filled again once nothing holds them; one an item still holds keeps
// the arrays it was taken with, whatever is bound and snapshotted after it.
TEST_F(StateManagerTest, HeldArraysSnapshotKeepsItsArraysWhileReleasedOnesAreReused)
{
    std::vector<BtkRefPtr<GngVertexArray3f>> arrays;
    for (int i = 0; i < 12; ++i)
        arrays.push_back(new GngVertexArray3f(3));
    BtkRefPtr<GngTexCoordArray> texCoords = new GngTexCoordArray2f(3);
    manager.setVertexArray(arrays[0].get());
    manager.setTexCoordArrays({texCoords});
    BtkRefPtr<const GngArraysSnapshot> held = manager.arraysSnapshot();
    // Nothing was bound in between, so the manager hands out the same snapshot again instead of
    // taking another.
    EXPECT_EQ(manager.arraysSnapshot(), held) << "unchanged arrays share one snapshot";
    std::vector<const GngArraysSnapshot*> seen;
    for (int frame = 0; frame < 3; ++frame) {
        // Lives for one frame. Its eleven snapshots are held together while the frame runs and
        // released at its end, which is what frees them to be filled again in the next frame.
        std::vector<BtkRefPtr<const GngArraysSnapshot>> items;
        for (int i = 1; i < 12; ++i) {
            manager.setVertexArray(arrays[size_t(i)].get());
            items.push_back(manager.arraysSnapshot());
            EXPECT_NE(items.back(), held);
            EXPECT_EQ(items.back()->arrays.vertices.get(), arrays[size_t(i)].get());
            // Plain pointers on purpose: a counted reference here would hold the snapshots and
            // prevent their reuse. They are compared as addresses only, not followed.
            seen.push_back(items.back().get());
        }
        EXPECT_EQ(held->arrays.vertices.get(), arrays[0].get()) << frame;
        ASSERT_EQ(held->arrays.texCoords.size(), 1u);
        EXPECT_EQ(held->arrays.texCoords[0].get(), texCoords.get());
    }
    std::sort(seen.begin(), seen.end());
    // Three frames of eleven items put 33 entries in the list. With reuse they name few different
    // snapshots, and the limit of 13 leaves two beyond the eleven held at once. Sorting brings
    // equal pointers together, as std::unique drops only neighbouring repeats.
    EXPECT_LE(std::unique(seen.begin(), seen.end()) - seen.begin(), 13) << "released snapshots are taken again";
}

// Two items whose arrays differ in one kind alone get two snapshots, each with its own.
TEST_F(StateManagerTest, ArraysSnapshotChangesWithAnyOneKindOfArray)
{
    BtkRefPtr<GngVertexArray3f> vertices[2] = {new GngVertexArray3f(3), new GngVertexArray3f(3)};
    BtkRefPtr<GngNormalArray3f> normals[2] = {new GngNormalArray3f(3), new GngNormalArray3f(3)};
    BtkRefPtr<GngColorArray4ub> colours[2] = {new GngColorArray4ub(3), new GngColorArray4ub(3)};
    BtkRefPtr<GngTexCoordArray> texCoords[2] = {new GngTexCoordArray2f(3), new GngTexCoordArray2f(3)};
    // Binds one array of each kind by index and returns the snapshot of that combination. Index 0
    // throughout is the base that each case departs from in a single kind.
    auto bind = [&](int v, int n, int c, int t) {
        manager.setVertexArray(vertices[v].get());
        manager.setNormalArray(normals[n].get());
        manager.setColorArray(colours[c].get());
        manager.setTexCoordArrays({texCoords[t]});
        return manager.arraysSnapshot();
    };
    struct Case
    {
        const char* kind;
        int v, n, c, t;
    };
    for (const Case& k : {Case{"vertices", 1, 0, 0, 0}, Case{"normals", 0, 1, 0, 0}, Case{"colours", 0, 0, 1, 0},
                          Case{"texture coordinates", 0, 0, 0, 1}}) {
        // The first snapshot stays held while the second combination is bound. A kind left out
        // when the manager looks for changes would make both the same snapshot and fail the row
        // named after it.
        BtkRefPtr<const GngArraysSnapshot> first = bind(0, 0, 0, 0), second = bind(k.v, k.n, k.c, k.t);
        EXPECT_NE(first, second) << k.kind;
        EXPECT_EQ(second->arrays.vertices.get(), vertices[k.v].get()) << k.kind;
        EXPECT_EQ(second->arrays.normals.get(), normals[k.n].get()) << k.kind;
        EXPECT_EQ(second->arrays.colours.get(), colours[k.c].get()) << k.kind;
        EXPECT_EQ(second->arrays.texCoords[0].get(), texCoords[k.t].get()) << k.kind;
        EXPECT_EQ(first->arrays.colours.get(), colours[0].get()) << k.kind;
    }
}

TEST_F(StateManagerTest, TexCoordArraysPerUnit)
{
    BtkRefPtr<GngTexCoordArray2f> t0 = new GngTexCoordArray2f(4), t1 = new GngTexCoordArray2f(4);
    manager.setTexCoordArrays({t0});
    recorder.clear();
    manager.setTexCoordArrays({t0, t1});
    EXPECT_EQ(recorder.count("glEnableClientState", GL_TEXTURE_COORD_ARRAY), 1);
    EXPECT_EQ(recorder.count("glClientActiveTexture", GL_TEXTURE1), 1);
    recorder.clear();
    // The list is the whole set of arrays, not an addition: unit 1 is missing from it now, so its
    // array is switched off, while unit 0 keeps t0.
    manager.setTexCoordArrays({t0});
    EXPECT_EQ(recorder.count("glClientActiveTexture", GL_TEXTURE1), 1);
    EXPECT_EQ(recorder.count("glDisableClientState", GL_TEXTURE_COORD_ARRAY), 1);

    manager.pushArrays();
    // A null entry keeps the place of its unit in the list but switches that unit's array off,
    // which gives popArrays something to restore.
    manager.setTexCoordArrays({nullptr});
    recorder.clear();
    manager.popArrays(); // unit 0 gets its array back
    EXPECT_EQ(recorder.count("glEnableClientState", GL_TEXTURE_COORD_ARRAY), 1);
}

TEST_F(StateManagerTest, LightsKeepTheirNumberAndAreResentOnlyWhenChanged)
{
    BtkRefPtr<GngLight> sun = new GngLight(), lamp = new GngLight();
    manager.applyLight(sun.get());
    manager.applyLight(lamp.get());
    manager.applyLight(sun.get());
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT0), 1);
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT1), 1);
    // Editing a light is not noticed by itself; this flag has it sent again. It keeps number 0, so
    // the count for GL_LIGHT0, not cleared since the start, goes from 1 to 2.
    sun->changed = true;
    manager.applyLight(sun.get());
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT0), 2);
}

TEST_F(StateManagerTest, AnOverlayLightTakesNumberZeroUntilTheLightsAreCleared)
{
    BtkRefPtr<GngLight> sun = new GngLight(), overlay = new GngLight();
    manager.applyLight(sun.get());
    manager.setLight(0, overlay.get());
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT0), 2);
    // The sun is no longer light 0: it comes back under the next number.
    manager.applyLight(sun.get());
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT1), 1);
    // Clearing forgets both the lights and their numbers, so the sun is sent again although it has
    // not changed, and numbering starts over at 0.
    manager.clearLights();
    recorder.clear();
    manager.applyLight(sun.get());
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT0), 1);
    const int calls = recorder.total();
    // Valid numbers run from 0 to maxLights - 1, so maxLights itself is the first one refused.
    manager.setLight(GngStateManager::maxLights, overlay.get()); // beyond GL's lights: nothing
    EXPECT_EQ(recorder.total(), calls);
}

TEST_F(StateManagerTest, ApplyTextureBindsOnceAndKeepsItsTargetOn)
{
    GngTextureManager textures;
    GngTexture2D* a = textures.getTexture("a.png", 0);
    GngTexture2D* b = textures.getTexture("b.png", 0);
    manager.applyTexture(a, 0);
    manager.applyTexture(a, 0);
    EXPECT_EQ(recorder.count("glEnable", GL_TEXTURE_2D), 1);
    EXPECT_EQ(recorder.count("glBindTexture"), 1);
    manager.applyTexture(b, 0);
    EXPECT_EQ(recorder.count("glBindTexture"), 2);
    EXPECT_EQ(manager.state().units[0].texture.get(), b);
    // Drops only the manager's record and leaves b bound in GL. The next applyTexture then has
    // nothing to compare with and binds b again.
    manager.forgetUnit0Texture(); // after a display list: bind again
    manager.applyTexture(b, 0);
    EXPECT_EQ(recorder.count("glBindTexture"), 3);
}

TEST_F(StateManagerTest, ChangedEnvironmentIsSentAgainOnItsUnit)
{
    GngState state;
    BtkRefPtr<GngTextureEnv> blend = new GngTextureEnv(GL_BLEND);
    state.getTexUnit(1).environment = blend;
    manager.apply(state);
    manager.apply(state);
    EXPECT_EQ(recorder.count("glTexEnvi"), 1);
    blend->colour = GngVec4f(0.5f, 0, 0, 1);
    // The environment is the same object as before, so without this flag the new colour would not
    // be sent. The colour goes out through glTexEnvfv because the mode is GL_BLEND.
    blend->changed = true;
    recorder.clear();
    manager.apply(state);
    EXPECT_EQ(recorder.count("glActiveTexture", GL_TEXTURE1), 1);
    EXPECT_EQ(recorder.count("glTexEnvfv"), 1);
}

TEST_F(StateManagerTest, LightsBeyondTheGLLimitAreNotApplied)
{
    std::vector<BtkRefPtr<GngLight>> lights;
    for (size_t i = 0; i < GngStateManager::maxLights + 1; ++i) {
        lights.push_back(new GngLight());
        manager.applyLight(lights.back().get());
    }
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT7), 1);
    // One light more than the limit is offered. The ones before it take the numbers up to
    // GL_LIGHT7, and the last makes no glEnable at all.
    EXPECT_EQ(recorder.count("glEnable"), int(GngStateManager::maxLights));
}

// The walk offers the same ninth light every frame; the log hears of it once.
TEST_F(StateManagerTest, LightsBeyondTheLimitWarnOnce)
{
    std::vector<BtkRefPtr<GngLight>> lights;
    // Two lights too many over five frames make ten refusals, so a warning given once per light or
    // once per frame would show up as a second match below.
    for (size_t i = 0; i < GngStateManager::maxLights + 2; ++i)
        lights.push_back(new GngLight());
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame)
        for (const BtkRefPtr<GngLight>& light : lights)
            manager.applyLight(light.get());
    std::string log = testing::internal::GetCapturedStderr();
    const size_t first = log.find("lights, light not applied");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("lights, light not applied", first + 1), std::string::npos) << log;
}

// The material Part's flag bits (1 front, 2 back, 4 both) only: a GL face enum passed by
// mistake would set no material at all, so it is refused by name.
TEST(GngMaterial, SettersRefuseValuesOutsideTheFaceBits)
{
    struct Case { uint16_t faces; bool taken; };
    // GL_FRONT is 0x0404 and so contains the bit 4 that means both faces. Looking only for a known
    // bit would let it through; the setters must refuse any value with bits outside 1, 2 and 4.
    // Zero is refused too, as it names no face.
    const Case cases[] = {{GngFaces::front, true}, {GngFaces::back, true}, {GngFaces::both, true},
                          {GngFaces::front | GngFaces::back, true}, {0, false},
                          {GL_FRONT_AND_BACK, false}, {GL_FRONT, false}, {8, false}};
    for (const Case& c : cases) {
        GngState state;
        testing::internal::CaptureStderr();
        EXPECT_EQ(state.setDiffuse(c.faces, {1, 0, 0, 1}), c.taken) << c.faces;
        EXPECT_EQ(state.setAmbient(c.faces, {0, 1, 0, 1}), c.taken) << c.faces;
        EXPECT_EQ(state.setShininess(c.faces, 10), c.taken) << c.faces;
        std::string log = testing::internal::GetCapturedStderr();
        // Each accepted setter adds an attribute of its own kind, three in total. A refused one
        // must leave the state untouched, not with an attribute that has no faces.
        EXPECT_EQ(state.attributes.size(), c.taken ? 3u : 0u) << c.faces;
        for (const char* call : {"GngState::setDiffuse", "GngState::setAmbient", "GngState::setShininess"})
            EXPECT_EQ(log.find(call) != std::string::npos, !c.taken) << c.faces << " " << call;
    }
}

TEST(GngStateManagerCurrent, FirstManagerIsCurrentUntilDestroyed)
{
    // The current manager is shared by the whole process, so this also requires that no manager of
    // an earlier test is still current.
    ASSERT_EQ(GngStateManager::current(), nullptr);
    {
        GngStateManager first;
        GngStateManager second;
        EXPECT_EQ(GngStateManager::current(), &first);
        EXPECT_EQ(second.serial(), first.serial() + 1);
        second.makeCurrent();
        EXPECT_EQ(GngStateManager::current(), &second);
        // Makes the first manager current again before the scope ends. Locals are destroyed in
        // reverse order, so second goes while it is not current, and then the destruction of first
        // leaves no current manager.
        GngStateManager::makeCurrent(&first);
    }
    EXPECT_EQ(GngStateManager::current(), nullptr);
}

TEST(GngTextureEnv, SentOnceUntilMarkedChangedAndColourOnlyForBlendAndCombine)
{
    GngGLRecorder recorder(false);
    recorder.start();
    // Stands for what the cache knows of one unit. Applying an environment compares it with this
    // record and notes it there, which is why the second apply sends nothing.
    GngTexUnit record;
    BtkRefPtr<GngTextureEnv> modulate = new GngTextureEnv(GL_MODULATE);
    modulate->colour = GngVec4f(1, 1, 1, 1);
    modulate->apply(record);
    modulate->apply(record);
    EXPECT_EQ(recorder.count("glTexEnvi"), 1);
    // A colour is set, but GL_MODULATE does not use it, so it is not sent.
    EXPECT_EQ(recorder.count("glTexEnvfv"), 0);
    modulate->changed = true;
    modulate->apply(record);
    EXPECT_EQ(recorder.count("glTexEnvi"), 2);
    BtkRefPtr<GngTextureEnv> combine = new GngTextureEnv(GL_COMBINE);
    combine->apply(record);
    EXPECT_EQ(recorder.count("glTexEnvfv"), 1);
}

TEST(GngTextureGen, ModesSendTheirCoordinates)
{
    struct Case { uint32_t mode; int modes; int planes; };
    // Each coordinate takes one glTexGeni: S and T for sphere maps, S, T and R for reflection and
    // normal maps, and all four for the linear modes, which also need a plane for each coordinate.
    const Case cases[] = {{GL_SPHERE_MAP, 2, 0}, {GL_REFLECTION_MAP, 3, 0}, {GL_NORMAL_MAP, 3, 0},
                          {GL_EYE_LINEAR, 4, 4}, {GL_OBJECT_LINEAR, 4, 4}};
    for (const Case& c : cases) {
        GngGLRecorder recorder(false);
        recorder.start();
        GngTexUnit record;
        BtkRefPtr<GngTextureGen> generation = new GngTextureGen();
        generation->mode = c.mode;
        generation->apply(record);
        EXPECT_EQ(recorder.count("glTexGeni"), c.modes) << std::hex << c.mode;
        EXPECT_EQ(recorder.count("glTexGenfv"), c.planes) << std::hex << c.mode;
        EXPECT_EQ(record.generation.get(), generation.get());
    }
}

TEST(GngMaterial, FaceFlagsChooseTheGLFaces)
{
    struct Case { uint16_t faces; std::vector<int64_t> glFaces; };
    // The flag 4 wins over the single faces: 5 is 4 and 1, yet gives one call for
    // GL_FRONT_AND_BACK. 3 has both single flags without it and gives two calls, front before
    // back. 0 gives none.
    const Case cases[] = {{5, {GL_FRONT_AND_BACK}}, {1, {GL_FRONT}}, {2, {GL_BACK}}, {3, {GL_FRONT, GL_BACK}}, {0, {}}};
    for (const Case& c : cases) {
        GngGLRecorder recorder(false);
        recorder.start();
        BtkRefPtr<GngDiffuse> diffuse = new GngDiffuse();
        diffuse->faces = c.faces;
        diffuse->apply();
        ASSERT_EQ(recorder.total(), int(c.glFaces.size())) << c.faces;
        for (size_t i = 0; i < c.glFaces.size(); ++i)
            EXPECT_EQ(recorder.calls()[i].args[0], c.glFaces[i]);
    }
    GngGLRecorder recorder(false);
    recorder.start();
    BtkRefPtr<GngShininess> shininess = new GngShininess();
    shininess->apply();
    EXPECT_EQ(recorder.total(), 0); // the default holds no face flag
    shininess->faces = GngFaces::both;
    // Only the front value is set. With the flag for both faces it is the one sent for
    // GL_FRONT_AND_BACK.
    shininess->front = 20;
    shininess->apply();
    ASSERT_EQ(recorder.count("glMaterialf"), 1);
    EXPECT_EQ(recorder.calls()[0].args[0], GL_FRONT_AND_BACK);
    EXPECT_EQ(recorder.calls()[0].args[2], 20000); // thousandths
}

TEST(GngLight, AppliedUnderAnIdentityModelviewThatIsPoppedAgain)
{
    GngGLRecorder recorder(false);
    recorder.start();
    BtkRefPtr<GngLight> light = new GngLight();
    // GL transforms a light's position by the modelview matrix in effect when glLightfv is called.
    // The matrix is pushed for that and popped last, so the caller's own transformation is left as
    // it was.
    light->apply(2);
    EXPECT_EQ(recorder.count("glEnable", GL_LIGHT2), 1);
    EXPECT_EQ(recorder.count("glLightfv", GL_LIGHT2), 4);
    EXPECT_EQ(recorder.count("glPushMatrix"), 1);
    EXPECT_EQ(recorder.calls().back().name, "glPopMatrix");
    // Applying clears the flag, so the light is not sent again until someone marks it changed.
    EXPECT_FALSE(light->changed);
}

TEST(GngGL, ExtensionTestMatchesWholeWordsOnly)
{
    const char* extensions = "GL_ARB_multitexture_extra GL_EXT_texture GL_ARB_sync GL_EXT_texture_filter_anisotropic";
    struct Case { const char* name; bool expected; };
    // A plain substring search would get several of these wrong, reporting an extension the driver
    // does not offer. A name counts only when it is a complete word between spaces or the ends of
    // the list.
    const Case cases[] = {
        {"GL_ARB_multitexture", false},          // only the start of a longer word
        {"GL_EXT_texture", true},                // also a prefix of a later word, but here whole
        {"GL_EXT_texture_filter_anisotropic", true}, // at the very end
        {"GL_ARB_multitexture_extra", true},     // at the very start
        {"GL_ARB", false},
        {"", false},
        {"GL_ARB_sync GL_EXT_texture", false},   // a space in the name
        {"texture", false},                      // inside a word
    };
    for (const Case& c : cases)
        EXPECT_EQ(GngGL::isExtensionInString(extensions, c.name), c.expected) << c.name;
    EXPECT_FALSE(GngGL::isWglExtensionSupported("WGL_ARB_pbuffer"));
}

TEST(GngGL, SoftwareRendererKnownByItsRasteriserName)
{
    struct Case { const char* renderer; bool software; };
    // LLVM in the name is no sign of software rendering, as the third row shows, so the test goes
    // by the rasteriser's own name. An empty name, and a null one below, count as not software.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.42, 5.10.0)", false}, // LLVM compiles its shaders
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GngGL::isSoftwareRendererName(c.renderer), c.software) << c.renderer;
    EXPECT_FALSE(GngGL::isSoftwareRendererName(nullptr));
}
