// The terrain map drawn on Mesa under Xvfb: the demo scenery with a task, and single
// zones and lines measured in the pixels read back. Pictures go to the build tree.
#include "AircraftFixture.h"
#include "MapViewFixture.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngStateManager.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/MapMenuBar.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskListDialog.h"
#include "support/LogCapture.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace mapfixture;

// Records every text drawn, with fixed glyph measures: 6 pixels wide, 10 high.
class RecordingFont : public GngFont
{
public:
    struct Drawn
    {
        float x, y;
        std::string text;
    };
    RecordingFont() : GngFont(12) {}
    bool loaded() const override { return true; }
    // The text is copied into a string, so the record stays valid after the caller's buffer is
    // gone. The order of drawing is kept.
    void drawText(float x, float y, const char* text) override { drawn.push_back({x, y, text}); }
    bool getBoundingBox(const char* text, float& lowerX, float& lowerY, float& upperX, float& upperY) const override
    {
        // The box starts at zero and is as wide as the advance: "S" measures 6 by 10, so centring
        // it moves it by 3 and 5 pixels.
        lowerX = lowerY = 0;
        upperX = advance(text);
        upperY = 10;
        return true;
    }
    float advance(const char* text) const override { return 6.0f * float(std::string(text).size()); }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const Drawn& d : drawn)
            all.push_back(d.text);
        return all;
    }
    // Returns the first match or null. The pointer leads into the vector and is invalid after the
    // next text drawn or a clear().
    const Drawn* find(const std::string& text) const
    {
        for (const Drawn& d : drawn)
            if (d.text == text)
                return &d;
        return nullptr;
    }
    std::vector<Drawn> drawn;
};

// The pixels that differ between two frames, in map pixels (y up).
struct Changed
{
    int count = 0;
    // The minima start huge and the maxima at -1, so the first changed pixel sets them all. With
    // no change width() and height() mean nothing, and the zone tests therefore check count first.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    double sumX = 0, sumY = 0;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
    double meanY() const { return count ? sumY / count : 0; }
    double meanX() const { return count ? sumX / count : 0; }
};

// Both frames must have the same size, since the pixels are compared at the same coordinates. The
// slightest difference in colour counts as a change.
Changed difference(const QImage& before, const QImage& after)
{
    Changed c;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            // Image rows count from the top and map pixels from the bottom: in a frame 256 high,
            // row 0 becomes 255.
            const int up = after.height() - 1 - y;
            ++c.count;
            c.minX = std::min(c.minX, x);
            c.maxX = std::max(c.maxX, x);
            c.minY = std::min(c.minY, up);
            c.maxY = std::max(c.maxY, up);
            c.sumX += x;
            c.sumY += up;
        }
    return c;
}

void save(const QImage& image, const std::string& name)
{
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/" + name));
}

