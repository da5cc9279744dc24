#include "weather/VntQuadTile.h"

#include "weather/VntAirmassTree.h"
#include "weather/VntSpatialItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

VntQuadTile::VntQuadTile(VntAirmassTree* owner)
    : south(owner->south), west(owner->west), north(owner->north), east(owner->east), tree(owner)
{
}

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
}

VntQuadTile::~VntQuadTile()
{
    for (VntQuadTile*& child : children) {
        delete child;
        child = nullptr;
    }
}

bool VntQuadTile::isLeaf() const
{
    return level >= tree->deepestLevel;
}

void VntQuadTile::insert(VntSpatialItem* item)
{
    if (isLeaf()) {
        items.push_back({item->minLatitude, item->minLongitude, item->maxLatitude, item->maxLongitude, item->kind,
                         item});
        indexCells();
        return;
    }
    for (int q = 0; q < 4; ++q) {
        if (!children[q])
            new VntQuadTile(this, q); // enters itself into the slot
        VntQuadTile* child = children[q];
        if (item->boxOverlaps(child->south, child->west, child->north, child->east))
            child->insert(item);
    }
}

bool VntQuadTile::removeFromLeaf(VntSpatialItem* item)
{
    auto found = std::find_if(items.begin(), items.end(), [item](const Entry& entry) { return entry.item == item; });
    if (found != items.end()) {
        items.erase(found);
        indexCells();
    }
    if (!items.empty() || !parent)
        return false; // the root stays, empty or not: the tree holds it
    std::fputs("Empty item list - Committing suicide!\n", stderr);
    return true;
}

void VntQuadTile::remove(VntSpatialItem* item)
{
    if (isLeaf()) {
        removeFromLeaf(item);
        return;
    }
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
    const double r = (latitude - south) * (kCells / (north - south));
    return !(r > 0.0) ? 0 : r >= kCells - 1 ? kCells - 1 : int(r);
}

int VntQuadTile::cellColumn(double longitude) const
{
    const double c = (longitude - west) * (kCells / (east - west));
    return !(c > 0.0) ? 0 : c >= kCells - 1 ? kCells - 1 : int(c);
}

void VntQuadTile::indexCells()
{
    std::vector<uint32_t> start(size_t(kCells) * kCells + 1, 0);
    auto forCells = [&](const Entry& entry, auto&& visit) {
        const int r0 = cellRow(entry.minLatitude), r1 = cellRow(entry.maxLatitude);
        const int c0 = cellColumn(entry.minLongitude), c1 = cellColumn(entry.maxLongitude);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                visit(size_t(r) * kCells + size_t(c));
    };
    for (const Entry& entry : items)
        forCells(entry, [&](size_t cell) { ++start[cell + 1]; });
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<uint32_t> entries(start.back());
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < items.size(); ++i)
        forCells(items[i], [&](size_t cell) { entries[next[cell]++] = uint32_t(i); });
    cellStart_ = std::move(start);
    cellEntries_ = std::move(entries);
}

const VntQuadTile* VntQuadTile::leafAt(double latitude, double longitude) const
{
    const VntQuadTile* tile = this;
    while (!tile->isLeaf()) {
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

void VntQuadTile::query(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const
{
    if (std::isnan(latitude) || std::isnan(longitude))
        return; // no box holds it
    const VntQuadTile* tile = leafAt(latitude, longitude);
    if (!tile || tile->cellStart_.empty())
        return;
    const size_t cell = size_t(tile->cellRow(latitude)) * kCells + size_t(tile->cellColumn(longitude));
    const Entry* entries = tile->items.data();
    for (uint32_t i = tile->cellStart_[cell], end = tile->cellStart_[cell + 1]; i < end; ++i) {
        const Entry& entry = entries[tile->cellEntries_[i]];
        if ((entry.kind & kindMask) && latitude >= entry.minLatitude && latitude <= entry.maxLatitude &&
            longitude >= entry.minLongitude && longitude <= entry.maxLongitude)
            out.push_back(entry.item);
    }
}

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
