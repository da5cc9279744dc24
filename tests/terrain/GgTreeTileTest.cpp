// Tree maps, tree placement on the jittered grid, the deal into groups, level of detail,
// tree matrices and the tree requests.
#include "ForestFixture.h"
#include "TerrainFixture.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeElevRequest.h"
#include "terrain/GgTreeTile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// A forest without files whose one class puts a tree of type 0 on every spot.
struct EveryspotForest
{
    // Type 0 needs an entry in both lists, one for the near model and one for the far billboard.
    // Empty arrays will do, as nothing is drawn here.
    EveryspotForest()
    {
        forest.models.push_back(new GngIndexArray16(GL_TRIANGLES, 0));
        forest.billboards.push_back(new GngIndexArray16(GL_TRIANGLES, 0));
        GgForestGen::ForestClass all;
        // Code -1 accepts whatever class a spot has: the tests use 1 and 4. A spot with class 0 or
        // with none still stays bare.
        all.code = -1;
        all.treeTypes = {0};
        all.treeProb = {2.0}; // above every draw
        forest.classes.push_back(all);
        // Grid points are 20 m apart and, with a range of 0, trees stand exactly on them, so tests
        // can count them in advance. A test that wants jitter raises the range itself.
        forest.spread = 20.0;
        forest.spreadRange = 0.0;
        // The number of groups the trees of a tile are dealt into.
        forest.levels = 5;
    }
    // A tile with one polygon of code 1 covering it, so every spot has a class.
    BtkRefPtr<GgTreeTile> tile(double lat0, double lon0, double lat1, double lon1)
    {
        // The tile gets a plain pointer to the forest, so this object has to outlive the tile.
        BtkRefPtr<GgTreeTile> t = new GgTreeTile(&forest, nullptr, lat0, lon0, lat1, lon1);
        BtkPolygonSet cover;
        // Points are longitude first, then latitude. The margin of one degree keeps spots on the
        // tile's edge clearly inside the polygon.
        cover.addPoint(0, BtkVec3d(lon0 - 1, lat0 - 1, 0));
        cover.addPoint(0, BtkVec3d(lon1 + 1, lat0 - 1, 0));
        cover.addPoint(0, BtkVec3d(lon1 + 1, lat1 + 1, 0));
        cover.addPoint(0, BtkVec3d(lon0 - 1, lat1 + 1, 0));
        t->polygons.emplace_back(1, cover);
        return t;
    }
    GgForestGen forest{nullptr};
};

size_t treeCount(const GgTreeTile& tile)
{
    // Counts only trees that reached a group; those left over from the deal are in droppedTrees.
    size_t n = 0;
    for (const auto& group : tile.groups)
        n += group.instances.size();
    return n;
}

// About 111317 m, so the 20 m spacing is close to 0.00018 degrees.
constexpr double metresPerDegree = 2.0 * M_PI * 6378000.0 / 360.0;

// Appends the value's raw bytes. The type fixes the width in the file, which is why the calls name
// it instead of leaving it to the literal.
template <class T>
void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
} // namespace

TEST(GgTreeTile, TileOfOneHundredthDegreeAtTheEquatorHasFiftySixGridRows)
{
    // 0.01 degrees are 1113 m, or 55.7 steps of 20 m: 55 whole steps and therefore 56 rows of
    // points.
    EXPECT_EQ(GgTreeTile::gridRows(0.01, 20.0), 56);
    EveryspotForest f;
    BtkRefPtr<GgTreeTile> tile = f.tile(0.0, 0.0, 0.01, 0.001);
    BtkRandom random(1);
    tile->generate(random);
    // rows and cols hold the last grid index, one less than the number of points. 0.001 degrees
    // are 5.6 steps, so columns run from 0 to 5.
    EXPECT_EQ(tile->rows, 55);
    EXPECT_EQ(tile->cols, 5);
    // Dropped trees are added because the deal keeps only equal groups: 336 trees in 5 groups
    // leave one over.
    EXPECT_EQ(treeCount(*tile) + size_t(tile->droppedTrees), size_t(56 * 6));
}

