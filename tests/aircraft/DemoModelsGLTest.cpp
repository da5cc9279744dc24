// The demo aircraft, winch and parachute models as the model tool writes them: their
// measures against the aircraft files, pictures from the usual views (saved in the build
// tree), and one scene with a label, a track ribbon and a water-spray trail.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntParticleSystem.h"
#include "aircraft/VntTrackRibbon.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngNativeIO.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"
#include "engine/GngVertexArrayGroup.h"
#include "flight/VntAircraftControls.h"

// Before Qt, whose "emit" macro would meet the call.
static void spraySome(VntParticleSystem& spray, int n, const BtkVec3d& a, const BtkVec3d& b, const BtkVec3d& v)
{
    spray.emit(n, a, b, v);
}

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

// Models, textures and fonts are read from the data folder of the build tree, not of the source
// tree, so the generated data has to be there before these tests run.
const std::string dataDir = std::string(VT_BINARY_DIR) + "/data";

// An axis-aligned box that starts inside out, so that the first vertex taken in sets both corners.
// A box that met no vertex has a size of minus infinity, which cannot come near a real length, but
// its middle (lo + hi) / 2 comes out as 0; a check of the middle tells something about the mesh
// where the expected value lies away from 0.
struct Extent
{
    BtkVec3d lo{DBL_MAX, DBL_MAX, DBL_MAX}, hi{-DBL_MAX, -DBL_MAX, -DBL_MAX};
    double size(int axis) const { return axis == 0 ? hi.x - lo.x : axis == 1 ? hi.y - lo.y : hi.z - lo.z; }
};

// Vertices of every mesh below the node (meshes are vertex-array groups), untransformed.
void measure(GngNode* node, Extent& e)
{
    GngNodeList groups;
    node->findByType(GngTypeId::VertexArrayGroup, groups);
    for (const auto& g : groups) {
        // A group of another class gives a null pointer here and one without vertices has a null
        // array; the loop condition passes over both.
        auto* group = dynamic_cast<GngVertexArrayGroup*>(g.get());
        for (size_t i = 0; group && group->vertices && i < group->vertices->size(); ++i) {
            const GngVec3d v = group->vertices->get(i);
            e.lo = BtkVec3d(std::min(e.lo.x, v.x), std::min(e.lo.y, v.y), std::min(e.lo.z, v.z));
            e.hi = BtkVec3d(std::max(e.hi.x, v.x), std::max(e.hi.y, v.y), std::max(e.hi.z, v.z));
        }
    }
}

Extent extentOf(GngNode* root, const std::string& name)
{
    // All nodes of that name add to the same box, so a part split over several nodes is measured
    // as one. Nodes that lie below one another are merely read twice, which changes no minimum or
    // maximum.
    Extent e;
    GngNodeList found;
    root->findAllByName(name, found);
    for (const auto& node : found)
        measure(node.get(), e);
    return e;
}

// A drawing surface of 640 by 400 pixels with its scene and the last camera used. Members are
// destroyed in reverse order, so the context in gl outlives the scene and the camera. The tests
// declare their Picture before the models, which are thereby let go while the context still
// exists.
class Picture
{
public:
    Picture() : gl(640, 400) {}

    // Has to succeed before a model is loaded or drawn, since the extensions and the current state
    // manager are set up here once the context is known to be valid. The tests skip when it
    // returns false, so a machine without GL reports no failure.
    bool ready()
    {
        if (!gl.valid())
            return false;
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        return true;
    }

