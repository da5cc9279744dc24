// One detail level of a TIN tile: its block groups (main, query-only, the edge variants
// towards the previous row and column for each neighbour level, and the next-row and
// next-column edges for an undrawn or a drawn neighbour) and the last vertex it uses.
// Record in the ".tin" file (little-endian):
//   i8 a, i8 b, group 0, group 1, a previous-row groups, b previous-column groups,
//   groups 4 5 6 7, i32 last vertex;
//   group: i16 block count, then per block i16 index count k, i16 type (1 strip, 2 fan,
//   3 list) and k u16 indices.
#pragma once

#include "base/BtkRefPtr.h"
#include "terrain/GgIndexArray.h"

#include <cstdio>
#include <vector>

using GgBlockGroup = std::vector<BtkRefPtr<GgIndexArray>>; // empty slots stay null

class GgLevel
{
public:
    // Merge every group's blocks into one triangle list while reading.
    static bool useTriangleLists;

    // Reads the record at the file position; returns the index bytes added, or -1 when the
    // record is short or broken (negative counts, an index at or past vertexCount, a last
    // vertex outside the tile's vertices).
    int read(FILE* file, uint32_t vertexCount);
    int readBlockGroup(FILE* file, GgBlockGroup& group, uint32_t vertexCount);
    // Draws each index block of a group (GgTerrainDraw.cpp): from a buffer object when
    // buffers are on, the block is long enough and GL has them, else from memory. A display
    // list being compiled copies the indices anyway: then memory (mayUseBuffers false).
    // True when it made a buffer (the tile's bytes then grow).
    static bool drawGroup(const GgBlockGroup& group, bool mayUseBuffers = true);

    // Group by number: 0 main, 1 query-only, 4 to 7 the next-row and next-column edges.
    GgBlockGroup& group(int number) { return number < 2 ? front[number] : next[number - 4]; }
    const GgBlockGroup& group(int number) const { return number < 2 ? front[number] : next[number - 4]; }

    GgBlockGroup front[2];
    std::vector<GgBlockGroup> previousRow, previousColumn;
    GgBlockGroup next[4];
    int32_t lastVertex = -1;
    int32_t maxIndexUsed = -1; // highest index of any block read
};