TEST(GgTreeTile, DealsTreesEvenlyIntoGroupsAndDropsTheRest)
{
    EveryspotForest f;
    // One grid row of 103 points: 0 rows, 102 columns of 20 m.
    double g = 20.0 / metresPerDegree;
    // The extra half steps keep both counts away from a whole number, where rounding could add or
    // lose a row or column.
    BtkRefPtr<GgTreeTile> tile = f.tile(0.0, 0.0, 0.5 * g, 102.5 * g);
    BtkRandom random(7);
    tile->generate(random);
    ASSERT_EQ(tile->rows, 0);
    ASSERT_EQ(tile->cols, 102);
    ASSERT_EQ(tile->groups.size(), 5u);
    for (const auto& group : tile->groups) {
        EXPECT_EQ(group.instances.size(), 20u);
        // No real latitude is -999, so a new group matches no eye position and its matrices count
        // as not yet computed.
        EXPECT_DOUBLE_EQ(group.lastEyeLat, -999.0);
    }
    // 103 trees give 5 groups of 20 and a remainder of 3.
    EXPECT_EQ(tile->droppedTrees, 3);
}

TEST(GgTreeTile, ShuffleMixesTheGridIntoTheGroups)
{
    EveryspotForest f;
    double g = 20.0 / metresPerDegree;
    BtkRefPtr<GgTreeTile> tile = f.tile(0.0, 0.0, 0.5 * g, 100.5 * g);
    BtkRandom random(3);
    tile->generate(random);
    // Group 0 must not simply be the westmost fifth of the row.
    int west = 0;
    for (const auto& tree : tile->groups[0].instances)
        west += tree.lonFraction < 65535 / 5;
    // Dealt in grid order, all 20 trees would lie in the western fifth. After a shuffle about 4
    // are expected, so 15 leaves a wide margin for any seed.
    EXPECT_LT(west, 15);
}

TEST(GgTreeTile, ZeroSpreadRangeKeepsTreesOnTheGrid)
{
    EveryspotForest f;
    double g = 20.0 / metresPerDegree;
    // The tile is 4.5 steps high, so rows 0 to 4 fit, and narrow enough for a single column.
    BtkRefPtr<GgTreeTile> tile = f.tile(10.0, 0.0, 10.0 + 4.5 * g, 0.5 * g);
    BtkRandom random(5);
    tile->generate(random);
    for (const auto& group : tile->groups)
        for (const auto& tree : group.instances) {
            double rowsFromSouth = tree.latFraction / 65535.0 * 4.5;
            // A step of the 16-bit fraction is about 0.00007 rows here, so the tolerance covers
            // the rounding but no real shift.
            EXPECT_NEAR(rowsFromSouth, std::round(rowsFromSouth), 1e-3);
        }
}

TEST(GgTreeTile, JitteredTreesStayInsideTheTile)
{
    EveryspotForest f;
    f.forest.spreadRange = 1.0;
    // 0.004 degrees are 445 m, which makes 23 grid rows. Unshifted trees could show 23 different
    // latitudes at most, so more than 50 proves the jitter.
    BtkRefPtr<GgTreeTile> tile = f.tile(46.0, 7.0, 46.004, 7.006);
    BtkRandom random(11);
    tile->generate(random);
    EXPECT_GT(treeCount(*tile), 100u);
    std::set<int> fractions;
    for (const auto& group : tile->groups)
        for (const auto& tree : group.instances)
            fractions.insert(tree.latFraction);
    EXPECT_GT(fractions.size(), 50u) << "the jitter moves trees off the grid rows";
}

TEST(GgTreeTile, ClassMapZeroAndSpotsWithoutClassPlaceNoTree)
{
    EveryspotForest f;
    // Built directly and not with the helper, which would add the covering polygon.
    BtkRefPtr<GgTreeTile> bare = new GgTreeTile(&f.forest, nullptr, 0.0, 0.0, 0.002, 0.002);
    BtkRandom random(1);
    bare->generate(random);
    EXPECT_EQ(treeCount(*bare) + size_t(bare->droppedTrees), 0u) << "no polygons, no class map";

    // A 1 x 2 class map: west half 0, east half forest.
    BtkRefPtr<GgTreeTile> half = new GgTreeTile(&f.forest, nullptr, 0.0, 0.0, 0.002, 0.002);
    half->mapRows = 1;
    half->mapCols = 2;
    // The tile takes ownership of the array. Cells run from west to east within a row; 0 means no
    // forest and 4 is taken by the class that accepts every code.
    half->classMap.reset(new uint8_t[2]{0, 4});
    half->generate(random);
    // Without this check the loop below would also pass for a tile with no trees.
    EXPECT_GT(treeCount(*half), 0u);
    for (const auto& group : half->groups)
        for (const auto& tree : group.instances)
            EXPECT_GE(tree.lonFraction, 65535 / 2 - 1);
}

