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
    // Indexes the triangles of the groups, in order; u and v are the vertices' longitude
    // and latitude fractions.
    void build(const std::vector<const GgBlockGroup*>& groups, const uint16_t* u, const uint16_t* v);
    void clear();
    bool built() const { return !cellStart_.empty(); }

    // The first triangle in search order for which holds(a, b, c) is true among those whose
    // box meets the point's cell; false when none does.
    template <class Holds>
    bool find(int u, int v, Holds&& holds, int found[3]) const;

    int64_t heapBytes() const;
    size_t triangleCount() const { return triangles_.size() / 3; }

private:
    std::vector<uint16_t> triangles_;     // a b c per triangle, in search order
    std::vector<uint32_t> cellStart_;     // cells + 1 offsets into cellTriangles_
    std::vector<uint32_t> cellTriangles_; // triangle numbers, ascending within a cell
    int shift_ = 16;                      // fraction >> shift_ is the cell's column or row
    int side_ = 1;                        // cells along each side
};

template <class Holds>
bool GgTriangleGrid::find(int u, int v, Holds&& holds, int found[3]) const
{
    if (!built())
        return false;
    const int column = std::min(std::max(u, 0), 65535) >> shift_;
    const int row = std::min(std::max(v, 0), 65535) >> shift_;
    const size_t cell = size_t(row) * size_t(side_) + size_t(column);
    const uint32_t* t = cellTriangles_.data();
    for (uint32_t i = cellStart_[cell], end = cellStart_[cell + 1]; i < end; ++i) {
        const uint16_t* abc = &triangles_[size_t(t[i]) * 3];
        if (holds(abc[0], abc[1], abc[2])) {
            found[0] = abc[0], found[1] = abc[1], found[2] = abc[2];
            return true;
        }
    }
    return false;
}