class MapDrawing : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the map is shown and painted for the first time.
        Btk::dataDir = builtDataDir();
        map.resize(256, 256);
        map.setMouseTracking(true); // as the pages have it
        map.show();
        // A fatal failure in SetUp keeps the test body from running, so no test measures a window
        // that was never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
        map.grabFramebuffer(); // GL start-up
    }
    // Detaches the map from the last task before the members are destroyed.
    void TearDown() override { map.setTask(nullptr); }

    // Paints until the terrain has no load in flight; false when it never settles.
    bool settle()
    {
        // At most 400 rounds with a wait of 10 ms each, so it gives up after some four seconds or
        // more, depending on how long the painting takes.
        for (int i = 0; i < 400; ++i) {
            map.grabFramebuffer();
            int busy = 0;
            // Finished requests count as busy too: they have been loaded but not yet taken in, so
            // the picture can still change.
            for (const BtkRefPtr<GgTerrain>& area : map.terrain()->areas)
                busy += area->numPendingRequests() + area->numFinishedRequests();
            if (busy == 0)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    void useFixtureScenery()
    {
        // Writes the small test scenery into the temporary folder first, then loads it from there;
        // the map gets it last.
        writeScenery(folders.root, "data/scenery/test", false, false);
        list = loadScenery(folders.root, "data/scenery/test", scenery);
        // Leaves just this helper when it fails: the test that called it goes on, without the
        // scenery in the map.
        ASSERT_NE(scenery, nullptr);
        map.setScenery(scenery);
    }
    // One point of the given zone, seen on a view where a pixel spans as many degrees of
    // latitude as of longitude.
    Changed drawZone(double lat, double lon, int zone, double angle1, double angle2, const std::string& picture)
    {
        map.setCenter(lat, lon);
        // 0.0256 degrees on 256 pixels are 0.0001 degrees per pixel both ways, so the 500 m
        // radius, 0.0044917 degrees of latitude, measures about 45 pixels.
        map.setSpans(0.0256, 0.0256);
        map.setAircraftPos(lat + 1, lon + 1, 0); // out of the picture
        // Taken with the final view but without a task. The later frame differs by the task alone,
        // so the changed pixels are those of the zone.
        const QImage before = map.grabFramebuffer();
        // A single point has no legs, so no lines between points disturb the measurement.
        std::vector<VntTaskPoint> points(1);
        points[0].lat = lat;
        points[0].lon = lon;
        points[0].oz = zone;
        points[0].radius = 500;
        points[0].angle1 = angle1;
        points[0].angle2 = angle2;
        BtkRefPtr<Task> task = new Task(points, 1);
        map.setTask(task.get());
        const QImage after = map.grabFramebuffer();
        save(after, picture);
        map.setTask(nullptr);
        return difference(before, after);
    }

    // Members are built in this order: the application has to exist before the list and the map,
    // which are widgets. The map comes last and is therefore destroyed first, while the folders,
    // the list and the scenery pointer are still there.
    QApplication& app = launcherApplication();
    LauncherFolders folders;
    std::unique_ptr<QListWidget> list;
    LocationSelect* scenery = nullptr;
    MapGraphicsScene map;
};

TEST_F(MapDrawing, DemoSceneryWithTaskZonesWaypointsAirfieldAirspaceAndAircraft)
{
    auto demoList = std::make_unique<QListWidget>();
    auto* demo = new LocationSelect(demoList.get());
    ASSERT_TRUE(demo->init("demo", QString::fromStdString(builtDataDir() + "/scenery/demo")));
    demo->initTerrain();
    ASSERT_TRUE(map.setScenery(demo));
    ASSERT_FALSE(map.waypoints().empty());
    ASSERT_NE(map.airspace(), nullptr);
    ASSERT_FALSE(map.airfields().empty());

    // The first paint asks for tiles; while they load, the idle tick repaints.
    map.grabFramebuffer();
    const int before = map.idleRepaints();
    // Waits up to 20 times 25 ms, half a second, and stops at the first repaint. qWait runs the
    // event loop, in which the idle tick can come.
    for (int i = 0; i < 20 && map.idleRepaints() == before; ++i)
        QTest::qWait(25);
    EXPECT_GT(map.idleRepaints(), before) << "repaints while requests are pending";
    ASSERT_TRUE(settle());
    const int settled = map.idleRepaints();
    map.idleEvent();
    EXPECT_EQ(map.idleRepaints(), settled) << "no repaint once the map is at full detail";

    // A triangle from the field round the ridge: cylinder, sector, line.
    const VntWaypointList& w = map.waypoints();
    std::vector<VntTaskPoint> points;
    // The first waypoint is used twice, as start and as finish, which closes the triangle with
    // four task points.
    for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(0)}) {
        VntTaskPoint p{w[i]};
        points.push_back(p);
    }
    points[0].oz = VntTaskPoint::LINE;
    points[0].radius = 1000;
    points[1].oz = VntTaskPoint::SECTOR;
    points[1].radius = 3000;
    points[1].angle2 = 45;
    points[2].radius = 1500;
    points[3].oz = VntTaskPoint::CYLINDER;
    BtkRefPtr<Task> task = new Task(points, 1);
    task->calcSectorAngles();
    map.setTask(task.get());
    map.setTaskEditMode(true);
    const MapAirfield& field = map.airfields()[0];
    // The size is set before the view is reset and before any pixel is worked out, because both
    // depend on it.
    map.resize(512, 512);
    map.resetView();
    map.setAircraftPos(field.lat + 1, field.lon, 45); // out of the picture first
    ASSERT_TRUE(settle());
    // The cursor over the airspace to the north: its texts at the bottom left.
    int x = 0, y = 0;
    map.geoToPixel(47.225, 10.315, x, y);
    // geoToPixel counts y from the bottom, mouse positions count from the top, hence 512 - y.
    move(map, x, 512 - y);
    // Cursor, task and view are the same in both frames and only the aircraft moves into the
    // picture, so the difference below is the glider alone.
    const QImage noGlider = map.grabFramebuffer();
    map.setAircraftPos(field.lat + 0.03, field.lon + 0.02, 45);
    const QImage frame = map.grabFramebuffer();
    save(frame, "launcher-map-demo.png");
    map.setTaskEditMode(false);
    EXPECT_EQ(map.detailText(), "Ridge North R: 1000m MSL -> FL95");
    // Just the degrees are compared. The cursor was rounded to a whole pixel, so the digits after
    // them may differ from those of 47.225.
    EXPECT_EQ(map.infoText().substr(0, 3), "47:");

    // The glider: a symbol of 50 pixels span at its position.
    const Changed glider = difference(noGlider, frame);
    map.geoToPixel(field.lat + 0.03, field.lon + 0.02, x, y);
    EXPECT_GT(glider.count, 40);
    // The mean of the changed pixels stands for the symbol's centre. The tolerances allow for a
    // shape that is not symmetric, turned by 45 degrees.
    EXPECT_NEAR(glider.meanX(), x, 4);
    EXPECT_NEAR(glider.meanY(), y, 6);
    EXPECT_LE(glider.width(), 52);
    std::set<QRgb> colours;
    for (int py = 0; py < frame.height(); ++py)
        for (int px = 0; px < frame.width(); ++px)
            colours.insert(frame.pixel(px, py));
    EXPECT_GT(colours.size(), 200u) << "the terrain textures show";
}

