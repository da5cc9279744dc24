/*
 * Finds the items at a point through a quadtree whose leaves are cut further into kCells by kCells
 * cells. insert() carries an item down to every leaf its box overlaps, where indexCells() lists it
 * in each cell the box touches: in cellMembers_ with an altitude band if it can reach the cell,
 * else in outEntries_. The point queries go through leafAt() to one leaf, and all but
 * queryWholeLeaf() on to one cell. The cell lists hold indexes into items, so every change to
 * items must be followed by indexCells().
 */
#include "weather/VntQuadTile.h"

#include "weather/VntAirmassTree.h"
#include "weather/VntSpatialItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

VntQuadTile::VntQuadTile(VntAirmassTree* owner)
    : south(owner->south), west(owner->west), north(owner->north), east(owner->east), tree(owner)
{
    setShape();
}

// The value 2 in q picks the north half and the value 1 the east half: in a parent from 40 to 48
// north and 8 to 16 east, child 1 covers 40 to 44 and 12 to 16. The child enters itself into the
// parent's slot, and the parent deletes it. setShape() comes last because it reads the bounds.
VntQuadTile::VntQuadTile(VntQuadTile* parentTile, int q)
    : quadrant(q), parent(parentTile), tree(parentTile->tree), level(parentTile->level + 1)
{
    const double midLatitude = (parent->south + parent->north) * 0.5;
    const double midLongitude = (parent->west + parent->east) * 0.5;
    south = (q & 2) ? midLatitude : parent->south;
    north = (q & 2) ? parent->north : midLatitude;
    west = (q & 1) ? midLongitude : parent->west;
    east = (q & 1) ? parent->east : midLongitude;
    parent->children[q] = this;
    setShape();
}

void VntQuadTile::setShape()
{
    // Being a leaf depends on the level alone and not on how many items the tile holds, so no leaf
    // is ever split.
    leaf_ = level >= tree->deepestLevel;
    midLatitude_ = (south + north) * 0.5;
    midLongitude_ = (west + east) * 0.5;
    rowScale_ = kCells / (north - south);
    columnScale_ = kCells / (east - west);
}

std::atomic<uint64_t> VntQuadTile::changes_{0};
std::atomic<uint64_t> VntQuadTile::insertions_{0};

VntQuadTile::~VntQuadTile()
{
    changed();
    for (VntQuadTile*& child : children) {
        delete child;
        child = nullptr;
    }
}

// One number is drawn per insertion, so the item's entries in several leaves all carry the same
// place in the order.
void VntQuadTile::insert(VntSpatialItem* item)
{
    changed();
    insert(item, insertions_.fetch_add(1, std::memory_order_relaxed));
}

void VntQuadTile::insert(VntSpatialItem* item, uint64_t order)
{
    if (isLeaf()) {
        // The entry copies the box as it is now. query() and queryWholeLeaf() test this copy while
        // queryAt() and leftOutHolds() ask the item, so they agree only while the item's box stays
        // unchanged.
        items.push_back({item->minLatitude, item->minLongitude, item->maxLatitude, item->maxLongitude, item->kind,
                         item, order});
        indexCells(-1, items.size() - 1);
        return;
    }
    for (int q = 0; q < 4; ++q) {
        // All four children are made on the way down, even those the box misses, so a leaf can
        // exist without entries.
        if (!children[q])
            new VntQuadTile(this, q); // enters itself into the slot
        VntQuadTile* child = children[q];
        if (item->boxOverlaps(child->south, child->west, child->north, child->east))
            child->insert(item, order);
    }
}

// Returns true when the caller must delete this leaf: it has no entries and is not the root. That
// includes a leaf that was already empty. Only the item's first entry goes, so an item inserted
// twice stays once.
bool VntQuadTile::removeFromLeaf(VntSpatialItem* item)
{
    auto found = std::find_if(items.begin(), items.end(), [item](const Entry& entry) { return entry.item == item; });
    if (found != items.end()) {
        const long removed = long(found - items.begin());
        items.erase(found);
        indexCells(removed, items.size());
    }
    if (!items.empty() || !parent)
        return false; // the root stays, empty or not: the tree holds it
    std::fputs("Empty item list - Committing suicide!\n", stderr);
    return true;
}

