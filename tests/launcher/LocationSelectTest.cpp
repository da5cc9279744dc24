/*
 * Checks how LocationSelect turns a scenery folder on disk into terrain blocks, airfields and a
 * nearest-airfield lookup. The tests write small folders or airfield files into temporary
 * directories, run init, readAirports or initTerrain on them, and compare the resulting lists and
 * log messages. Where terrain is loaded, init has to succeed first, since it finds the blocks that
 * initTerrain then works on. The last test runs the same path over the demo scenery in the build
 * tree.
 */
#include "LauncherTestSupport.h"

#include "launcher/setup/LocationSelect.h"
#include "support/LogCapture.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/TerrainFixture.h"

#include <QImage>
#include <QListWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A scenery folder in a temporary directory: its icon and whatever the test adds.
class SceneryFolder
{
public:
    // Qt needs its application object before a widget is constructed, so tests that use a
    // QListWidget declare their folder ahead of it.
    explicit SceneryFolder(bool withIcon = true)
    {
        launcherApplication();
        if (withIcon) {
            QImage icon(40, 30, QImage::Format_RGB32);
            icon.fill(Qt::darkGreen);
            icon.save(QString::fromStdString(dir.file("icon.png")));
        }
    }
    void addGrid(const std::string& base) { dir.write(base + ".grd", fixture::gridHeader(fixture::GridShape()).data); }
    QString path() const { return QString::fromStdString(dir.path()); }

    // Public so that tests can add files beyond the icon and grid and build expected paths from
    // the same root.
    TempDir dir;
};

// Returns null when no block has that path. The pointer refers into the scenery's own list, so use
// it before that list changes or the scenery goes away.
const LocationSelect::Block* blockAt(const LocationSelect& scenery, const std::string& basePath)
{
    for (const LocationSelect::Block& block : scenery.blocks())
        if (block.basePath == basePath)
            return &block;
    return nullptr;
}

TEST(LocationSelect, BlockNamesGiveSignedPositionAndSize)
{
    struct Case
    {
        const char* entry;
        int lat, lon, size;
    };
    // S and W make the number negative, so S071W style names give -33 and -71. The third entry has
    // X and Y in place of the direction letters and still counts as a block, with both values
    // positive.
    const Case cases[] = {{"BLK045N006E05", 45, 6, 5}, {"BLK033S071W10", -33, -71, 10}, {"BLK045X006Y05", 45, 6, 5}};
    SceneryFolder folder;
    for (const Case& c : cases)
        folder.addGrid(std::string(c.entry) + "/terrain");
    // This folder holds a valid grid like the others, so only its name can keep it out of the
    // list.
    folder.addGrid("BLKtest/terrain");
    QListWidget list;
    // There is no delete here: the list given as parent is left to destroy the item.
    auto* scenery = new LocationSelect(&list);
    ASSERT_TRUE(scenery->init("alps", folder.path()));
    EXPECT_EQ(scenery->text(), "alps");
    EXPECT_EQ(scenery->blocks().size(), 3u) << "BLKtest is no block";
    for (const Case& c : cases) {
        const LocationSelect::Block* block = blockAt(*scenery, folder.dir.path() + "/" + c.entry + "/terrain");
        ASSERT_NE(block, nullptr) << c.entry;
        EXPECT_EQ(block->lat, c.lat) << c.entry;
        EXPECT_EQ(block->lon, c.lon) << c.entry;
        EXPECT_EQ(block->size, c.size) << c.entry;
        EXPECT_EQ(block->airportsPath, folder.dir.path() + "/" + c.entry + "/airports.dat");
    }
    // The terrain is named after the folder's path, not after the title "alps" passed to init.
    EXPECT_EQ(scenery->terrain()->name(), folder.dir.path());
}

