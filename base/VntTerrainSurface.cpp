#include "base/VntTerrainSurface.h"

#include <limits>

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
    VntSurfaceQuery fresh = query;
    calcNormal(fresh);
    return fresh.localNormal;
}

BtkVec3d VntTerrainSurface::decodeVertexNormal(const int8_t* normals, size_t normalCount, int vertexIndex)
{
    if (!normals || vertexIndex < 0 || size_t(vertexIndex) >= normalCount)
        return {0.0, 0.0, -1.0};
    const int8_t* n = normals + size_t(vertexIndex) * 3;
    return {n[0] / 127.0, n[1] / 127.0, n[2] / 127.0};
}