void VntQuadTile::remove(VntSpatialItem* item)
{
    changed();
    if (isLeaf()) {
        removeFromLeaf(item);
        return;
    }
    // The search follows the item's present box, so that must still be the box it was inserted
    // with, or leaves outside it keep the pointer. The loop variable refers to the slot itself, so
    // insert() and leafAt() see the null. Inner tiles stay even when all their children are gone.
    for (VntQuadTile*& child : children) {
        if (!child || !item->boxOverlaps(child->south, child->west, child->north, child->east))
            continue;
        if (child->isLeaf()) {
            if (child->removeFromLeaf(item)) {
                std::fputs("~VntQuadTile()\n", stderr);
                delete child;
                child = nullptr;
            }
        } else {
            child->remove(item);
        }
    }
}

int VntQuadTile::cellRow(double latitude) const
{
    // Monotonic in the latitude, so a box's rows hold the row of every point in it.
    const double r = (latitude - south) * rowScale_;
    // The range is tested before the cast, so a far-off latitude cannot overflow the int. The
    // north edge gives r = kCells and is pulled back into the last row; NaN goes to row 0.
    return !(r > 0.0) ? 0 : r >= kCells - 1 ? kCells - 1 : int(r);
}

int VntQuadTile::cellColumn(double longitude) const
{
    const double c = (longitude - west) * columnScale_;
    return !(c > 0.0) ? 0 : c >= kCells - 1 ? kCells - 1 : int(c);
}

namespace {
// Brings one set of cell lists up to date: the kept members less the removed entry (later
// entries move down by one), then the new members, so that every list stays ascending.
template <class Member, class EntryOf, class Fresh>
void rebuildCells(std::vector<uint32_t>& start, std::vector<Member>& members, size_t cellCount, long removed,
                  EntryOf&& entryOf, Fresh&& fresh)
{
    // Cell c owns the members from start[c] up to, not including, start[c + 1]. Counts are
    // gathered one place to the right so that a running sum turns them into starts: 2, 0 and 3
    // members give 0, 2, 0, 3 and then 0, 2, 2, 5.
    std::vector<uint32_t> newStart(cellCount + 1, 0);
    const bool had = !start.empty();
    if (had)
        for (size_t cell = 0; cell < cellCount; ++cell)
            for (uint32_t i = start[cell]; i < start[cell + 1]; ++i)
                newStart[cell + 1] += long(entryOf(members[i])) != removed;
    // fresh runs twice, here to count and below to store, and must deliver the same members both
    // times.
    fresh([&](size_t cell, const Member&) { ++newStart[cell + 1]; });
    for (size_t i = 1; i < newStart.size(); ++i)
        newStart[i] += newStart[i - 1];
    std::vector<Member> newMembers(newStart.back());
    std::vector<uint32_t> next(newStart.begin(), newStart.end() - 1);
    if (had)
        for (size_t cell = 0; cell < cellCount; ++cell)
            for (uint32_t i = start[cell]; i < start[cell + 1]; ++i) {
                Member member = members[i];
                const long entry = long(entryOf(member));
                if (entry == removed)
                    continue;
                // With entry 4 removed, the list 1, 4, 6 becomes 1, 5.
                if (removed >= 0 && entry > removed)
                    entryOf(member) = uint32_t(entry - 1);
                newMembers[next[cell]++] = member;
            }
    // New entries have the highest indexes, so storing them after the kept ones keeps each list
    // ascending, as the merge in query() needs.
    fresh([&](size_t cell, const Member& member) { newMembers[next[cell]++] = member; });
    start = std::move(newStart);
    members = std::move(newMembers);
}
} // namespace