TEST(GgTreeTile, LevelOfDetailByDistance)
{
    struct Case
    {
        double distance;
        int full, fading;
        float alpha;
    };
    // near 50, far 3000, 5 groups: x = 5 (1 - (d - 50) / 2950) - 1.
    const double dAt18 = 50.0 + (1.0 - 2.8 / 5.0) * 2950.0; // x = 1.8
    // Groups up to the whole part of x are drawn in full. The next one fades in over the last 0.3
    // before x reaches it: at 1.8 group 2 has (0.8 - 0.7) / 0.3, a third of its opacity, while at
    // 1525 m x is 1.5 and nothing fades. Distances outside 50 to 3000 act like the nearer end.
    const Case cases[] = {
        {50.0, 4, -1, 0.0f},
        {10.0, 4, -1, 0.0f},
        {3000.0, -1, -1, 0.0f},
        {5000.0, -1, -1, 0.0f},
        {1525.0, 1, -1, 0.0f},
        {dAt18, 1, 2, float(1.0 - 0.2 / 0.3)},
    };
    for (const Case& c : cases) {
        GgTreeTile::Lod lod = GgTreeTile::lodFor(c.distance, 5, 50.0, 3000.0);
        EXPECT_EQ(lod.full, c.full) << c.distance;
        EXPECT_EQ(lod.fading, c.fading) << c.distance;
        if (c.fading >= 0) {
            EXPECT_NEAR(lod.alpha, c.alpha, 1e-4) << c.distance;
            // needed is the highest group that is visible at all, so a fading group counts too.
            EXPECT_EQ(lod.needed, c.fading);
        } else {
            EXPECT_EQ(lod.needed, c.full);
        }
    }
}

TEST(GgTreeTile, TreeBeyondImpostorDistanceTurnsItsBillboardToTheEye)
{
    GngMatrix frame; // identity: offsets and axes as given
    const float offset[3] = {1.0f, 2.0f, 3.0f};
    struct Case
    {
        double lat, lon;
        uint8_t rotationByte;
        bool billboard;
        double angle;
    };
    // Eye at (0, 0); 0.01 deg is about 1113 m.
    const Case cases[] = {
        {0.01, 0.0, 0, true, -M_PI / 2},  // north of the eye: -atan2(1, 0)
        {0.0, 0.01, 0, true, 0.0},        // east: -atan2(0, 1)
        {0.001, 0.0, 255, false, M_PI},   // 111 m north: the model, turned by its own byte
        {0.001, 0.0, 0, false, 0.0},
    };
    for (const Case& c : cases) {
        GgTreeInstance tree{0};
        tree.scaleByte = 255; // scale treeScale + 0.25
        tree.rotationByte = c.rotationByte;
        // The last argument selects the storage order. With false the translation is in elements
        // 12 to 14, as OpenGL expects.
        tree.computeMatrix(frame, offset, c.lat, c.lon, 0.0, 0.0, 750.0, false);
        EXPECT_EQ(bool(tree.billboard), c.billboard) << c.lat << " " << c.lon;
        double s = GgForestGen::treeScale + 0.25;
        // The first column is the turned x axis times the scale, so it shows both the angle and
        // the size.
        EXPECT_NEAR(tree.matrix[0], s * std::cos(c.angle), 1e-5);
        EXPECT_NEAR(tree.matrix[1], s * std::sin(c.angle), 1e-5);
        EXPECT_FLOAT_EQ(tree.matrix[12], 1.0f);
        EXPECT_FLOAT_EQ(tree.matrix[14], 3.0f);
    }
}

TEST(GgTreeTile, RowOrderStoresTheTranslationInTheFourthColumnOfEachRow)
{
    GngMatrix frame;
    const float offset[3] = {4.0f, 5.0f, 6.0f};
    GgTreeInstance tree{0};
    // The tree stands at the eye, at distance 0, so the rotation byte is used and no direction is
    // needed.
    tree.computeMatrix(frame, offset, 0.0, 0.0, 0.0, 0.0, 750.0, true);
    EXPECT_FLOAT_EQ(tree.matrix[3], 4.0f);
    EXPECT_FLOAT_EQ(tree.matrix[7], 5.0f);
    EXPECT_FLOAT_EQ(tree.matrix[11], 6.0f);
    EXPECT_FLOAT_EQ(tree.matrix[15], 1.0f);
}

