// The instruments in a real GL context: the digital screen's page, the docked overlay of
// the demo glider's panel and its pick, and the demo glider's cockpit in flight (saved
// as pictures in the build tree).
#include "aircraft/VntAircraftVisual.h"
#include "engine/GngCamera.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngStateManager.h"
#include "flight/FlightTestSupport.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntCombustionEngine.h"
#include "engine/GngAnimationNode.h"
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntAltimeter.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntInstrumentDisplay.h"
#include "instruments/VntVariometer.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

namespace {

// A flight context whose aircraft get real instrument panels.
class PanelFlight : public VntFlightContext
{
public:
    // An aircraft gets its panel through this hook, so VntAircraft::initialize can make one
    // without naming the concrete class. The tests below cast instrumentPanel back to
    // VntInstrumentPanel and rely on this override for that.
    BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* scene) override
    {
        return BtkRefPtr<VntInstrumentPanelBase>(new VntInstrumentPanel(scene));
    }
};

// Depth has to go together with colour: shoot turns the depth test on, and depths left from an
// earlier picture would hide parts of the next one.
void clearFrame(float r, float g, float b)
{
    GngGLCalls::clearColor(r, g, b, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws the node seen from eye towards centre (z down), lit from the front.
void shoot(GlTestContext& gl, GngScene& scene, GngNode* node, const BtkVec3f& eye, const BtkVec3f& centre, float fov)
{
    // The viewport and aspect come from the context's size, so the picture fills it without
    // distortion. The cast to float matters: as integers, 640 / 400 would give 1 instead of 1.6.
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, gl.width(), gl.height());
    camera->setPerspective(fov, float(gl.width()) / gl.height(), 0.01f, 100.0f);
    // The up vector is -z because z points down in these models.
    camera->lookAt(eye, centre, BtkVec3f(0, 0, -1));
    camera->apply();
    glEnable(GL_DEPTH_TEST);
    const GLfloat fromEye[4] = {0.2f, 0.5f, 1.0f, 0.0f};
    // OpenGL transforms a light's position by the modelview matrix current at the call. With the
    // identity loaded, the direction is fixed to the eye, so every view is lit alike; w = 0 makes
    // it a direction and not a point. The push and pop keep the camera's matrix for the drawing
    // below.
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::lightfv(GL_LIGHT0, GL_POSITION, fromEye);
    GngGLCalls::popMatrix();
    glEnable(GL_LIGHT0);
    ++scene.frameNumber;
    GngRenderVisitor visitor(camera.get());
    node->accept(visitor);
    visitor.renderBins();
}

// Adds up the differences of red, green and blue and ignores alpha. The bytes are promoted to int
// before subtracting, so a negative difference does not wrap. A shift of 10 in each channel sums
// to 30 and still counts as equal.
bool differ(const std::array<uint8_t, 4>& a, const std::array<uint8_t, 4>& b)
{
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
}

std::string picture(const char* name)
{
    return std::string(VT_BINARY_DIR) + "/" + name + ".png";
}

} // namespace