TEST_F(MapDrawing, LabelsAreStartFinishAndNumbers)
{
    useFixtureScenery();
    auto* font = new RecordingFont;
    // Holds a reference of its own, so that the raw pointer stays valid after the map has let go
    // of the font.
    BtkRefPtr<GngFont> keep = font;
    map.setMapFont(font);
    map.setTaskEditMode(true);
    // The view reaches from 46.9972 to 47.0228 north and from 10.0022 to 10.0278 east, so all four
    // points, up to 47.011 and 10.016, lie inside it.
    map.setCenter(47.01, 10.015);
    map.setSpans(0.0256, 0.0256);
    struct Case
    {
        int points;
        std::vector<std::string> labels;
    };
    const Case cases[] = {{1, {"S"}}, {2, {"S", "F"}}, {4, {"S", "1", "2", "F"}}};
    for (const Case& c : cases) {
        std::vector<VntTaskPoint> points(size_t(c.points));
        for (int i = 0; i < c.points; ++i) {
            points[size_t(i)].lat = 47.005 + 0.002 * i;
            points[size_t(i)].lon = 10.01 + 0.002 * i;
        }
        BtkRefPtr<Task> task = new Task(points, 1);
        map.setTask(task.get());
        // Cleared right before the paint, so that the texts counted below come from this one
        // frame.
        font->drawn.clear();
        map.grabFramebuffer();
        std::vector<std::string> labels;
        int pluses = 0;
        // Sorts the texts of the frame: one "+" belongs to each leg, so n points have n - 1. Texts
        // longer than two characters are other names on the map and are skipped.
        for (const std::string& t : font->texts()) {
            if (t == "+")
                ++pluses;
            else if (t.size() <= 2)
                labels.push_back(t);
        }
        EXPECT_EQ(labels, c.labels) << c.points << " points";
        EXPECT_EQ(pluses, c.points - 1);
    }
    // The start's label is centred on its handle, 20 pixels south of the point.
    const RecordingFont::Drawn* start = font->find("S");
    ASSERT_NE(start, nullptr);
    int x = 0, y = 0;
    map.geoToPixel(47.005, 10.01, x, y);
    // "S" is 6 wide and 10 high in the recording font, so its corner lies 3 left of and 5 below
    // the handle. One pixel is allowed for rounding.
    EXPECT_NEAR(start->x, x - 3, 1.01);
    EXPECT_NEAR(start->y, y - 20 - 5, 1.01);
    // Out of edit mode no labels are drawn.
    map.setTaskEditMode(false);
    font->drawn.clear();
    map.grabFramebuffer();
    EXPECT_EQ(font->find("S"), nullptr);
    map.setMapFont(nullptr);
}