TEST(GgTreeTile, ReadsTreeMapsIntoTreeTiles)
{
    TempDir dir;
    EveryspotForest f;
    f.forest.forestDir = dir.path() + "/";
    // .pmap: tile (1, 0) with one square area of code 3.
    std::string pmap;
    // A record starts with the row and column of the tree tile within its terrain tile, then the
    // number of areas. Each area has its code, the number of polygons and their points.
    put<uint16_t>(pmap, 1);
    put<uint16_t>(pmap, 0);
    put<int32_t>(pmap, 1);
    put<uint16_t>(pmap, 3);
    put<uint16_t>(pmap, 1); // one polygon
    put<uint16_t>(pmap, 1); // f64 points
    put<uint16_t>(pmap, 4);
    // Longitude comes before latitude, and a third value follows each pair in the file.
    const double square[4][2] = {{10.0, 47.0}, {10.1, 47.0}, {10.1, 47.1}, {10.0, 47.1}};
    for (const auto& p : square) {
        put<double>(pmap, p[0]);
        put<double>(pmap, p[1]);
        put<double>(pmap, 0.0);
    }
    dir.write("trees002003.pmap", pmap);
    // .map: a class grid for the same tile, then a new tile (0, 1), then a cut record.
    std::string map;
    // Row 1, column 0, then a grid of 2 rows by 2 columns, which calls for exactly four class
    // bytes.
    for (uint16_t v : {uint16_t(1), uint16_t(0), uint16_t(2), uint16_t(2)})
        put<uint16_t>(map, v);
    map += std::string("\x01\x02\x03\x04", 4);
    for (uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(1), uint16_t(3)})
        put<uint16_t>(map, v);
    map += std::string("\x05\x05\x05", 3);
    // The file ends after the row number. The loader has to report this and keep the tiles it
    // already read.
    put<uint16_t>(map, 0);
    dir.write("trees002003.map", map);

    std::vector<BtkRefPtr<GgTreeTile>> tiles;
    BtkLogCapture capture;
    GgTreeTile::loadForestData(f.forest, nullptr, 2, 3, 47.0, 10.0, 47.2, 10.2, tiles);
    EXPECT_TRUE(capture.contains("GgDataReader::loadForestData() failed - missing st_col!"));
    // Both files describe tile (1, 0), and their data must meet in one object. The second tile is
    // (0, 1); the cut record adds none.
    ASSERT_EQ(tiles.size(), 2u);
    // The terrain tile is split into 2 x 2 tree tiles of 0.1 degrees, so row 1 starts at 47.0 +
    // 0.1.
    EXPECT_DOUBLE_EQ(tiles[0]->lat0, 47.1);
    EXPECT_DOUBLE_EQ(tiles[0]->lon1, 10.1);
    ASSERT_EQ(tiles[0]->polygons.size(), 1u);
    EXPECT_EQ(tiles[0]->polygons[0].first, 3);
    EXPECT_EQ(tiles[0]->mapRows, 2);
    // The grid is stored row by row, so index 3 is the last cell of the second row.
    EXPECT_EQ(tiles[0]->classMap[3], 4);
    EXPECT_DOUBLE_EQ(tiles[1]->lon0, 10.1);
    EXPECT_EQ(tiles[1]->mapCols, 3);
}

TEST(GgTreeTile, BrokenClassGridsAreRefused)
{
    struct Case
    {
        std::string body; // after st_row, st_col
        const char* message;
    };
    std::string noCols, empty, cut;
    put<uint16_t>(noCols, 2);
    put<uint16_t>(empty, 0);
    put<uint16_t>(empty, 4);
    put<uint16_t>(cut, 4);
    put<uint16_t>(cut, 4);
    cut += "abc";
    // The texts fail one step later each time: no row count, no column count, a product of 0
    // cells, and 16 promised cells with only 3 bytes present.
    const Case cases[] = {{"", "missing map_rows!"},
                          {noCols, "missing map_cols!"},
                          {empty, "empty tile!"},
                          {cut, "map cut"}};
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.write("map.bin", c.body);
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EveryspotForest f;
        BtkRefPtr<GgTreeTile> tile = new GgTreeTile(&f.forest, nullptr, 0, 0, 1, 1);
        BtkLogCapture capture;
        EXPECT_FALSE(tile->loadMaps(file)) << c.message;
        EXPECT_TRUE(capture.contains(c.message)) << capture.text();
        // After a refusal no grid may stay behind, or placing trees would read cells that were
        // never filled.
        EXPECT_FALSE(tile->classMap);
        std::fclose(file);
    }
}