TEST(LocationSelect, BlocksWhoseHeadersFailFallBackToTheSingleTerrain)
{
    SceneryFolder folder;
    folder.dir.write("BLK045N006E05/terrain.grd", "GGFX"); // short header
    folder.addGrid("terrain");
    LogCapture log;
    QListWidget list;
    // On the stack the item must be declared after the list, so that it is destroyed first and the
    // list does not delete it.
    LocationSelect scenery(&list);
    ASSERT_TRUE(scenery.init("one", folder.path()));
    // The block with the four-byte header is dropped, and the one entry left stands for the
    // folder's own terrain. No directory name supplies its position or size, so these stay 0.
    ASSERT_EQ(scenery.blocks().size(), 1u);
    const LocationSelect::Block& block = scenery.blocks().front();
    EXPECT_EQ(block.basePath, folder.dir.path() + "/terrain");
    EXPECT_EQ(block.airportsPath, folder.dir.path() + "/airports.dat");
    EXPECT_EQ(block.lat, 0);
    EXPECT_EQ(block.lon, 0);
    EXPECT_EQ(block.size, 0);
    EXPECT_TRUE(log.contains(" - failed!"));
    EXPECT_TRUE(log.contains("VntFlightModule: Read terrain header failed!: " + folder.dir.path() + "/BLK045N006E05/terrain"));
}

TEST(LocationSelect, FolderWithoutIconOrTerrainIsNoScenery)
{
    {
        // The grid is present, so the missing icon alone makes init fail.
        SceneryFolder folder(false);
        folder.addGrid("terrain");
        LogCapture log;
        LocationSelect scenery;
        EXPECT_FALSE(scenery.init("noicon", folder.path()));
        EXPECT_TRUE(log.contains("No icon found!"));
    }
    {
        SceneryFolder folder;
        // The block directory exists but has no grid, and neither has the folder itself, so both
        // the block and the fallback to a single terrain fail.
        folder.dir.write("BLK045N006E05/readme.txt", "");
        LogCapture log;
        LocationSelect scenery;
        EXPECT_FALSE(scenery.init("empty", folder.path()));
        EXPECT_TRUE(log.contains("VntFlightModule: couldn't open Grid file: " + folder.dir.path() + "/terrain"));
        EXPECT_TRUE(log.contains("VntFlightModule: couldn't open any of the terrains in " + folder.dir.path()));
    }
}

// Covers the variations the reader must accept: a comment line and a trailing comment, an opening
// brace on its own line, repeated keys, and a block of another type. A repeated info adds a line,
// while a repeated lat overwrites the earlier one.
const char* const twoFields = R"(# fixture
airport {
  name = First Field
  code = FF1
  info = A
  info = B
  lat = 46.5
  lat = 46.25          # the later value counts
  lon = 7.5
  elev = 612.5
  runway
  {
    id = 09
    lat = 46.251
    lon = 7.49
    hdg = 87
    length = 950
  }
  runway {
    id = 27
    width = 30
  }
}
other {
  name = Not An Airfield
}
airport {
  name = Second Field
  towplane = my-tug
  lat = -33.5
  lon = 151.25
}
)";

TEST(LocationSelect, ReadsAirfieldsAndRunwaysOfAFile)
{
    TempDir dir;
    LocationSelect scenery;
    ASSERT_TRUE(scenery.readAirports(dir.write("airports.dat", twoFields)));
    ASSERT_EQ(scenery.airports().size(), 2u);
    const Airport& first = scenery.airports()[0];
    EXPECT_EQ(first.name, "First Field");
    EXPECT_EQ(first.code, "FF1");
    EXPECT_EQ(first.info, "A<br>\nB<br>\n");
    // First Field names no towplane, so this is the default; Second Field shows that a given value
    // replaces it.
    EXPECT_EQ(first.towplane, "vt-tug");
    EXPECT_DOUBLE_EQ(first.lat, 46.25);
    EXPECT_DOUBLE_EQ(first.lon, 7.5);
    EXPECT_DOUBLE_EQ(first.elev, 612.5);
    ASSERT_EQ(first.runways.size(), 2u);
    const Runway& r09 = first.runways[0];
    EXPECT_EQ(r09.id, "09");
    EXPECT_DOUBLE_EQ(r09.lat, 46.251);
    EXPECT_DOUBLE_EQ(r09.lon, 7.49);
    EXPECT_DOUBLE_EQ(r09.hdg, 87);
    EXPECT_DOUBLE_EQ(r09.length, 950);
    EXPECT_DOUBLE_EQ(r09.width, 0) << "no width given";
    EXPECT_EQ(first.runways[1].id, "27");
    EXPECT_DOUBLE_EQ(first.runways[1].width, 30);
    // A runway without a position keeps 0 and does not inherit the airfield's 46.25.
    EXPECT_DOUBLE_EQ(first.runways[1].lat, 0);
    const Airport& second = scenery.airports()[1];
    EXPECT_EQ(second.name, "Second Field");
    EXPECT_EQ(second.towplane, "my-tug");
    EXPECT_EQ(second.info, "");
    EXPECT_TRUE(second.runways.empty());
}