    // Looks at centre from eye (body axes, z down) and draws the node.
    void shoot(GngNode* node, const BtkVec3f& eye, const BtkVec3f& centre, const BtkVec3f& up, float fov = 40.0f,
               float farPlane = 20000.0f)
    {
        // Each shot makes a new camera and leaves it in the member, so that a test can go on
        // drawing with the same view.
        camera = new GngCamera();
        camera->setViewport(0, 0, gl.width(), gl.height());
        // The near plane at 5 cm keeps close cockpit parts in the picture. What lies beyond
        // farPlane is clipped, so a test of very distant objects must pass more than the default
        // 20 km.
        camera->setPerspective(fov, float(gl.width()) / gl.height(), 0.05f, farPlane);
        camera->lookAt(eye, centre, up);
        // covered() compares pixels with this colour in bytes: 0.55 * 255 is about 140, 0.7 * 255
        // about 178 and 0.9 * 255 about 229. The two places must change together.
        GngGLCalls::clearColor(0.55f, 0.7f, 0.9f, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera->apply();
        glEnable(GL_DEPTH_TEST);
        const GLfloat sunFromEye[4] = {0.3f, 0.6f, 1.0f, 0.0f};
        GngGLCalls::matrixMode(GL_MODELVIEW);
        GngGLCalls::pushMatrix();
        // GL multiplies a light position by the modelview matrix in force at the call. With the
        // identity loaded, the direction (w = 0) stays fixed to the eye, so all views are lit from
        // the same side of the camera; push and pop keep the matrix that was there.
        GngGLCalls::loadIdentity();
        GngGLCalls::lightfv(GL_LIGHT0, GL_POSITION, sunFromEye);
        GngGLCalls::popMatrix();
        glEnable(GL_LIGHT0);
        ++scene.frameNumber;
        GngRenderVisitor visitor(camera.get());
        // Without a node the shot ends with a cleared sky and the camera applied, ready for a test
        // that draws its objects by hand.
        if (node)
            node->accept(visitor);
        visitor.renderBins();
    }

    // Share of pixels that differ from the sky.
    double covered()
    {
        // Waits until the drawing commands are finished before pixels are read.
        glFinish();
        int n = 0;
        // Every fourth pixel along both axes is sampled: 640 by 400 gives 160 * 100 = 16000
        // samples, so a share of 0.005 means 80 of them. Both sizes divide by 4, which makes the
        // divisor below equal to the number of samples.
        for (int y = 0; y < gl.height(); y += 4)
            for (int x = 0; x < gl.width(); x += 4) {
                const auto p = gl.pixel(x, y);
                // The differences of the three channels are summed, and a sum up to 12 still
                // counts as sky, which absorbs the rounding of the clear colour.
                n += std::abs(p[0] - 140) + std::abs(p[1] - 178) + std::abs(p[2] - 229) > 12;
            }
        return n / double((gl.height() / 4) * (gl.width() / 4));
    }

    void save(const std::string& name) { gl.saveFrame(std::string(VT_BINARY_DIR) + "/" + name + ".png"); }

    GlTestContext gl;
    GngScene scene;
    BtkRefPtr<GngCamera> camera;
};

// The path is relative to the data folder, while the textures come from one shared folder whatever
// the model. Callers check the result for null.
BtkRefPtr<GngGroup> load(GngScene& scene, const std::string& path)
{
    GngNativeIO reader;
    return reader.read(&scene, dataDir + "/" + path, dataDir + "/models/textures", nullptr);
}

// Front, side, top and three-quarter pictures of a model about centre at distance d.
void shootViews(Picture& p, GngNode* node, const std::string& stem, const BtkVec3f& c, float d)
{
    // This is the up vector handed to the camera: z points down in body axes, so -z is towards the
    // top of the picture.
    const BtkVec3f down(0, 0, -1);
    struct View
    {
        const char* name;
        BtkVec3f eye, up;
    };
    // The eye sits ahead of the nose (+x), to the left (-y), above (-z), and off the front left.
    // The top view needs another up vector because its line of sight runs along z; with +x it
    // shows the nose at the top.
    const View views[] = {
        {"front", BtkVec3f(c.x + d, c.y, c.z - 0.05f * d), down},
        {"side", BtkVec3f(c.x, c.y - d, c.z - 0.05f * d), down},
        {"top", BtkVec3f(c.x, c.y, c.z - d), BtkVec3f(1, 0, 0)},
        {"three_quarter", BtkVec3f(c.x + 0.6f * d, c.y - 0.7f * d, c.z - 0.4f * d), down},
    };
    for (const View& v : views) {
        p.shoot(node, v.eye, c, v.up);
        EXPECT_GT(p.covered(), 0.005) << stem << " " << v.name;
        p.save(stem + "_" + v.name);
    }
}

} // namespace

