// The terrain as the layers above it ask it: the ground elevation and normal under a point,
// the area the scenery covers and the mean height of the tile found. The one terrain seam of
// the weather and the flight dynamics; the terrain group implements it once its queries
// exist, and tests put flat, sloped or tilted surfaces behind it.
#pragma once

#include "base/BtkVec3d.h"

#include <cstddef>
#include <cstdint>

// One terrain point with what the surface query found there. The owner keeps it between
// queries so that an implementation may cache the tile it found (cacheTag).
struct VntSurfaceQuery
{
    float maximumError = 0.0f; // m
    double elevation = 0.0;    // m above the sphere
    int level = -1;            // terrain level of the triangle found, -1 when none
    int vertices[3] = {-1, -1, -1};          // the triangle's vertex indices in its tile
    double weights[3] = {0.0, 0.0, 0.0};     // barycentric weights of the point
    BtkVec3d normal;           // unit triangle normal, earth-centred axes, pointing up
    BtkVec3d localNormal;      // the same in the local north-east-down frame
    bool normalStale = true;   // the normals must be recomputed before use
    BtkVec3d corners[3];       // the triangle's corners, earth-centred, for the normal on demand
    const void* cacheTag = nullptr; // implementation's tile of the triangle, not owned; null when none
};

// South, west, north and east edges (degrees) of the area a terrain covers.
struct VntTerrainBounds
{
    double south = -90.0, west = -180.0, north = 90.0, east = 180.0;

    bool contains(double latitude, double longitude) const
    {
        return latitude >= south && latitude <= north && longitude >= west && longitude <= east;
    }
    double meanLatitude() const { return (south + north) * 0.5; }
};

class VntTerrainSurface
{
public:
    virtual ~VntTerrainSurface() = default;

    // Fills the query at the point (degrees); true when a triangle was found.
    virtual bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) = 0;
    // Recomputes the found triangle's normals and clears the stale flag.
    virtual void calcNormal(VntSurfaceQuery& query) = 0;
    // The ground the aircraft stand, roll and fly over: the surface query inside the
    // scenery; beyond its edge the ground continues level at the elevation of the nearest
    // point inside the edge, its normal straight up and fresh. False only where neither
    // answers (a hole in the scenery, tiles not loaded); the query then keeps what it held.
    bool queryGround(double latitude, double longitude, VntSurfaceQuery& query);

    // The covered area; an unbounded surface covers the globe.
    virtual VntTerrainBounds bounds() const { return VntTerrainBounds(); }
    // Ground elevation (m) at the point, the largest double where no terrain covers it.
    virtual double getElevation(double latitude, double longitude, float maximumError);
    // The same within the query's maximum error, loading finer detail at once where the
    // terrain has it; the query keeps what it found (its tile as a hint for the next call).
    virtual double getElevationExact(double latitude, double longitude, VntSurfaceQuery& query);
    // Bytes of terrain held in memory; it grows whenever tiles are loaded. 0 for a surface
    // that loads nothing.
    virtual int64_t memorySize() const { return 0; }
    // The stored normal (local north-east-down) of one vertex of the query's tile; straight
    // up, (0, 0, -1), for an implementation or tile that keeps none.
    virtual BtkVec3d getVertexNormal(const VntSurfaceQuery& query, int vertexIndex);
    // Mean elevation (m) of the four corner grid points of the query's tile; false when the
    // query holds no tile.
    virtual bool tileMeanElevation(const VntSurfaceQuery& query, float& elevationM) { return false; }

    // Smooth surface normal at the query point, local north-east-down (up is -z): the
    // barycentric blend of the triangle's vertex normals when the query knows its level and
    // tile (not normalised again), else the triangle normal, recomputed on a copy when stale.
    BtkVec3d getNormal(const VntSurfaceQuery& query);

    // A vertex normal stored as three signed bytes per vertex, each over 127; straight up
    // for a negative or missing index. The terrain's tiles read theirs with it under their lock.
    static BtkVec3d decodeVertexNormal(const int8_t* normals, size_t normalCount, int vertexIndex);
};