TEST_F(MapDrawing, LineZoneWithAngleZeroIsHorizontal)
{
    useFixtureScenery();
    const Changed line = drawZone(47.01, 10.015, VntTaskPoint::LINE, 0, 180, "launcher-map-line-zone.png");
    ASSERT_GT(line.count, 0);
    // 500 m each side at 47 N: 2 x 0.0066 degrees of longitude, 132 pixels.
    EXPECT_NEAR(line.width(), 2 * 0.0044917 / std::cos(47.01 * M_PI / 180) / 0.0001, 4);
    EXPECT_LE(line.height(), 4);
    // The point is at the centre of a 256 pixel view, so a horizontal line through it has its mean
    // at 128.
    EXPECT_NEAR(line.meanY(), 128, 2);
}

TEST_F(MapDrawing, CylinderAtSixtyNorthIsTwiceAsWideAsTall)
{
    useFixtureScenery();
    // At 60 degrees north a degree of longitude is half as long as at the equator, since cos 60 is
    // 0.5. The same 500 m thus take about 90 pixels sideways and 45 up, and the ring, 180 by 90,
    // fits the view.
    const Changed ring = drawZone(60, 10, VntTaskPoint::CYLINDER, 0, 180, "launcher-map-cylinder-60n.png");
    ASSERT_GT(ring.count, 0);
    // 500 m of latitude: 0.0044917 degrees, 45 pixels each way.
    EXPECT_NEAR(ring.height(), 2 * 45, 3);
    EXPECT_NEAR(double(ring.width()) / ring.height(), 2.0, 0.06);
}

TEST_F(MapDrawing, SectorWithAngleZeroLiesSouthOfItsPoint)
{
    useFixtureScenery();
    const Changed sector = drawZone(47.01, 10.015, VntTaskPoint::SECTOR, 0, 45, "launcher-map-sector.png");
    ASSERT_GT(sector.count, 0);
    // The tip is the point itself, at 128. One pixel more is left for the thickness of the line.
    EXPECT_LE(sector.maxY, 129);
    // The sector reaches about 45 pixels down from its tip, so its mean must lie clearly below the
    // centre. It opens evenly to both sides, which keeps the mean x at 128.
    EXPECT_LT(sector.meanY(), 128 - 20);
    EXPECT_NEAR(sector.meanX(), 128, 2);
    // A quarter turn east: the sector lies west.
    const Changed turned = drawZone(47.01, 10.015, VntTaskPoint::SECTOR, 90, 45, "launcher-map-sector-90.png");
    EXPECT_LT(turned.meanX(), 128 - 20);
    EXPECT_NEAR(turned.meanY(), 128, 2);
}

