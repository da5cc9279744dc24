/*
 * Passes lookups and drawing on to the item's shapes, in their stored order.
 */
#include "navdata/VntAirspaceItem.h"

#include "navdata/VntAirspace.h"

VntAirspaceItem::~VntAirspaceItem() = default;

void VntAirspaceItem::addGeometry(VntAirspaceGeometry* geometry)
{
    geometries.emplace_back(geometry);
}

bool VntAirspaceItem::contains(double latitude, double longitude) const
{
    // One shape holding the point is enough. The altitude limits play no part, and an item without
    // shapes contains nothing.
    for (const auto& geometry : geometries)
        if (geometry->contains(latitude, longitude))
            return true;
    return false;
}

void VntAirspaceItem::draw(const VntAirspace& airspace, VntAirspacePainter& painter)
{
    for (const auto& geometry : geometries)
        geometry->draw(airspace, classIndex, painter);
}
