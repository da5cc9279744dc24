// The record of one terrain point query, kept by each user (a wheel, a weather item, the
// area itself): the answer (triangle, weights, elevation, corners, normal on demand) and
// the tile that answered, which the next query near the same point tries first.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"

#include <cstdint>

class GgTile;

class GgTerrainQuery
{
public:
    explicit GgTerrainQuery(float maxError);
    ~GgTerrainQuery();
    GgTerrainQuery(const GgTerrainQuery&) = delete;
    GgTerrainQuery& operator=(const GgTerrainQuery&) = delete;

    // Normal of the triangle found (earth-centred and north-east-down at its centroid).
    void calcNormal();
    // The same for any three corners.
    static void triangleNormal(const BtkVec3d corners[3], BtkVec3d& normal, BtkVec3d& localNormal);

    float maxError;       // m, the largest error the answer may have
    float error = 0;      // m, error of the level that answered
    int32_t level = -1;   // TIN level to answer from; -1: chosen by maxError
    int32_t vertices[3] = {-1, -1, -1};
    int32_t foundLevel = -1; // -1 for a quadtree tile
    double elevation = 0;    // m above the sphere
    double weights[3] = {0, 0, 0};
    BtkVec3d corners[3];     // earth-centred, absolute
    BtkVec3d normal;         // earth-centred unit normal
    BtkVec3d localNormal;    // north, east, down
    bool normalDirty = false;
    // Test the level's triangles one by one instead of through the tile's grid (the
    // reference the grid is checked against).
    bool exhaustive = false;
    BtkRefPtr<GgTile> tile;
};
