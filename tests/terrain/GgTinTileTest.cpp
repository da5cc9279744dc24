/*
 * Exercises TIN tiles from the record on disk to the groups that are drawn: staged loading,
 * refusal of damaged records, choice of level, height queries and the matching of edges between
 * neighbours. The tile tests write a small area to a temporary directory, open it as a terrain,
 * take one of its four tiles and call the data reader directly, then look at the tile's fields.
 * The level table has to be loaded before a level can be chosen from the file's errors, and the
 * levels before a query can answer. Two tests skip the terrain and feed a single level with
 * hand-made index blocks. The merging of those blocks hangs on a static switch, which is shared
 * state between tests.
 */
#include "ForestFixture.h"
#include "TerrainFixture.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// An area of 2 x 2 cells whose four TIN tiles share one record; the test serves alone.
class TinArea
{
public:
    explicit TinArea(const fixture::GridShape& grid = {}, const fixture::TinShape& tin = {},
                     const std::string& tinBytes = "")
    {
        // The fixture writes a complete, valid area first, so a test that passes its own bytes
        // replaces only the tile records and keeps a matching grid and index.
        base = fixture::writeArea(dir, grid, tin);
        if (!tinBytes.empty())
            dir.write("area.tin", tinBytes);
        thread = new GgDataReaderThread();
        // The lock is taken before init() hands the thread to the terrain and is held until the
        // destructor, so a test can call the reader and change tiles from its own thread.
        thread->threadLock().lock();
        area = new GgTerrain();
        initialised = area->init(base, thread.get());
    }
    ~TinArea()
    {
        // The terrain is released while the lock is still held, because it was set up with this
        // thread. The thread object itself goes later, with the members.
        area.reset();
        thread->threadLock().unlock();
    }
    // The cast is unchecked: it is valid only for an area that opened with its TIN. The index is
    // row * 2 + column, so 3 is the last row and column.
    GgTinTile* tile(int i) { return static_cast<GgTinTile*>(area->rootTile()->getChild(i)); }

    // Declared first and so destroyed last: the directory outlives the terrain and the thread that
    // use its files.
    TempDir dir;
    std::string base;
    BtkRefPtr<GgDataReaderThread> thread;
    BtkRefPtr<GgTerrain> area;
    // The result is kept because a fatal gtest assertion can't be used in a constructor; tests
    // assert it themselves.
    bool initialised = false;
};

} // namespace

TEST(TinTile, LoadTileReadsTheTableFirstThenLevelsAndTheirVertices)
{
    TinArea a;
    ASSERT_TRUE(a.initialised);
    GgTinTile* t = a.tile(0);
    GgDataReader* reader = a.area->dataReader();
    // Level -1 asks for the table alone. The return value counts bytes of level data, so the table
    // itself counts as 0.
    EXPECT_EQ(reader->loadTile(t, -1), 0);
    EXPECT_EQ(t->levelCount(), 3);
    EXPECT_EQ(t->errors, (std::vector<float>{100, 10, 1}));
    EXPECT_EQ(t->verticesRead, 0u);
    // One byte for the level count, then three 4-byte errors, gives 13. The vertex count takes 4
    // more bytes, so the vertices start at 17.
    EXPECT_EQ(t->levelPosition, 1 + 3 * 4);
    EXPECT_EQ(t->vertexPosition, 1 + 3 * 4 + 4);

    // Levels 0 and 1: their index bytes and 9 bytes for each of the vertices 0..4.
    int bytes = reader->loadTile(t, 1);
    // The 9 bytes for a vertex are 6 for its position and height and 3 for its normal, which lie
    // in two separate blocks of the record.
    EXPECT_EQ(bytes, fixture::tinLevelIndexBytes(0, 3) + fixture::tinLevelIndexBytes(1, 3) + 9 * 5);
    EXPECT_EQ(t->verticesRead, 5u);
    // vertexCount is the total for the whole record, known before all vertices are in;
    // verticesRead is how far loading has come.
    EXPECT_EQ(t->vertexCount, 9u);
    // Then level 2 adds only its own records and vertices 5..8; beyond the last loads the last.
    EXPECT_EQ(reader->loadTile(t, 7), fixture::tinLevelIndexBytes(2, 3) + 9 * 4);
    EXPECT_EQ(t->verticesRead, 9u);
    EXPECT_EQ(t->heights[8], fixture::tinHeight(8));
    // Fractions use 16 bits across the tile: 65535 is the far edge and 32767 the middle, 65535 / 2
    // rounded down.
    EXPECT_EQ(t->latFractions[4], 32767);
    EXPECT_EQ(t->lonFractions[8], 65535);
    // Loading is cumulative, so a level that is already there costs no bytes and is no error.
    EXPECT_EQ(reader->loadTile(t, 2), 0);
    // Normal components are stored as signed bytes and divided by 127, so vertex 3 gives 3/127 and
    // -3/127.
    BtkVec3d n = GgTinTile::getVertexNormal(t, 3);
    EXPECT_NEAR(n.x, 3 / 127.0, 1e-9);
    EXPECT_NEAR(n.y, -3 / 127.0, 1e-9);
    EXPECT_NEAR(n.z, -1.0, 1e-9);
    // A negative index must give the default normal, not a read before the start of the array.
    EXPECT_EQ(GgTinTile::getVertexNormal(t, -1).z, -1.0);
}

