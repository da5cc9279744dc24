// The HUD on a real context: an idle HUD leaves the frame alone, the message box's extent,
// the glider icon's nose, and the pictures a pilot sees (hud_mode1.png with the demo
// glider's readouts, loading.png) saved in the build tree.
#include "support/GlTestContext.h"
#include "support/TempDir.h"
#include "WidgetTestSupport.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngStateManager.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntCombustionEngine.h"
#include "flight/VntElectricEngine.h"
#include "flight/VntHumanPilot.h"
#include "navdata/VntOptions.h"
#include "navdata/VntWaypoint.h"
#include "simui/hud/VntHud.h"
#include "simui/widgets/VntGliderIcon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <filesystem>

namespace {

class HudGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        manager.makeCurrent();
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        VntWidget::setScale(1.0);
        glViewport(0, 0, gl.width(), gl.height());
        glClearColor(0.35f, 0.55f, 0.8f, 1); // a sky
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override
    {
        GngStateManager::makeCurrent(nullptr);
        GngFont::clearCache();
    }
    void loadFonts(VntHud& hud)
    {
        VntOptions options;
        options.screen_width = gl.width();
        options.screen_height = gl.height();
        ASSERT_TRUE(hud.loadFonts(options)) << "fonts missing in " << Btk::dataDir;
    }
    void save(const char* name) { gl.saveFrame(std::string(VT_BINARY_DIR) + "/" + name); }
    bool sky(int x, int y) const
    {
        auto p = gl.pixel(x, y);
        return std::abs(p[0] - 89) <= 1 && std::abs(p[1] - 140) <= 1 && std::abs(p[2] - 204) <= 1;
    }
    void ortho()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    GlTestContext gl{800, 500};
    GngStateManager manager;
};

TEST_F(HudGLTest, ModeZeroWithAnEmptyQueueLeavesTheFrameUntouched)
{
    VntHud hud;
    loadFonts(hud);
    hud.mode = 0;
    VntHudView view;
    view.hasAircraft = true;
    const QImage before = gl.grabFrame();
    hud.begin();
    hud.drawView(view);
    hud.end();
    EXPECT_TRUE(gl.grabFrame() == before);
}

TEST_F(HudGLTest, MessageBoxReachesTenPixelsBeyondItsText)
{
    VntHud hud;
    loadFonts(hud);
    BtkRefPtr<FixedFont> font = new FixedFont(); // 8 px a glyph, 10 px high
    hud.setFonts(hud.font.get(), hud.smallFont.get(), font.get(), hud.largeFont.get());
    hud.mode = 0;
    hud.addMessage("HELLO", 1.0, 0);
    hud.begin();
    hud.drawView(VntHudView());
    hud.end();
    save("hud_message.png");
    // Text 40 x 10 centred: x 380..420, y 245..255; the box to 370..430, 235..265.
    struct Probe
    {
        int x, y;
        bool inside;
    } probes[] = {{371, 250, true}, {369, 250, false}, {429, 250, true}, {431, 250, false},
                  {400, 264, true}, {400, 266, false}, {400, 236, true}, {400, 234, false},
                  {370, 235, false}, // a rounded corner
                  {376, 241, true}};
    for (const Probe& p : probes)
        EXPECT_EQ(!sky(p.x, p.y), p.inside) << p.x << ", " << p.y;
}

