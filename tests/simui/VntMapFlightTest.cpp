// The map screen and the 3D task zones on a real context: which aircraft the map draws
// (silent players, the server's track permission), a zone label's pixel size at two
// distances, and the demo flight with the demo task seen on the map (map_screen.png) and
// in the world (task_zones.png).
#include "aircraft/VntAircraft.h"
#include "aircraft/VntMPAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "sim/ClockedFlight.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntSimGlobals.h"
#include "simui/map/VntMapScreen.h"
#include "simui/taskzones/VntTaskGfx.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntInterfaceServices.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

constexpr int frameWidth = 800, frameHeight = 600;

VntFlightServices nullServices;

bool lit(const std::array<uint8_t, 4>& rgba)
{
    // One channel above 40 of 255 is enough: pure red counts, a dark grey of 40, 40, 40 does not.
    // Alpha is ignored.
    return rgba[0] > 40 || rgba[1] > 40 || rgba[2] > 40;
}

// Lit pixels in the square of half-size r about (x, y).
int litAround(const GlTestContext& gl, int x, int y, int r)
{
    // The square holds (2r + 1) squared pixels, 169 for r = 6 and 25 for r = 2. Nothing clips it
    // here, so callers keep (x, y) at least r pixels inside the frame.
    int count = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            count += lit(gl.pixel(x + dx, y + dy));
    return count;
}

// Sets up a map without terrain over a flight whose init is not called. A test places aircraft
// with gliderAt, chooses the viewed one, renders and counts lit pixels where it put them. The
// fixture owns the aircraft; the flight's list only points at them.
class MapPixels : public testing::Test
{
protected:
    void SetUp() override
    {
        GlTestContext::ensureApplication();
        gl = std::make_unique<GlTestContext>(frameWidth, frameHeight);
        ASSERT_TRUE(gl->valid());
        GngGL::initExtensions();
        manager.makeCurrent();
        savedFlags = serverFlags;
        app = std::make_unique<VntApplication>();
        flight = std::make_unique<VntFlightModule>(app.get(), &nullServices);
        app->flightModule = flight.get();
        map = std::make_unique<VntMapScreen>(app.get());
        map->width = frameWidth;
        map->height = frameHeight;
        map->init(nullptr);
        // The limits go in after init and before fitToTerrain, which works out the spans from
        // them. The centre set below is the middle of this extent and falls on pixel (400, 300).
        map->minLatitude = 44;
        map->maxLatitude = 46;
        map->minLongitude = 9;
        map->maxLongitude = 11;
        map->fitToTerrain();
        map->centreLatitude = 45;
        map->centreLongitude = 10;
    }
    void TearDown() override
    {
        map.reset();
        // The list holds plain pointers into owned, which lives until the fixture itself is
        // destroyed, so it is emptied before the flight goes.
        flight->aircraftList.clear();
        app->flightModule = nullptr; // the application would delete it
        flight.reset();
        app.reset();
        serverFlags = savedFlags;
        // The manager is a member of this fixture and dies with it, so it must not stay the
        // current one for the next test.
        GngStateManager::makeCurrent(nullptr);
    }
    // A glider at the pixel with 60 s of track running 200 px west of it.
    template <class Aircraft>
    Aircraft* gliderAt(int px, int py)
    {
        auto aircraft = std::make_unique<Aircraft>("vt-trainer");
        double lat = 0, lon = 0;
        map->toMap(px, py, lat, lon);
        aircraft->setPosition(lat, lon, 1000);
        aircraft->setAttitude(M_PI / 2, 0, 0);
        // Degrees of longitude per pixel, taken from the span the map ended up with rather than
        // from the limits, so that the track's length in pixels holds whatever fitToTerrain chose.
        const double g = map->longitudeSpan / frameWidth;
        for (int i = 0; i <= 60; ++i) {
            VntTrackFix fix;
            fix.time = float(43140 + i);
            fix.lat = lat;
            // The fix at i = 0 lies 200 px west, the one at i = 30 lies 100 px west and the last
            // is at the aircraft itself. For an aircraft at x = 400 the tests therefore look for
            // the track at x = 300.
            fix.lon = lon - (60 - i) * 200 * g / 60;
            aircraft->trackFixes.push_back(fix);
        }
        Aircraft* raw = aircraft.get();
        owned.push_back(std::move(aircraft));
        flight->aircraftList.push_back(raw);
        return raw;
    }

