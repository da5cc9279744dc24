// The terrain as the landing gear asks it: the ground elevation and the triangle normal
// under a point. The scenery's terrain group answers it through an adapter once the terrain
// library lands; tests put a flat or sloped surface behind it.
#pragma once

#include "base/BtkVec3d.h"

// One terrain point with what the surface query found there. The owner keeps it between
// queries so that an implementation may cache the tile it found (cacheTag).
struct VntSurfaceQuery
{
    float maximumError = 0.0f; // m
    double elevation = 0.0;    // m above the sphere
    int level = -1;            // terrain level of the triangle found, -1 when none
    BtkVec3d normal;           // unit triangle normal, earth-centred axes, pointing up
    BtkVec3d localNormal;      // the same in the local north-east-down frame
    bool normalStale = true;   // the normals must be recomputed before use
    const void* cacheTag = nullptr; // implementation's cached tile, not owned
};

class VntTerrainSurface
{
public:
    virtual ~VntTerrainSurface() = default;

    // Fills the query at the point (degrees); true when a triangle was found.
    virtual bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) = 0;
    // Recomputes the found triangle's normals and clears the stale flag.
    virtual void calcNormal(VntSurfaceQuery& query) = 0;
};
