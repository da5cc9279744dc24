// A set of polygons with a point-in-area test (even-odd over all rings, so a ring inside
// another makes a hole) and its binary record, part of the tree-map files:
//   u16 polygon count N, u16 flags (bit 0: f64 coordinates, else f32),
//   N x { u16 point count M, M x (x, y, z) }            little-endian
#pragma once

#include "base/BtkVec3d.h"

#include <cstdio>
#include <vector>

class BtkPolygonSet
{
public:
    BtkPolygonSet();

    void addPoint(size_t index, const BtkVec3d& point);
    bool contains(double x, double y) const;
    bool contains(const BtkVec3d& point) const { return contains(point.x, point.y); }
    // False on a short read; what was read stays in the set.
    bool read(FILE* file);

    const std::vector<std::vector<BtkVec3d>>& polygons() const { return polygons_; }
    const double* box() const { return box_; } // min x, max x, min y, max y, min z, max z

private:
    std::vector<std::vector<BtkVec3d>> polygons_;
    double box_[6];
};
