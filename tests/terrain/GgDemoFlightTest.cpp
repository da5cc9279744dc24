// The generated demo scenery seen through a camera: paging while the eye flies across it,
// the memory budget, and a mesh without cracks wherever the eye is.
#include "DemoViewSupport.h"
#include "base/BtkMath.h"
#include "engine/GngCamera.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace {

class DemoFlight : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedLimit_ = GgTerrain::memLimit;
        GgTerrain::clock = [this] { return fakeNow_; };
        group_ = new GgTerrainGroup();
        // The test serves the reader itself, frame by frame.
        group_->readerThread->threadLock().lock();
        ASSERT_TRUE(group_->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
        area_ = group_->areas[0].get();
        camera_.setPerspective(60.0f, 4.0f / 3.0f, 1.0f, 60000.0f);
        camera_.setViewport(0, 0, 800, 600);
    }
    void TearDown() override
    {
        area_ = nullptr;
        group_->readerThread->threadLock().unlock();
        group_.reset();
        GgTerrain::memLimit = savedLimit_;
        GgTerrain::clock = [] { return uint32_t(std::time(nullptr)); };
    }

    // One frame with the eye at (lat, lon, alt) looking along `heading` degrees, pitched
    // down by `pitch` degrees: level of detail, then `passes` reader passes and applies.
    void frame(double lat, double lon, double alt, double heading, double pitch, int passes)
    {
        demo_view::aim(camera_, lat, lon, alt, heading, pitch);
        area_->frameNumber += 1;
        area_->prepare(&camera_, camera_.view);
        for (int i = 0; i < passes; ++i) {
            area_->processFinishedRequest();
            group_->readerThread->servePass();
        }
        area_->processFinishedRequest();
        area_->cleanup();
    }

    // Frames at one view until nothing more is asked for.
    void settle(double lat, double lon, double alt, double heading, double pitch)
    {
        for (int i = 0; i < 200; ++i) {
            frame(lat, lon, alt, heading, pitch, 8);
            if (area_->numPendingRequests() == 0 && area_->numFinishedRequests() == 0 &&
                area_->dataReader()->numIntakeRequests() == 0)
                break;
        }
        frame(lat, lon, alt, heading, pitch, 0);
    }

    uint32_t fakeNow_ = 2000000000u;
    int32_t savedLimit_ = 0;
    BtkRefPtr<GgTerrainGroup> group_;
    GgTerrain* area_ = nullptr;
    GngCamera camera_;
};

// The triangles the drawing would emit, as (lat, lon) points on a 1e-9 degree lattice.
using Point = std::pair<long long, long long>;
struct Mesh
{
    std::map<std::pair<Point, Point>, int> edges;
    int triangles = 0;
    GgTerrain* area = nullptr;

    Point gridPoint(int index) const
    {
        return key(area->rowLatitude(area->vertexRow(index)), area->columnLongitude(area->vertexColumn(index)));
    }
    static Point key(double lat, double lon) { return {std::llround(lat * 1e9), std::llround(lon * 1e9)}; }
    void add(Point a, Point b, Point c)
    {
        long long area2 = (b.second - a.second) * (c.first - a.first) - (b.first - a.first) * (c.second - a.second);
        if (a == b || b == c || a == c || area2 == 0)
            return; // the fan's zero-area joins
        ++triangles;
        for (auto [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
            ++edges[p < q ? std::pair{p, q} : std::pair{q, p}];
    }
    void collect(GgTile* tile)
    {
        if (tile->isTin()) {
            auto* tin = static_cast<GgTinTile*>(tile);
            auto vertexPoint = [&](int i) {
                double lat = tin->firstLat() + tin->latFractions[size_t(i)] / 65535.0 * (tin->lastLat() - tin->firstLat());
                double lon = tin->firstLon() + tin->lonFractions[size_t(i)] / 65535.0 * (tin->lastLon() - tin->firstLon());
                return key(lat, lon);
            };
            for (const GgBlockGroup* group : tin->groupsToDraw(tin->neighbours()))
                for (const auto& block : *group)
                    if (block)
                        block->forEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
                            add(vertexPoint(a), vertexPoint(b), vertexPoint(c));
                        });
            return;
        }
        auto* quad = static_cast<GgQuadTile*>(tile);
        for (int i = 0; i < 4; ++i)
            if (quad->flags & (16 << i))
                collect(quad->child(i));
        std::vector<int> fan = quad->buildFan();
        for (size_t j = 2; j < fan.size(); ++j)
            add(gridPoint(fan[0]), gridPoint(fan[j - 1]), gridPoint(fan[j]));
    }
    bool onBoundary(const std::pair<Point, Point>& e) const
    {
        Point lo = key(area->lat0, area->lon0), hi = key(area->lat1, area->lon1);
        auto same = [](long long a, long long b) { return std::llabs(a - b) <= 2; };
        return (same(e.first.first, lo.first) && same(e.second.first, lo.first)) ||
               (same(e.first.first, hi.first) && same(e.second.first, hi.first)) ||
               (same(e.first.second, lo.second) && same(e.second.second, lo.second)) ||
               (same(e.first.second, hi.second) && same(e.second.second, hi.second));
    }
    // Edges used once inside the area: cracks (or T-junctions) in the drawn surface.
    int openEdges() const
    {
        int open = 0;
        for (const auto& [edge, count] : edges)
            if (count != 2 && !(count == 1 && onBoundary(edge)))
                ++open;
        return open;
    }
};

} // namespace