TEST_F(MapDrawing, MeasuringLineShowsHeadingAndDistance)
{
    std::string heading, distance;
    // One degree on the equator is 60 nautical miles of 1.852 km, which makes 111.12 km. The
    // heading is filled up to three digits.
    MapGraphicsScene::measureTexts(0, 0, 0, 1, heading, distance);
    EXPECT_EQ(heading, "hdg:  090 deg");
    EXPECT_EQ(distance, "dist: 111.12 km");
    // Two equal points have no direction; the result must be heading 000 and distance 0.00, not an
    // invalid number.
    MapGraphicsScene::measureTexts(47, 10, 47, 10, heading, distance);
    EXPECT_EQ(heading, "hdg:  000 deg");
    EXPECT_EQ(distance, "dist: 0.00 km");
    struct Case
    {
        double lat1, lon1, lat2, lon2, heading, km;
    };
    // For the first diagonal, 0.1 degree north is 11.112 km and 0.1 degree east at 47 north about
    // 7.57 km, together 13.446 km. The way south-west is a little longer, 13.454 km, because the
    // meridians lie further apart there.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 111.12},         {0, 0, -1, 0, 180, 111.12},
        {0, 1, 0, 0, 270, 111.12},       {47, 10, 47.1, 10.1, 34.23, 13.446},
        {47, 10, 46.9, 9.9, 214.36, 13.454},
    };
    for (const Case& c : cases) {
        double hdg = 0, km = 0;
        MapGraphicsScene::measure(c.lat1, c.lon1, c.lat2, c.lon2, hdg, km);
        EXPECT_NEAR(hdg, c.heading, 0.1) << c.lat2 << ", " << c.lon2;
        EXPECT_NEAR(km, c.km, 0.01) << c.lat2 << ", " << c.lon2;
    }

    // On screen: a right-button drag over 1 degree of longitude on the equator.
    useFixtureScenery();
    auto* font = new RecordingFont;
    BtkRefPtr<GngFont> keep = font;
    map.setMapFont(font);
    map.setCenter(0, 0);
    map.setSpans(4, 4); // 64 pixels per degree
    const QImage before = map.grabFramebuffer();
    // The press is at the centre, latitude and longitude 0. Moving to x = 192 makes 64 pixels,
    // exactly one degree to the east.
    mouse(map, QEvent::MouseButtonPress, Qt::RightButton, 128, 128);
    move(map, 192, 128, Qt::RightButton);
    // Drops the texts of earlier frames, so the ones found below were drawn during the drag.
    font->drawn.clear();
    const QImage during = map.grabFramebuffer();
    save(during, "launcher-map-measure.png");
    const RecordingFont::Drawn* hdg = font->find("hdg:  090 deg");
    const RecordingFont::Drawn* dist = font->find("dist: 111.12 km");
    ASSERT_NE(hdg, nullptr);
    ASSERT_NE(dist, nullptr);
    // The heading stands 5 pixels right of and above the cursor at 192, 128; the distance stands
    // 15 pixels above the heading.
    EXPECT_FLOAT_EQ(hdg->x, 197);
    EXPECT_FLOAT_EQ(hdg->y, 133);
    EXPECT_FLOAT_EQ(dist->y, 148);
    // The recording font draws no pixels, so what changed is the line itself, about 64 pixels
    // long.
    const Changed line = difference(before, during);
    EXPECT_GE(line.width(), 60);
    // Halfway along the line. Row 127 from the top is map pixel 128 from the bottom, the height of
    // the equator here.
    const QRgb mid = during.pixel(160, 127);
    EXPECT_GT(qRed(mid), 200);
    EXPECT_LT(qGreen(mid), 60);
    mouse(map, QEvent::MouseButtonRelease, Qt::RightButton, 192, 128);
    // The release ends the measuring, so the next frame must not contain the heading any more.
    font->drawn.clear();
    map.grabFramebuffer();
    EXPECT_EQ(font->find("hdg:  090 deg"), nullptr);
    map.setMapFont(nullptr);
}

TEST_F(MapDrawing, NewTerrainCancelsTheOldOnesRequests)
{
    auto demoList = std::make_unique<QListWidget>();
    auto* demo = new LocationSelect(demoList.get());
    ASSERT_TRUE(demo->init("demo", QString::fromStdString(builtDataDir() + "/scenery/demo")));
    demo->initTerrain();
    map.setScenery(demo);
    map.zoomIn();
    map.zoomIn();
    map.grabFramebuffer();
    // Keeps the old terrain alive after the map has changed to another one, so that its counters
    // can still be read.
    BtkRefPtr<GgTerrainGroup> old = demo->terrain();
    int pending = 0;
    for (const BtkRefPtr<GgTerrain>& area : old->areas)
        pending += area->numPendingRequests();
    useFixtureScenery();
    int after = 0;
    for (const BtkRefPtr<GgTerrain>& area : old->areas)
        after += area->numPendingRequests();
    // How many requests were pending depends on the speed of the loader, so the number is just
    // reported. What counts is that none is left after the change.
    EXPECT_EQ(after, 0) << pending << " were pending";
}

TEST_F(MapDrawing, NothingDrawnWithoutBounds)
{
    map.setScenery(nullptr);
    const QImage frame = map.grabFramebuffer();
    std::set<QRgb> colours;
    // Every seventh pixel in both directions is enough to notice anything drawn over a larger
    // area; a single colour means bare background.
    for (int y = 0; y < frame.height(); y += 7)
        for (int x = 0; x < frame.width(); x += 7)
            colours.insert(frame.pixel(x, y));
    EXPECT_EQ(colours.size(), 1u);
}