TEST(InstrumentsGL, DigitalScreenDrawsUntexturedUntilItsFirstPageThenShowsThePage)
{
    GlTestContext gl(64, 64);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    // The extensions have to be set up in the current context before hasFramebufferObject can be
    // asked.
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    BtkRefPtr<GngGroup> root = new GngGroup(&scene);
    BtkRefPtr<VntDigitalScreen> screen = new VntDigitalScreen(&scene);
    const float centre[3] = {0, 0, 0};
    screen->setScreenGeometry(centre, 1.0f, 1.0f);
    screen->setResolution(32, 32);
    root->addChild(screen.get());
    // The radius is half the side of the 1 by 1 screen, not half its diagonal, which would be
    // about 0.71.
    EXPECT_FLOAT_EQ(screen->getBound().radius, 0.5f);

    // The eye is 2 units in front of the screen. At 40 degrees the view reaches about 0.73 to each
    // side of the centre and the screen 0.5, so the centre pixel lies on the screen and the corner
    // pixel beside it.
    auto draw = [&] {
        clearFrame(0, 0, 0);
        // This is the colour the untextured screen inherits. With lighting off it arrives
        // unchanged: 0.2 and 0.9 of 255 are about 51 and 230.
        glColor4f(0.2f, 0.9f, 0.3f, 1.0f);
        glDisable(GL_LIGHTING);
        shoot(gl, scene, root.get(), BtkVec3f(-2, 0, 0), BtkVec3f(0, 0, 0), 40.0f);
        return gl.pixel(32, 32);
    };
    // Before the first page: the colour it inherits, no texture.
    const std::array<uint8_t, 4> before = draw();
    EXPECT_FALSE(screen->initialised());
    EXPECT_NEAR(before[0], 51, 3);
    EXPECT_NEAR(before[1], 230, 3);

    // Nothing is drawn on the page, so its clear colour is all it holds: 0.9, 0.1 and 0.6 of 255
    // are about 230, 26 and 153. The inherited green must no longer tint it; multiplied by 0.2,
    // the red would fall to about 46.
    screen->clearColor[0] = 0.9f;
    screen->clearColor[1] = 0.1f;
    screen->clearColor[2] = 0.6f;
    screen->clearColor[3] = 1.0f;
    ASSERT_TRUE(screen->beginDraw());
    EXPECT_TRUE(screen->endDraw());
    EXPECT_TRUE(screen->initialised());
    const std::array<uint8_t, 4> after = draw();
    EXPECT_NEAR(after[0], 230, 3);
    EXPECT_NEAR(after[1], 26, 3);
    EXPECT_NEAR(after[2], 153, 3);
    // Off screen round it: the frame's own clear colour.
    EXPECT_EQ(gl.pixel(1, 1)[0], 0);
}

TEST(InstrumentsGL, DigitalScreenRefusesPagesWithoutRenderToTexture)
{
    GlTestContext gl(16, 16);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    BtkRefPtr<VntDigitalScreen> screen = new VntDigitalScreen(&scene);
    screen->setResolution(16, 16);
    // The option is static and shared by all screens, so it is set back at the end of the test.
    // The checks in between are EXPECT and not ASSERT, so that a failure still reaches that line.
    VntDigitalScreen::fboOption = false;
    EXPECT_FALSE(screen->beginDraw());
    EXPECT_FALSE(screen->endDraw());
    EXPECT_FALSE(screen->initialised());
    VntDigitalScreen::fboOption = true;
}