// Lengths are in metres and body axes: x forward, y right, z down. Vertices are compared without
// their transforms, so the model has to store its parts at their place on the aircraft.
TEST(DemoModelsGL, GliderMatchesItsAeroAndGearFiles)
{
    Picture p;
    if (!p.ready())
        GTEST_SKIP() << "no GL context";
    BtkRefPtr<GngGroup> glider = load(p.scene, "aircraft/vt-trainer/vt-trainer.gng");
    ASSERT_NE(glider, nullptr);
    const Extent all = extentOf(glider.get(), "vt-trainer");
    EXPECT_NEAR(all.size(1), 17.0, 0.01); // span
    EXPECT_GT(all.size(0), 9.5);          // slender fuselage about 10 m long
    EXPECT_LT(all.size(0), 10.5);
    // Axle position and tyre radius. With z down the lowest point of a tyre is z + radius: 0.62 +
    // 0.15 = 0.77 for the nose wheel, -0.27 + 0.08 = -0.19 for the tail wheel.
    struct Wheel
    {
        const char* group;
        double x, z, radius;
    };
    for (const Wheel& w : {Wheel{"NoseWheel", 2.65, 0.62, 0.15}, Wheel{"MainWheel", -0.7, 0.62, 0.19},
                           Wheel{"TailWheel", -6.1, -0.27, 0.08}}) {
        // The search starts at the wheel's own group because the three tyres share one node name.
        const Extent tyre = extentOf(glider->findByName(w.group), "tyre");
        EXPECT_NEAR(tyre.hi.z, w.z + w.radius, 1e-3) << w.group;
        EXPECT_NEAR((tyre.lo.x + tyre.hi.x) / 2, w.x, 1e-3) << w.group;
    }
    for (const char* name : {"left aileron control", "right aileron control", "elevator control", "rudder control",
                             "left flaps control", "right airbrake control", "canopy control", "roll_Main wheel",
                             "susp_Nose wheel", "registration_fuselage", "registration_wing", "comp_tail",
                             "comp_wing", "Rudder", "RightWingTip"})
        EXPECT_NE(glider->findByName(name), nullptr) << name;

    // No definition is loaded. The visual gets a fresh set of controls, so the first pictures show
    // the model with the controls at their starting values.
    VntAircraft aircraft("vt-trainer");
    aircraft.controls = new VntAircraftControls;
    VntAircraftVisual visual;
    ASSERT_TRUE(visual.setExteriorModel(glider.get(), &aircraft));
    EXPECT_EQ(visual.aileron.size(), 2u);
    EXPECT_EQ(visual.airbrake.size(), 2u);
    visual.animate(&aircraft);
    shootViews(p, glider.get(), "demo_glider", BtkVec3f(-1.5f, 0, 0), 17.0f);

    // Right stick, full airbrakes and flaps, canopy open.
    aircraft.controls->aileron = 1.0;
    aircraft.controls->airbrakes = 1.0;
    aircraft.controls->flaps = 1.0;
    aircraft.controls->canopyOpen = true;
    // Carries the new control values into the model's transforms; the picture and the matrix
    // checks below depend on it.
    visual.animate(&aircraft);
    p.shoot(glider.get(), BtkVec3f(-9.0f, -7.0f, -4.5f), BtkVec3f(0.0f, 0, 0), BtkVec3f(0, 0, -1));
    p.save("demo_glider_controls");
    // The right aileron's trailing edge goes up (-z), the left one's down.
    GngTransform* right = dynamic_cast<GngTransform*>(glider->findByName("right aileron control"));
    GngTransform* left = dynamic_cast<GngTransform*>(glider->findByName("left aileron control"));
    ASSERT_TRUE(right && left);
    // z of a point behind the hinge after the control's matrix.
    auto zAfter = [](const GngMatrix& m, double x, double y, double z) {
        // The matrix is column-major, so elements 2, 6 and 10 form the z row and 14 is the z
        // translation.
        return m[2] * x + m[6] * y + m[10] * z + m[14];
    };
    for (const char* side : {"right", "left"}) {
        const Extent aileron = extentOf(glider.get(), std::string(side) + "_aileron");
        const GngTransform* control = side[0] == 'r' ? right : left;
        // x points forward, so the smallest x is the trailing edge, where a deflection moves the
        // surface most. The middle of the box in y and z gives the rest of the point.
        const double x = aileron.lo.x, y = (aileron.lo.y + aileron.hi.y) / 2, z = (aileron.lo.z + aileron.hi.z) / 2;
        const double moved = zAfter(control->matrix, x, y, z) - z;
        if (side[0] == 'r')
            EXPECT_LT(moved, -0.05) << side;
        else
            EXPECT_GT(moved, 0.05) << side;
    }
    // Both flaps go down with the lever.
    for (const char* side : {"right", "left"}) {
        const Extent flap = extentOf(glider.get(), std::string(side) + "_flap");
        const auto* control = dynamic_cast<GngTransform*>(glider->findByName(std::string(side) + " flaps control"));
        ASSERT_NE(control, nullptr);
        const double y = (flap.lo.y + flap.hi.y) / 2, z = (flap.lo.z + flap.hi.z) / 2;
        // Unlike the ailerons, both sides must move the same way, more than 2 cm towards +z.
        EXPECT_GT(zAfter(control->matrix, flap.lo.x, y, z) - z, 0.02) << side;
    }
}