    // Declared first and so destroyed last: the state manager and the aircraft go while the
    // context still exists.
    std::unique_ptr<GlTestContext> gl;
    GngStateManager manager;
    int savedFlags = 0xFF;
    std::unique_ptr<VntApplication> app;
    std::unique_ptr<VntFlightModule> flight;
    std::unique_ptr<VntMapScreen> map;
    std::vector<std::unique_ptr<VntAircraft>> owned;
};

TEST_F(MapPixels, SilentPlayersLeaveTheMap)
{
    VntAircraft* own = gliderAt<VntAircraft>(400, 450);
    auto* heard = gliderAt<VntMPAircraft>(400, 300);
    auto* silent = gliderAt<VntMPAircraft>(400, 150);
    // Both players share one clock and differ only in the time of their last state, 5 s and 25 s
    // before it. The limit for silence is only bracketed by these two values. The three aircraft
    // stand 150 px apart, so the probed squares do not overlap.
    heard->clock = silent->clock = 43200;
    heard->lastState.time = 43200 - 5;
    silent->lastState.time = 43200 - 25;
    flight->viewAircraft = own;
    map->render();
    gl->saveFrame(std::string(VT_BINARY_DIR) + "/map_players.png");
    EXPECT_GT(litAround(*gl, 400, 450, 6), 10) << "own icon";
    EXPECT_GT(litAround(*gl, 400, 300, 6), 10) << "a player heard 5 s ago";
    EXPECT_GT(litAround(*gl, 300, 300, 2), 0) << "its track";
    EXPECT_EQ(litAround(*gl, 400, 150, 14), 0) << "no icon or shadow after 25 s";
    EXPECT_EQ(litAround(*gl, 300, 150, 3), 0) << "no track after 25 s";
}

TEST_F(MapPixels, TracksNeedTheServersPermission)
{
    VntAircraft* own = gliderAt<VntAircraft>(400, 300);
    flight->viewAircraft = own;
    struct Case
    {
        int flags;
        bool track;
    };
    // 0xFD is 0xFF without bit 0x02, and the last case has that bit alone. Together they show that
    // this bit decides about the track and the other seven do not matter.
    for (const Case c : {Case{0xFF, true}, Case{0xFD, false}, Case{0x02, true}}) {
        serverFlags = c.flags;
        map->render();
        EXPECT_EQ(litAround(*gl, 300, 300, 2) > 0, c.track) << "flags " << c.flags;
        EXPECT_GT(litAround(*gl, 400, 300, 6), 10) << "the icon stays, flags " << c.flags;
    }
}

// The bounding box of the pixels in the label's background colour.
struct Box
{
    // An empty box starts inside out, so the first matching pixel sets all four sides. Without a
    // match right stays -1, which the caller checks. The sides are inclusive: a single pixel gives
    // width 1.
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int width() const { return right - left + 1; }
    int height() const { return top - bottom + 1; }
};

Box backgroundBox(const GlTestContext& gl)
{
    const QImage frame = gl.grabFrame();
    Box box;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            // Letters drawn over the background may fail this test without harm, since only the
            // outermost matching pixels shape the box.
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
        }
    return box;
}