TEST(InstrumentsGL, TheDemoPanelDocksIntoTheCornersAndPicksThere)
{
    GlTestContext gl(640, 400);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    PanelFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    BtkRefPtr<VntInstrumentPanel> panel = new VntInstrumentPanel(&f.scene);
    ASSERT_TRUE(panel->initialize(Btk::dataDir + "/aircraft/vt-trainer/panel.dat", &f.flight, nullptr));
    ASSERT_EQ(panel->instruments().size(), 13u); // the glass instruments last
    f.aircraft.indicatedAirspeed = 100.0 / 3.6;
    f.aircraft.vario = 2.0;
    f.aircraft.altitude = 1234.0;
    f.aircraft.totalForce = BtkVec3d(0, 0, -5000);
    panel->updateFrame(0.02, &f.flight);

    clearFrame(0.3f, 0.45f, 0.65f);
    panel->drawDocked(gl.width(), gl.height()); // stores the extent; nothing docked yet
    EXPECT_DOUBLE_EQ(panel->lastWidth, 5.0);
    EXPECT_DOUBLE_EQ(panel->lastHeight, 400.0 * 5.0 / 640.0);
    // Taken before anything is docked, from a spot that the lower left cell will cover later. It
    // is the reference that tells a drawn instrument from the bare background.
    const std::array<uint8_t, 4> sky = gl.pixel(50, 50);
    // The first four double clicks fill the corners in the order the loop below expects: lower
    // left, lower right, upper left, upper right.
    for (size_t i = 0; i < 4; ++i)
        panel->instruments()[i]->mouseDoubleClick(0, 0, 1, nullptr);
    panel->drawDocked(gl.width(), gl.height());
    gl.saveFrame(picture("demo_panel_docked"));

    // One dock unit is 128 pixels: cells centred 64 pixels in from each corner.
    const int cell = 64;
    struct Corner
    {
        int x, y; // from the top left, as the mouse gives them
        size_t instrument;
    };
    for (const Corner& c : {Corner{cell, gl.height() - cell, 0}, Corner{gl.width() - cell, gl.height() - cell, 1},
                            Corner{cell, cell, 2}, Corner{gl.width() - cell, cell, 3}}) {
        // Mouse rows count from the top and pixel rows from the bottom, so y is mirrored: 64 from
        // the top of 400 rows is pixel row 335.
        EXPECT_TRUE(differ(gl.pixel(c.x, gl.height() - 1 - c.y), sky)) << c.x << "," << c.y;
        VntInstrument* found = nullptr;
        GngNode* hit = nullptr;
        // An ASSERT, because found and hit are of use only after a successful pick.
        ASSERT_TRUE(panel->pickDocked(gl.width(), gl.height(), c.x, c.y, found, hit)) << c.x << "," << c.y;
        EXPECT_EQ(found, panel->instruments()[c.instrument].get());
        EXPECT_NE(hit, nullptr);
    }
    // The middle of the overlay holds no instrument.
    VntInstrument* found = nullptr;
    GngNode* hit = nullptr;
    EXPECT_FALSE(panel->pickDocked(gl.width(), gl.height(), gl.width() / 2, gl.height() / 2, found, hit));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(differ(gl.pixel(gl.width() / 2, gl.height() / 2), sky));

    // The flight screen's road: the display picks in the window of the last overlay.
    f.aircraft.instrumentPanel = panel.get();
    VntInstrumentDisplay display;
    auto* altimeter = dynamic_cast<VntAltimeter*>(panel->instruments()[2].get());
    ASSERT_NE(altimeter, nullptr);
    // Only the press is captured, so the text can come from nothing but the click on the altimeter
    // in the upper left cell.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(display.mousePress(&f.aircraft, cell, cell, 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Altimeter clicked!"), std::string::npos);
    // A drag of 10 pixels to the right changes the setting by 50, which is 5 per pixel. The
    // release at the same place adds nothing.
    EXPECT_TRUE(display.mouseDrag(&f.aircraft, cell + 10, cell));
    EXPECT_TRUE(display.mouseRelease(&f.aircraft, cell + 10, cell, 1));
    EXPECT_DOUBLE_EQ(altimeter->settingOffset, 50.0);
    EXPECT_FALSE(display.mouseDrag(&f.aircraft, cell + 20, cell)); // released
    EXPECT_FALSE(display.mousePress(&f.aircraft, gl.width() / 2, gl.height() / 2, 1));
    // A double click on an instrument that is already docked undocks it, here the one in the lower
    // right, and leaves three of the four.
    EXPECT_TRUE(display.mouseDoubleClick(&f.aircraft, gl.width() - cell, gl.height() - cell, 1));
    EXPECT_FALSE(panel->instruments()[1]->docked);
    EXPECT_EQ(panel->dockGroup()->childCount(), 3u);
}

