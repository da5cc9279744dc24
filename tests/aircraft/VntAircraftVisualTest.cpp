// The visual's binding and animation on small hand-built models: control values as node
// fractions, the propeller's moving and stopped parts, the timed gear movement, the centre
// of gravity shift and the canopy's reflection extent.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "engine/GngIndexArray.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLinearControl.h"
#include "engine/GngScene.h"
#include "engine/GngTextureGen.h"
#include "engine/GngVertexArrayGroup.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntSimpleEngine.h"
#include "navdata/VntOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Returns a borrowed pointer: the node belongs to the tree, so the parent must outlive its use.
GngLinearControl* addControl(GngGroup* parent, const std::string& name)
{
    auto* control = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    control->rangeStart = 0.0;
    control->rangeEnd = 1.0; // time equals the fraction
    control->setName(name);
    parent->addChild(control);
    return control;
}

GngNode* addNode(GngGroup* parent, const std::string& name)
{
    auto* group = new GngGroup(nullptr);
    group->setName(name);
    parent->addChild(group);
    return group;
}

// A model tree with just the nodes the visual looks for by name, where both propeller parts hang
// below the propeller's control. Names such as "left rudder control" show that further words
// around the expected ones do not prevent the binding. The plain pointers stay valid as long as
// model holds the tree.
struct SmallModel
{
    SmallModel()
    {
        model = new GngGroup(nullptr);
        model->setName("small");
        rudder = addControl(model.get(), "left rudder control");
        elevator = addControl(model.get(), "elevator control");
        gear = addControl(model.get(), "gear control main");
        propeller = addControl(model.get(), "propeller control");
        moving = addNode(propeller, "prop_moving");
        stopped = addNode(propeller, "prop_stopped");
        // The aircraft is not loaded from files, so the controls and the engine that animate()
        // reads are supplied here.
        aircraft.controls = new VntAircraftControls;
        aircraft.engine = new VntSimpleEngine;
    }
    BtkRefPtr<GngGroup> model;
    GngLinearControl *rudder, *elevator, *gear, *propeller;
    GngNode *moving, *stopped;
    VntAircraft aircraft{"small"};
    VntAircraftVisual visual;
};

} // namespace

TEST(AircraftVisual, ExteriorModelMovesItsContentUnderTheCentreOfGravityTransform)
{
    SmallModel m;
    ASSERT_TRUE(m.visual.setExteriorModel(m.model.get(), &m.aircraft));
    // The given root keeps its place and gets the new transform as its only child, while its four
    // former children move below that. Code that already holds the root can therefore go on using
    // it.
    ASSERT_EQ(m.model->childCount(), 1u);
    EXPECT_EQ(m.model->child(0), m.visual.cgTransform.get());
    EXPECT_EQ(m.visual.cgTransform->name(), "small CG");
    EXPECT_EQ(m.visual.cgTransform->childCount(), 4u);
    EXPECT_EQ(m.visual.rudder.size(), 1u);
    EXPECT_EQ(m.visual.panelRoot.get(), m.model.get()); // no panel root: the root

    // The transform moves the model by the negative offset, which brings the centre of gravity to
    // the origin: 0.25 forward becomes -0.25 in element 12, the x translation.
    m.visual.setCenterOfGravity(BtkVec3d(0.25, -0.5, 1.0));
    const GngMatrix& t = m.visual.cgTransform->matrix;
    EXPECT_FLOAT_EQ(t[12], -0.25f);
    EXPECT_FLOAT_EQ(t[13], 0.5f);
    EXPECT_FLOAT_EQ(t[14], -1.0f);
}

TEST(AircraftVisual, InteriorModelSitsBelowItsRootAndCentreOfGravityTransforms)
{
    SmallModel m;
    ASSERT_TRUE(m.visual.setInteriorModel(m.model.get(), &m.aircraft));
    // Unlike the exterior, the interior model is not rearranged inside: a new root and the
    // transform are put above it, so visual.root is no longer the model passed in.
    EXPECT_EQ(m.visual.root->name(), "small root");
    ASSERT_EQ(m.visual.root->childCount(), 1u);
    EXPECT_EQ(m.visual.root->child(0), m.visual.cgTransform.get());
    EXPECT_EQ(m.visual.cgTransform->child(0), m.model.get());
}

