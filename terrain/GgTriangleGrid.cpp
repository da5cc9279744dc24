#include "terrain/GgTriangleGrid.h"

#include <algorithm>

namespace {
// Bytes the allocator adds to every block it hands out, as the tiles count them.
constexpr int64_t kAllocationOverhead = 8;

template <class T>
int64_t vectorBytes(const std::vector<T>& v)
{
    return v.capacity() ? int64_t(v.capacity() * sizeof(T)) + kAllocationOverhead : 0;
}
} // namespace

void GgTriangleGrid::clear()
{
    cellStart_ = {};
    cells_ = {};
    triangleCount_ = 0;
    shift_ = 16;
    side_ = 1;
}

void GgTriangleGrid::build(const std::vector<const GgBlockGroup*>& groups, const uint16_t* u, const uint16_t* v)
{
    clear();
    std::vector<uint16_t> triangles;
    for (const GgBlockGroup* group : groups)
        for (const auto& block : *group)
            if (block)
                block->forEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
                    triangles.insert(triangles.end(), {a, b, c});
                });
    const size_t count = triangles.size() / 3;
    // About two triangles per cell, at most 64 x 64 cells.
    int side = 1;
    while (side < 64 && size_t(side) * size_t(side) * 2 < count)
        side *= 2;
    int shift = 16;
    for (int s = side; s > 1; s /= 2)
        --shift;

    // The cells of each triangle's box. A triangle of no area holds every point of the
    // line through its corners (the containment test is then zero on every edge), so it
    // goes into every cell.
    struct Box
    {
        int c0, r0, c1, r1;
    };
    std::vector<Box> boxes(count);
    std::vector<uint32_t> perCell(size_t(side) * size_t(side) + 1, 0);
    for (size_t t = 0; t < count; ++t) {
        const uint16_t* abc = &triangles[t * 3];
        const long ax = u[abc[0]], ay = v[abc[0]], bx = u[abc[1]], by = v[abc[1]], cx = u[abc[2]], cy = v[abc[2]];
        Box& box = boxes[t];
        if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) == 0) {
            box = {0, 0, side - 1, side - 1};
        } else {
            box.c0 = int(std::min({ax, bx, cx})) >> shift;
            box.c1 = int(std::max({ax, bx, cx})) >> shift;
            box.r0 = int(std::min({ay, by, cy})) >> shift;
            box.r1 = int(std::max({ay, by, cy})) >> shift;
        }
        for (int r = box.r0; r <= box.r1; ++r)
            for (int c = box.c0; c <= box.c1; ++c)
                ++perCell[size_t(r) * size_t(side) + size_t(c) + 1];
    }
    for (size_t i = 1; i < perCell.size(); ++i)
        perCell[i] += perCell[i - 1];
    std::vector<Triangle> members(perCell.back());
    std::vector<uint32_t> next(perCell.begin(), perCell.end() - 1);
    for (size_t t = 0; t < count; ++t) {
        const uint16_t* abc = &triangles[t * 3];
        const Triangle triangle = {{abc[0], abc[1], abc[2]},
                                   {u[abc[0]], u[abc[1]], u[abc[2]]},
                                   {v[abc[0]], v[abc[1]], v[abc[2]]}};
        const Box& box = boxes[t];
        for (int r = box.r0; r <= box.r1; ++r)
            for (int c = box.c0; c <= box.c1; ++c)
                members[next[size_t(r) * size_t(side) + size_t(c)]++] = triangle;
    }
    cellStart_ = std::move(perCell);
    cells_ = std::move(members);
    triangleCount_ = count;
    shift_ = shift;
    side_ = side;
}

int64_t GgTriangleGrid::heapBytes() const
{
    return vectorBytes(cellStart_) + vectorBytes(cells_);
}