// The readouts in the HUD's red over light terrain: a dark edge beside the red letters.
TEST_F(HudGLTest, ReadoutsHaveADarkEdgeOverLightGround)
{
    glClearColor(0.85f, 0.85f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    VntHud hud;
    loadFonts(hud);
    hud.mode = 1;
    VntHudView view;
    view.hasAircraft = true;
    view.altitude = 1234;
    hud.begin();
    hud.drawView(view);
    hud.end();
    save("hud_light_ground.png");
    int red = 0, dark = 0;
    for (int y = gl.height() - 50; y < gl.height(); ++y)
        for (int x = 0; x < 300; ++x) {
            const auto p = gl.pixel(x, y);
            red += p[0] > 180 && p[1] < 90 && p[2] < 90;
            dark += p[0] < 90 && p[1] < 90 && p[2] < 90;
        }
    ASSERT_GT(red, 50) << "no readouts drawn";
    EXPECT_GT(dark, red / 3) << "red letters without an edge";
}

TEST_F(HudGLTest, GliderIconNosePointsAlongTheHeading)
{
    ortho();
    struct Case
    {
        float heading;
        int tailX, tailY, noseX, noseY; // a tail-plane point, and where it would be mirrored
    } cases[] = {{0, 410, 196, 410, 304}, {90, 346, 240, 454, 240}, {180, 410, 304, 410, 196}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        drawGliderIcon(400, 250, 100, 100, c.heading);
        EXPECT_FALSE(sky(c.tailX, c.tailY)) << "tail at heading " << c.heading;
        EXPECT_TRUE(sky(c.noseX, c.noseY)) << "nothing ahead of the nose at heading " << c.heading;
    }
}

// The demo glider loaded without its models, as the flight screen would view it.
class DemoGliderHud : public HudGLTest
{
protected:
    void SetUp() override
    {
        HudGLTest::SetUp();
        const std::string dir = folder.path();
        std::filesystem::copy(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-trainer", dir,
                              std::filesystem::copy_options::recursive);
        std::string text = TempDir::read(folder.file("aircraft.cfg"));
        for (const char* key : {"ext_visual {", "int_visual {"}) {
            const size_t start = text.find(key);
            if (start != std::string::npos)
                text.erase(start, text.find("}\n", start) + 2 - start);
        }
        folder.write("aircraft.cfg", text);
        ASSERT_TRUE(glider.initialize(nullptr, dir, "aircraft.cfg", &context));
        glider.setPosition(46.52, 8.26, 1487.0);
        glider.setAttitude(35.0 * M_PI / 180.0, -0.03, 0.1);
        glider.setAirspeed(26.0);
        glider.localVelocity = BtkVec3d(21.0, 15.0, 0.8);
        glider.noseHeading = 35.0;
        glider.terrainQuery.elevation = 912.0;
        glider.vario = -0.8;
        glider.varioAverage = 1.4;
        glider.competitionId = "VT";
        glider.pilotName = "Ana Pilot";
        glider.controls->airbrakes = 0.3;
        glider.controls->aileron = 0.2;
        glider.controls->macCready = 1.5f;
        glider.setNextWaypoint(VntWaypoint(46.60, 8.30, "Ridge East", 1350.0));
        glider.config->setWind(0.0, 0.0, &glider); // the polar, as the first step fits it
    }

    TempDir folder;
    VntFlightContext context;
    VntAircraft glider{"vt-trainer"};
};

TEST_F(DemoGliderHud, ModeOneFrameAndLoadingScreenSavedForALook)
{
    VntHud hud;
    loadFonts(hud);
    std::vector<VntHudText> texts;
    hud.textLog = &texts;
    VntHudView view;
    view.clockMs = (13 * 3600 + 42 * 60 + 7) * 1000u;
    view.frameRate = 60;
    view.speedToFlyShown = true;
    view.windNorth = -4.0; // from the north-east
    view.windEast = -4.0;
    view.readAircraft(glider, nullptr);
    view.windNorth = -4.0;
    view.windEast = -4.0;
    view.camera.mode = 1;
    hud.addMessage("Tow released", 2.0, 0);
    hud.begin();
    hud.drawView(view);
    hud.end();
    save("hud_mode1.png");

    bool altitude = false, waypoint = false;
    for (const VntHudText& t : texts) {
        altitude |= t.text == "Alt: 1487.00 m (Gnd: 575.00)";
        waypoint |= t.text == "WP: Ridge East";
    }
    EXPECT_TRUE(altitude);
    EXPECT_TRUE(waypoint);
    EXPECT_GT(view.speedToFly, 60) << "the demo glider has a polar";
    EXPECT_LT(view.sinkAtSpeedToFly, 0);
    EXPECT_FALSE(sky(800 - 55, 150 + 35 - 2)) << "wind ring";
    EXPECT_FALSE(sky(400, 250)) << "message box";

    hud.tipText = "Tip: Thermals lean downwind; look for them upwind of their cloud.";
    hud.drawLoadingScreen(1.0f, 0.5f, nullptr);
    save("loading.png");
    auto dark = gl.pixel(20, 20), light = gl.pixel(20, 250);
    EXPECT_EQ(dark[0], 0);
    EXPECT_NEAR(dark[2], 196, 1);
    EXPECT_NEAR(light[0], 207, 1);
    // Five of ten segments: the sixth slot stays dark.
    auto segment = gl.pixel(int(0.4 * 800 + 2.5 * 16), int(0.49 * 500));
    auto empty = gl.pixel(int(0.4 * 800 + 5.5 * 16), int(0.49 * 500));
    EXPECT_NEAR(segment[0], 207, 1);
    EXPECT_EQ(empty[0], 0);
}

} // namespace

