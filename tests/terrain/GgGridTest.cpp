/*
 * Writes small grid files through the fixture and reads them back as terrain areas, first with
 * every header variant and then with damaged or contradictory ones. A sound file must give the
 * same bounds, origin and vertices whatever its version, while a bad one must be refused without
 * leaving a trace in the group. The last test adds two sound areas under one key and checks which
 * of them the group keeps by priority. Each case writes to a temporary folder of its own, so the
 * cases do not influence each other.
 */
#include "TerrainFixture.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgGridHeader.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Works out the expected positions on a sphere independently of the loader: latitude 0, longitude
// 0 gives (r, 0, 0), and the north pole gives z = r.
BtkVec3d onSphere(double latDeg, double lonDeg, double r)
{
    double lat = latDeg * M_PI / 180, lon = lonDeg * M_PI / 180;
    return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
}

// The lengths of the strings matter as well as the version, because the padding after each one
// depends on whether its length is even or odd.
struct HeaderCase
{
    uint16_t major, minor;
    std::string name, info;
};

} // namespace

TEST(GridHeader, EveryVariantLoadsWithBoundsOriginAndVertices)
{
    const HeaderCase cases[] = {
        {0, 5, "", ""},          // major 0: 64 skipped bytes
        {1, 0, "", ""},          // no normals, 64 bytes
        {1, 1, "", ""},
        {2, 1, "", ""},          // minor below 2 whatever the major
        {1, 2, "ab", "xyz"},     // product fields: even name padded, odd info not
        {3, 7, "abc", "wxyz"},
        {1, 2, "", "q"},         // empty string is even: terminator and pad
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " '" + c.name + "'");
        TempDir dir;
        fixture::GridShape g;
        g.major = c.major, g.minor = c.minor, g.productName = c.name, g.productInfo = c.info;
        dir.write("area.grd", fixture::gridFile(g).data);
        BtkRefPtr<GgTerrain> area = new GgTerrain();
        BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
        // The path is given without its extension; the area adds ".grd" itself.
        ASSERT_TRUE(area->init(dir.file("area"), thread.get()));
        EXPECT_DOUBLE_EQ(area->lat0, 47.0);
        EXPECT_DOUBLE_EQ(area->lon0, 10.0);
        // Two rows of 0.01 degrees and two columns of 0.015 degrees. Two cells need three vertices
        // along each side.
        EXPECT_DOUBLE_EQ(area->lat1, 47.02);
        EXPECT_DOUBLE_EQ(area->lon1, 10.03);
        EXPECT_EQ(area->vertexRows, 3);
        EXPECT_EQ(area->vertexCols, 3);
        EXPECT_FALSE(area->hasTin);
        BtkVec3d origin = onSphere(47.01, 10.015, 6378000.0);
        EXPECT_NEAR((area->origin - origin).length(), 0.0, 1e-6);
        // Vertex 5: row 1, column 2, elevation 150.
        const GgTerrain::Vertex& v = area->vertex(5);
        EXPECT_FLOAT_EQ(v.elevation, 150.0f);
        EXPECT_FLOAT_EQ(v.error, 6.0f);
        // Vertices are stored relative to the area's origin, the middle of its bounds at elevation
        // 0. The elevation of 150 m adds to the radius: 6378000 + 150.
        BtkVec3d expected = onSphere(47.01, 10.03, 6378150.0) - origin;
        EXPECT_NEAR(v.x, expected.x, 0.01);
        EXPECT_NEAR(v.y, expected.y, 0.01);
        EXPECT_NEAR(v.z, expected.z, 0.01);
        // Normals come with version 1.1 and later, so 0.5 and 1.0 have none while 2.1 has them.
        // The 1e-9 keeps rounding in 1 + 1 / 10.0 from deciding the case of 1.1 itself.
        EXPECT_EQ(area->hasNormals(), c.major + c.minor / 10.0 >= 1.1 - 1e-9);
    }
}