TEST(LocationSelect, BlocksCutByTheEndOfTheFileAreDropped)
{
    struct Case
    {
        const char* name;
        const char* text;
        size_t fields;
    };
    // An airfield counts only once its own closing brace is read. In the second case the runway of
    // B is closed but B is not, so just A remains. Reading still succeeds, and the complete
    // airfields before the cut are kept.
    const Case cases[] = {
        {"runway cut", "airport {\n name = A\n}\nairport {\n name = B\n runway {\n id = 1\n", 1},
        {"airfield cut", "airport {\n name = A\n}\nairport {\n name = B\n runway {\n id = 1\n }\n", 1},
        {"complete", "airport {\n name = A\n}\nairport {\n name = B\n runway {\n id = 1\n }\n}\n", 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        LocationSelect scenery;
        ASSERT_TRUE(scenery.readAirports(dir.write("airports.dat", c.text))) << c.name;
        ASSERT_EQ(scenery.airports().size(), c.fields) << c.name;
        EXPECT_EQ(scenery.airports()[0].name, "A") << c.name;
    }
}

TEST(LocationSelect, MissingAirportsFileIsReported)
{
    TempDir dir;
    LogCapture log;
    LocationSelect scenery;
    // A file that cannot be opened gives false, unlike a truncated one, which gives true.
    EXPECT_FALSE(scenery.readAirports(dir.file("airports.dat")));
    EXPECT_TRUE(log.contains("couldn't open airport file"));
    EXPECT_TRUE(scenery.airports().empty());
}

// Airfields at the given positions, in order.
std::unique_ptr<LocationSelect> sceneryWith(const std::vector<std::pair<double, double>>& positions)
{
    std::string text;
    int n = 0;
    for (const auto& p : positions) {
        char block[160];
        // Fields are named F0, F1 and so on in input order, which is how tests tell them apart.
        // Nine decimals write 47.000032 without loss; the rounding test needs the field at exactly
        // the query position.
        std::snprintf(block, sizeof block, "airport {\n name = F%d\n lat = %.9f\n lon = %.9f\n}\n", n++, p.first, p.second);
        text += block;
    }
    // The directory lasts only until this function returns, so the file has to be read before
    // then.
    TempDir dir;
    auto scenery = std::make_unique<LocationSelect>();
    scenery->readAirports(dir.write("airports.dat", text));
    return scenery;
}

TEST(LocationSelect, NearestAirportByGreatCircle)
{
    EXPECT_EQ(sceneryWith({})->nearestAirport(47, 10), nullptr);

    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> fields;
        double lat, lon;
        QString expected;
    };
    // In the tie, F2 repeats F0 exactly, so letting an equal later field win would give F2. In the
    // south, F1 is 0.1 degree of latitude from the query and F0 is 0.9.
    const Case cases[] = {
        // At 60 N a degree of longitude is half a degree of latitude: 1 deg east is 55.6 km,
        // 0.6 deg north 66.7 km.
        {"longitude shrinks with latitude", {{60.6, 20.0}, {60.0, 21.0}}, 60.0, 20.0, "F1"},
        {"tie keeps the first", {{47.0, 10.1}, {47.0, 9.9}, {47.0, 10.1}}, 47.0, 10.0, "F0"},
        {"south of the equator", {{-33.0, 151.0}, {-34.0, 151.0}}, -33.9, 151.1, "F1"},
    };
    for (const Case& c : cases) {
        // Kept in a local because the airfield returned below belongs to the scenery and would
        // dangle without it.
        auto scenery = sceneryWith(c.fields);
        const Airport* nearest = scenery->nearestAirport(c.lat, c.lon);
        ASSERT_NE(nearest, nullptr) << c.what;
        EXPECT_EQ(nearest->name, c.expected) << c.what;
    }
}