TEST(InstrumentsGL, TheDemoGlidersCockpitNeedlesMoveInFlight)
{
    GlTestContext gl(640, 400);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    // The cached fonts' glyphs belong to the earlier tests' contexts.
    GngFont::clearCache();
    BuildData data;
    TempDir user;
    // The user directory is a global of the whole test program. The old value is kept for the last
    // line of the test to put back.
    const std::string savedUser = Btk::userDir;
    Btk::userDir = user.path();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    FlatTerrain ground(0.0);
    VntOptions options;
    PanelFlight flight;
    // The context is filled in before initialize, which receives it and creates the panel through
    // it.
    flight.options = &options;
    flight.scene = &scene;
    flight.terrain = &ground;
    VntAircraft glider("vt-trainer");
    ASSERT_TRUE(glider.initialize(&scene, Btk::dataDir + "/aircraft/vt-trainer", "aircraft.cfg", &flight));
    auto* panel = dynamic_cast<VntInstrumentPanel*>(glider.instrumentPanel.get());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->instruments().size(), 13u); // the glass instruments last
    ASSERT_NE(glider.interiorVisual, nullptr);
    // Hangs the panel inside the cockpit model. The pictures below draw the interior's root alone,
    // so without this the instruments would be missing from them.
    glider.interiorVisual->addToPanelRoot(panel);
    flight.viewAircraft = flight.playerAircraft = &glider;

    // A steep glide from 1200 m: the speed builds and the height unwinds.
    glider.setPosition(46.0, 8.0, 1200.0);
    glider.setAttitude(0.5, -0.25, 0.35);
    glider.setAirspeed(22.0);
    auto* airspeed = dynamic_cast<VntAirspeedInd*>(panel->instruments()[0].get());
    auto* altimeter = dynamic_cast<VntAltimeter*>(panel->instruments()[2].get());
    ASSERT_NE(airspeed, nullptr);
    ASSERT_NE(altimeter, nullptr);
    auto needleAngle = [](VntInstrument* gauge, const char* name) {
        return angleAboutX(static_cast<GngTransform*>(gauge->findNode(name, GngTypeId::Transform)));
    };
    // The eye is about 0.68 behind the panel and 0.3 above it, since the smaller z is the higher
    // one.
    const BtkVec3f eye(2.4f, 0, -0.4f), panelCentre(3.08f, 0, -0.095f);
    // Brings the visuals and gauges up to date, then draws, saves and returns the picture. It does
    // not call glider.update, so taking a picture runs no step of the flight.
    auto frame = [&](const char* name) {
        glider.updateVisual(0.02, &flight);
        panel->updateFrame(0.02, &flight);
        clearFrame(0.55f, 0.7f, 0.9f);
        shoot(gl, scene, glider.interiorVisual->root.get(), eye, panelCentre, 32.0f);
        gl.saveFrame(picture(name));
        return gl.grabFrame();
    };
    // The pilot's view ahead, with the yaw string on the canopy.
    auto ahead = [&](const char* name) {
        clearFrame(0.55f, 0.7f, 0.9f);
        shoot(gl, scene, glider.interiorVisual->root.get(), eye, BtkVec3f(6.0f, 0, 0.2f), 70.0f);
        gl.saveFrame(picture(name));
    };
    ahead("demo_cockpit_ahead_0s");
    const QImage start = frame("demo_cockpit_0s");
    // Read after the first frame call, so the needles already show the starting state and the
    // differences below measure the flight alone.
    const double speedStart = needleAngle(airspeed, "needle"), heightStart = needleAngle(altimeter, "hundred needle");
    const double iasStart = glider.indicatedAirspeed, altitudeStart = glider.altitude;
    // 250 steps of 0.02 s are 5 s of flight.
    for (int i = 0; i < 250; ++i) {
        glider.update(0.02, &flight);
        panel->updateFrame(0.02, &flight);
    }
    const QImage later = frame("demo_cockpit_5s");
    ahead("demo_cockpit_ahead_5s");
    EXPECT_GT(std::fabs(glider.indicatedAirspeed - iasStart), 2.0);
    EXPECT_GT(std::fabs(glider.altitude - altitudeStart), 20.0);
    EXPECT_GT(std::fabs(needleAngle(airspeed, "needle") - speedStart), 5.0);
    // The altimeter's hundred needle can pass through a full turn, so the difference is folded
    // into -180 to 180: from 350 to 10 degrees counts as 20 and not 340.
    EXPECT_GT(std::fabs(std::remainder(needleAngle(altimeter, "hundred needle") - heightStart, 360.0)), 5.0);
    // Counts the pixels that differ at all. 200 of the 256000 is a low bar that moving needles
    // alone should pass.
    int changed = 0;
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x)
            changed += start.pixel(x, y) != later.pixel(x, y);
    EXPECT_GT(changed, 200) << "the pictures hardly differ";
    Btk::userDir = savedUser;
}