namespace {
// One area of 2 x 2 TIN cells from the terrain fixture, its reader thread held.
struct TinArea
{
    TinArea()
    {
        base = fixture::writeArea(dir, fixture::GridShape{}, fixture::TinShape{});
        thread = new GgDataReaderThread();
        // Held for the whole test, so that requests can be executed and applied by hand on this
        // thread.
        thread->threadLock().lock();
        area = new GgTerrain();
        initialised = area->init(base, thread.get());
    }
    ~TinArea()
    {
        // Released before the lock is given back, in the reverse order of the constructor.
        area.reset();
        thread->threadLock().unlock();
    }
    GgTinTile* tile(int i) { return static_cast<GgTinTile*>(area->rootTile()->getChild(i)); }

    TempDir dir;
    std::string base;
    BtkRefPtr<GgDataReaderThread> thread;
    BtkRefPtr<GgTerrain> area;
    bool initialised = false;
};
} // namespace

TEST(GgTreeElevRequest, AppliedElevationsAreTruncatedAndFlagTheGroup)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* tin = a.tile(0);
    EveryspotForest f;
    // The tree tile has the same bounds as the TIN tile, so its trees stand on that tile's ground.
    BtkRefPtr<GgTreeTile> tile = f.tile(tin->firstLat(), tin->firstLon(), tin->lastLat(), tin->lastLon());
    tile->tinTile = tin;
    BtkRandom random(2);
    tile->generate(random);
    auto& group = tile->groups[1];
    ASSERT_GE(group.instances.size(), 2u);
    // A plausible latitude, so that the reset to -999 after applying can be told from the initial
    // state.
    group.lastEyeLat = 47.0;
    BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tin, tile.get(), 1);
    // Points are matched to trees by position alone, so there has to be one for each tree, in the
    // group's order.
    for (size_t i = 0; i < group.instances.size(); ++i)
        request->points.push_back({0.0, 0.0, i == 0 ? 123.9 : -7.6});
    // State 3 means that elevation requests are under way; applying one brings the tile back to 2,
    // ready to ask again.
    tin->treeState = 3;
    EXPECT_TRUE(GgForestGen::applyRequest(request.get()));
    EXPECT_EQ(group.instances[0].elevation, 123);
    // Truncation goes towards zero: -7.6 becomes -7, where rounding down would give -8.
    EXPECT_EQ(group.instances[1].elevation, -7);
    EXPECT_DOUBLE_EQ(group.lastEyeLat, -999.0);
    EXPECT_EQ(tin->treeState, 2);
}

TEST(GgTreeElevRequest, MismatchedCountsAreLoggedAndDoNotBlockTheTile)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* tin = a.tile(0);
    EveryspotForest f;
    BtkRefPtr<GgTreeTile> tile = f.tile(tin->firstLat(), tin->firstLon(), tin->lastLat(), tin->lastLon());
    tile->tinTile = tin;
    BtkRandom random(2);
    tile->generate(random);
    auto& group = tile->groups[0];
    BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tin, tile.get(), 0);
    // One point for a whole group: with no sure pairing, none of the heights may be used.
    request->points.push_back({0.0, 0.0, 55.0});
    tin->treeState = 3;
    group.lastEyeLat = 47.0;
    BtkLogCapture capture;
    request->apply();
    EXPECT_TRUE(capture.contains("Tree elevation request: #trees = " + std::to_string(group.instances.size()) +
                                 ", #pos = 1"));
    EXPECT_EQ(group.instances[0].elevation, 0);
    // No elevation changed, so the matrices stay valid and the group must not be flagged.
    EXPECT_DOUBLE_EQ(group.lastEyeLat, 47.0);
    EXPECT_EQ(tin->treeState, 2) << "the tile may ask again and be released";
}

TEST(GgTreeElevRequest, PointsOutsideLoadedTerrainKeepElevationZero)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* tin = a.tile(0);
    // No tree tile is needed: execute() works on the points and the TIN tile, and only applying
    // touches trees.
    BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tin, nullptr, 0);
    request->points.push_back({tin->firstLon(), tin->firstLat(), 0.0});
    request->execute(*a.area->dataReader());
    // A point without an answer is not a failure of the request; it keeps the height it came with.
    EXPECT_EQ(request->status, GgDataRequest::Succeeded);
    EXPECT_DOUBLE_EQ(request->points[0][2], 0.0) << "no level loaded: no answer";
}