TEST_F(MapDrawing, MissingTextureCompressionEndsWithOne)
{
    // Static, so that the handler can set it without capturing anything.
    static int exitCode = -1;
    RecordingPrompts prompts;
    GngGLCaps saved = GngGL::caps();
    GngGL::caps().textureCompression = false;
    // With this handler in place the call records the exit code and returns, where the test
    // process would otherwise end.
    MapGraphicsScene::ExitHandler previous = MapGraphicsScene::setExitHandler([](int code) { exitCode = code; });
    LogCapture log;
    EXPECT_FALSE(MapGraphicsScene::requireTextureCompression());
    // The handler and the capabilities are put back before the checks, because a failing ASSERT
    // leaves the test at once and would leave the faked values to later tests.
    MapGraphicsScene::setExitHandler(previous);
    GngGL::caps() = saved;
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Critical);
    EXPECT_EQ(prompts.prompts[0].title, "error");
    EXPECT_TRUE(prompts.prompts[0].text.startsWith("Unsupported graphics hardware:\nYour graphics card is missing an "
                                                   "important feature called \"Texture Compression\"\n"));
    EXPECT_TRUE(prompts.prompts[0].text.contains(MapGraphicsScene::supportAddress));
    EXPECT_TRUE(log.contains("Fatal: missing Texture Compression!"));
    // Runs on the real capabilities again and must pass.
    EXPECT_TRUE(MapGraphicsScene::requireTextureCompression()) << "Mesa has it";
}

TEST_F(MapDrawing, ToolTipRepaintsUntilItHasFadedAndIsLetGo)
{
    useFixtureScenery();
    map.setCenter(47.01, 10.015);
    map.setSpans(0.0256, 0.0256);
    map.grabFramebuffer();
    // The number of repaints to compare with. The idle tick must not add to it while nothing loads
    // and no tool tip is shown.
    const int quiet = map.idleRepaints();
    map.idleEvent();
    EXPECT_EQ(map.idleRepaints(), quiet) << "an untextured terrain loads nothing";
    move(map, 130, 126); // by "Field"
    ASSERT_NE(map.toolTip(), nullptr);
    map.idleEvent();
    // While a tool tip exists, one idle tick asks for exactly one repaint; that is what keeps the
    // fading going.
    EXPECT_EQ(map.idleRepaints(), quiet + 1);
    // Twenty paints with 20 ms between them give the tool tip at least 400 ms to appear before the
    // picture is taken.
    for (int i = 0; i < 20; ++i) { // fading in
        map.grabFramebuffer();
        QTest::qWait(20);
    }
    save(map.grabFramebuffer(), "launcher-map-tooltip.png");
    move(map, 20, 20); // out of its radius: it fades out
    // Painting is what moves the fading on and finally drops the tool tip. The loop gives up after
    // 100 rounds, at least two seconds.
    for (int i = 0; i < 100 && map.toolTip(); ++i) {
        map.grabFramebuffer();
        QTest::qWait(20);
    }
    EXPECT_EQ(map.toolTip(), nullptr) << "the paint lets go of a faded tool tip";
    const int after = map.idleRepaints();
    // With the tool tip gone the idle tick is quiet again; otherwise the map would go on
    // repainting for nothing.
    map.idleEvent();
    EXPECT_EQ(map.idleRepaints(), after);
}

TEST_F(MapDrawing, ResizeKeepsTheLatitudeSpanAndTakesTheCellRatioAtTheCentre)
{
    useFixtureScenery(); // cells 0.015 by 0.01 degrees
    map.setCenter(47.01, 10.015);
    map.setSpans(0.02, 0.03);
    map.resize(400, 200);
    // Lets the resize event arrive before the map is painted and its spans are read.
    QTest::qWait(50);
    map.grabFramebuffer();
    EXPECT_DOUBLE_EQ(map.latSpan(), 0.02);
    // Width over height is 2, times the latitude span of 0.02 and the cell ratio 0.015 / 0.01 =
    // 1.5, makes 0.06. The 0.03 set before is replaced.
    EXPECT_NEAR(map.lonSpan(), 2 * 0.02 * 1.5, 1e-12);
    map.setCenter(50, 10); // outside the terrain: ratio 1
    map.resize(300, 300);
    QTest::qWait(50);
    map.grabFramebuffer();
    // A square window outside the terrain: 1 times 0.02 times 1, so both spans are equal.
    EXPECT_NEAR(map.lonSpan(), 0.02, 1e-12);
}