// removed is the index an erased entry had, or -1 for none; entries from firstNew on are new. The
// others' places are carried over, so reachAltitudes() is asked for new entries only.
void VntQuadTile::indexCells(long removed, size_t firstNew)
{
    const size_t cellCount = size_t(kCells) * kCells;
    // A cell's extent, widened a little beyond the points cellRow and cellColumn map into
    // it, and unbounded outwards at the leaf's edges.
    const double cellHeight = (north - south) / kCells, cellWidth = (east - west) / kCells;
    auto edge = [](double origin, double size, int i, int side) {
        if (i + side == 0)
            return -HUGE_VAL;
        if (i + side == kCells)
            return HUGE_VAL;
        // With origin 40, size 0.125 and i = 2, the lower edge lies 1.25e-7 below 40.25 and the
        // upper 1.25e-7 above 40.375. Without this margin, rounding could put a point into a cell
        // whose extent excludes it.
        return origin + size * (i + side) + (side ? size : -size) * 1e-6;
    };
    // The new entries' cells, each with the altitudes its item can hold a point of it at.
    struct Band
    {
        uint32_t entry;
        size_t cell;
        bool reaches;
        double lowest, highest;
    };
    std::vector<Band> bands;
    for (size_t i = firstNew; i < items.size(); ++i) {
        const Entry& entry = items[i];
        const int r0 = cellRow(entry.minLatitude), r1 = cellRow(entry.maxLatitude);
        const int c0 = cellColumn(entry.minLongitude), c1 = cellColumn(entry.maxLongitude);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                double lowest = -HUGE_VAL, highest = HUGE_VAL;
                // An entry that cannot reach the cell, or whose band is empty, is kept for
                // outEntries_, so each touched cell lists it in exactly one of the two sets.
                const bool reaches = entry.item->reachAltitudes(edge(south, cellHeight, r, 0), edge(west, cellWidth, c, 0),
                                                                edge(south, cellHeight, r, 1), edge(west, cellWidth, c, 1),
                                                                lowest, highest) &&
                                     !(lowest > highest);
                bands.push_back({uint32_t(i), size_t(r) * kCells + size_t(c), reaches, lowest, highest});
            }
    }
    rebuildCells(cellStart_, cellMembers_, cellCount, removed, [](auto& m) -> uint32_t& { return m.entry; },
                 [&](auto&& add) {
                     for (const Band& band : bands)
                         if (band.reaches)
                             add(band.cell, Member{bandFloor(band.lowest), bandCeiling(band.highest), band.entry});
                 });
    itemPointers_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        itemPointers_[i] = items[i].item;
    rebuildCells(outStart_, outEntries_, cellCount, removed, [](uint32_t& entry) -> uint32_t& { return entry; },
                 [&](auto&& add) {
                     for (const Band& band : bands)
                         if (!band.reaches)
                             add(band.cell, band.entry);
                 });
}