TEST(DemoModelsGL, GliderCockpitSeenFromTheFrontSeat)
{
    Picture p;
    if (!p.ready())
        GTEST_SKIP() << "no GL context";
    BtkRefPtr<GngGroup> cockpit = load(p.scene, "aircraft/vt-trainer/vt-trainer-cockpit.gng");
    ASSERT_NE(cockpit, nullptr);
    for (const char* name : {"instrument panel root", "stick_aileron", "stick_elevator", "canopy inside"})
        EXPECT_NE(cockpit->findByName(name), nullptr) << name;
    VntAircraft aircraft("vt-trainer");
    VntAircraftVisual visual;
    ASSERT_TRUE(visual.setInteriorModel(cockpit.get(), &aircraft));
    EXPECT_NE(visual.panelRoot.get(), visual.root.get());
    EXPECT_NE(visual.stickAileron, nullptr);
    // The eye is 2.4 m ahead of the origin and 0.4 m above it, looking forward and slightly down.
    // From inside, the cockpit has to fill more than a fifth of the picture.
    p.shoot(visual.root.get(), BtkVec3f(2.4f, 0, -0.4f), BtkVec3f(6.0f, 0, 0.55f), BtkVec3f(0, 0, -1), 70.0f);
    EXPECT_GT(p.covered(), 0.2);
    p.save("demo_glider_cockpit");
}

TEST(DemoModelsGL, TowplaneHasItsPropellerAndWheels)
{
    Picture p;
    if (!p.ready())
        GTEST_SKIP() << "no GL context";
    BtkRefPtr<GngGroup> tug = load(p.scene, "aircraft/vt-tug/vt-tug.gng");
    ASSERT_NE(tug, nullptr);
    const Extent all = extentOf(tug.get(), "vt-tug");
    EXPECT_NEAR(all.size(1), 11.0, 0.01);
    EXPECT_NEAR(all.size(0), 7.5, 0.15);
    // The stopped blades reach their full diameter along z, so the height of the box is the
    // diameter and its middle the height of the hub.
    const Extent blades = extentOf(tug->findByName("prop_stopped"), "prop_stopped");
    EXPECT_NEAR(blades.size(2), 1.93, 1e-3);
    EXPECT_NEAR((blades.lo.z + blades.hi.z) / 2, 0.2, 1e-3); // the engine file's hub
    for (const char* name : {"propeller control", "prop_moving", "rudder control", "elevator control",
                             "left aileron control", "roll_Tail wheel", "steer_Tail wheel", "registration_fuselage"})
        EXPECT_NE(tug->findByName(name), nullptr) << name;
    VntAircraft aircraft("vt-tug");
    aircraft.controls = new VntAircraftControls;
    VntAircraftVisual visual;
    ASSERT_TRUE(visual.setExteriorModel(tug.get(), &aircraft));
    visual.animate(&aircraft);
    shootViews(p, tug.get(), "demo_towplane", BtkVec3f(-1.0f, 0, 0.3f), 12.0f);

    BtkRefPtr<GngGroup> cockpit = load(p.scene, "aircraft/vt-tug/vt-tug-cockpit.gng");
    ASSERT_NE(cockpit, nullptr);
    EXPECT_NE(cockpit->findByName("instrument panel root"), nullptr);
}

