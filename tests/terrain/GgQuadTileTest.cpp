#include "TerrainFixture.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

namespace {

// A grid-only area (no tile files) of 4 x 4 cells and three levels.
struct QuadArea
{
    QuadArea()
    {
        fixture::GridShape g;
        g.rows = g.cols = 4, g.levels = 3;
        dir.write("area.grd", fixture::gridFile(g).data);
        area = new GgTerrain();
        ok = area->init(dir.file("area"), nullptr);
    }
    TempDir dir;
    BtkRefPtr<GgTerrain> area;
    bool ok = false;
};

} // namespace

TEST(QuadTile, FanFollowsCoveredQuartersAndActiveMidpoints)
{
    QuadArea a;
    ASSERT_TRUE(a.ok);
    GgQuadTile* root = a.area->rootTile();
    // Root corners 0, 4, 20, 24 of the 5 x 5 grid; centre 12; midpoints 2, 14, 22, 10.
    struct Case
    {
        const char* what;
        uint8_t flags;
        std::vector<int> fan;
    };
    const Case cases[] = {
        {"nothing active", 0x00, {12, 0, 4, 24, 20, 0}},
        {"all midpoints", 0x0f, {12, 2, 4, 14, 24, 22, 20, 10, 0, 2}},
        {"children 1 and 2 draw", 0x60, {12, 14, 24, 12, 10, 0}},
        {"all children draw", 0xf0, {}},
        {"child 0 draws, edge 1-3 active", 0x14, {12, 0, 4, 14, 24, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->flags = c.flags;
        EXPECT_EQ(root->buildFan(), c.fan);
    }
}

TEST(QuadTile, QueryAtACornerGivesTheGridElevationWithFullWeight)
{
    QuadArea a;
    GgQuadTile* root = a.area->rootTile();
    GgTerrainQuery q(1e9f); // coarse enough for the root to answer itself
    ASSERT_TRUE(root->query(47.0, 10.0, q));
    EXPECT_EQ(q.foundLevel, -1);
    EXPECT_EQ(q.vertices[0], 0);
    EXPECT_DOUBLE_EQ(q.weights[0], 1.0);
    EXPECT_DOUBLE_EQ(q.elevation, a.area->vertex(0).elevation);
    EXPECT_EQ(q.tile, root);
    // The middle of the south edge interpolates corners 0 and 1 of the root.
    ASSERT_TRUE(root->query(47.0, 10.03, q));
    EXPECT_NEAR(q.elevation, 0.5 * (a.area->vertex(0).elevation + a.area->vertex(4).elevation), 1e-3);
    EXPECT_FALSE(root->query(46.99, 10.0, q));
}

TEST(QuadTile, QueryInsideTheSquareUsesTheTriangleOnItsSideOfTheDiagonal)
{
    // A flat 4 x 4 area at 100 m with the root's south-east corner (vertex 4) raised to 500 m:
    // the square splits along south-west to north-east, so only the south-east triangle leans.
    fixture::GridShape g;
    g.rows = g.cols = 4, g.levels = 3;
    fixture::Bytes file = fixture::gridHeader(g);
    for (int i = 0; i < 25; ++i)
        file.put<float>(i == 4 ? 500.0f : 100.0f).put<float>(5.0f).put<float>(1.0f + float(i));
    TempDir dir;
    dir.write("area.grd", file.data);
    BtkRefPtr<GgTerrain> area = new GgTerrain();
    ASSERT_TRUE(area->init(dir.file("area"), nullptr));
    struct Case
    {
        double east, north; // fractions of the root square
        double expected;    // m, the plane through the triangle's three corners
    };
    const Case cases[] = {
        {0.75, 0.25, 100.0 + 400.0 * (0.75 - 0.25)},
        {0.9, 0.1, 100.0 + 400.0 * (0.9 - 0.1)},
        {0.25, 0.75, 100.0},
        {0.1, 0.6, 100.0},
    };
    GgTerrainQuery q(1e9f);
    for (const Case& c : cases) {
        const double lat = g.lat0 + c.north * g.rows * g.dlat, lon = g.lon0 + c.east * g.cols * g.dlon;
        ASSERT_TRUE(area->rootTile()->query(lat, lon, q));
        EXPECT_NEAR(q.elevation, c.expected, 1e-3) << c.east << " " << c.north;
        EXPECT_NEAR(q.weights[0] + q.weights[1] + q.weights[2], 1.0, 1e-9);
    }
}

TEST(QuadTile, FindLeafCreatesThePathAndSplitsAtTheMiddleDownwards)
{
    QuadArea a;
    GgQuadTile* root = a.area->rootTile();
    // Grid only: level L - 2 = 1 is the last quad level and its slots stay empty.
    EXPECT_EQ(root->findLeaf(47.01, 10.0), nullptr);
    EXPECT_NE(root->child(0), nullptr); // created on the way
    EXPECT_EQ(root->child(2), nullptr);
    EXPECT_EQ(root->findLeaf(47.05, 10.0), nullptr); // outside
}

TEST(QuadTile, CleanupReleasesLeavesFirst)
{
    TempDir dir;
    fixture::GridShape g;
    g.rows = g.cols = 4, g.levels = 3;
    std::string base = fixture::writeArea(dir, g, fixture::TinShape());
    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
    BtkRefPtr<GgTerrain> area = new GgTerrain();
    ASSERT_TRUE(area->init(base, thread.get()));
    uint32_t fakeNow = 1000000;
    GgTerrain::clock = [&] { return fakeNow; };
    GgQuadTile* root = area->rootTile();
    GgTile* leaf = root->findLeaf(47.005, 10.005);
    ASSERT_NE(leaf, nullptr);
    auto* tin = static_cast<GgTinTile*>(leaf);
    area->loadAllLevels(tin);
    ASSERT_EQ(tin->levelState, GgTinTile::Idle);
    GgQuadTile* quad = static_cast<GgQuadTile*>(root->child(0));
    int32_t memBefore = GgTerrain::memSize;

    fakeNow += 1000;
    // Pass 1: only the leaf goes (its parent is held by the leaf's reference).
    root->cleanup(fakeNow);
    EXPECT_EQ(quad->child(0), nullptr);
    EXPECT_EQ(area->tinTileAt(0, 0), nullptr);
    EXPECT_EQ(root->child(0), quad);
    EXPECT_LT(GgTerrain::memSize, memBefore);
    // Pass 2: now the childless quad tile goes.
    root->cleanup(fakeNow);
    EXPECT_EQ(root->child(0), nullptr);
    GgTerrain::clock = [] { return uint32_t(std::time(nullptr)); };
}

TEST(QuadTile, TileWithARequestInFlightRefusesDeletion)
{
    TempDir dir;
    std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
    thread->threadLock().lock(); // the request stays in flight
    {
        BtkRefPtr<GgTerrain> area = new GgTerrain();
        ASSERT_TRUE(area->init(base, thread.get()));
        GgQuadTile* root = area->rootTile();
        GgTile* leaf = root->getChild(1);
        EXPECT_FALSE(leaf->canDelete());
        root->cleanup(GgTerrain::now() + 1000);
        EXPECT_EQ(root->child(1), leaf);
        // A query record holding the tile keeps it too.
        area->loadAllLevels(static_cast<GgTinTile*>(leaf));
        EXPECT_TRUE(leaf->canDelete());
        GgTerrainQuery q(0);
        q.tile = leaf;
        EXPECT_FALSE(leaf->canDelete());
    }
    thread->threadLock().unlock();
}