TEST(InstrumentsGL, TheDemoTowplanesEngineGaugesFollowItsEngine)
{
    GlTestContext gl(640, 400);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    BuildData data;
    TempDir user;
    const std::string savedUser = Btk::userDir;
    Btk::userDir = user.path();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    FlatTerrain ground(0.0);
    VntOptions options;
    PanelFlight flight;
    flight.options = &options;
    flight.scene = &scene;
    flight.terrain = &ground;
    VntAircraft tug("vt-tug");
    ASSERT_TRUE(tug.initialize(&scene, Btk::dataDir + "/aircraft/vt-tug", "aircraft.cfg", &flight));
    auto* panel = dynamic_cast<VntInstrumentPanel*>(tug.instrumentPanel.get());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->instruments().size(), 7u);
    ASSERT_NE(tug.engine, nullptr);
    // The interior's root is what gets drawn below, so the panel has to be attached to it here as
    // well.
    tug.interiorVisual->addToPanelRoot(panel);
    flight.viewAircraft = flight.playerAircraft = &tug;

    // The gauges are found by their place in the towplane's panel: 3 is the tachometer, 5 the oil
    // temperature and 6 the fuel.
    VntInstrument* tacho = panel->instruments()[3].get();
    auto* oil = static_cast<GngAnimationNode*>(panel->instruments()[5]->findNode("needle_ctl", GngTypeId::AnimationNode));
    auto* fuel = static_cast<GngAnimationNode*>(panel->instruments()[6]->findNode("needle_ctl", GngTypeId::AnimationNode));
    ASSERT_NE(oil, nullptr);
    ASSERT_NE(fuel, nullptr);
    // 2400 turns a minute in radians per second. No step of the aircraft is run in this test, so
    // the values set here are the ones the gauges read.
    tug.engine->engineSpeed = 2400.0 * 2.0 * M_PI / 60.0;
    // The oil temperature belongs to the combustion engine, not to the base type that the aircraft
    // holds.
    auto* engine = dynamic_cast<VntCombustionEngine*>(tug.engine);
    ASSERT_NE(engine, nullptr);
    engine->oilTemperature = 353.15; // 80 degrees C
    panel->updateFrame(0.02, &flight);
    // The dial spreads 270 degrees over 3000 turns a minute, starting at -135, so 2400 stands at
    // 216 - 135 = 81 degrees.
    EXPECT_NEAR(angleAboutX(static_cast<GngTransform*>(tacho->findNode("needle_xfm", GngTypeId::Transform))),
                2400.0 / 3000.0 * 270.0 - 135.0, 1e-3);
    // An animated needle is checked by how far its time has run between start and end. 80 degrees
    // C must lie halfway.
    EXPECT_NEAR((oil->time() - oil->startTime()) / (oil->endTime() - oil->startTime()), 0.5, 1e-6);
    ASSERT_NE(tug.massModel, nullptr);
    // The capacity is the divisor of the expected fuel share, so it must be above zero first.
    ASSERT_GT(tug.massModel->fuelCapacity, 0.0);
    EXPECT_NEAR((fuel->time() - fuel->startTime()) / (fuel->endTime() - fuel->startTime()),
                tug.massModel->fuelMass / tug.massModel->fuelCapacity, 1e-6);

    clearFrame(0.55f, 0.7f, 0.9f);
    shoot(gl, scene, tug.interiorVisual->root.get(), BtkVec3f(-0.05f, 0, -0.03f), BtkVec3f(0.64f, 0, 0.27f), 45.0f);
    gl.saveFrame(picture("demo_tug_panel"));
    Btk::userDir = savedUser;
}