TEST(DemoModelsGL, WinchAndParachutes)
{
    Picture p;
    if (!p.ready())
        GTEST_SKIP() << "no GL context";
    BtkRefPtr<GngGroup> winch = load(p.scene, "models/vt-winch.gng");
    ASSERT_NE(winch, nullptr);
    const Extent guide = extentOf(winch.get(), "cable_guide");
    EXPECT_NEAR((guide.lo.x + guide.hi.x) / 2, 2.58, 1e-3);
    EXPECT_NEAR((guide.lo.y + guide.hi.y) / 2, 1.14, 1e-3);
    EXPECT_NEAR((guide.lo.z + guide.hi.z) / 2, -0.7, 1e-3);
    p.shoot(winch.get(), BtkVec3f(9.0f, 7.0f, -4.5f), BtkVec3f(0.5f, 0, -1.0f), BtkVec3f(0, 0, -1));
    EXPECT_GT(p.covered(), 0.05);
    p.save("demo_winch");
    // The name serves three times: as the file name, as the node to measure and as part of the
    // picture's name.
    for (const char* name : {"winch_parachute_open", "winch_parachute_closed"}) {
        BtkRefPtr<GngGroup> chute = load(p.scene, std::string("models/") + name + ".gng");
        ASSERT_NE(chute, nullptr) << name;
        const Extent e = extentOf(chute.get(), name);
        EXPECT_NEAR(e.hi.x, 0.0, 0.02) << name; // the cable at the origin, the chute behind it
        EXPECT_LT(e.lo.x, -1.5) << name;
        p.shoot(chute.get(), BtkVec3f(0.5f, -3.0f, -1.0f), BtkVec3f(-1.1f, 0, 0), BtkVec3f(0, 0, -1));
        EXPECT_GT(p.covered(), 0.005) << name;
        p.save(std::string("demo_") + name);
    }
}

