/*
 * Checks how an area reads its texture list and how a terrain group answers queries, first on
 * small generated areas in a temporary folder and then on the demo scenery. An area takes its
 * files in when it is initialised, so the tests write them first. Queries go through the group,
 * which finds the area and its tile and loads the levels that the allowed error calls for. The
 * option switches are static and outlive a test, so tests that change them set them again at the
 * end.
 */
#include "TerrainFixture.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(TextureList, PathPatternNeedsExactlyThreeIntegerConversions)
{
    struct Case
    {
        const char* pattern;
        bool accepted;
    };
    // The pattern has to consume exactly three int arguments. %% consumes none and is not counted,
    // while %s, %n, %ld and the star would read another type or one argument more. A lone % at the
    // end is refused, and so are a width of 9999 and a precision of 300, although %03d passes.
    const Case cases[] = {
        {"tex_%d_%03d_%03d.dds", true},
        {"%i/%x/%u.png", true},
        {"100%%_%d_%d_%d.dds", true},
        {"tex_%d_%d.dds", false},
        {"tex_%d_%d_%d_%d.dds", false},
        {"tex_%s_%d_%d.dds", false},
        {"tex_%d_%d_%n.dds", false},
        {"tex_%*d_%d_%d.dds", false},
        {"tex_%ld_%d_%d.dds", false},
        {"tex_%d_%d_%d%", false},
        {"tex_%.300d_%d_%d.dds", false},
        {"tex_%9999d_%d_%d.dds", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(GgTerrain::isTexturePathPattern(c.pattern), c.accepted);
    }
}

TEST(TextureList, ValidListNeedsPathAndSizeAndNeverSwitchesTexturesOn)
{
    struct Case
    {
        const char* contents;
        bool valid;
        const char* path; // relative to the list's folder
    };
    const Case cases[] = {
        {"path = t/%d_%03d_%03d.dds\nformat = DXT1\nsize = 256\n", true, "t/%d_%03d_%03d.dds"},
        {"path = t/%d_%03d_%03d.dds\nformat = dxt1\nsize = 128\n", true, "t/%d_%03d_%03d.dds"},
        {"path = t/%d_%03d_%03d.dds\n", false, "t/%d_%03d_%03d.dds"},
        {"size = 256\n", false, ""},
        {"path = t/%s_%d_%d.dds\nsize = 256\n", false, ""},
    };
    // Each list is read with the option off and on: whether the list is valid must not depend on
    // the switch, and reading it must not change the switch.
    for (bool optionOn : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.contents);
            TempDir dir;
            std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
            // The list lies beside the area's other files and must be there before init, which
            // reads it.
            dir.write("area.tex", c.contents);
            GgTerrain::texturesOn = optionOn;
            BtkRefPtr<GgTerrain> area = new GgTerrain();
            ASSERT_TRUE(area->init(base, nullptr));
            EXPECT_EQ(area->hasTextures(), c.valid);
            EXPECT_EQ(GgTerrain::texturesOn, optionOn);
            if (c.valid) {
                EXPECT_EQ(area->texturePath, dir.path() + "/" + c.path);
            }
        }
    GgTerrain::texturesOn = false;
}

TEST(TerrainGroup, QueriesOutsideEveryAreaGiveNoTerrain)
{
    TempDir dir;
    std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(base, 0, 0, 0));
    GgTerrainQuery q(0);
    // Each kind of query has its own way to say there is no terrain: DBL_MAX for elevations, false
    // for querySurface and null for tiles.
    EXPECT_EQ(group->getElevation(46.0, 10.0, 0), DBL_MAX);
    EXPECT_FALSE(group->querySurface(46.0, 10.0, q));
    EXPECT_EQ(group->getElevationExact(46.0, 10.0, q), DBL_MAX);
    EXPECT_EQ(group->findTile(46.0, 10.0, 10, 0), nullptr);
    EXPECT_EQ(group->loadFullDetail(46.0, 10.0, 0), nullptr);
}

TEST(TerrainGroup, FindTileLoadsTheLevelsItsErrorNeeds)
{
    TempDir dir;
    std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
    GgTerrain::setGeometryOnly();
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(base, 0, 0, 0));
    struct Case
    {
        float maxError;
        int loaded;
    };
    // The cases share one group, so loaded levels stay and add up. The allowed error shrinks from
    // case to case, and the check is for at least the level needed: 50 m needs level 1, 10 m needs
    // no more, and 0 asks for the finest, level 2.
    for (const Case& c : {Case{200, 0}, Case{50, 1}, Case{10, 1}, Case{0, 2}}) {
        SCOPED_TRACE(c.maxError);
        GgTinTile* tile = group->findTile(47.015, 10.02, c.maxError, 0);
        ASSERT_NE(tile, nullptr);
        EXPECT_GE(tile->loadedLevel, c.loaded);
        // The load is finished when findTile returns; nothing is left under way for the tile.
        EXPECT_EQ(tile->levelState, GgTinTile::Idle);
    }
    GgTerrainQuery q(0);
    EXPECT_NE(group->getElevationExact(47.015, 10.02, q), DBL_MAX);
    EXPECT_EQ(q.foundLevel, 2);
    GgTerrain::texturesOn = false, GgTerrain::useForest = GgTerrain::useNoise = GgTerrain::useFbo = true;
}

// The generated demo scenery: grid and tiles agree at every tile corner.
TEST(DemoTerrain, TileCornersGiveTheGridElevation)
{
    std::string base = std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain";
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(base, 0, 0, 0));
    GgTerrain* area = group->areas[0].get();
    EXPECT_TRUE(area->hasTin);
    EXPECT_NEAR(group->north - group->south, 32 * 0.009, 1e-9);
    // The first, an inner and the last row and column, so both edges of the area are covered.
    for (int r : {0, 7, 31})
        for (int c : {0, 12, 31}) {
            double lat = area->rowLatitude(r), lon = area->columnLongitude(c);
            // The tile is looked up a quarter of a grid step away from the corner, because the
            // corner itself is shared with neighbouring tiles. The query below then asks for the
            // exact corner.
            GgTinTile* tile = area->loadFullDetail(lat + 0.25 * area->dlat, lon + 0.25 * area->dlon, 0);
            ASSERT_NE(tile, nullptr);
            GgTerrainQuery q(0);
            ASSERT_TRUE(tile->query(lat, lon, q));
            // Grid vertices are stored row by row, so the corner of row r and column c is at r *
            // vertexCols + c.
            EXPECT_NEAR(q.elevation, area->vertex(r * area->vertexCols + c).elevation, 1e-6);
        }
}