TEST(TinTile, VersionDecidesWhetherTheRecordHasNormals)
{
    for (uint16_t minor : {0, 1}) {
        SCOPED_TRACE(minor);
        fixture::GridShape grid;
        grid.minor = minor;
        fixture::TinShape tin;
        // The record has to agree with the version set above: the reader decides from the version
        // whether a normal block follows the vertices.
        tin.normals = minor >= 1;
        TinArea a(grid, tin);
        ASSERT_TRUE(a.initialised);
        GgTinTile* t = a.tile(3);
        EXPECT_GT(a.area->dataReader()->loadTile(t, 2), 0);
        EXPECT_EQ(t->heights[7], fixture::tinHeight(7));
        // Three bytes for each of the 9 vertices make 27. Without normals the array stays empty
        // and the query below has to fall back to x = 0.
        EXPECT_EQ(t->normals.size(), minor >= 1 ? 27u : 0u);
        EXPECT_EQ(GgTinTile::getVertexNormal(t, 2).x, minor >= 1 ? 2 / 127.0 : 0.0);
    }
}

TEST(TinLevel, TriangleListsMergeBlocksAndSkipDegenerateTriangles)
{
    struct Case
    {
        int16_t type;
        std::vector<uint16_t> indices;
        std::vector<uint16_t> triangles;
    };
    // Type 1 is a strip, whose second triangle is 2, 1, 3 and not 1, 2, 3, to keep the winding.
    // Type 2 is a fan around its first index. Type 3 is a plain list; 4, 4, 5 repeats a vertex and
    // so has no area.
    const Case cases[] = {
        {1, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {2, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
        {3, {4, 4, 5, 6, 7, 8}, {6, 7, 8}},
        {3, {}, {}},
    };
    // Must be set before reading, since the merging happens while the blocks are read.
    GgLevel::useTriangleLists = true;
    for (const Case& c : cases) {
        TempDir dir;
        fixture::Bytes b;
        b.put<int16_t>(2);
        fixture::block(b, c.type, c.indices);
        fixture::block(b, 3, {}); // a block of 0 indices still carries its type
        std::string path = dir.write("g.bin", b.data);
        FILE* f = std::fopen(path.c_str(), "rb");
        GgLevel level;
        GgBlockGroup group;
        // The result counts the merged indices at 2 bytes each, not the bytes in the file: two
        // triangles give 2 * 3 * 2 = 12, and the dropped one adds nothing. The 9 is the vertex
        // count, so index 8 is the highest allowed.
        EXPECT_EQ(level.readBlockGroup(f, group, 9), int(c.triangles.size() / 3 * 6));
        std::fclose(f);
        // With no triangle left there is no array at all, rather than an empty one.
        if (c.triangles.empty()) {
            EXPECT_TRUE(group.empty());
            continue;
        }
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(group[0]->indices, c.triangles);
        EXPECT_EQ(group[0]->mode, GgIndexArray::Triangles);
    }
    // The switch is static and outlives this test; the next one expects its blocks to stay
    // separate.
    GgLevel::useTriangleLists = false;
}

TEST(TinLevel, IllegalPrimitiveTypeSkipsOnlyThatBlock)
{
    TempDir dir;
    fixture::Bytes b;
    b.put<int16_t>(3);
    fixture::block(b, 9, {0, 1, 2});
    fixture::block(b, 3, {});
    fixture::block(b, 2, {0, 1, 2, 3});
    std::string path = dir.write("g.bin", b.data);
    FILE* f = std::fopen(path.c_str(), "rb");
    GgLevel level;
    GgBlockGroup group;
    // Only the fan's four 2-byte indices count. The indices of the illegal block must still be
    // consumed, or the blocks after it would be read from the wrong position.
    EXPECT_EQ(level.readBlockGroup(f, group, 9), 8);
    std::fclose(f);
    // Unmerged blocks keep their place in the group, so a refused or empty one leaves a null entry
    // that users of the group must check for.
    ASSERT_EQ(group.size(), 3u);
    EXPECT_FALSE(group[0]);
    EXPECT_FALSE(group[1]);
    EXPECT_EQ(group[2]->mode, GgIndexArray::TriangleFan);
    EXPECT_EQ(group[2]->minIndex, 0);
    EXPECT_EQ(group[2]->maxIndex, 3);
}

TEST(TinTile, BrokenRecordsAreRefusedAndTheTileAsksNoMore)
{
    fixture::TinShape tin;
    std::string good = fixture::tinRecord(tin).data;
    // Level count, error table, vertex count, 9 vertices of 6 bytes, size of the normal block, 27
    // normal bytes: the levels begin at byte 102.
    const size_t levelsStart = 1 + 12 + 4 + 6 * 9 + 4 + 27;
    struct Case
    {
        const char* what;
        std::string record;
        int levelWanted;
    };
    std::string pastCount = good;
    // Valid indices are 0 to 8, so 9 is the smallest one that must be refused.
    pastCount[levelsStart + 8] = char(9); // first index of level 0 -> 9
    std::string negativeLevels = good;
    negativeLevels[0] = char(-3);
    std::string hugeVertexCount = good;
    // Filling the three low bytes of the little-endian count gives 16777215, still positive, so a
    // check for negative counts alone would not catch it.
    hugeVertexCount[13] = char(0xff), hugeVertexCount[14] = char(0xff), hugeVertexCount[15] = char(0xff);
    std::string badNormals = good;
    // Byte 71 is the low byte of the normal block's size, which turns 27 into 5.
    badNormals[1 + 12 + 4 + 54] = 5;
    const Case cases[] = {
        {"index past the vertex count", pastCount, 0},
        {"level count out of range", negativeLevels, -1},
        {"vertex count that does not fit", hugeVertexCount, 0},
        {"normal block of the wrong size", badNormals, 0},
        {"short body", good.substr(0, good.size() - 7), 2},
        {"cut in the vertices", good.substr(0, 40), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last cell (tile 3) gets the broken record; the index points at copies of the good one.
        std::string file = good + good + good + c.record;
        // Being last in the file, a shortened record really runs into the end of the file instead
        // of into the next record.
        TinArea a(fixture::GridShape(), tin, file);
        ASSERT_TRUE(a.initialised);
        GgTinTile* t = a.tile(3);
        GgDataReader* reader = a.area->dataReader();
        int first = reader->loadTile(t, -1);
        // A record may fail at its table or only at its levels. After a failed table the second
        // load is skipped and counted as failed.
        int second = first < 0 ? -1 : reader->loadTile(t, c.levelWanted);
        EXPECT_TRUE(first < 0 || second < 0);
        EXPECT_TRUE(t->isBroken());
        // The broken mark is permanent: even a request for another level fails.
        EXPECT_EQ(reader->loadTile(t, 2), -1);
        // Whatever was read stays unusable for drawing and queries, without a crash.
        BtkRefPtr<GgDataRequest> request = new GgTileDataRequest(t, 2);
        a.area->applyTileRequest(request.get());
        GgTerrainQuery q(0);
        EXPECT_FALSE(t->query(47.015, 10.0225, q));
    }
}

TEST(TinArea, DamagedTileFilesLeaveTheAreaDrawnFromItsGrid)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
    };
    // The index holds one 4-byte offset for each tile. Here only tile 2 points outside, which is
    // enough to give up the TIN for the whole area.
    fixture::Bytes outside;
    for (int i = 0; i < 4; ++i)
        outside.put<int32_t>(i == 2 ? 1 << 30 : 0);
    fixture::Bytes negative;
    for (int i = 0; i < 4; ++i)
        negative.put<int32_t>(-4);
    const Case cases[] = {{"short index", "area.idx", std::string(10, '\0')},
                          {"offset past the end", "area.idx", outside.data},
                          {"negative offset", "area.idx", negative.data},
                          {"tile records lost", "area.tin", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string base = fixture::writeArea(dir, fixture::GridShape(), fixture::TinShape());
        dir.write(c.file, c.bytes);
        BtkRefPtr<GgTerrain> area = new GgTerrain();
        {
            BtkLogCapture capture;
            // Damaged tile files do not make init() fail, since the grid is intact.
            ASSERT_TRUE(area->init(base, nullptr));
            EXPECT_NE(capture.text().find("drawing the area from its grid"), std::string::npos) << capture.text();
        }
        EXPECT_FALSE(area->hasTin);
        // The quad tiles stand in: no TIN children, and the ground still answers.
        EXPECT_EQ(area->rootTile()->getChild(0), nullptr);
        // DBL_MAX is the answer for a place without ground.
        EXPECT_NE(area->getElevation(47.015, 10.0225, 0.0f), DBL_MAX);
    }
}

TEST(TinTile, LevelChoiceFollowsTheAllowedError)
{
    TinArea a;
    GgTinTile* t = a.tile(0);
    // The table is enough for choosing: the errors are known although no level is loaded yet.
    a.area->dataReader()->loadTile(t, -1);
    struct Case
    {
        double d;
        int level;
    };
    // With errors 100, 10 and 1 the borders lie halfway: 55 and 5.5, both belonging to the coarser
    // level. So 50 gives level 1 and 55 gives level 0. Above 100 even the coarsest level is finer
    // than needed, and the answer is -1.
    for (const Case& c : {Case{50, 1}, Case{60, 0}, Case{55, 0}, Case{0.5, 2}, Case{150, -1}, Case{100, 0}, Case{5.5, 1}}) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(t->chooseLevel(c.d), c.level);
    }
}

TEST(TinTile, LevelForErrorPicksTheNearerLevelAndTiesGoCoarse)
{
    TinArea a;
    GgTinTile* t = a.tile(0);
    // The errors are set by hand, so the borders are 30 and 15, and 30 is an exact tie in a float.
    t->errors = {40, 20, 10};
    struct Case
    {
        float maxError;
        int level;
    };
    // Unlike chooseLevel(), an error beyond the coarsest level stays at level 0: 50 gives 0, not
    // -1.
    for (const Case& c : {Case{30, 0}, Case{31, 0}, Case{29, 1}, Case{5, 2}, Case{50, 0}}) {
        SCOPED_TRACE(c.maxError);
        EXPECT_EQ(t->levelForError(c.maxError), c.level);
    }
}

TEST(TinTile, QueryAnswersFromTheLevelForItsErrorAndCachesTheTriangle)
{
    TinArea a;
    GgTinTile* t = a.tile(0);
    a.area->loadAllLevels(t);
    ASSERT_EQ(t->loadedLevel, 2);
    // Corner 0 of the tile is grid vertex 0: the grid's and the tile's elevation agree there.
    GgTerrainQuery corner(0);
    ASSERT_TRUE(t->query(t->firstLat(), t->firstLon(), corner));
    EXPECT_NEAR(corner.elevation, fixture::tinHeight(0), 1e-9);

    struct Case
    {
        float maxError;
        int level;
    };
    // The errors are 100, 10 and 1: 5 is nearer to 1 than to 10, 50 is nearer to 10 than to 100,
    // and 200 is past the coarsest.
    for (const Case& c : {Case{5, 2}, Case{50, 1}, Case{200, 0}}) {
        GgTerrainQuery q(c.maxError);
        double lat = t->firstLat() + 0.3 * (t->lastLat() - t->firstLat());
        double lon = t->firstLon() + 0.6 * (t->lastLon() - t->firstLon());
        ASSERT_TRUE(t->query(lat, lon, q));
        EXPECT_EQ(q.foundLevel, c.level);
        // The weights are the point's shares of the three corners, so they must sum to 1 for the
        // height to be a proper mean.
        EXPECT_NEAR(q.weights[0] + q.weights[1] + q.weights[2], 1.0, 1e-9);
        EXPECT_EQ(q.tile, t);
        // A nearby point in the same triangle keeps the cached triangle.
        int before[3] = {q.vertices[0], q.vertices[1], q.vertices[2]};
        // The step is about a tenth of a metre, small enough to stay in the triangle.
        ASSERT_TRUE(t->query(lat + 1e-6, lon + 1e-6, q));
        EXPECT_EQ(q.vertices[0], before[0]);
        EXPECT_EQ(q.vertices[1], before[1]);
        EXPECT_EQ(q.vertices[2], before[2]);
    }
    GgTerrainQuery outside(0);
    EXPECT_FALSE(t->query(t->lastLat() + 0.001, t->firstLon(), outside));
}

TEST(TinTile, NeighbourLevelsAndFlagsForEdgesOfTheGrid)
{
    TinArea a;
    GgTinTile* tiles[4];
    for (int i = 0; i < 4; ++i) {
        tiles[i] = a.tile(i);
        a.area->loadAllLevels(tiles[i]);
    }
    // Tile 0 is row 0 column 0; tile 3 is row 1 column 1 (last row and column).
    GgTerrain& area = *a.area;
    area.frameNumber = 7;
    auto show = [&](GgTinTile* t, int level, bool visible) {
        // The level is set even for a hidden tile, so that a case can show that it is ignored.
        t->displayLevel = int8_t(level);
        if (visible)
            t->markVisible(); // what a passing visibility test does
    };
    struct Case
    {
        const char* what;
        int tile;
        int own, previousRow, previousColumn;
        bool rowVisible, columnVisible, nextRowVisible, nextColumnVisible;
        int expectRow, expectColumn;
        bool expectNextRow, expectNextColumn;
    };
    const Case cases[] = {
        {"first row and column use the own level", 0, 2, 0, 0, false, false, true, true, 2, 2, true, true},
        {"invisible next neighbours give flags 0", 0, 1, 0, 0, false, false, false, false, 1, 1, false, false},
        {"level 0 never flags its next edges", 0, 0, 0, 0, false, false, true, true, 0, 0, false, false},
        {"last row and column: no next tile gives flag 1", 3, 2, 1, 2, true, true, false, false, 1, 2, true, true},
        {"an invisible previous neighbour counts as level 0", 3, 2, 2, 2, false, false, false, false, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Visibility belongs to a frame. Without a new number, tiles marked in the first case
        // would still count as visible in the second.
        area.frameNumber += 1;
        if (c.tile == 0) {
            show(tiles[2], 1, c.nextRowVisible);    // row 1, column 0
            show(tiles[1], 1, c.nextColumnVisible); // row 0, column 1
        } else {
            show(tiles[1], c.previousRow, c.rowVisible);       // row 0, column 1
            show(tiles[2], c.previousColumn, c.columnVisible); // row 1, column 0
        }
        tiles[c.tile]->displayLevel = int8_t(c.own);
        GgTinTile::Neighbours n = tiles[c.tile]->neighbours();
        EXPECT_EQ(n.previousRowLevel, c.expectRow);
        EXPECT_EQ(n.previousColumnLevel, c.expectColumn);
        EXPECT_EQ(n.nextRowFlag, c.expectNextRow);
        EXPECT_EQ(n.nextColumnFlag, c.expectNextColumn);
    }
}

TEST(TinTile, DrawnGroupsFollowTheNeighbours)
{
    fixture::TinShape tin;
    TinArea a(fixture::GridShape(), tin);
    GgTinTile* t = a.tile(0);
    a.area->loadAllLevels(t);
    t->displayLevel = 2;
    const GgLevel& level = t->levels[2];
    GgTinTile::Neighbours n;
    // Level 5 does not exist in a tile of three levels; it must be skipped without reading past
    // the variants.
    n.previousRowLevel = 1, n.previousColumnLevel = 5, n.nextRowFlag = true, n.nextColumnFlag = false;
    std::vector<const GgBlockGroup*> groups = t->groupsToDraw(n);
    // A neighbour level without a variant (5 of 3) draws nothing for that edge.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0], &level.group(0));
    // Variants are indexed by the neighbour's level, so level 1 on the previous row takes entry 1.
    EXPECT_EQ(groups[1], &level.previousRow[1]);
    EXPECT_EQ(groups[2], &level.group(5));
    EXPECT_EQ(groups[3], &level.group(6));
}