TEST(LocationSelect, AirfieldAtTheQueryPositionWinsDespiteRounding)
{
    // At this position the cosine of the zero angle rounds to just above 1, whose acos is
    // NaN; such a field must still be the nearest, not lose to one 2 km away.
    const double lat = 47.000032, lon = 10.164897;
    const double r = M_PI / 180.0;
    const double c = std::cos(0.0) * std::cos(lat * r) * std::cos(lat * r) + std::sin(lat * r) * std::sin(lat * r);
    // Whether the sum exceeds 1 depends on floating-point rounding. Without this check the test
    // could pass on a platform where the case never arises.
    ASSERT_GT(c, 1.0) << "the fixture must take the cosine above 1";
    // The exact match comes second on purpose. Comparisons with NaN are false, so an unhandled NaN
    // distance would leave F0, 0.02 degrees away, as the nearest.
    auto scenery = sceneryWith({{lat + 0.02, lon}, {lat, lon}});
    const Airport* nearest = scenery->nearestAirport(lat, lon);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->name, "F1");
}

TEST(LocationSelect, InitTerrainAddsTheBlocksOnceWithoutForest)
{
    SceneryFolder folder;
    fixture::writeArea(folder.dir, fixture::GridShape(), fixture::TinShape(), "terrain");
    folder.dir.write("airports.dat", "airport {\n name = Home\n lat = 47.01\n lon = 10.01\n}\n");
    LocationSelect scenery;
    ASSERT_TRUE(scenery.init("tiny", folder.path()));
    // Set to true beforehand so that the false below can only come from initTerrain. The flag is
    // static and thus shared by all terrains.
    GgTerrain::useForest = true;
    scenery.initTerrain();
    EXPECT_FALSE(GgTerrain::useForest) << "launcher terrains load no trees";
    ASSERT_EQ(scenery.terrain()->areas.size(), 1u);
    ASSERT_EQ(scenery.airports().size(), 1u);
    EXPECT_TRUE(scenery.blocks().empty());
    EXPECT_DOUBLE_EQ(scenery.terrain()->south, 47.0);
    EXPECT_DOUBLE_EQ(scenery.terrain()->west, 10.0);

    // A repeated call must not load the area or read the airfields a second time; both counts stay
    // at 1.
    scenery.initTerrain();
    EXPECT_EQ(scenery.terrain()->areas.size(), 1u);
    EXPECT_EQ(scenery.airports().size(), 1u);
}

TEST(LocationSelect, DemoSceneryHasItsFieldAndIcon)
{
    launcherApplication();
    QListWidget list;
    auto* scenery = new LocationSelect(&list);
    ASSERT_TRUE(scenery->init("demo", QString(VT_BINARY_DIR) + "/data/scenery/demo"));
    // QIcon does not scale a pixmap up, so asking for 200 by 200 reveals the stored size of 100 by
    // 100.
    EXPECT_EQ(scenery->icon().actualSize(QSize(200, 200)), QSize(100, 100));
    scenery->initTerrain();
    ASSERT_EQ(scenery->airports().size(), 1u);
    const Airport& field = scenery->airports()[0];
    EXPECT_EQ(field.towplane, "vt-tug");
    ASSERT_EQ(field.runways.size(), 2u);
    // Both thresholds lie on the strip, 785 m apart on one meridian, headings opposite.
    const Runway& south = field.runways[0];
    const Runway& north = field.runways[1];
    // Runway 36 is used heading north, so its threshold is the southern end of the strip, and that
    // of 18 the northern.
    EXPECT_EQ(south.id, "36");
    EXPECT_EQ(north.id, "18");
    EXPECT_DOUBLE_EQ(south.hdg, 360);
    EXPECT_DOUBLE_EQ(north.hdg, 180);
    EXPECT_DOUBLE_EQ(south.lon, field.lon);
    EXPECT_DOUBLE_EQ(north.lon, field.lon);
    // Latitude difference times metres per degree: 785 m is about 0.00705 degrees.
    EXPECT_NEAR((north.lat - south.lat) * 111317.1, 785.0, 1.0);
    // The airfield's position is the middle of the strip, to within about 0.1 m of latitude.
    EXPECT_NEAR((north.lat + south.lat) / 2, field.lat, 1e-6);
    EXPECT_TRUE(scenery->terrain()->areaAt(field.lat, field.lon));
    // Compares addresses: the lookup returns the element of airports() itself, not a copy.
    EXPECT_EQ(scenery->nearestAirport(47.2, 10.3), &field);
}

} // namespace
