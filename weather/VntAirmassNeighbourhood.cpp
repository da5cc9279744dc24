/*
 * Collects the items near a point from the quadtree once, then answers nearby point queries from
 * short lists. make sorts what it finds into items worth asking, items left out, and the kinds of
 * left-out items that cover the whole box; queryAt reads the first, leftOutHolds all three. The
 * lists keep plain item pointers, so covers has to be true before either is called.
 */
#include "weather/VntAirmassNeighbourhood.h"

#include "weather/VntQuadTile.h"
#include "weather/VntSpatialItem.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

bool VntAirmassNeighbourhood::make(const VntQuadTile& root, double latitude, double longitude, double altitude)
{
    // Cleared before the edge test, so that an early return leaves covers false.
    made_ = false;
    items_.clear();
    leftOut_.clear();
    coveringKinds_ = 0;
    const double halfLatitude = halfWidthM * Vnt::degPerM;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the same 40 m
    // takes twice as many degrees as north-south.
    const double halfLongitude = halfLatitude / std::cos(latitude * Vnt::degToRad);
    box_ = {latitude - halfLatitude, longitude - halfLongitude, latitude + halfLatitude, longitude + halfLongitude};
    lowest_ = altitude - halfHeightM;
    highest_ = altitude + halfHeightM;
    // Inside the tree's area the items whose box holds a point are those the point's leaf
    // lists: gather the leaves the box meets, each item once, in the leaves' order.
    if (!(box_.south > root.south && box_.north < root.north && box_.west > root.west && box_.east < root.east) ||
        !(lowest_ < highest_))
        return false;
    gathered_.clear();
    gather(root);
    // The loop below compares an entry only with the one before it, so duplicates from
    // neighbouring leaves must stand next to each other.
    std::sort(gathered_.begin(), gathered_.end(),
              [](const VntQuadTile::Entry* a, const VntQuadTile::Entry* b) { return a->order < b->order; });
    const VntSpatialItem* previous = nullptr;
    for (const VntQuadTile::Entry* entry : gathered_) {
        if (entry->item == previous)
            continue; // the same item in another leaf
        previous = entry->item;
        Listed listed{{entry->minLatitude, entry->minLongitude, entry->maxLatitude, entry->maxLongitude},
                      {0, 0, 0, 0},
                      {0, 0, 0, 0},
                      entry->kind,
                      entry->item};
        if (entry->item->mayHoldIn(box_, lowest_, highest_, listed.reach)) {
            const VntLatLonBox& a = listed.box;
            const VntLatLonBox& b = listed.reach;
            bool numbers = true;
            // std::max and std::min can drop a NaN depending on argument order, so it is looked
            // for first; the reversed infinite box then admits no point.
            for (double bound : {a.south, a.west, a.north, a.east, b.south, b.west, b.north, b.east})
                numbers = numbers && !std::isnan(bound);
            listed.both = numbers ? VntLatLonBox{std::max(a.south, b.south), std::max(a.west, b.west),
                                                 std::min(a.north, b.north), std::min(a.east, b.east)}
                                  : VntLatLonBox{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            items_.push_back(listed);
        }
        else if (listed.box.contains(box_.south, box_.west) && listed.box.contains(box_.north, box_.east))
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
    // Strict comparisons keep a tile that only touches the box, so items on a shared edge are not
    // lost.
    if (tile.south > box_.north || tile.north < box_.south || tile.west > box_.east || tile.east < box_.west)
        return;
    if (!tile.isLeaf()) {
        for (const VntQuadTile* child : tile.children)
            if (child)
                gather(*child);
        return;
    }
    for (const VntQuadTile::Entry& entry : tile.items)
        if (entry.item->boxOverlaps(box_.south, box_.west, box_.north, box_.east))
            gathered_.push_back(&entry);
}

void VntAirmassNeighbourhood::queryAt(double latitude, double longitude, int32_t kindMask,
                                      std::vector<VntSpatialItem*>& out) const
{
    for (const Listed& listed : items_)
        if ((listed.kind & kindMask) && listed.both.contains(latitude, longitude))
            out.push_back(listed.item);
}

bool VntAirmassNeighbourhood::leftOutHolds(double latitude, double longitude, int32_t kindMask) const
{
    // Such an item's box holds both corners of the kept box, hence any point covered by it, and
    // the kind alone settles the answer.
    if (coveringKinds_ & kindMask)
        return true;
    for (const Listed& listed : leftOut_)
        if ((listed.kind & kindMask) && listed.box.contains(latitude, longitude))
            return true;
    // Listed items beyond their reach were left out of this query.
    for (const Listed& listed : items_)
        if ((listed.kind & kindMask) && !listed.reach.contains(latitude, longitude) &&
            listed.box.contains(latitude, longitude))
            return true;
    return false;
}
