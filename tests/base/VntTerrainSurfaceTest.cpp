#include "base/VntTerrainSurface.h"

#include <gtest/gtest.h>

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

} // namespace