namespace {

bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

} // namespace

// The debug lines that need a pilot model, an autopilot, a mass model or an engine appear
// with them, with their units converted.
TEST_F(DemoGliderHud, DebugReadoutsFollowWhatTheAircraftHas)
{
    VntHudView plain;
    plain.debugMode = true;
    plain.readAircraft(glider, nullptr);
    ASSERT_NE(glider.massModel, nullptr);
    glider.massModel->waterMass = 50;
    glider.massModel->totalMass = 420;
    glider.massModel->fuelMass = 7.2;
    glider.config->wingArea = 12;
    VntHudView massed;
    massed.debugMode = true;
    massed.readAircraft(glider, nullptr);
    EXPECT_TRUE(hasLine(massed.debugRight, "w: 50.00 l  m: 420.00 kg  W: 35.0 kg/m2"));
    EXPECT_TRUE(hasLine(massed.debugRight, "fuel: 10.00 l")) << "0.72 kg to the litre";
    for (const std::string& line : plain.debugLeft)
        EXPECT_EQ(line.find("Target"), std::string::npos) << "no autopilot";

    ASSERT_NE(glider.humanPilot, nullptr) << "the demo glider's pilot physiology";
    glider.humanPilot->blackoutLevel = 0.25;
    glider.humanPilot->awarenessLevel = 0.5;
    glider.pilot = new VntAutoPilot;
    glider.pilot->targetSpeed = 25;
    glider.pilot->limitedSpeed = 20;
    auto* combustion = new VntCombustionEngine;
    combustion->engineSpeed = 2 * M_PI * 40; // 2400 rpm
    combustion->propSpeed = M_PI * 20;       // 600 rpm
    combustion->propAngle = M_PI / 2;
    combustion->thrust = 1234;
    combustion->fuelFlow = 0.002; // kg/s: 10 l/h
    combustion->torque = 300;
    combustion->exhaustTemperature = 650;
    combustion->oilTemperature = 80;
    combustion->manifoldPressure = 85000;
    glider.engine = combustion;
    VntHudView full;
    full.debugMode = true;
    full.readAircraft(glider, nullptr);
    EXPECT_TRUE(hasLine(full.debugLeft, "blackout level: 0.25 awareness level: 0.50"));
    EXPECT_TRUE(hasLine(full.debugLeft, "TargetSpeed: 90.00 TargetSpeedF: 72.00")) << "km/h";
    EXPECT_TRUE(hasLine(full.debugRight, "rpm: 2400 T: 1234N n: 0.00 P: 0.0 kW"));
    EXPECT_TRUE(hasLine(full.debugRight, "prop: 600.0 rpm, pos 1.6 (0.5 pi)"));
    EXPECT_TRUE(hasLine(full.debugRight, "fuelflow: 10.0l/h torque: 300.0Nm"));
    EXPECT_TRUE(hasLine(full.debugRight, "EGT: 650.0 Oil: 80.0 Man.prs: 0.8 bar"));

    auto* electric = new VntElectricEngine;
    electric->voltage = 270;
    electric->cellVoltage = 3.75;
    electric->current = 42.5;
    electric->motorTorque = 150;
    delete glider.engine;
    glider.engine = electric;
    VntHudView electrical;
    electrical.debugMode = true;
    electrical.readAircraft(glider, nullptr);
    EXPECT_TRUE(hasLine(electrical.debugRight, "U: 270.0V Ucell: 3.75V I: 42.50A T: 150.0Nm"));
    for (const std::string& line : electrical.debugRight)
        EXPECT_EQ(line.find("fuelflow"), std::string::npos);
}

