#include "weather/VntAirmassNeighbourhood.h"

#include "weather/VntQuadTile.h"
#include "weather/VntSpatialItem.h"

#include <algorithm>
#include <cmath>

bool VntAirmassNeighbourhood::make(const VntQuadTile& root, double latitude, double longitude, double altitude)
{
    made_ = false;
    items_.clear();
    leftOut_.clear();
    coveringKinds_ = 0;
    const double halfLatitude = halfWidthM * Vnt::degPerM;
    const double halfLongitude = halfLatitude / std::cos(latitude * Vnt::degToRad);
    south_ = latitude - halfLatitude;
    north_ = latitude + halfLatitude;
    west_ = longitude - halfLongitude;
    east_ = longitude + halfLongitude;
    lowest_ = altitude - halfHeightM;
    highest_ = altitude + halfHeightM;
    // Inside the tree's area the items whose box holds a point are those the point's leaf
    // lists: gather the leaves the box meets, each item once, in the leaves' order.
    if (!(south_ > root.south && north_ < root.north && west_ > root.west && east_ < root.east) ||
        !(lowest_ < highest_))
        return false;
    gathered_.clear();
    gather(root);
    std::sort(gathered_.begin(), gathered_.end(),
              [](const VntQuadTile::Entry* a, const VntQuadTile::Entry* b) { return a->order < b->order; });
    const VntSpatialItem* previous = nullptr;
    for (const VntQuadTile::Entry* entry : gathered_) {
        if (entry->item == previous)
            continue; // the same item in another leaf
        previous = entry->item;
        const Listed listed{entry->minLatitude, entry->minLongitude, entry->maxLatitude, entry->maxLongitude,
                            entry->kind, entry->item};
        if (entry->item->mayHoldIn(south_, west_, north_, east_, lowest_, highest_))
            items_.push_back(listed);
        else if (listed.holds(south_, west_) && listed.holds(north_, east_))
            coveringKinds_ |= entry->kind;
        else
            leftOut_.push_back(listed);
    }
    changeCount_ = VntQuadTile::changeCount();
    made_ = true;
    return true;
}

void VntAirmassNeighbourhood::gather(const VntQuadTile& tile)
{
    if (tile.south > north_ || tile.north < south_ || tile.west > east_ || tile.east < west_)
        return;
    if (!tile.isLeaf()) {
        for (const VntQuadTile* child : tile.children)
            if (child)
                gather(*child);
        return;
    }
    for (const VntQuadTile::Entry& entry : tile.items)
        if (entry.item->boxOverlaps(south_, west_, north_, east_))
            gathered_.push_back(&entry);
}

bool VntAirmassNeighbourhood::covers(double latitude, double longitude, double altitude) const
{
    return made_ && latitude >= south_ && latitude <= north_ && longitude >= west_ && longitude <= east_ &&
           altitude >= lowest_ && altitude <= highest_ && changeCount_ == VntQuadTile::changeCount();
}

void VntAirmassNeighbourhood::queryAt(double latitude, double longitude, int32_t kindMask,
                                      std::vector<VntSpatialItem*>& out) const
{
    for (const Listed& listed : items_)
        if ((listed.kind & kindMask) && listed.holds(latitude, longitude))
            out.push_back(listed.item);
}

bool VntAirmassNeighbourhood::leftOutHolds(double latitude, double longitude, int32_t kindMask) const
{
    if (coveringKinds_ & kindMask)
        return true;
    for (const Listed& listed : leftOut_)
        if ((listed.kind & kindMask) && listed.holds(latitude, longitude))
            return true;
    return false;
}