TEST(TaskGfxPixels, LabelKeepsItsPixelSizeAtEveryDistance)
{
    GlTestContext::ensureApplication();
    GlTestContext gl(320, 240);
    ASSERT_TRUE(gl.valid());
    GngGL::initExtensions();
    const std::string savedData = Btk::dataDir;
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    theOptions = VntOptions();
    const float blue[4] = {0, 0, 1, 1}; // a background the test can find
    std::copy(blue, blue + 4, theOptions.label_bg_color);
    GngStateManager manager;
    manager.makeCurrent();
    BtkRefPtr<GngFont> font =
        GngFont::getFont(Btk::dataDir + VntTaskGfx::fontFile, VntTaskGfx::fontSize, GngFont::Texture);
    ASSERT_TRUE(font->loaded());
    BtkRefPtr<VntTaskGfx::Label> label(new VntTaskGfx::Label(nullptr, "TP 1", font.get()));
    Box boxes[2];
    const double distances[2] = {1000, 10000}; // m ahead of the eye
    for (int i = 0; i < 2; ++i) {
        GngGLCalls::clearColor(0, 0, 0, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // At distance d the view is 2d wide on 320 px, so a point x to the right lands at (x / d +
        // 1) * 160. The 0.75 matches the 240 rows, which keeps pixels square.
        glFrustum(-1, 1, -0.75, 0.75, 1, 100000);
        glMatrixMode(GL_MODELVIEW);
        GngMatrix modelview;
        // 200 m to the right gives 0.2 at 1 km and 0.02 at 10 km, so the label's centre is
        // expected at x = 192 and x = 163.2. A label scaled with distance would shrink tenfold
        // between the two.
        modelview.makeTranslation(200.0f, -100.0f, float(-distances[i]));
        glLoadMatrixf(modelview.data());
        label->draw(nullptr, modelview);
        boxes[i] = backgroundBox(gl);
        ASSERT_GT(boxes[i].right, 0) << distances[i] << " m";
    }
    gl.saveFrame(std::string(VT_BINARY_DIR) + "/task_label.png");
    int w = 0, h = 0;
    font->getTextSize("TP 1", w, h);
    // Equal but for the pixel the text's position rounds to.
    EXPECT_NEAR(boxes[0].width(), boxes[1].width(), 1);
    EXPECT_NEAR(boxes[0].height(), boxes[1].height(), 1);
    // Rounded by 5 px on every side around the text and its 5 px margin.
    EXPECT_NEAR(boxes[0].width(), w + 5 + 10, 2);
    EXPECT_NEAR(boxes[0].height(), h + 5 + 10, 2);
    // Centred on the projected origin: 200 m right of the axis at 1 km and at 10 km.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR((boxes[i].left + boxes[i].right) / 2.0, (200 / distances[i] + 1) * 160, 1.5) << distances[i];
    // Its glyph textures belong to this context.
    label = nullptr;
    font = nullptr;
    // The two handles above would go by themselves before gl does, but the cache outlives the
    // test, so it has to be emptied while the context is still there.
    GngFont::clearCache();
    theOptions = VntOptions();
    Btk::dataDir = savedData;
}

// Makes the flight build its task marks as a VntTaskGfx, which the cast of flight.taskGfx at the
// end of the test below relies on.
class ZoneServices : public VntInterfaceServices
{
public:
    BtkRefPtr<VntTaskMarksNode> createTaskMarks(GngScene* scene) override
    {
        return BtkRefPtr<VntTaskMarksNode>(new VntTaskGfx(scene));
    }
};

TEST(MapFlight, DemoTaskOnTheMapAndInTheWorldSavedForALook)
{
    GlTestContext::ensureApplication();
    GlTestContext gl(frameWidth, frameHeight);
    ASSERT_TRUE(gl.valid());
    GngGL::initExtensions();
    TempDir user;
    const std::string savedData = Btk::dataDir, savedUser = Btk::userDir;
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    Btk::userDir = user.path();
    std::filesystem::create_directories(user.file("log"));
    theOptions = VntOptions();
    theOptions.enable_sound = false;
    theOptions.use_trackir = false;
    theOptions.screen_width = frameWidth;
    theOptions.screen_height = frameHeight;
    VntSituation situation;
    ASSERT_TRUE(situation.read(Btk::dataDir + "/situation/demo_task.stn"));
    ASSERT_EQ(situation.task.size(), 3u);
    // South-east of the field, so that all three zones lie ahead in the world view.
    situation.latitude = 47.03;
    situation.longitude = 10.2;
    situation.altitude = 900;
    const std::string scenery = Btk::dataDir + "/scenery/demo";

    ZoneServices services;
    VntWidget::initStyle(12, 1.0);
    // The clock's time source captures this by reference and the flight is given the address of
    // services, so both are declared outside the block in which the application lives and dies.
    int64_t nowNs = 0;
    {
        VntApplication app;
        // The application owns both screens and deletes them at its end.
        auto* flying = new ClockedFlight(&app, &services);
        app.flightModule = flying;
        ClockedFlight& flight = *flying;
        ASSERT_GT(app.waypoints.readScenery(scenery), 3);
        flight.simClock.setTimeSource([&nowNs] { return nowNs; });
        ASSERT_TRUE(flight.init());
        ASSERT_TRUE(flight.initScenery(scenery));
        ASSERT_TRUE(flight.initAirspace(scenery));
        flight.setDateTime(6, 21, 13, 0, 0);
        ASSERT_TRUE(flight.initWeather(situation));
        ASSERT_TRUE(flight.initPlayerAircraft(situation, false));
        ASSERT_NE(flight.playerAircraft->task, nullptr);
        flight.resize(frameWidth, frameHeight);
        flight.prefetchTerrain(situation.latitude, situation.longitude);
        flight.setPaused(false);
        VntAircraft& glider = *flight.playerAircraft;
        // Half an hour of track: a climb in circles south-west of the field, then north.
        for (int i = 0; i < 1800; i += 5) {
            VntTrackFix fix;
            // 46800 s is 13:00, the time set on the flight above. The track holds 360 fixes, 5 s
            // apart, from 45000 to 46795, so it ends just before the present.
            fix.time = float(46800 - 1800 + i);
            // 0.02 rad per second makes one circle in about 314 s, or some 63 fixes, and nearly
            // six circles in the half hour. The circles' centre drifts meanwhile from 0.03 degrees
            // south and 0.04 west of the glider up to it.
            const double turn = i * 0.02;
            const double away = 1.0 - i / 1800.0;
            fix.lat = glider.latitude - 0.03 * away + 0.004 * std::sin(turn);
            fix.lon = glider.longitude - 0.04 * away + 0.006 * std::cos(turn);
            glider.trackFixes.push_back(fix);
        }

        auto* mapScreen = new VntMapScreen(&app);
        app.mapScreen = mapScreen;
        VntMapScreen& map = *mapScreen;
        ASSERT_TRUE(map.init(flight.terrainGroup));
        map.resize(frameWidth, frameHeight);
        map.activate();
        labelMode = 1;
        // The whole task, with the glider near the bottom edge.
        map.latitudeSpan = 0.27;
        // Resizing again to the same size keeps the new latitudeSpan and works out the
        // longitudeSpan that belongs to it.
        map.resize(frameWidth, frameHeight);
        map.centreLatitude = 47.13;
        map.centreLongitude = 10.21;
        // The glider stands 0.1 degrees below the centre, about 222 of 600 px, and so some 78 px
        // above the bottom edge. That is inside the 100 px margin where following would centre the
        // map on it and push the task out of place.
        map.follow = false;
        auto frame = [&](VntScreen& screen) {
            // Time moves only here, by a sixtieth of a second per frame in both clocks, so the run
            // does not depend on the speed of the machine. The same lambda drives the map and
            // later the flight itself.
            nowNs += int64_t(1e9 / 60);
            flight.wallMs += 1000.0 / 60;
            screen.step();
            screen.render();
        };
        for (int i = 0; i < 30; ++i)
            frame(map);
        map.mouseMove(frameWidth / 2, frameHeight / 2);
        frame(map);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        gl.saveFrame(std::string(VT_BINARY_DIR) + "/map_screen.png");
        double px = 0, py = 0;
        map.toPixel(glider.latitude, glider.longitude, px, py);
        const auto icon = gl.pixel(int(px), int(py));
        EXPECT_GT(icon[0] + icon[1] + icon[2], 600) << "the white glider at " << px << ", " << py;
        // A waypoint off the task carries its name in yellow to the right of its point.
        const auto ridgeSouth = std::find_if(app.waypoints.begin(), app.waypoints.end(),
                                             [](const VntWaypoint& w) { return w.name == "Ridge South"; });
        ASSERT_NE(ridgeSouth, app.waypoints.end());
        map.toPixel(ridgeSouth->lat, ridgeSouth->lon, px, py);
        // The scan starts 8 px to the right of the point to leave out the waypoint's own symbol.
        // Yellow means strong red and green with weak blue.
        int yellow = 0;
        for (int y = int(py) - 12; y <= int(py) + 4; ++y)
            for (int x = int(px) + 8; x < int(px) + 80; ++x) {
                const auto p = gl.pixel(x, y);
                yellow += p[0] > 170 && p[1] > 170 && p[2] < 110; // the terrain has none
            }
        EXPECT_GT(yellow, 10) << "no name beside the waypoint at " << px << ", " << py;

        flight.showTaskMarks(true);
        ASSERT_TRUE(flight.taskMarksShown());
        flight.setSpotView();
        for (int i = 0; i < 60; ++i)
            frame(flight);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        gl.saveFrame(std::string(VT_BINARY_DIR) + "/task_zones.png");
        auto* zones = dynamic_cast<VntTaskGfx*>(flight.taskGfx.get());
        ASSERT_NE(zones, nullptr);
        EXPECT_EQ(zones->childCount(), 3u);
        // Viewing an aircraft without a task empties the zones; back to the glider, they return.
        VntAircraft taskless("vt-trainer");
        flight.aircraftList.push_back(&taskless);
        flight.setViewAircraft(&taskless);
        EXPECT_EQ(zones->childCount(), 0u);
        flight.setViewAircraft(&glider);
        EXPECT_EQ(zones->childCount(), 3u);
        // taskless is a local that dies before the application does. The view went back to the
        // glider first, and now the list lets go of it too.
        flight.aircraftList.remove(&taskless);
    }
    labelMode = 0;
    // The application and its screens are gone by now, while the context declared at the top still
    // exists.
    VntWidget::cleanupFonts();
    theOptions = VntOptions();
    Btk::dataDir = savedData;
    Btk::userDir = savedUser;
}

} // namespace