namespace {

// A view with every panel busy: readouts with debug lines, both bars, the controls and the
// engine columns, a task, a replayed flight's clock and the wind.
VntHudView busyView()
{
    VntHudView view;
    view.hasAircraft = true;
    view.debugMode = true;
    view.speedToFlyShown = true;
    view.frameRate = 58.25;
    view.clockMs = 49327000;
    view.altitude = 1487;
    view.heightAboveGround = 575;
    view.latitude = 46.52;
    view.longitude = 8.26;
    view.heading = 35;
    view.trueAirspeed = 31;
    view.groundSpeed = 25.8;
    view.vario = 1.2;
    view.averageVario = 0.8;
    view.competitionId = "VT";
    view.pilotName = "Ana Pilot";
    view.camera.mode = 1;
    view.camera.latitude = -47.5;
    view.camera.longitude = 8.25;
    view.camera.altitude = 1620;
    view.camera.heading = 270;
    VntHudControls& c = view.controls;
    c.present = c.hasFlaps = c.hasEngine = c.combustion = c.retractableGear = c.gearDown = true;
    c.aileron = 0.4;
    c.elevator = -0.3;
    c.rudder = 0.6;
    c.airbrakes = 0.25;
    c.flaps = 0.5;
    c.throttle = 0.75;
    c.mixture = 0.9;
    c.propPitch = 0.35;
    c.parkBrake = true;
    c.waterValve = 2;
    view.hasEngine = true;
    view.engine.mainSwitch = view.engine.ignition = view.engine.running = view.engine.debug = true;
    view.engine.magnetos = 3;
    view.engine.fuelValve = 1;
    view.engine.fuelValveCount = 2;
    view.engine.engineRpm = 2400;
    view.engine.propRpm = 1200;
    view.replay.present = true;
    view.replay.replayTime = 45296;
    view.replay.dateText = "2026-06-21";
    view.task.present = true;
    view.task.currentPoint = 2;
    view.task.pointName = "Ridge East";
    view.task.pointDistance = 9400;
    view.task.flownDistance = 41200;
    view.task.averageSpeed = 78.5;
    view.target.kind = VntHudTarget::waypoint;
    view.target.name = "Ridge East";
    view.target.bearing = 75;
    view.target.distance = 9400;
    view.target.elevation = 1350;
    view.macCready = 1.5;
    view.speedToFly = 98;
    view.speedToFlyAirMass = 92;
    view.sinkAtSpeedToFly = -0.8;
    view.windNorth = -4;
    view.windEast = -4;
    for (int i = 0; i < 8; ++i)
        view.debugLeft.push_back("roll: 1.25 pitch: -2.00 yaw: 35.00 EAS: 92.10 #" + std::to_string(i));
    for (int i = 0; i < 12; ++i)
        view.debugRight.push_back("Vgnd: [ 21.00 15.00 0.80 ] m/s #" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        view.debugBottom.push_back("geometry cache: 12.50, max: 64.00 #" + std::to_string(i));
    return view;
}

} // namespace

// The frame collected in the overlay's batch shows what the same frame drawn shape by shape
// and text by text in immediate mode shows, to a step of rounding, in every mode and
// camera, and on the loading screen.
TEST_F(HudGLTest, BatchedFrameDrawsWhatImmediateModeDraws)
{
    VntHud hud;
    loadFonts(hud);
    hud.tipText = "Tip: Thermals lean downwind; look for them upwind of their cloud.";
    struct Case
    {
        const char* what;
        int mode;
        int camera;
    } cases[] = {
        {"mode 1 with debug readouts", 1, 1}, {"mode 1 in the cockpit", 1, 0}, {"mode 2", 2, 1},
        {"mode 2 in the cockpit", 2, 0},      {"mode 2 in the overview", 2, 7}, {"free-flight camera", 1, 3},
        {"loading screen", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VntHudView view = busyView();
        view.camera.mode = c.camera;
        auto frame = [&](bool batching) {
            glClear(GL_COLOR_BUFFER_BIT);
            hud.batching = batching;
            hud.clearMessages(1000);
            hud.addMessage("Tow released", 2.0, 0);
            if (c.mode < 0) {
                hud.drawLoadingScreen(0.8f, 0.5f, nullptr);
            } else {
                hud.mode = c.mode;
                hud.begin();
                hud.drawView(view);
                hud.end();
            }
            EXPECT_EQ(manager.stackDepth(), 0u);
            return gl.grabFrame();
        };
        const QImage expected = frame(false);
        const QImage drawn = frame(true);
        int differing = 0, drawnPixels = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                             std::abs(qBlue(a) - qBlue(b)) > 2;
                drawnPixels += std::abs(qRed(a) - 89) > 1 || std::abs(qGreen(a) - 140) > 1;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawnPixels, 500) << "the frame shows something";
        if (differing) {
            const std::string name = std::string(VT_BINARY_DIR) + "/hud_" + std::to_string(&c - cases);
            expected.save(QString::fromStdString(name + "_immediate.png"));
            drawn.save(QString::fromStdString(name + "_batched.png"));
        }
    }
}

// The flight screen draws its windows, menus and the blackout over the HUD between the
// HUD's draw and the overlay's end: they must cover it, not the HUD them.
TEST_F(HudGLTest, WhatIsDrawnAfterTheHudLiesOverIt)
{
    VntHud hud;
    loadFonts(hud);
    hud.addMessage("Tow released", 2.0, 0);
    hud.begin();
    hud.drawView(busyView());
    manager.disable(GL_BLEND);
    vntTexturing(false);
    vntSetColor(GngVec4f(0, 0, 0, 1));
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::vertex2f(0, 0);
    GngGLCalls::vertex2f(float(gl.width()), 0);
    GngGLCalls::vertex2f(float(gl.width()), float(gl.height()));
    GngGLCalls::vertex2f(0, float(gl.height()));
    GngGLCalls::end();
    hud.end();
    const QImage frame = gl.grabFrame();
    int uncovered = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            uncovered += frame.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_EQ(uncovered, 0);
}

namespace {

// The bars and the wind arrow on 800 x 500 pixels at scale 1, without fonts: only the shapes.
class HudShapes : public HudGLTest
{
protected:
    // The panel drawn alone on a fresh sky.
    void drawAlone(const std::function<void(VntHud&)>& draw)
    {
        hud.setSize(gl.width(), gl.height());
        glClear(GL_COLOR_BUFFER_BIT);
        hud.begin();
        draw(hud);
        hud.end();
    }
    static VntHudView flying()
    {
        VntHudView view;
        view.hasAircraft = true;
        view.camera.mode = 1;
        return view;
    }
    VntHud hud;
};

// The navigation bar at the top centre (c = 400, a = 450) runs 80 x |deviation| / 60 pixels
// (at most 80) from the centre towards the side of the deviation, 10 pixels high.
TEST_F(HudShapes, NavigationBarRunsEightyPixelsPerSixtyDegrees)
{
    struct Case
    {
        double bearing, heading;
    } cases[] = {{30, 0}, {315, 0}, {10, 350}, {120, 0}, {190, 250}};
    for (const Case& c : cases) {
        double d = c.bearing - c.heading;
        d = d > 180 ? d - 360 : d <= -180 ? d + 360 : d;
        const int length = int(80 * std::min(1.0, std::fabs(d) / 60.0));
        const int side = d < 0 ? -1 : 1;
        VntHudView view = flying();
        view.heading = c.heading;
        view.target.kind = VntHudTarget::waypoint;
        view.target.bearing = c.bearing;
        view.target.distance = 5000;
        drawAlone([&](VntHud& h) { h.drawNavigation(view); });
        SCOPED_TRACE("bearing " + std::to_string(c.bearing) + " at heading " + std::to_string(c.heading));
        EXPECT_FALSE(sky(400 + side * (length - 2), 455)) << "the bar's end";
        EXPECT_TRUE(sky(400 + side * (length + 2), 455)) << "beyond its end";
        EXPECT_FALSE(sky(400 + side * 7, 455)) << "its first segment";
        EXPECT_TRUE(sky(400 - side * 7, 455)) << "nothing on the other side";
        EXPECT_TRUE(sky(400 + side * (length - 2), 462)) << "10 pixels high";
    }
}

// The speed-to-fly bar at the left (x 10..20, centre g = 250) runs 80 x |e| pixels up for
// e = (speed in km/h - speed to fly in the air mass) / 50 above 0, down below.
TEST_F(HudShapes, SpeedToFlyBarRunsEightyPixelsPerFiftyKilometresAnHour)
{
    struct Case
    {
        double speed, speedToFly; // m/s, km/h
    } cases[] = {{30, 88}, {20, 112}, {40, 100}, {25, 95}};
    for (const Case& c : cases) {
        const double e = std::max(-1.0, std::min(1.0, (c.speed * 3.6 - c.speedToFly) / 50.0));
        const int length = int(80 * std::fabs(e));
        const int side = e < 0 ? -1 : 1;
        VntHudView view = flying();
        view.trueAirspeed = c.speed;
        view.speedToFlyAirMass = c.speedToFly;
        drawAlone([&](VntHud& h) { h.drawSpeedToFly(view); });
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " m/s, to fly " + std::to_string(c.speedToFly));
        EXPECT_FALSE(sky(15, 250 + side * (length - 2))) << "the bar's end";
        EXPECT_TRUE(sky(15, 250 + side * (length + 2))) << "beyond its end";
        EXPECT_TRUE(sky(15, 250 - side * 7)) << "nothing on the other side";
        EXPECT_TRUE(sky(22, 250 + side * (length - 2))) << "10 pixels wide";
    }
}

// The arrow stands inside the ring (centre 745, 150) on the side the wind comes from, its
// tip towards the centre; in the cockpit view that side is taken from the nose.
TEST_F(HudShapes, WindArrowStandsOnTheSideTheWindComesFrom)
{
    struct Case
    {
        double north, east; // m/s, the air's motion
        int cameraMode;
        double heading;   // deg
        double fromDeg;   // where the arrow stands: clockwise from the top of the ring
    } cases[] = {
        {-5, 0, 1, 0, 0},     // from the north
        {0, -5, 1, 200, 90},  // from the east, whatever the heading outside the cockpit
        {3, 3, 1, 0, 225},    // from the south-west
        {0, -5, 0, 90, 0},    // from the east into the nose of a glider heading east
        {-5, 0, 0, 315, 45},  // from the north, ahead and right of a glider heading north-west
    };
    for (const Case& c : cases) {
        VntHudView view = flying();
        view.camera.mode = c.cameraMode;
        view.heading = c.heading;
        view.windNorth = c.north;
        view.windEast = c.east;
        drawAlone([&](VntHud& h) { h.drawWindIndicator(view, -1, -1); });
        SCOPED_TRACE("wind " + std::to_string(c.north) + ", " + std::to_string(c.east) + " camera " +
                     std::to_string(c.cameraMode));
        save(("hud_wind_" + std::to_string(int(c.fromDeg)) + "_" + std::to_string(c.cameraMode) + ".png").c_str());
        // The arrow's colour, (0.8, 0.8, 0.4).
        auto arrowAt = [&](double deg, double radius) {
            const double a = deg * M_PI / 180.0;
            auto p = gl.pixel(int(std::lround(745 + radius * std::sin(a))), int(std::lround(150 + radius * std::cos(a))));
            return std::abs(p[0] - 204) <= 12 && std::abs(p[1] - 204) <= 12 && std::abs(p[2] - 102) <= 12;
        };
        EXPECT_TRUE(arrowAt(c.fromDeg, 24)) << "the arrow";
        EXPECT_TRUE(arrowAt(c.fromDeg, 21)) << "towards its tip";
        for (double other : {90.0, 180.0, 270.0})
            EXPECT_FALSE(arrowAt(c.fromDeg + other, 24)) << "no arrow " << other << " degrees round";
    }
}

} // namespace
