// The terrain group seen through the weather's and the gear's terrain seam: the same
// answers as the group's own queries (the normal computed when asked), hints that survive
// only while their tile does, and nothing at all outside the scenery.
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainQuery.h"
#include "terrain/GgTerrainSurface.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

constexpr double airfieldLat = 47.08993, airfieldLon = 10.16500;

// The surface takes a raw pointer to the group, which group_ keeps alive, so TearDown drops the
// surface before the reference to the group. Each test gets its own group, so no test starts with
// detail that another one loaded.
class TerrainSurface : public ::testing::Test
{
protected:
    void SetUp() override
    {
        group_ = new GgTerrainGroup();
        // A failed assertion here leaves surface_ null; gtest then skips the test body, so no test
        // goes through the null pointer.
        ASSERT_TRUE(group_->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
        surface_ = std::make_unique<GgTerrainSurface>(group_.get());
    }
    void TearDown() override
    {
        surface_.reset();
        group_.reset();
    }
    BtkRefPtr<GgTerrainGroup> group_;
    std::unique_ptr<GgTerrainSurface> surface_;
};

TEST_F(TerrainSurface, AnswersAsTheGroupDoesWithTheNormalOnRequest)
{
    struct Case { double lat, lon; };
    const Case cases[] = {{airfieldLat, airfieldLon}, {47.15, 10.31}, {47.02, 10.05}, {47.25, 10.40}};
    for (const Case& c : cases) {
        // The group and the seam are asked separately with the same allowed error of 1 m, so both
        // must choose an equally fine surface for the elevations to agree.
        GgTerrainQuery own(1.0f);
        ASSERT_TRUE(group_->querySurface(c.lat, c.lon, own)) << c.lat << " " << c.lon;
        VntSurfaceQuery seam;
        seam.maximumError = 1.0f;
        ASSERT_TRUE(surface_->querySurface(c.lat, c.lon, seam));
        EXPECT_NEAR(seam.elevation, own.elevation, 1e-6);
        // The query leaves the normal uncomputed and flags it as stale; calcNormal fills it in and
        // clears the flag.
        EXPECT_TRUE(seam.normalStale);
        surface_->calcNormal(seam);
        EXPECT_FALSE(seam.normalStale);
        own.calcNormal();
        EXPECT_NEAR(seam.localNormal.z, own.localNormal.z, 1e-9);
        // The z axis points down, so straight up is -1. For a unit normal, -0.5 is a slope of 60
        // degrees.
        EXPECT_LT(seam.localNormal.z, -0.5); // pointing up on these slopes
        EXPECT_NE(seam.cacheTag, nullptr);
        float mean = 0;
        // The mean is looked up through the tag that querySurface left in the query, so that call
        // has to come first.
        EXPECT_TRUE(surface_->tileMeanElevation(seam, mean));
        EXPECT_TRUE(std::isfinite(mean));
    }
}

TEST_F(TerrainSurface, OutsideTheSceneryNothingAnswers)
{
    VntSurfaceQuery seam;
    seam.maximumError = 1.0f;
    EXPECT_FALSE(surface_->querySurface(46.5, 9.5, seam));
    EXPECT_EQ(seam.cacheTag, nullptr);
    // DBL_MAX stands for no terrain and is handed back unchanged, which is why an exact comparison
    // works.
    EXPECT_EQ(surface_->getElevation(46.5, 9.5, 1.0f), DBL_MAX);
    EXPECT_EQ(surface_->getElevationExact(46.5, 9.5, seam), DBL_MAX);
    const VntTerrainBounds b = surface_->bounds();
    EXPECT_NEAR(b.south, 47.0, 1e-9);
    EXPECT_NEAR(b.west, 10.0, 1e-9);
    EXPECT_FALSE(b.contains(46.5, 9.5));
    EXPECT_TRUE(b.contains(airfieldLat, airfieldLon));
}

TEST_F(TerrainSurface, AStaleTagIsNeverFollowed)
{
    VntSurfaceQuery seam;
    seam.maximumError = 1.0f;
    ASSERT_TRUE(surface_->querySurface(airfieldLat, airfieldLon, seam));
    const double first = seam.elevation;
    // A tag this surface never handed out (here: a dangling address) is ignored.
    int junk = 0;
    seam.cacheTag = &junk;
    // Without a usable tile the normal falls back to straight up, and the mean below reports
    // failure and gives no number.
    EXPECT_EQ(surface_->getVertexNormal(seam, 0).z, -1.0);
    float mean = 0;
    EXPECT_FALSE(surface_->tileMeanElevation(seam, mean));
    // The unknown tag must not spoil the next query either: it finds the tile afresh and gives the
    // same elevation.
    ASSERT_TRUE(surface_->querySurface(airfieldLat, airfieldLon, seam));
    EXPECT_NEAR(seam.elevation, first, 1e-9);
    VntSurfaceQuery exact;
    exact.maximumError = 0.1f;
    EXPECT_NEAR(surface_->getElevationExact(airfieldLat, airfieldLon, exact), 522.0, 2.0);
}

TEST_F(TerrainSurface, ExactElevationLoadsFinerDetailAndTheMemoryCounterGrows)
{
    // Read before the query, because the query itself loads the levels that make the counter grow.
    const int64_t before = surface_->memorySize();
    VntSurfaceQuery seam;
    seam.maximumError = 0.1f;
    const double e = surface_->getElevationExact(47.15, 10.31, seam);
    ASSERT_NE(e, DBL_MAX);
    EXPECT_GE(seam.level, 0); // answered by a TIN level, not the coarse grid
    EXPECT_GT(surface_->memorySize(), before);
    const BtkVec3d n = surface_->getNormal(seam);
    EXPECT_LT(n.z, -0.5);
}

} // namespace