TEST(AircraftVisual, ControlsBecomeClampedNodeFractions)
{
    struct Case
    {
        double rudder, elevator, trim;
        double rudderNode, elevatorNode;
    };
    // A control from -1 to 1 becomes (value + 1) / 2, held within 0 and 1. Trim is added to the
    // elevator first: -0.2 - 0.2 = -0.4 gives 0.3, while 0.8 + 0.5 = 1.3 would give 1.15 and stops
    // at 1.
    for (const Case& c : {Case{1.5, 0.8, 0.5, 1.0, 1.0}, Case{-0.5, -0.2, -0.2, 0.25, 0.3},
                          Case{-3.0, 0.0, -1.5, 0.0, 0.0}}) {
        SmallModel m;
        ASSERT_TRUE(m.visual.setExteriorModel(m.model.get(), &m.aircraft));
        m.aircraft.controls->rudder = c.rudder;
        m.aircraft.controls->elevator = c.elevator;
        m.aircraft.controls->trim = c.trim;
        m.visual.animate(&m.aircraft);
        EXPECT_NEAR(m.rudder->time(), c.rudderNode, 1e-12) << c.rudder;
        EXPECT_NEAR(m.elevator->time(), c.elevatorNode, 1e-12) << c.elevator << " " << c.trim;
    }
}

TEST(AircraftVisual, PropellerShowsItsMovingPartAbove200Rpm)
{
    SmallModel m;
    ASSERT_TRUE(m.visual.setExteriorModel(m.model.get(), &m.aircraft));
    // Binding alone already selects the stopped part, so the two are not drawn together before the
    // first animation.
    EXPECT_TRUE(m.moving->hidden);
    EXPECT_FALSE(m.stopped->hidden);
    const double rpmToRadPerS = 2.0 * M_PI / 60.0;
    m.aircraft.engine->propSpeed = 201.0 * rpmToRadPerS;
    // Whole turns are dropped: 2.5 turns leave the node at half its range.
    m.aircraft.engine->propAngle = 2.5 * 2.0 * M_PI; // two and a half turns
    m.visual.animate(&m.aircraft);
    m.visual.update(0.02);
    EXPECT_FALSE(m.moving->hidden);
    EXPECT_TRUE(m.stopped->hidden);
    EXPECT_NEAR(m.propeller->time(), 0.5, 1e-9);

    // Exactly 200 rpm still counts as stopped; the moving part needs more than that.
    m.aircraft.engine->propSpeed = 200.0 * rpmToRadPerS;
    m.visual.animate(&m.aircraft);
    m.visual.update(0.02);
    EXPECT_TRUE(m.moving->hidden);
    EXPECT_FALSE(m.stopped->hidden);
}

TEST(AircraftVisual, GearExtensionRunsDownInTwoSecondsThenStops)
{
    SmallModel m;
    ASSERT_TRUE(m.visual.setExteriorModel(m.model.get(), &m.aircraft));
    m.visual.extendGear();
    EXPECT_DOUBLE_EQ(m.gear->time(), 1.0);
    // The node starts at 1 and reaches 0 after 2 s, so each half second takes off 0.25.
    for (double expected : {0.75, 0.5, 0.25, 0.0}) {
        m.visual.update(0.5);
        EXPECT_NEAR(m.gear->time(), expected, 1e-12);
    }
    EXPECT_EQ(m.visual.gearAnimation.state, 0);
    // Moves the node by hand to see whether a finished animation still writes to it; if it did,
    // 0.4 would be overwritten.
    m.gear->setPhase(0.4);
    m.visual.update(0.5); // stopped: leaves the node alone
    EXPECT_NEAR(m.gear->time(), 0.4, 1e-12);
}

TEST(AircraftVisual, CanopyOpensFromZeroToOne)
{
    SmallModel m;
    // The node has to be in the tree before setExteriorModel(), which is where the visual looks up
    // its nodes.
    GngLinearControl* canopy = addControl(m.model.get(), "canopy control");
    ASSERT_TRUE(m.visual.setExteriorModel(m.model.get(), &m.aircraft));
    m.visual.openCanopy();
    EXPECT_DOUBLE_EQ(canopy->time(), 0.0);
    m.visual.update(0.5);
    EXPECT_NEAR(canopy->time(), 0.25, 1e-12);
    // From 0.25, two more seconds would lead to 1.25; the movement stops at the end of the range,
    // and closing then starts from exactly 1.
    m.visual.update(2.0);
    EXPECT_DOUBLE_EQ(canopy->time(), 1.0);
    m.visual.closeCanopy();
    m.visual.update(1.0);
    EXPECT_NEAR(canopy->time(), 0.5, 1e-12);
}

// Models may lack any of the animated nodes, so each of these calls must cope with finding nothing
// to move.
TEST(AircraftVisual, ModelWithoutControlNodesAnimatesNothing)
{
    BtkRefPtr<GngGroup> bare = new GngGroup(nullptr);
    bare->setName("bare");
    VntAircraft aircraft("bare");
    aircraft.controls = new VntAircraftControls;
    aircraft.engine = new VntSimpleEngine;
    VntAircraftVisual visual;
    ASSERT_TRUE(visual.setExteriorModel(bare.get(), &aircraft));
    visual.bindGearNodes(&aircraft);
    visual.extendGear();
    visual.animate(&aircraft);
    visual.update(0.5);
    visual.setWingFlex(0.3);
    EXPECT_TRUE(visual.aileron.empty());
    EXPECT_EQ(visual.propMoving, nullptr);
}

