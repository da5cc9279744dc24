// The per-level triangle grid against the triangle-by-triangle search it replaces: the
// same first triangle in search order for overlapping and zero-area triangles, and over
// the demo terrain at full detail the same heights, weights and normals, bit for bit,
// from the group's queries and through the terrain seam that keeps its last triangle.
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTerrainSurface.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTriangleGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const BtkVec3d& a, const BtkVec3d& b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// The tile's containment test: on or left of every edge.
struct Holds
{
    const std::vector<uint16_t>& u;
    const std::vector<uint16_t>& v;
    int x, y;
    bool operator()(int a, int b, int c) const
    {
        const int ids[3] = {a, b, c};
        for (int e = 0; e < 3; ++e) {
            long px = u[size_t(ids[e])], py = v[size_t(ids[e])];
            long qx = u[size_t(ids[(e + 1) % 3])], qy = v[size_t(ids[(e + 1) % 3])];
            if ((qx - px) * (y - py) - (qy - py) * (x - px) < 0)
                return false;
        }
        return true;
    }
};

} // namespace

TEST(TriangleGrid, FindsTheFirstTriangleInSearchOrderAmongOverlappingAndFlatOnes)
{
    // A soup of overlapping counter-clockwise triangles in lists, strips and fans, and
    // zero-area ones (three points on a line, two corners on one point) that hold every
    // point of their line, however far outside their box.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(0, 65535), small(-3000, 3000);
    std::vector<uint16_t> u, v;
    auto vertex = [&](int x, int y) {
        u.push_back(uint16_t(std::clamp(x, 0, 65535)));
        v.push_back(uint16_t(std::clamp(y, 0, 65535)));
        return uint16_t(u.size() - 1);
    };
    GgBlockGroup first, second;
    for (int i = 0; i < 400; ++i) {
        const int x = coordinate(random), y = coordinate(random);
        BtkRefPtr<GgIndexArray> block = new GgIndexArray(i % 3 == 0 ? GgIndexArray::Triangles
                                                         : i % 3 == 1 ? GgIndexArray::TriangleStrip
                                                                      : GgIndexArray::TriangleFan);
        for (int k = 0; k < 4; ++k)
            block->indices.push_back(vertex(x + small(random), y + small(random)));
        (i % 2 ? second : first).push_back(block);
    }
    // A row and a column of points on lines through the square, and a pair on one point.
    BtkRefPtr<GgIndexArray> flat = new GgIndexArray(GgIndexArray::Triangles);
    flat->indices = {vertex(1000, 20000), vertex(2000, 20000), vertex(3000, 20000),
                     vertex(40000, 500), vertex(40000, 600), vertex(40000, 700),
                     vertex(9000, 9000), vertex(9000, 9000), vertex(12000, 15000)};
    first.insert(first.begin(), flat);
    first.push_back(nullptr); // empty slots stay null
    const std::vector<const GgBlockGroup*> groups = {&first, &second};
    GgTriangleGrid grid;
    grid.build(groups, u.data(), v.data());
    ASSERT_TRUE(grid.built());

    auto exhaustive = [&](const Holds& holds, int found[3]) {
        for (const GgBlockGroup* group : groups)
            for (const auto& block : *group) {
                if (!block)
                    continue;
                bool hit = false;
                block->forEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
                    if (!hit && holds(a, b, c))
                        found[0] = a, found[1] = b, found[2] = c, hit = true;
                });
                if (hit)
                    return true;
            }
        return false;
    };
    struct Points
    {
        const char* name;
        std::function<std::pair<int, int>(int)> at;
    };
    const Points sets[] = {
        {"random", [&](int) { return std::make_pair(coordinate(random), coordinate(random)); }},
        {"on the flat row's line", [&](int i) { return std::make_pair(i * 7 % 65536, 20000); }},
        {"on the flat column's line", [&](int i) { return std::make_pair(40000, i * 7 % 65536); }},
        {"on the line of the pair", [&](int i) { int t = i % 18; return std::make_pair(9000 + 500 * t, 9000 + 1000 * t); }},
        {"at the triangles' corners", [&](int i) { size_t k = size_t(i) % u.size(); return std::make_pair(int(u[k]), int(v[k])); }},
    };
    for (const Points& set : sets) {
        SCOPED_TRACE(set.name);
        int hits = 0;
        for (int i = 0; i < 5000; ++i) {
            const auto [x, y] = set.at(i);
            const Holds holds{u, v, x, y};
            int expected[3] = {-1, -1, -1}, got[3] = {-1, -1, -1};
            const bool want = exhaustive(holds, expected);
            const GgTriangleGrid::Triangle* hit = grid.find(x, y);
            ASSERT_EQ(hit != nullptr, want) << x << " " << y;
            if (hit)
                std::copy(hit->vertex, hit->vertex + 3, got);
            if (want) {
                ++hits;
                ASSERT_EQ(std::vector<int>(got, got + 3), std::vector<int>(expected, expected + 3)) << x << " " << y;
            }
        }
        EXPECT_GT(hits, 500);
    }
    GgTriangleGrid empty;
    EXPECT_EQ(empty.find(10, 10), nullptr);
}

