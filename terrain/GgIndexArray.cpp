#include "terrain/GgIndexArray.h"

#include <algorithm>

// Buffer objects are deleted by the TIN tile on the GL thread before its levels go
// (GgTinTile::releaseGL).
GgIndexArray::~GgIndexArray() = default;

void GgIndexArray::computeRange()
{
    if (indices.empty())
        return;
    auto [lo, hi] = std::minmax_element(indices.begin(), indices.end());
    minIndex = *lo;
    maxIndex = *hi;
}
