#include "weather/VntQuadTile.h"

#include "weather/VntAirmassTree.h"
#include "weather/VntSpatialItem.h"

#include <algorithm>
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
    if (found != items.end())
        items.erase(found);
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

void VntQuadTile::query(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const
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
            return;
        tile = next;
    }
    for (const Entry& entry : tile->items) {
        if ((entry.kind & kindMask) && latitude >= entry.minLatitude && latitude <= entry.maxLatitude &&
            longitude >= entry.minLongitude && longitude <= entry.maxLongitude)
            out.push_back(entry.item);
    }
}
