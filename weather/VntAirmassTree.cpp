#include "weather/VntAirmassTree.h"

#include "weather/VntSpatialItem.h"

VntAirmassTree::VntAirmassTree(double southDeg, double westDeg, double northDeg, double eastDeg, int16_t deepest)
    : south(southDeg), west(westDeg), north(northDeg), east(eastDeg), deepestLevel(deepest)
{
    root = new VntQuadTile(this);
}

// Releasing the root deletes it, and it deletes its children: children hold no references
// to their parents, so nothing keeps a released tree alive.
VntAirmassTree::~VntAirmassTree() = default;

int16_t VntAirmassTree::levelsForSpan(double latitudeSpanDeg, double* leafHeightM)
{
    double cellHeight = 10000.0 * Vnt::degPerM;
    int16_t count = 0;
    while (latitudeSpanDeg > cellHeight && count < 30) {
        ++count;
        cellHeight *= 2.0;
    }
    if (leafHeightM)
        *leafHeightM = cellHeight / Vnt::degPerM;
    return count;
}
