// The airmass items around one point, kept for the queries that follow close by: an
// aircraft's sub-step asks the air at each of its wing panels, all within a few metres, and
// the next sub-step asks again a metre on. The box around the point lists the items that may
// hold a point of it (VntSpatialItem::mayHoldIn), in the leaf's order; the others answer as
// outside everywhere in it, and only whether one of their boxes holds the point is kept,
// which decides whether sinking air wins (as VntQuadTile::leftOutHolds does).
#pragma once

#include "weather/VntQuadTile.h"

#include <cstdint>
#include <vector>

class VntSpatialItem;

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
    bool covers(double latitude, double longitude, double altitude) const;
    void clear() { made_ = false; }

    // As VntQuadTile::queryAt and VntQuadTile::leftOutHolds, for a point the box covers.
    void queryAt(double latitude, double longitude, int32_t kindMask, std::vector<VntSpatialItem*>& out) const;
    bool leftOutHolds(double latitude, double longitude, int32_t kindMask) const;

private:
    struct Listed
    {
        double minLatitude, minLongitude, maxLatitude, maxLongitude; // the item's box
        int32_t kind;
        VntSpatialItem* item;
        bool holds(double latitude, double longitude) const
        {
            return latitude >= minLatitude && latitude <= maxLatitude && longitude >= minLongitude &&
                   longitude <= maxLongitude;
        }
    };

    void gather(const VntQuadTile& tile);

    bool made_ = false;
    uint64_t changeCount_ = 0;
    double south_ = 0, west_ = 0, north_ = 0, east_ = 0; // degrees
    double lowest_ = 0, highest_ = 0;                     // m
    std::vector<Listed> items_;   // may hold a point of the box
    std::vector<Listed> leftOut_; // hold none, and their box holds only part of it
    int32_t coveringKinds_ = 0;   // kinds of the items left out whose box holds all of it
    std::vector<const VntQuadTile::Entry*> gathered_; // scratch of make
};
