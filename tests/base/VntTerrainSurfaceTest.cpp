#include "base/VntTerrainSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A surface whose tiles keep vertex normals as signed bytes; the triangle normal is tilted
// so that the two answers differ.
class ByteNormalSurface : public VntTerrainSurface
{
public:
    bool querySurface(double, double, VntSurfaceQuery& query) override
    {
        query.elevation = 100.0;
        query.level = 0;
        query.cacheTag = withTile ? this : nullptr;
        query.vertices[0] = 0;
        query.vertices[1] = 1;
        query.vertices[2] = 5; // no normal stored for it
        query.weights[0] = 0.5;
        query.weights[1] = 0.25;
        query.weights[2] = 0.25;
        query.normalStale = true;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override
    {
        ++normalsComputed;
        query.localNormal = {0.6, 0.0, -0.8};
        query.normalStale = false;
    }
    BtkVec3d getVertexNormal(const VntSurfaceQuery&, int index) override
    {
        return decodeVertexNormal(normals, 2, index);
    }

    const int8_t normals[6] = {0, 0, -127, 127, 0, 0};
    bool withTile = true;
    int normalsComputed = 0;
};

TEST(TerrainSurface, NormalBlendsVertexNormalsOfKnownTile)
{
    ByteNormalSurface surface;
    VntSurfaceQuery query;
    surface.querySurface(0, 0, query);
    const BtkVec3d n = surface.getNormal(query);
    // 0.5 x (0, 0, -1) + 0.25 x (1, 0, 0) + 0.25 x straight up for the missing one
    EXPECT_DOUBLE_EQ(n.x, 0.25);
    EXPECT_DOUBLE_EQ(n.y, 0.0);
    EXPECT_DOUBLE_EQ(n.z, -0.75);
    EXPECT_EQ(surface.normalsComputed, 0);
}

TEST(TerrainSurface, NormalFallsBackToTriangleNormal)
{
    ByteNormalSurface surface;
    surface.withTile = false;
    VntSurfaceQuery query;
    surface.querySurface(0, 0, query);
    EXPECT_EQ(surface.getNormal(query), BtkVec3d(0.6, 0.0, -0.8));
    EXPECT_EQ(surface.normalsComputed, 1); // computed on a copy of the stale query
    surface.calcNormal(query);
    EXPECT_EQ(surface.getNormal(query), BtkVec3d(0.6, 0.0, -0.8));
    EXPECT_EQ(surface.normalsComputed, 2);
}

TEST(TerrainSurface, VertexNormalBytesDecodeOrPointUp)
{
    const int8_t normals[3] = {-127, 0, 127};
    struct Case
    {
        const int8_t* bytes;
        size_t count;
        int index;
        BtkVec3d expected;
    } cases[] = {
        {normals, 1, 0, {-1.0, 0.0, 1.0}},
        {normals, 1, 1, {0.0, 0.0, -1.0}},
        {normals, 1, -1, {0.0, 0.0, -1.0}},
        {nullptr, 0, 0, {0.0, 0.0, -1.0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VntTerrainSurface::decodeVertexNormal(c.bytes, c.count, c.index), c.expected) << c.index;
}

TEST(TerrainSurface, ElevationIsLargestDoubleWhereNothingIsFound)
{
    struct Nowhere : VntTerrainSurface
    {
        bool querySurface(double, double, VntSurfaceQuery&) override { return false; }
        void calcNormal(VntSurfaceQuery&) override {}
    } nowhere;
    EXPECT_EQ(nowhere.getElevation(47.0, 10.0, 5.0f), std::numeric_limits<double>::max());
    ByteNormalSurface surface;
    EXPECT_EQ(surface.getElevation(47.0, 10.0, 5.0f), 100.0);

    VntSurfaceQuery query;
    EXPECT_EQ(nowhere.getElevationExact(47.0, 10.0, query), std::numeric_limits<double>::max());
    EXPECT_EQ(surface.getElevationExact(47.0, 10.0, query), 100.0);
    EXPECT_EQ(query.cacheTag, &surface); // the query keeps the tile it found
}

// Ground rising 1 m per 0.001 deg of latitude and 2 m per 0.001 deg of longitude over
// 47-47.1 N, 10-10.1 E, with a hole over 47.05-47.06 N; nothing outside.
class BoundedSlope : public VntTerrainSurface
{
public:
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        if (!bounds().contains(latitude, longitude) || (latitude > 47.05 && latitude < 47.06))
            return false;
        query.elevation = 500.0 + (latitude - 47.0) * 1000.0 + (longitude - 10.0) * 2000.0;
        query.level = 2;
        query.cacheTag = this;
        query.normalStale = true;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override
    {
        query.localNormal = {-0.1, -0.2, -0.97};
        query.normalStale = false;
    }
    VntTerrainBounds bounds() const override { return {47.0, 10.0, 47.1, 10.1}; }
};

TEST(TerrainSurface, GroundBeyondTheEdgeContinuesLevelAtTheNearestEdgePoint)
{
    struct Case
    {
        double latitude, longitude;
        bool found;
        double elevation; // m
        bool beyond;      // level and fresh
    };
    const Case cases[] = {
        {47.02, 10.03, true, 580.0, false},  // inside: the surface's own answer
        {46.9, 10.03, true, 560.0, true},    // south of the edge
        {47.5, 10.03, true, 660.0, true},    // north
        {47.02, 11.0, true, 720.0, true},    // east
        {46.0, 9.0, true, 500.0, true},      // south-west, beyond the corner
        {47.055, 10.03, false, -1.0, false}, // the hole inside: nothing, the query as it was
    };
    BoundedSlope surface;
    for (const Case& c : cases) {
        VntSurfaceQuery query;
        query.elevation = -1.0;
        EXPECT_EQ(surface.queryGround(c.latitude, c.longitude, query), c.found) << c.latitude << " " << c.longitude;
        EXPECT_NEAR(query.elevation, c.elevation, 0.05) << c.latitude << " " << c.longitude;
        if (c.beyond) {
            EXPECT_FALSE(query.normalStale);
            EXPECT_EQ(query.level, -1); // no vertex normals from the edge's tile
            EXPECT_EQ(surface.getNormal(query), BtkVec3d(0.0, 0.0, -1.0));
            const double lat = c.latitude * M_PI / 180.0, lon = c.longitude * M_PI / 180.0;
            const BtkVec3d up(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
            EXPECT_NEAR((query.normal - up).length(), 0.0, 1e-12);
        } else if (c.found) {
            EXPECT_TRUE(query.normalStale);
        }
    }
}

} // namespace
