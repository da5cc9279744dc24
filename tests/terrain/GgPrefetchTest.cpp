// The prefetch around a point without textures: the centre tile in full, the rings in
// their order, the geometry budget, the detail by distance, and no GL in geometry-only mode.
#include "TerrainFixture.h"
#include "engine/GngCamera.h"
#include "engine/GngGLCalls.h"
#include "terrain/GgProgressCallback.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {
using Cell = std::pair<int, int>; // row, column

// Records every progress report and the tiles whose levels arrived since the last one.
struct RecordingProgress : GgProgressCallback
{
    // Must be set before the prefetch starts, because each report walks through this area's grid.
    GgTerrain* area = nullptr;
    std::vector<float> fractions;
    std::vector<Cell> loadOrder;

    // Rebuilds the load order from outside by looking after each report for tiles not seen before.
    // This is exact as long as at most one tile arrives between two reports; several at once would
    // be listed by row and column.
    void progress(float fraction) override
    {
        fractions.push_back(fraction);
        for (int r = 0; r < area->rows; ++r)
            for (int c = 0; c < area->cols; ++c) {
                GgTinTile* tile = area->tinTileAtOrNull(r, c);
                // The search in loadOrder keeps a tile from being listed again on every later
                // report.
                if (tile && tile->loadedLevel >= 0 && std::find(loadOrder.begin(), loadOrder.end(), Cell{r, c}) == loadOrder.end())
                    loadOrder.push_back({r, c});
            }
    }
};

// Geometry only for the test's lifetime (the switches are process-wide).
struct GeometryOnly
{
    GeometryOnly() { GgTerrain::setGeometryOnly(); }
    ~GeometryOnly()
    {
        // Sets fixed values and does not restore saved ones: tests after this one find textures
        // off and forest, noise and FBO on.
        GgTerrain::texturesOn = false;
        GgTerrain::useForest = GgTerrain::useNoise = GgTerrain::useFbo = true;
    }
};

// Three levels go with four cells a side, so a tile in full detail has loadedLevel 2.
fixture::GridShape fourByFour()
{
    fixture::GridShape g;
    g.rows = g.cols = 4;
    g.levels = 3;
    return g;
}

// The half step leads to the middle of the cell, away from edges where rounding could pick a
// neighbour: row 1 gives 47 + 1.5 * 0.01 = 47.015.
double cellLat(const fixture::GridShape& g, int row) { return g.lat0 + (row + 0.5) * g.dlat; }
double cellLon(const fixture::GridShape& g, int column) { return g.lon0 + (column + 0.5) * g.dlon; }
} // namespace

