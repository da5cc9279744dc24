// The airmass quadtree over the scenery's terrain: a fixed-depth tree of cells whose leaves
// list the items overlapping them, so that a point query tests only one leaf's items. Owns
// its whole tree of tiles and frees it with itself.
#pragma once

#include "base/BtkRefPtr.h"
#include "weather/VntQuadTile.h"

#include <cstdint>

class VntAirmassTree
{
public:
    // Edges in degrees; the leaves are at the deepest level (0: the root is the only leaf).
    VntAirmassTree(double southDeg, double westDeg, double northDeg, double eastDeg, int16_t deepest);
    ~VntAirmassTree();
    VntAirmassTree(const VntAirmassTree&) = delete;
    VntAirmassTree& operator=(const VntAirmassTree&) = delete;

    // Levels that make leaves at most 10 km high over a latitude span (degrees).
    static int16_t levelsForSpan(double latitudeSpanDeg, double* leafHeightM = nullptr);

    double south, west, north, east; // degrees
    BtkRefPtr<VntQuadTile> root;
    int16_t deepestLevel;
};