// A tile that is itself a leaf comes back without a test of its bounds, so callers still have to
// test each item's box. Null means that no existing child holds the point.
const VntQuadTile* VntQuadTile::leafAt(double latitude, double longitude) const
{
    const VntQuadTile* tile = this;
    if (!tile->isLeaf() && !contains(latitude, longitude))
        return nullptr; // in no child either
    while (!tile->isLeaf()) {
        // Of the children that hold the point, edges included, the first in quadrant order
        // lies east (north) of the middle only when the point does, strictly; where that one
        // is missing, another may hold a point on the edge.
        const int q = (latitude > tile->midLatitude_ ? 2 : 0) | (longitude > tile->midLongitude_ ? 1 : 0);
        if (const VntQuadTile* child = tile->children[q]) {
            tile = child;
            continue;
        }
        const VntQuadTile* next = nullptr;
        for (const VntQuadTile* child : tile->children) {
            if (child && child->contains(latitude, longitude)) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        tile = next;
    }
    return tile;
}

// The range is half open and lasts until the leaf's next indexCells(). The early returns leave end
// and leaf untouched.
const VntQuadTile::Member* VntQuadTile::cellMembers(double latitude, double longitude, const Member*& end,
                                                    const VntQuadTile** leaf) const
{
    if (std::isnan(latitude) || std::isnan(longitude))
        return nullptr; // no box holds it
    const VntQuadTile* tile = leafAt(latitude, longitude);
    if (!tile || tile->cellStart_.empty())
        return nullptr;
    const size_t cell = size_t(tile->cellRow(latitude)) * kCells + size_t(tile->cellColumn(longitude));
    const Member* members = tile->cellMembers_.data();
    end = members + tile->cellStart_[cell + 1];
    if (leaf)
        *leaf = tile;
    return members + tile->cellStart_[cell];
}

void VntQuadTile::query(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const
{
    const VntQuadTile* tile = nullptr;
    const Member* end = nullptr;
    const Member* m = cellMembers(latitude, longitude, end, &tile);
    if (!m)
        return;
    // The members and the entries out of reach merged back into the leaf's order.
    const size_t cell = size_t(tile->cellRow(latitude)) * kCells + size_t(tile->cellColumn(longitude));
    const uint32_t* out0 = tile->outEntries_.data() + tile->outStart_[cell];
    const uint32_t* out1 = tile->outEntries_.data() + tile->outStart_[cell + 1];
    while (m != end || out0 != out1) {
        const Entry* entry;
        // Both lists ascend and share no entry, so taking the smaller index restores the order of
        // items: members 0 and 3 with out-of-reach entry 1 give 0, 1, 3.
        if (out0 == out1 || (m != end && m->entry < *out0))
            entry = &tile->items[(m++)->entry];
        else
            entry = &tile->items[*out0++];
        if ((entry->kind & kindMask) && latitude >= entry->minLatitude && latitude <= entry->maxLatitude &&
            longitude >= entry->minLongitude && longitude <= entry->maxLongitude)
            out.push_back(entry->item);
    }
}

void VntQuadTile::queryAt(double latitude, double longitude, double altitude, int32_t kindMask,
                          std::vector<VntSpatialItem*>& out) const
{
    const VntQuadTile* tile = nullptr;
    const Member* end = nullptr;
    const Member* m = cellMembers(latitude, longitude, end, &tile);
    if (!m)
        return;
    // A NaN altitude meets every band.
    const bool anyAltitude = std::isnan(altitude);
    // The limits 65535 and 0 pass any 16-bit band. Otherwise the altitude is converted just as the
    // ends of the bands were, floor against floor and ceiling against ceiling, so an altitude
    // equal to an end still matches.
    const uint16_t below = anyAltitude ? 65535 : bandFloor(altitude);
    const uint16_t above = anyAltitude ? 0 : bandCeiling(altitude);
    VntSpatialItem* const* pointers = tile->itemPointers_.data();
    // The members within their band picked without a branch on each (which would go either
    // way at random), then only those read.
    constexpr size_t batch = 64;
    uint32_t picked[batch];
    while (m != end) {
        const Member* const stop = end - m > ptrdiff_t(batch) ? m + batch : end;
        size_t n = 0;
        for (; m != stop; ++m) {
            // The write is unconditional and n moves on only for a match, so the next member
            // overwrites a miss. At most 64 members are seen per batch, so picked cannot overflow.
            picked[n] = m->entry;
            n += size_t(m->lowest <= below) & size_t(m->highest >= above);
        }
        for (size_t i = 0; i < n; ++i) {
            VntSpatialItem* item = pointers[picked[i]];
            if ((item->kind & kindMask) && item->boxContains(latitude, longitude))
                out.push_back(item);
        }
    }
}

// Tells whether an item of these kinds whose box holds the point was passed over by queryAt(),
// either for its band or for being out of reach.
bool VntQuadTile::leftOutHolds(double latitude, double longitude, double altitude, int32_t kindMask) const
{
    if (std::isnan(altitude))
        return false;
    const VntQuadTile* tile = nullptr;
    const Member* end = nullptr;
    const Member* m = cellMembers(latitude, longitude, end, &tile);
    if (!m)
        return false;
    const uint16_t below = bandFloor(altitude), above = bandCeiling(altitude);
    VntSpatialItem* const* pointers = tile->itemPointers_.data();
    for (; m != end; ++m) {
        // This is the exact opposite of the band test in queryAt(); the two must change together.
        if (!(m->lowest > below || m->highest < above))
            continue;
        const VntSpatialItem* item = pointers[m->entry];
        if ((item->kind & kindMask) && item->boxContains(latitude, longitude))
            return true;
    }
    const size_t cell = size_t(tile->cellRow(latitude)) * kCells + size_t(tile->cellColumn(longitude));
    for (uint32_t i = tile->outStart_[cell]; i < tile->outStart_[cell + 1]; ++i) {
        const Entry& entry = tile->items[tile->outEntries_[i]];
        if ((entry.kind & kindMask) && entry.item->boxContains(latitude, longitude))
            return true;
    }
    return false;
}

// Tests every entry of the leaf with the same closed box test as query(), so the result does not
// depend on the cell lists and comes in the order of items.
void VntQuadTile::queryWholeLeaf(double latitude, double longitude, int32_t kindMask,
                                 std::vector<VntSpatialItem*>& out) const
{
    const VntQuadTile* tile = leafAt(latitude, longitude);
    if (!tile)
        return;
    for (const Entry& entry : tile->items) {
        if ((entry.kind & kindMask) && latitude >= entry.minLatitude && latitude <= entry.maxLatitude &&
            longitude >= entry.minLongitude && longitude <= entry.maxLongitude)
            out.push_back(entry.item);
    }
}
