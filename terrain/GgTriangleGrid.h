// A uniform grid over a TIN tile's fraction square (0..65535 in longitude and latitude)
// that lists, per cell, the triangles of one level whose bounding box meets the cell, in
// the order the level's groups are searched. A point query then tests a handful of
// triangles and still finds the first one in search order that holds the point.
#pragma once

#include "terrain/GgLevel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class GgTriangleGrid
{
public:
    // A triangle with its corners' fractions beside it: a query reads one run of memory
    // per cell instead of chasing vertex numbers into the tile's arrays.
    struct Triangle
    {
        uint16_t vertex[3];
        uint16_t u[3], v[3];
    };

    // Indexes the triangles of the groups, in order; u and v are the vertices' longitude
    // and latitude fractions.
    void build(const std::vector<const GgBlockGroup*>& groups, const uint16_t* u, const uint16_t* v);
    void clear();
    bool built() const { return !cellStart_.empty(); }

    // The first triangle in search order that holds the point (on or left of each of its
    // edges, the tile's test) among those whose box meets the point's cell; null when none.
    const Triangle* find(int u, int v) const;

    int64_t heapBytes() const;
    size_t triangleCount() const { return triangleCount_; }

private:
    std::vector<uint32_t> cellStart_; // cells + 1 offsets into cells_
    std::vector<Triangle> cells_;     // each cell's triangles, in search order
    size_t triangleCount_ = 0;
    int shift_ = 16;                  // fraction >> shift_ is the cell's column or row
    int side_ = 1;                    // cells along each side
};

inline const GgTriangleGrid::Triangle* GgTriangleGrid::find(int u, int v) const
{
    if (!built())
        return nullptr;
    const int column = std::min(std::max(u, 0), 65535) >> shift_;
    const int row = std::min(std::max(v, 0), 65535) >> shift_;
    const size_t cell = size_t(row) * size_t(side_) + size_t(column);
    const Triangle* t = cells_.data() + cellStart_[cell];
    const Triangle* end = cells_.data() + cellStart_[cell + 1];
    for (; t != end; ++t) {
        bool inside = true;
        for (int e = 0; e < 3 && inside; ++e) {
            const int f = e == 2 ? 0 : e + 1;
            const long px = t->u[e], py = t->v[e], qx = t->u[f], qy = t->v[f];
            inside = (qx - px) * (v - py) - (qy - py) * (u - px) >= 0;
        }
        if (inside)
            return t;
    }
    return nullptr;
}