TEST(DemoModelsGL, LabelRibbonAndSprayInOneView)
{
    Picture p;
    if (!p.ready())
        GTEST_SKIP() << "no GL context";
    // A glider flying north at 1500 m with its last 40 fixes, seen from behind and above.
    VntAircraft aircraft("vt-trainer");
    aircraft.pilotName = "Anna Berger";
    aircraft.competitionId = "VT";
    aircraft.varioAverage = 2.4;
    // Fixes 2 s apart from 36000 s (10:00:00) to 36078 s, climbing 2 m a step and weaving about 23
    // m to either side, so the ribbon has some curvature. The aircraft is then placed where step
    // 41 would be, at 1500 + 82 = 1582 m.
    for (int i = 0; i < 40; ++i) {
        VntTrackFix fix;
        fix.time = float(36000 + 2 * i);
        fix.lat = 46.0 + 0.0004 * i;
        fix.lon = 8.0 + 0.0003 * std::sin(i * 0.3);
        fix.alt = 1500.0 + 2.0 * i;
        aircraft.trackFixes.push_back(fix);
    }
    aircraft.setPosition(46.0 + 0.0004 * 41, 8.0, 1582.0);
    VntFlightContext flight;
    flight.viewAircraft = &aircraft;
    flight.labelMode = 1;
    BtkRefPtr<VntTrackRibbon> ribbon = new VntTrackRibbon(&p.scene);
    ribbon->init(&aircraft, 300, 0.0);
    ribbon->flight = &flight;
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ribbon->setColor(green);
    ribbon->setWidthFactor(3);
    ribbon->update(36000, 36600);
    // Earth-centred coordinates are around 6.4 million metres, where a float resolves half a
    // metre. Positions are therefore taken relative to the ribbon's origin in double first and
    // turned into float afterwards.
    flight.sceneOrigin = ribbon->origin;

    // Camera in earth-centred offsets from the render origin: behind, right and above.
    const BtkVec3d target = aircraft.earthPosition - flight.sceneOrigin;
    const BtkVec3d up = aircraft.earthPosition * (1.0 / aircraft.earthPosition.length());
    // North is the direction to a point 0.01 degrees further north at the same altitude, about 1.1
    // km away; over that distance the curve of the earth hardly matters.
    const BtkVec3d north = VntAircraftState::earthCentredOf(46.01, 8.0, 1582.0) - aircraft.earthPosition;
    const BtkVec3d n = north * (1.0 / north.length());
    // This is up cross n, which in a right-handed frame points to the left of the flight
    // direction. Taking 90 m of it away below therefore puts the eye on the right.
    const BtkVec3d east(-n.y * up.z + n.z * up.y, -n.z * up.x + n.x * up.z, -n.x * up.y + n.y * up.x);
    const BtkVec3d eye = target - n * 260.0 + up * 70.0 - east * 90.0;
    auto f = [](const BtkVec3d& v) { return BtkVec3f(float(v.x), float(v.y), float(v.z)); };
    p.shoot(nullptr, f(eye), f(target - n * 80.0), f(up), 45.0f);

    GngStateManager& manager = *p.scene.stateManager();
    // Refers into the camera of the last shot, so no other shoot() may come before the drawing
    // below is done.
    const GngMatrix& view = p.camera->view;
    manager.pushState();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadMatrixf(view.data());
    ribbon->draw(p.camera.get(), view);

    VntParticleTexture::create(p.scene.textureManager(), 32, 32);
    BtkRefPtr<VntParticleSystem> spray = new VntParticleSystem(&p.scene);
    spray->origin = aircraft.earthPosition;
    // The two emission points stay 8 m apart across the flight path and move back 1.2 m a turn, up
    // to 34.8 m behind the aircraft. The update after each emission ages the earlier particles by
    // 0.1 s.
    for (int i = 0; i < 30; ++i) {
        const BtkVec3d back = aircraft.earthPosition - n * (1.2 * i);
        spraySome(*spray, 6, back + east * 4.0, back - east * 4.0, n * -3.0);
        spray->update(0.1);
    }
    manager.apply(*spray->state());
    GngMatrix sprayView, at;
    const BtkVec3d offset = spray->origin - flight.sceneOrigin;
    at.makeTranslation(float(offset.x), float(offset.y), float(offset.z));
    // The product moves a point from the spray's origin to the scene's first and applies the view
    // after that; the other order would shift it along the camera's axes.
    sprayView.multiply(view, at);
    GngGLCalls::loadMatrixf(sprayView.data());
    spray->draw(p.camera.get(), sprayView);
    manager.popState();

    BtkRefPtr<GngFont> font = GngFont::getFont(dataDir + "/fonts/LiberationSans-Regular.ttf", 14, 3);
    BtkRefPtr<VntAircraftLabel> label = new VntAircraftLabel(&p.scene, font.get());
    label->flight = &flight;
    label->setColor(green);
    label->updateText(&aircraft);
    // The last word of the pilot's name appears, followed by the competition id in brackets.
    EXPECT_EQ(label->text, "Berger (VT)");
    GngMatrix labelView, labelAt;
    const BtkVec3d labelOffset = target + up * 3.0;
    labelAt.makeTranslation(float(labelOffset.x), float(labelOffset.y), float(labelOffset.z));
    labelView.multiply(view, labelAt);
    manager.pushState();
    // Without the depth test, nothing drawn before can hide the label.
    glDisable(GL_DEPTH_TEST);
    label->draw(p.camera.get(), labelView);
    manager.popState();
    EXPECT_GT(p.covered(), 0.01);
    p.save("demo_label_ribbon_spray");
    VntParticleTexture::release();
}

TEST(DemoModelsGL, LabelShowsUpTo30000MetresFromTheEye)
{
    Picture p;
    if (!p.ready())
        GTEST_SKIP() << "no GL context";
    BtkRefPtr<GngFont> font = GngFont::getFont(dataDir + "/fonts/LiberationSans-Regular.ttf", 14, 3);
    VntFlightContext flight;
    flight.labelMode = 2;
    // Ten metres to either side of the limit and the limit itself, which still counts as visible.
    // These distances are whole numbers that a float holds exactly.
    for (double distance : {29990.0, 30000.0, 30010.0}) {
        BtkRefPtr<VntAircraftLabel> label = new VntAircraftLabel(&p.scene, font.get());
        label->maxDistance = 30000.0; // as every aircraft sets it
        label->flight = &flight;
        GngMatrix at;
        at.makeTranslation(float(distance), 0, 0);
        BtkRefPtr<GngTransform> place = new GngTransform(&p.scene, at);
        place->addChild(label.get());
        // The far plane lies at 40 km, beyond all three distances, so a label that is missing was
        // left out by its own limit and not clipped.
        p.shoot(place.get(), BtkVec3f(0, 0, 0), BtkVec3f(1, 0, 0), BtkVec3f(0, 0, -1), 40.0f, 40000.0f);
        const bool drawn = p.covered() > 0.001;
        EXPECT_EQ(drawn, distance <= 30000.0) << distance << " m";
    }
}
