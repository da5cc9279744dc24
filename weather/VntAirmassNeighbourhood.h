// The airmass items around one point, kept for the queries that follow close by: an
// aircraft's sub-step asks the air at each of its wing panels, all within a few metres, and
// the next sub-step asks again a metre on. The box around the point lists the items that may
// hold a point of it (VntSpatialItem::mayHoldIn), in the leaf's order, each with the box it
// can reach; the others answer as outside everywhere in it, and only whether one of their
// boxes holds the point is kept, which decides whether sinking air wins (as
// VntQuadTile::leftOutHolds does). An item listed answers as outside beyond its reach too.
#pragma once

#include "weather/VntQuadTile.h"
#include "weather/VntSpatialItem.h"

#include <cstdint>
#include <vector>

class VntAirmassNeighbourhood
{
public:
    // Half sizes of the box around the point it is made at.
    static constexpr double halfWidthM = 40.0;  // m, north-south and east-west
    static constexpr double halfHeightM = 10.0; // m

    // Makes the box around the point from the tree under root; false (and nothing kept)
    // where the box reaches the edge of the tree's area.
    bool make(const VntQuadTile& root, double latitude, double longitude, double altitude);
    // Whether the box holds the point and the tree is as it was when the box was made.
    bool covers(double latitude, double longitude, double altitude) const
    {
        return made_ && box_.contains(latitude, longitude) && altitude >= lowest_ && altitude <= highest_ &&
               changeCount_ == VntQuadTile::changeCount();
    }
    void clear() { made_ = false; }

    // As VntQuadTile::queryAt and VntQuadTile::leftOutHolds, for a point the box covers.
    void queryAt(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const;
    bool leftOutHolds(double latitude, double longitude, int32_t kindMask) const;

    uint64_t lastUse = 0; // the owner's count of the query that last took items from here

private:
    struct Listed
    {
        VntLatLonBox box;   // the item's
        VntLatLonBox reach; // outside it the item holds no point of the box kept
        VntLatLonBox both;  // where box and reach overlap (none where a bound is not a number)
        int32_t kind;
        VntSpatialItem* item;
    };

    void gather(const VntQuadTile& tile);

    bool made_ = false;
    uint64_t changeCount_ = 0;
    VntLatLonBox box_{0, 0, 0, 0};
    double lowest_ = 0, highest_ = 0;                     // m
    std::vector<Listed> items_;   // may hold a point of the box
    std::vector<Listed> leftOut_; // hold none, and their box holds only part of it (no reach)
    int32_t coveringKinds_ = 0;   // kinds of the items left out whose box holds all of it
    std::vector<const VntQuadTile::Entry*> gathered_; // scratch of make
};