TEST_F(DemoFlight, MemoryStaysUnderItsLimitWhileTheEyeCrossesTheScenery)
{
    // South-west to north-east at 1500 m, 200 m of flight and 10 s per frame; the peak
    // of the memory counter, sampled every frame.
    auto fly = [&]() {
        int32_t peak = 0;
        const int steps = 160;
        for (int i = 0; i <= steps; ++i) {
            double t = double(i) / steps;
            double lat = area_->lat0 + 0.02 + t * (area_->lat1 - area_->lat0 - 0.04);
            double lon = area_->lon0 + 0.02 + t * (area_->lon1 - area_->lon0 - 0.04);
            fakeNow_ += 10;
            frame(lat, lon, 1500.0, 45.0, 20.0, 6);
            peak = std::max(peak, GgTerrain::memSize);
            EXPECT_LE(GgTerrain::memSize, GgTerrain::memLimit) << "step " << i;
        }
        return peak;
    };
    GgTerrain::memLimit = 1 << 30; // no clean-up: what the flight pages in
    int32_t unlimited = fly();
    TearDown();
    SetUp();
    GgTerrain::memLimit = unlimited * 3 / 4;
    int32_t limited = fly();
    EXPECT_GT(unlimited, 2000000);
    EXPECT_LT(limited, unlimited);
}

TEST_F(DemoFlight, DrawnMeshHasNoCracksFromAnyViewpoint)
{
    struct Case
    {
        const char* what;
        double latFraction, lonFraction, altitude, heading, pitch;
    };
    // Looking down through an almost flat frustum keeps every tile in view: the borders of
    // culled tiles lie off the screen, where a T-junction cannot be seen.
    camera_.setPerspective(179.8f, 4.0f / 3.0f, 1.0f, 60000.0f);
    const Case cases[] = {
        {"low over the airfield", 0.31, 0.33, 700, 0, 89},
        {"over the ridge", 0.5, 0.72, 1900, 180, 89},
        {"high above the middle", 0.5, 0.5, 9000, 0, 89},
        {"near the north-east corner", 0.97, 0.97, 1200, 45, 89},
        {"outside the area to the south", -0.1, 0.5, 1500, 0, 89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double lat = area_->lat0 + c.latFraction * (area_->lat1 - area_->lat0);
        double lon = area_->lon0 + c.lonFraction * (area_->lon1 - area_->lon0);
        settle(lat, lon, c.altitude, c.heading, c.pitch);
        Mesh mesh;
        mesh.area = area_;
        mesh.collect(area_->rootTile());
        EXPECT_GT(mesh.triangles, 100);
        EXPECT_EQ(mesh.openEdges(), 0);
    }
}

TEST_F(DemoFlight, CrackCheckSeesATileThatIgnoresAnActiveMidpoint)
{
    camera_.setPerspective(179.8f, 4.0f / 3.0f, 1.0f, 60000.0f);
    settle(area_->lat0 + 0.3 * (area_->lat1 - area_->lat0), area_->lon0 + 0.3 * (area_->lon1 - area_->lon0), 1500, 0,
           89);
    // A drawn quad tile that has an active midpoint on an edge towards a neighbour.
    std::vector<GgQuadTile*> stack = {area_->rootTile()};
    GgQuadTile* victim = nullptr;
    while (!stack.empty() && !victim) {
        GgQuadTile* q = stack.back();
        stack.pop_back();
        if ((q->flags & 0xf0) == 0 && (q->flags & 0x0f) && q->level > 0)
            victim = q;
        for (int i = 0; i < 4; ++i)
            if ((q->flags & (16 << i)) && !q->child(i)->isTin())
                stack.push_back(static_cast<GgQuadTile*>(q->child(i)));
    }
    ASSERT_NE(victim, nullptr);
    victim->flags &= 0xf0;
    Mesh mesh;
    mesh.area = area_;
    mesh.collect(area_->rootTile());
    EXPECT_GT(mesh.openEdges(), 0);
}