TEST(GridHeader, WrongMagicAndShortHeadersAreRefused)
{
    fixture::GridShape g;
    // Version 1.2 has the product fields, so the header can also be cut inside them.
    g.major = 1, g.minor = 2;
    std::string good = fixture::gridHeader(g).data;
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"magic", "GGFY" + good.substr(4)},
        {"cut in the numbers", good.substr(0, 30)},
        {"cut in the product name", good.substr(0, 57)},
        {"cut in the trailer", good.substr(0, good.size() - 3)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.write("h.grd", c.bytes);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        GgGridHeader header;
        EXPECT_FALSE(header.read(f));
        // A failed read leaves the file open, so closing it remains the caller's job.
        std::fclose(f);
    }
}

TEST(GridHeader, BrokenGridsSkipTheAreaWithoutCrashing)
{
    struct Case
    {
        const char* what;
        fixture::GridShape shape;
        size_t cut; // bytes removed from the end
    };
    fixture::GridShape base;
    fixture::GridShape notFitting = base;
    // Rows and levels must go together: four rows go with three levels, as 1 << (3 - 1) = 4. Three
    // rows are no power of two and fit no level count.
    notFitting.rows = 3;
    fixture::GridShape hugeCounts = base;
    // These counts do fit each other, as 1 << (16 - 1) = 32768. The size alone, over a thousand
    // million cells, is the reason to refuse.
    hugeCounts.rows = hugeCounts.cols = 1 << 15, hugeCounts.levels = 16;
    fixture::GridShape noLevels = base;
    noLevels.levels = 0;
    fixture::GridShape manyLevels = base;
    manyLevels.levels = 40;
    fixture::GridShape badSpacing = base;
    badSpacing.dlat = -0.01;
    const Case cases[] = {
        {"short body", base, 5},           {"rows do not fit the levels", notFitting, 0},
        {"counts too large", hugeCounts, 0}, {"no levels", noLevels, 0},
        {"levels out of range", manyLevels, 0}, {"negative spacing", badSpacing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // A grid too large to hold gets its header alone.
        std::string bytes = c.shape.rows > 64 ? fixture::gridHeader(c.shape).data : fixture::gridFile(c.shape).data;
        dir.write("area.grd", bytes.substr(0, bytes.size() - c.cut));
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        EXPECT_FALSE(group->addTerrain(dir.file("area"), 0, 0, 0));
        EXPECT_TRUE(group->areas.empty());
        // 999 is the start value of the bound, so a refused area has not widened the group's
        // extent.
        EXPECT_EQ(group->south, 999);
    }
}

TEST(TerrainGroup, LaterAreaWithSameKeyAndLowerPriorityIsDropped)
{
    TempDir dir;
    fixture::GridShape a, b;
    // Both areas are added under the key 47, 10, but the second really lies a degree further
    // north. The group's northern edge thus shows whether it was taken in: 48.02 with it, 47.02
    // without.
    b.lat0 = 48.0;
    dir.write("a.grd", fixture::gridFile(a).data);
    dir.write("b.grd", fixture::gridFile(b).data);
    struct Case
    {
        int firstPriority, secondPriority;
        size_t areas;
    };
    // Only a strictly lower priority drops the later area. An equal or higher one is added beside
    // the first, which stays.
    for (const Case& c : {Case{5, 3, 1}, Case{3, 3, 2}, Case{3, 5, 2}}) {
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        ASSERT_TRUE(group->addTerrain(dir.file("a"), 47, 10, c.firstPriority));
        // A dropped area still counts as success, so the return value does not tell whether it was
        // added.
        EXPECT_TRUE(group->addTerrain(dir.file("b"), 47, 10, c.secondPriority));
        EXPECT_EQ(group->areas.size(), c.areas);
        EXPECT_DOUBLE_EQ(group->north, c.areas == 2 ? 48.02 : 47.02);
        // The dropped area's reader no longer belongs to the thread.
        EXPECT_EQ(group->readerThread->readerCount(), int(c.areas));
    }
}