TEST_F(MapDrawing, TracksTakeTheirColoursPerPoint)
{
    useFixtureScenery();
    map.setCenter(47.01, 10.015);
    map.setSpans(0.0256, 0.0256);
    // One degree away, so that the glider does not cover the track.
    map.setAircraftPos(48, 11, 0);
    MapTrack track;
    track.lineWidth = 3;
    // The points are given as longitude, then latitude: the first leg runs north, the second one
    // east.
    track.points = {{{10.005, 47.0}}, {{10.005, 47.01}}, {{10.025, 47.01}}};
    // One colour for each point. Between two points the colour blends, so the first leg is red
    // throughout and the second goes from red to green.
    track.colors = {{{1, 0, 0, 1}}, {{1, 0, 0, 1}}, {{0, 1, 0, 1}}};
    map.tracks().push_back(track);
    const QImage frame = map.grabFramebuffer();
    save(frame, "launcher-map-track.png");
    map.tracks().clear();
    int x = 0, y = 0;
    map.geoToPixel(47.005, 10.005, x, y); // first leg: red all along
    // geoToPixel counts from the bottom, the image from the top: in a frame 256 high the row is
    // 255 - y.
    const QRgb first = frame.pixel(x, 255 - y);
    EXPECT_GT(qRed(first), 200);
    EXPECT_LT(qGreen(first), 60);
    // 10.0245 lies just before the end at 10.025, where about 97 per cent of the way from red to
    // green is done.
    map.geoToPixel(47.01, 10.0245, x, y); // second leg ends green
    const QRgb last = frame.pixel(x, 255 - y);
    EXPECT_GT(qGreen(last), 150);
    EXPECT_LT(qRed(last), 100);
}

TEST_F(MapDrawing, PaintLeavesTheCurrentStateCacheAsItFoundIt)
{
    useFixtureScenery();
    // The current state cache is shared by the whole process, so it is remembered here and made
    // current again at the end.
    GngStateManager* before = GngStateManager::current();
    GngStateManager::makeCurrent(nullptr);
    map.grabFramebuffer();
    EXPECT_EQ(GngStateManager::current(), nullptr);
    {
        // The second case: another cache is current, not none. The paint needs one of its own and
        // has to hand this one back.
        GngStateManager other;
        other.makeCurrent();
        map.grabFramebuffer();
        EXPECT_EQ(GngStateManager::current(), &other);
    }
    GngStateManager::makeCurrent(before);
}

TEST_F(MapDrawing, LocationPageShowsTheDemoMapUnderItsToolBar)
{
    launcherOptions = VntOptions();
    // The page takes its sceneries from the global options, so the path is set before
    // loadSceneries.
    launcherOptions.scenery_path = builtDataDir() + "/scenery";
    TaskListDialog tasks;
    LocationDialog page(&tasks);
    page.resize(900, 640);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.loadSceneries();
    ASSERT_NE(page.currentScenery(), nullptr);
    MapGraphicsScene& view = *page.map();
    // The same waiting as in settle(), which works on the fixture's map and not on the one inside
    // the page.
    for (int i = 0; i < 400; ++i) {
        view.grabFramebuffer();
        int busy = 0;
        for (const BtkRefPtr<GgTerrain>& area : view.terrain()->areas)
            busy += area->numPendingRequests() + area->numFinishedRequests();
        if (busy == 0)
            break;
        QTest::qWait(10);
    }
    page.menuBar()->findChild<QPushButton*>("apt_button_")->setChecked(true);
    QTest::qWait(50);
    const QImage shot = page.grab().toImage();
    save(shot, "launcher-location-page.png");
    // Centred on the aircraft at the terrain's middle, 50 km across.
    EXPECT_DOUBLE_EQ(view.lonSpan(), 0.449167290005349);
    std::set<QRgb> colours;
    const QImage frame = view.grabFramebuffer();
    for (int y = 0; y < frame.height(); y += 3)
        for (int x = 0; x < frame.width(); x += 3)
            colours.insert(frame.pixel(x, y));
    EXPECT_GT(colours.size(), 200u);
    // West of the terrain the view is black, not the white page behind it.
    const QPoint west = view.mapTo(&page, QPoint(2, view.height() / 2));
    // The mask removes the alpha byte, so that just red, green and blue are compared with black.
    EXPECT_EQ(shot.pixel(west) & 0xffffff, 0u);
    // Puts the global options back to their defaults for the tests that follow, as this fixture
    // does not do it.
    launcherOptions = VntOptions();
}

} // namespace