TEST(GgTreeElevRequest, ServedByThePlainDistanceToItsTreeTile)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* tin = a.tile(0);
    EveryspotForest f;
    BtkRefPtr<GgTreeTile> tile = f.tile(tin->firstLat(), tin->firstLon(), tin->lastLat(), tin->lastLon());
    tile->tinTile = tin;
    // The priority is measured from this centre, so it has to be computed before the request is
    // asked.
    tile->computeCentre();
    BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tin, tile.get(), 0);
    BtkVec3d centre(tile->centre[0], tile->centre[1], tile->centre[2]);
    // The centre is given from the middle of the Earth, so scaling it to length 1 yields the local
    // upward direction, and moving along it by 300 m changes the distance by exactly that.
    BtkVec3d up = centre * (1.0 / centre.length());
    struct Case
    {
        double height; // m above the tree tile's centre
        double priority;
    };
    // Within the TIN tile's radius, where the tile distance would be 0.
    for (const Case& c : {Case{0.0, 0.0}, Case{300.0, 300.0}, Case{2000.0, 2000.0}})
        EXPECT_NEAR(request->priority(centre + up * c.height), c.priority, 1e-3) << c.height;
}

TEST(GgTreeTile, ElevationRequestsGoOutGroupByGroupOnlyWhenReady)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* tin = a.tile(0);
    EveryspotForest f;
    BtkRefPtr<GgTreeTile> tile = f.tile(tin->firstLat(), tin->firstLon(), tin->lastLat(), tin->lastLon());
    tile->tinTile = tin;
    BtkRandom random(2);
    tile->generate(random);
    GgDataReader* reader = a.area->dataReader();
    // Only the difference is checked, as opening the area may already have queued requests.
    int before = reader->numIntakeRequests();

    tin->treeState = 1;
    tile->requestElevations(2);
    EXPECT_EQ(reader->numIntakeRequests(), before) << "not while the tree map is in flight";

    tin->treeState = 2;
    tile->requestElevations(2);
    // The argument is the highest group wanted, so 2 asks for groups 0, 1 and 2.
    EXPECT_EQ(reader->numIntakeRequests(), before + 3);
    EXPECT_EQ(tin->treeState, 3);
    EXPECT_EQ(tile->elevGroups, 2);

    // Stands in for the answers having been applied. elevGroups remembers what was asked, so only
    // group 3 is new.
    tin->treeState = 2;
    tile->requestElevations(3);
    EXPECT_EQ(reader->numIntakeRequests(), before + 4) << "only the group not asked for yet";
    // The queued requests refer to the tree tile and its forest, which are destroyed before the
    // area because they were declared after it.
    reader->clear();
    tin->treeState = 0;
}

TEST(GgTreeDataRequest, PlacesTheTreesOfATinTileFromItsMaps)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* tin = a.tile(0);
    TempDir forestDir;
    EveryspotForest f;
    f.forest.forestDir = forestDir.path() + "/";
    // One tree tile covers the whole TIN tile, so the only valid position in the map is row 0,
    // column 0.
    f.forest.tileRows = 1;
    f.forest.tileCols = 1;
    std::string map;
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(1), uint16_t(1)})
        put<uint16_t>(map, v);
    map += '\x01';
    char name[32];
    // The loader finds the file by the TIN tile's row and column, each padded to three digits.
    std::snprintf(name, sizeof name, "trees%03d%03d.map", tin->row, tin->column);
    forestDir.write(name, map);

    GgDataReader* reader = a.area->dataReader();
    // The reader reaches the forest through this plain pointer, which request execution needs to
    // find the maps.
    reader->forestGenerator = &f.forest;
    BtkRefPtr<GgTreeDataRequest> request = new GgTreeDataRequest(tin);
    // State 1 marks the tree map as requested; it is set by hand because the request does not go
    // through the queue here.
    tin->treeState = 1;
    request->execute(*reader);
    EXPECT_EQ(request->status, GgDataRequest::Succeeded);
    // The request leaves its tree tiles with the forest, listed under the TIN tile, and not in the
    // request itself.
    GgForestGen::TreeTileList tiles = f.forest.treeTilesOf(tin);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_GT(treeCount(*tiles[0]), 10u);
    EXPECT_TRUE(GgForestGen::applyRequest(request.get()));
    EXPECT_EQ(tin->treeState, 2);
    // Releasing must remove the entry, or the forest would keep trees for a TIN tile that is gone.
    f.forest.releaseTreeTiles(tin);
    EXPECT_TRUE(f.forest.treeTilesOf(tin).empty());
    // The forest is destroyed before the area, so the reader must not keep its address.
    reader->forestGenerator = nullptr;
    tin->treeState = 0;
}
