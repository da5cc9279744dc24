/*
 * Supplies the parts of a terrain surface that do not depend on how its tiles are stored, resting
 * on the virtual querySurface. The elevation calls turn a miss into the largest double, while
 * queryGround retries a miss just inside the edge of the covered area. getNormal works from what
 * an earlier query left in the VntSurfaceQuery, so that query must come first.
 */
#include "base/VntTerrainSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool VntTerrainSurface::queryGround(double latitude, double longitude, VntSurfaceQuery& query)
{
    if (querySurface(latitude, longitude, query))
        return true;
    constexpr double inside = 1e-5; // deg, about a metre: the edge's own triangles answer there
    const VntTerrainBounds b = bounds();
    // With a north edge at 47.288, a point at 47.3 is asked again at 47.28799.
    const double edgeLatitude = std::clamp(latitude, b.south + inside, b.north - inside);
    const double edgeLongitude = std::clamp(longitude, b.west + inside, b.east - inside);
    // If clamping changed nothing, the point was already inside and the miss is a hole; a second
    // query would only repeat the first.
    if ((edgeLatitude == latitude && edgeLongitude == longitude) ||
        !querySurface(edgeLatitude, edgeLongitude, query))
        return false;
    // Level under the asked point, not the edge triangle's slope: no smooth normal either.
    constexpr double degToRad = M_PI / 180.0;
    const double lat = latitude * degToRad, lon = longitude * degToRad;
    query.normal = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    query.localNormal = {0.0, 0.0, -1.0};
    query.normalStale = false;
    // Keeps getNormal off the vertex blend even if the edge query left a cacheTag, so it returns
    // the level localNormal set above.
    query.level = -1;
    return true;
}

double VntTerrainSurface::getElevation(double latitude, double longitude, float maximumError)
{
    VntSurfaceQuery query;
    query.maximumError = maximumError;
    if (!querySurface(latitude, longitude, query))
        return std::numeric_limits<double>::max();
    return query.elevation;
}

double VntTerrainSurface::getElevationExact(double latitude, double longitude, VntSurfaceQuery& query)
{
    if (!querySurface(latitude, longitude, query))
        return std::numeric_limits<double>::max();
    return query.elevation;
}

BtkVec3d VntTerrainSurface::getVertexNormal(const VntSurfaceQuery&, int)
{
    return {0.0, 0.0, -1.0};
}

BtkVec3d VntTerrainSurface::getNormal(const VntSurfaceQuery& query)
{
    if (query.level >= 0 && query.cacheTag) {
        BtkVec3d sum;
        for (int i = 0; i < 3; ++i)
            sum += getVertexNormal(query, query.vertices[i]) * query.weights[i];
        return sum;
    }
    if (!query.normalStale)
        return query.localNormal;
    // The query is const, so the normal is computed on a copy; the caller's stays stale and a
    // repeated call computes it again.
    VntSurfaceQuery fresh = query;
    calcNormal(fresh);
    return fresh.localNormal;
}

BtkVec3d VntTerrainSurface::decodeVertexNormal(const int8_t* normals, size_t normalCount, int vertexIndex)
{
    if (!normals || vertexIndex < 0 || size_t(vertexIndex) >= normalCount)
        return {0.0, 0.0, -1.0};
    // normalCount counts vertices, not bytes: index 2 reads bytes 6 to 8. A byte of -127 decodes
    // to -1.
    const int8_t* n = normals + size_t(vertexIndex) * 3;
    return {n[0] / 127.0, n[1] / 127.0, n[2] / 127.0};
}