// The order matters because a budget can end the prefetch at any cell: nearer rings come first,
// and within a ring the rows go from south to north, each from west to east.
TEST(Prefetch, RingsGoSouthToNorthAndWestToEastAroundTheCentre)
{
    GeometryOnly mode;
    const fixture::GridShape g = fourByFour();
    struct Case
    {
        const char* what;
        Cell centre;
        double radiusM; // a tile is about 1113 m
        std::vector<Cell> order;
        size_t reports;
    };
    // The centre accounts for two reports, one before and one after it, and ring n adds 8 * n
    // cells, whether or not they lie in the grid. One ring makes 2 + 8 = 10, even at the corner
    // where only three of its cells exist. The huge radius ends at three rings, 50 reports,
    // although the third lies wholly outside the grid around (1, 1).
    const std::vector<Case> cases = {
        {"radius 0: the centre alone", {1, 1}, 0.0, {{1, 1}}, 2},
        {"one ring", {1, 1}, 2000.0, {{1, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 10},
        {"one ring at the corner, cells outside reported too", {0, 0}, 2000.0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 10},
        {"rings capped at the grid's size",
         {1, 1},
         1e12,
         {{1, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 0}, {3, 1},
          {3, 2}, {3, 3}},
         2 + 8 + 16 + 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        ASSERT_TRUE(group->addTerrain(fixture::writeArea(dir, g, fixture::TinShape()), 0, 0, 0));
        RecordingProgress progress;
        progress.area = group->areas[0].get();
        GgTinTile* tile = group->prefetchArea(cellLat(g, c.centre.first), cellLon(g, c.centre.second), INT_MAX,
                                              INT_MAX, c.radiusM, nullptr, &progress);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(Cell(tile->row, tile->column), c.centre);
        EXPECT_EQ(tile->loadedLevel, 2);
        EXPECT_EQ(tile->levelState, GgTinTile::Idle);
        EXPECT_EQ(progress.loadOrder, c.order);
        EXPECT_EQ(progress.fractions.size(), c.reports);
        // The first report comes before anything is loaded.
        EXPECT_EQ(progress.fractions.front(), 0.0f);
    }
}

// The budget is checked after a cell has been loaded, not before. With 1 byte the centre and then
// cell (0, 0) are loaded and the prefetch stops, which makes two tiles and three reports: start,
// centre, first cell.
TEST(Prefetch, StopsAfterTheCellThatReachesTheGeometryBudget)
{
    GeometryOnly mode;
    const fixture::GridShape g = fourByFour();
    struct Case
    {
        int32_t budget; // bytes
        size_t loaded, reports;
    };
    // A budget the centre alone exceeds still gets the first cell of the first ring.
    for (const Case& c : {Case{1, 2, 3}, Case{INT_MAX, 9, 10}}) {
        SCOPED_TRACE(c.budget);
        TempDir dir;
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        ASSERT_TRUE(group->addTerrain(fixture::writeArea(dir, g, fixture::TinShape()), 0, 0, 0));
        RecordingProgress progress;
        progress.area = group->areas[0].get();
        ASSERT_NE(group->prefetchArea(cellLat(g, 1), cellLon(g, 1), c.budget, INT_MAX, 2000.0, nullptr, &progress),
                  nullptr);
        EXPECT_EQ(progress.loadOrder.size(), c.loaded);
        EXPECT_EQ(progress.fractions.size(), c.reports);
        // The fraction may stand still but must neither fall nor pass 1, or a progress bar would
        // jump back or overflow.
        for (size_t i = 1; i < progress.fractions.size(); ++i) {
            EXPECT_GE(progress.fractions[i], progress.fractions[i - 1]);
            EXPECT_LE(progress.fractions[i], 1.0f);
        }
        if (c.budget == 1) {
            EXPECT_EQ(progress.loadOrder[1], Cell(0, 0));
            // Stopping early still reports completion, even though seven cells of the ring were
            // left out.
            EXPECT_EQ(progress.fractions.back(), 1.0f);
        }
    }
}

TEST(Prefetch, FarTilesGetCoarserLevelsThanNearOnes)
{
    GeometryOnly mode;
    const fixture::GridShape g = fourByFour();
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(fixture::writeArea(dir, g, fixture::TinShape()), 0, 0, 0));
    // A small view: one pixel covers much ground, so the level errors (100, 10, 1 m) part.
    BtkRefPtr<GngCamera> camera = new GngCamera();
    // With 60 degrees over 64 pixels, one pixel covers about 18 m of ground at a distance of 1000
    // m and about 72 m at 4000 m. An error of 10 m is thus below a pixel at both distances, but
    // one of 100 m is not.
    camera->setViewport(0, 0, 64, 64);
    camera->setPerspective(60.0f, 1.0f, 1.0f, 20000.0f);
    // Starting at the corner with a radius beyond the grid puts one tile right beside the centre
    // and another three cells away in both directions.
    GgTinTile* centre = group->prefetchArea(cellLat(g, 0), cellLon(g, 0), INT_MAX, INT_MAX, 1e6, camera.get(), nullptr);
    ASSERT_NE(centre, nullptr);
    GgTerrain* area = group->areas[0].get();
    GgTinTile* nearTile = area->tinTileAtOrNull(0, 1);
    GgTinTile* farTile = area->tinTileAtOrNull(3, 3);
    ASSERT_TRUE(nearTile && farTile);
    EXPECT_EQ(centre->loadedLevel, 2);
    // Far tiles are loaded coarser, not left out.
    EXPECT_GE(farTile->loadedLevel, 0);
    EXPECT_GT(nearTile->loadedLevel, farTile->loadedLevel);
    EXPECT_LT(farTile->loadedLevel, 2);
}

// The search for the centre tile fails in two ways: no area covers the point, or the area has a
// grid but no tile there. Both must end with null and without visiting any ring.
TEST(Prefetch, NoTileAtThePointGivesNullAfterTheFirstReport)
{
    GeometryOnly mode;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(fixture::writeArea(dir, fourByFour(), fixture::TinShape()), 0, 0, 0));
    // The point 47.015, 10.02 lies inside this grid, so the area is found and only the tile is
    // missing.
    dir.write("grid-only.grd", fixture::gridFile(fourByFour()).data); // no tile files
    BtkRefPtr<GgTerrainGroup> gridOnly = new GgTerrainGroup();
    ASSERT_TRUE(gridOnly->addTerrain(dir.file("grid-only"), 0, 0, 0));
    struct Case
    {
        const char* what;
        GgTerrainGroup* group;
        double lat, lon;
    };
    for (const Case& c : {Case{"outside every area", group.get(), 46.0, 10.0},
                          Case{"an area without TIN tiles", gridOnly.get(), 47.015, 10.02}}) {
        SCOPED_TRACE(c.what);
        RecordingProgress progress;
        progress.area = c.group->areas[0].get();
        EXPECT_EQ(c.group->prefetchArea(c.lat, c.lon, INT_MAX, INT_MAX, 5000.0, nullptr, &progress), nullptr);
        // Just the opening report of 0: a caller that waits for 1 has to look at the returned
        // pointer instead.
        EXPECT_EQ(progress.fractions, std::vector<float>{0.0f});
    }
}

// The server's mode: the texture list and pictures are there, yet nothing asks for them.
TEST(Prefetch, GeometryOnlyMakesNoTexturesAndNoGLCall)
{
    GeometryOnly mode;
    TempDir dir;
    const fixture::GridShape g = fourByFour();
    std::string base = fixture::writeArea(dir, g, fixture::TinShape());
    // With this list in place, textures stay away because of the mode and not because the area has
    // none.
    dir.write("area.tex", "path = tex_%d_%d_%d.dds\nformat = DXT1\nsize = 16\n");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dir.write("tex_2_" + std::to_string(r) + "_" + std::to_string(c) + ".dds", "DDS any");
    struct Case
    {
        const char* what;
        std::string base;
        double lat, lon, radiusM;
    };
    // The demo scenery is read from the build folder, so it has to be there before this test runs.
    const Case cases[] = {
        {"small area", base, cellLat(g, 1), cellLon(g, 1), 1e6},
        {"demo scenery", std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 47.08993, 10.16500, 3000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        ASSERT_TRUE(group->addTerrain(c.base, 0, 0, 0));
        BtkRefPtr<GngCamera> camera = new GngCamera();
        camera->setViewport(0, 0, 640, 480);
        camera->setPerspective(60.0f, 640.0f / 480.0f, 1.0f, 20000.0f);
        // Records only around the prefetch itself, so calls made while setting up the group or the
        // camera are not counted.
        GngGLRecorder recorder(false);
        recorder.start();
        GgTinTile* centre = group->prefetchArea(c.lat, c.lon, INT_MAX, INT_MAX, c.radiusM, camera.get(), nullptr);
        recorder.stop();
        ASSERT_NE(centre, nullptr);
        // No GL context is created here, so a single GL call would already break the mode. The
        // listing names the calls if there are any.
        EXPECT_EQ(recorder.total(), 0) << recorder.listing();
        GgTerrain* area = group->areas[0].get();
        // The root is checked as well as the TIN tiles, since a tile without a picture of its own
        // can turn to its parents for one.
        EXPECT_FALSE(area->rootTile()->texture);
        for (GgTinTile* tile : area->tinTiles) {
            if (tile) {
                EXPECT_FALSE(tile->texture) << tile->row << ", " << tile->column;
            }
        }
    }
}
