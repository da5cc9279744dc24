/*
 * Collects rings of points, keeps a bounding box around them all, and tests whether a point lies
 * inside. Points enter through addPoint, also when read from a file, so the box always covers what
 * contains() searches.
 */
#include "base/BtkPolygonSet.h"

#include "base/BtkFileUtils.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

BtkPolygonSet::BtkPolygonSet()
{
    // The box starts inverted: the first point sets both ends of every axis, and contains()
    // rejects everything while the set is empty.
    for (int axis = 0; axis < 3; ++axis) {
        box_[axis * 2] = DBL_MAX;
        box_[axis * 2 + 1] = -DBL_MAX;
    }
}

void BtkPolygonSet::addPoint(size_t index, const BtkVec3d& point)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (point[axis] < box_[axis * 2])
            box_[axis * 2] = point[axis];
        if (point[axis] > box_[axis * 2 + 1])
            box_[axis * 2 + 1] = point[axis];
    }
    // An index beyond the end also creates the rings in between, which stay empty until they get
    // points.
    if (index >= polygons_.size())
        polygons_.resize(index + 1);
    polygons_[index].push_back(point);
}

bool BtkPolygonSet::contains(double x, double y) const
{
    if (x < box_[0] || x > box_[1] || y < box_[2] || y > box_[3])
        return false;
    bool inside = false;
    for (const auto& ring : polygons_) {
        size_t n = ring.size();
        // j trails i by one and starts at the last point, which closes the ring. In an empty ring
        // n - 1 wraps around, but the loop body never runs.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const BtkVec3d& pi = ring[i];
            const BtkVec3d& pj = ring[j];
            // Each edge includes its lower end and excludes its upper one, so a vertex shared by
            // two rising edges counts once. A horizontal edge never spans, which keeps the
            // division below from being by zero.
            bool spans = (pi.y <= y && y < pj.y) || (pj.y <= y && y < pi.y);
            if (spans && x < pi.x + (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y))
                inside = !inside;
        }
    }
    return inside;
}

namespace {
bool readU16(FILE* file, uint16_t& value)
{
    uint8_t bytes[2];
    if (Btk::readBytes(bytes, 2, 1, file) != 1)
        return false;
    // The bytes are combined by hand, low byte first, whatever the host's byte order: 0x34 0x12
    // gives 0x1234.
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}
} // namespace

bool BtkPolygonSet::read(FILE* file)
{
    uint16_t count, flags;
    if (!readU16(file, count) || !readU16(file, flags))
        return false;
    bool doubles = (flags & 1) != 0;
    for (uint16_t polygon = 0; polygon < count; ++polygon) {
        uint16_t points;
        if (!readU16(file, points))
            return false;
        for (uint16_t k = 0; k < points; ++k) {
            BtkVec3d point;
            if (doubles) {
                double xyz[3];
                if (Btk::readBytes(xyz, sizeof xyz, 1, file) != 1)
                    return false;
                point = {xyz[0], xyz[1], xyz[2]};
            } else {
                float xyz[3];
                if (Btk::readBytes(xyz, sizeof xyz, 1, file) != 1)
                    return false;
                point = {xyz[0], xyz[1], xyz[2]};
            }
            addPoint(polygon, point);
        }
    }
    return true;
}