namespace {

// A cockpit of vertex-array groups; the first holds the canopy's vertices at x 1..3,
// y -0.5..0.5 and the canopy indexes them, once past the end.
struct Cockpit
{
    // With flat set, all the vertices lie at y = 0, so the canopy has no width. Further groups
    // repeat the same vertices but hold no canopy, and serve to provoke the warning about more
    // than one group.
    explicit Cockpit(int groups, bool flat)
    {
        model = new GngGroup(&scene);
        model->setName("cockpit");
        for (int g = 0; g < groups; ++g) {
            auto* group = new GngVertexArrayGroup(&scene);
            auto* vertices = new GngVertexArray3f(3);
            const double y = flat ? 0.0 : 0.5;
            vertices->set(0, GngVec3d(BtkVec3d(1.0, -y, 0.0)));
            vertices->set(1, GngVec3d(BtkVec3d(3.0, y, 0.0)));
            vertices->set(2, GngVec3d(BtkVec3d(2.0, 0.0, -0.4)));
            group->vertices = vertices;
            model->addChild(group);
            if (g == 0) {
                auto* inside = new GngGroup(&scene);
                inside->setName("canopy inside");
                auto* render = new GngIndexRender(&scene);
                auto* indices = new GngIndexArray16(GL_TRIANGLES, 0);
                // Index 7 points past the three vertices; reading it would run off the array.
                for (int i : {0, 1, 2, 7})
                    indices->append(i);
                render->addIndexArray(indices);
                inside->addChild(render);
                group->addChild(inside);
            }
        }
        options.use_fbo = false;
        // The visual keeps a pointer to the options, so a test can still change them until it sets
        // the model.
        visual.options = &options;
    }
    // Members are destroyed in reverse order, so the scene outlives the nodes created with it and
    // the options outlive the visual that points to them.
    GngScene scene;
    BtkRefPtr<GngGroup> model;
    VntOptions options;
    VntAircraftVisual visual;
    VntAircraft aircraft{"cockpit"};
};

} // namespace

TEST(AircraftVisual, CanopyReflectionSpansTheCanopyAndSkipsIndicesPastTheVertices)
{
    Cockpit c(1, false);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(c.visual.setInteriorModel(c.model.get(), &c.aircraft));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Vertex Array Group"), std::string::npos);
    ASSERT_NE(c.visual.canopyTexture, nullptr);
    GngState* state = c.visual.canopyInside->state();
    ASSERT_NE(state, nullptr);
    GngTextureGen* generation = state->getTexUnit(0).generation.get();
    ASSERT_NE(generation, nullptr);
    // The planes map the canopy's extent to 0..1: S = y + 0.5 runs from 0 to 1 over y -0.5..0.5,
    // and T = (x - 1) / 2 = 0.5 x - 0.5 does so over x 1..3. An index past the vertices must not
    // widen these ranges.
    EXPECT_EQ(generation->mode, uint32_t(GL_OBJECT_LINEAR));
    // S over y -0.5..0.5, T over x 1..3.
    EXPECT_FLOAT_EQ(generation->planes[0][1], 1.0f);
    EXPECT_FLOAT_EQ(generation->planes[0][3], 0.5f);
    EXPECT_FLOAT_EQ(generation->planes[1][0], 0.5f);
    EXPECT_FLOAT_EQ(generation->planes[1][3], -0.5f);
}

TEST(AircraftVisual, TwoVertexArrayGroupsWarnOnceAndAFlatCanopyGetsNoPlanes)
{
    Cockpit c(2, true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(c.visual.setInteriorModel(c.model.get(), &c.aircraft));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string warning = "Warning: found more than one Vertex Array Group, using first one...\n";
    ASSERT_NE(err.find(warning), std::string::npos);
    // The search goes on one character after the first hit, so a second warning anywhere later
    // would be found.
    EXPECT_EQ(err.find(warning, err.find(warning) + 1), std::string::npos);
    // Scaling to 0..1 divides by the extent, and this canopy's width is 0, so no texture
    // coordinates are generated.
    EXPECT_EQ(c.visual.canopyInside->state()->getTexUnit(0).generation, nullptr);
}

TEST(AircraftVisual, CanopyReflectionModeZeroHidesTheCanopyInside)
{
    Cockpit c(1, false);
    // This has to be set before the model, since setInteriorModel() decides from it whether to
    // create the reflection texture at all.
    c.options.canopy_reflection_mode = 0;
    ASSERT_TRUE(c.visual.setInteriorModel(c.model.get(), &c.aircraft));
    EXPECT_TRUE(c.visual.canopyInside->hidden);
    EXPECT_EQ(c.visual.canopyTexture, nullptr);
}
