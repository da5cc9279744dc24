/*
 * Computes the normal of a terrain triangle, both earth-centred and in the north-east-down frame
 * at its centroid; calcNormal does so for the query's own corners and clears its dirty flag.
 */
#include "terrain/GgTerrainQuery.h"

#include "terrain/GgTile.h"

#include <cmath>

GgTerrainQuery::GgTerrainQuery(float maxErrorM) : maxError(maxErrorM) {}

GgTerrainQuery::~GgTerrainQuery() = default;

void GgTerrainQuery::calcNormal()
{
    triangleNormal(corners, normal, localNormal);
    normalDirty = false;
}

void GgTerrainQuery::triangleNormal(const BtkVec3d corners[3], BtkVec3d& normal, BtkVec3d& localNormal)
{
    BtkVec3d n = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    double length = n.length();
    // Corners on one line give a cross product of length 0, which must not be divided by.
    normal = length > 0 ? n / length : BtkVec3d();
    BtkVec3d g = (corners[0] + corners[1] + corners[2]) / 3.0;
    double radius = g.length();
    // Latitude is 90 degrees less the angle from the pole: z equal to the radius gives acos(1) =
    // 0, so 90 degrees north.
    double lat = radius > 0 ? (M_PI / 2 - std::acos(g.z / radius)) : 0.0;
    double lon = std::atan2(g.y, g.x);
    // Rows of the local frame: north, east, down.
    BtkVec3d north(-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat));
    BtkVec3d east(-std::sin(lon), std::cos(lon), 0);
    BtkVec3d down(-std::cos(lat) * std::cos(lon), -std::cos(lat) * std::sin(lon), -std::sin(lat));
    // Single-precision elements, as the frame matrix holds them.
    auto f = [](const BtkVec3d& v) { return BtkVec3d(float(v.x), float(v.y), float(v.z)); };
    localNormal = BtkVec3d(f(north).dot(normal), f(east).dot(normal), f(down).dot(normal));
}