namespace {

// The demo terrain with every tile at full detail (only the synchronous loads read).
class DemoQueries : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GgTerrain::setGeometryOnly();
        group_ = new GgTerrainGroup();
        group_->readerThread->threadLock().lock();
        ASSERT_TRUE(group_->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
        GgTerrain* area = group_->areas[0].get();
        for (int r = 0; r < area->rows; ++r)
            for (int c = 0; c < area->cols; ++c)
                ASSERT_NE(area->loadFullDetail(area->rowLatitude(r) + area->dlat / 2,
                                               area->columnLongitude(c) + area->dlon / 2, 0),
                          nullptr);
    }
    static void TearDownTestSuite()
    {
        group_->readerThread->threadLock().unlock();
        group_.reset();
    }

    // The answer triangle by triangle, from the root down, with its normal.
    static bool reference(double lat, double lon, float maxError, GgTerrainQuery& q)
    {
        q.exhaustive = true;
        if (!group_->querySurface(lat, lon, q))
            return false;
        q.calcNormal();
        return true;
    }

    static BtkRefPtr<GgTerrainGroup> group_;
};
BtkRefPtr<GgTerrainGroup> DemoQueries::group_;

} // namespace

TEST_F(DemoQueries, GridAnswersAsTheTriangleByTriangleSearchAtEveryError)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> lat(group_->south, group_->north), lon(group_->west, group_->east);
    for (float maxError : {0.0f, 1.0f, 5.0f, 30.0f}) {
        SCOPED_TRACE(maxError);
        int tin = 0;
        for (int i = 0; i < 25000; ++i) {
            const double la = lat(random), lo = lon(random);
            GgTerrainQuery expected(maxError), got(maxError);
            const bool found = reference(la, lo, maxError, expected);
            ASSERT_EQ(group_->querySurface(la, lo, got), found) << la << " " << lo;
            if (!found)
                continue;
            got.calcNormal();
            tin += got.foundLevel >= 0;
            ASSERT_EQ(got.tile, expected.tile);
            ASSERT_EQ(got.foundLevel, expected.foundLevel);
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(got.vertices[k], expected.vertices[k]) << la << " " << lo;
                ASSERT_TRUE(sameBits(got.weights[k], expected.weights[k]));
            }
            ASSERT_TRUE(sameBits(got.elevation, expected.elevation)) << la << " " << lo;
            ASSERT_TRUE(sameBits(got.normal, expected.normal));
            ASSERT_TRUE(sameBits(got.localNormal, expected.localNormal));
        }
        EXPECT_GT(tin, 20000) << "the points fall on TIN levels";
    }
}

// The seam keeps the tile and triangle of the last answer and computes the normal only
// when asked; along a wheel's track and at scattered points it answers what a fresh
// search answers.
TEST_F(DemoQueries, SeamWithItsLastTriangleAnswersAsAFreshSearch)
{
    GgTerrainSurface surface(group_.get());
    std::mt19937 random(23);
    std::uniform_real_distribution<double> lat(group_->south + 0.01, group_->north - 0.01),
        lon(group_->west + 0.01, group_->east - 0.01), step(-0.00005, 0.00005);
    struct Track
    {
        const char* name;
        bool walk; // about 5 m per query, else a new point each time
    };
    for (const Track track : {Track{"walk", true}, Track{"scattered", false}}) {
        SCOPED_TRACE(track.name);
        VntSurfaceQuery seam;
        seam.maximumError = 0.0f;
        double la = lat(random), lo = lon(random);
        for (int i = 0; i < 50000; ++i) {
            if (track.walk) {
                la += step(random);
                lo += step(random);
            } else {
                la = lat(random);
                lo = lon(random);
            }
            GgTerrainQuery expected(0.0f);
            ASSERT_TRUE(reference(la, lo, 0.0f, expected));
            ASSERT_TRUE(surface.querySurface(la, lo, seam));
            ASSERT_TRUE(seam.normalStale) << "no normal until asked";
            surface.calcNormal(seam);
            ASSERT_FALSE(seam.normalStale);
            ASSERT_EQ(seam.level, expected.foundLevel);
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(seam.vertices[k], expected.vertices[k]) << la << " " << lo;
                ASSERT_TRUE(sameBits(seam.weights[k], expected.weights[k]));
            }
            ASSERT_TRUE(sameBits(seam.elevation, expected.elevation)) << la << " " << lo;
            ASSERT_TRUE(sameBits(seam.normal, expected.normal));
            ASSERT_TRUE(sameBits(seam.localNormal, expected.localNormal));
            // The exact form answers alike.
            VntSurfaceQuery exact = seam;
            ASSERT_TRUE(sameBits(surface.getElevationExact(la, lo, exact), expected.elevation));
        }
    }
}
